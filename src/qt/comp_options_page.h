#pragma once
// The comparison options page: for each criterion its check box, its advanced button and
// the summary of its record. It shows TForm1's Comp and follows its change notices; the
// advanced buttons (and a click on an enabled summary) open the criterion's dialog.
#include <QWidget>
#include <array>

#include "ui/comp_options_model.h"
#include "ui/form_changes.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tw {

class TForm1;

class TCompOptionsPage : public QWidget, private TFormObserver {
  Q_OBJECT
 public:
  enum : int { ccName = 0, ccSize = 1, ccDate = 2, ccContent = 3 };

  TCompOptionsPage(TForm1& form, QWidget* parent = nullptr);
  // Puts the page's content into an option page below its title bar; returns that page.
  static QWidget* Install(QWidget* optionPage, TForm1& form);

  void Refresh();
  // The criterion's dialog, modal, placed at its advanced button; OK stores its record.
  void OpenDialog(int criterion);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TBlock {
    TCompBox Criterion;
    QCheckBox* BoxWidget;
    QPushButton* ButtonWidget;
    QLabel* SummaryWidget;
  };
  void FormChanged(TFormChanges what) override;
  void RunDialog(int criterion, const QWidget& button);

  TForm1& form_;
  std::array<TBlock, 4> blocks_{};
  TFormObserverHandle observer_;
};

}  // namespace tw
