#pragma once
// The report of an exception that escaped the program's handling: the message, and behind
// the details button the whole report, which the user can copy or save to send it to us.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tw {

class TExceptionReport;

class TFrmExceptionDlg : public QDialog {
  Q_OBJECT
 public:
  TFrmExceptionDlg(const TExceptionReport& report, QWidget* parent = nullptr);

  // Shows the dialog modally for report unless one is open already (a second exception
  // while the user reads the first is not shown).
  static void ShowModal(const TExceptionReport& report, QWidget* parent);
  static bool IsOpen();

  QString ReportText() const;
  bool Expanded() const { return expanded_; }
  void SetExpanded(bool expanded);
  void BtnCopyClick();
  void BtnSaveClick();
  // Writes the report to path, replacing a file of that name only once complete. The
  // Windows error, 0 when written.
  uint32_t SaveTo(const std::string& path) const;

  // Asks for the file to save to; replaceable for tests. nullopt on Cancel.
  std::function<std::optional<std::string>()> AskSavePath;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* intro_ = nullptr;
  QLabel* message_ = nullptr;
  QLabel* outro_ = nullptr;
  QPushButton* details_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QStringList lines_;
  bool expanded_ = true;
  int expandedHeight_ = 0;
};

}  // namespace tw
