#pragma once
// The scan log window: every line of the log, growing while a scan writes to it, with
// each entry's details on double-click or Space, and the whole log saved on request.
#include <QAbstractListModel>
#include <QDialog>

class QListView;

namespace tw {

class TUserInterface;

// The log's lines as a list; new lines arrive from any thread and are shown by the GUI thread.
class TScanLogModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit TScanLogModel(QObject* parent = nullptr);
  ~TScanLogModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Takes in the lines added since the last call.
  void Catch();

 private:
  int shown_ = 0;
  int observer_ = -1;
};

class TFrmScanResults : public QDialog {
  Q_OBJECT
 public:
  TFrmScanResults(TUserInterface& ui, QWidget* owner);

  QListView* List() const { return list_; }
  // Opens the entry's details; separators and rows without details do nothing.
  void ShowDetails(int row);
  // The save button: asks for a file and writes the log there.
  void Save();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TUserInterface& ui_;
  TScanLogModel* model_ = nullptr;
  QListView* list_ = nullptr;
};

}  // namespace tw
