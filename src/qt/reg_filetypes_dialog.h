#pragma once
// The dialog behind the common options page's "..." button: which file types and which
// folder command the desktop should hand to the window.
#include <QDialog>

class QCheckBox;

namespace tw {

class TForm1;

class TFrmRegFiletypes : public QDialog {
  Q_OBJECT
 public:
  // Shows the desired choice of form; OK hands the boxes back to the model.
  TFrmRegFiletypes(TForm1& form, QWidget* parent);
  // Top-left corner at the button's top-right corner, kept inside the screen's work area.
  void PlaceBeside(const QWidget& button);

 private:
  void Accept();

  TForm1& form_;
  QCheckBox* resultList_;
  QCheckBox* catFile_;
  QCheckBox* directory_;
};

// Opens the dialog modally beside button (the page's btnRegFiletypes; may be null); true on OK.
bool ExecRegFiletypesDialog(TForm1& form, QWidget* button);

}  // namespace tw
