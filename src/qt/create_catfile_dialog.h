#pragma once
// The dialog that asks where a new catalogue goes and what it holds. It shows and edits
// TCreateCatfileModel (ui/create_catfile_model.h); the window writes the catalogue after OK.
#include <QDialog>

#include "ui/create_catfile_model.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace tw {

class TFrmCreateCatfile : public QDialog {
  Q_OBJECT
 public:
  // The help topic F1 opens while the dialog has the focus.
  static constexpr int kHelpContext = 222;

  TFrmCreateCatfile(TCreateCatfileModel& model, TUserInterface& ui, QWidget* parent);

  TCreateCatfileModel& Model() { return model_; }

 private:
  void Build();
  void Refresh();
  void ChooseFile();
  void OkClicked();

  TCreateCatfileModel& model_;
  TUserInterface& ui_;
  QLineEdit* fileName_ = nullptr;
  QRadioButton* entriesAll_ = nullptr;
  QRadioButton* entriesSelected_ = nullptr;
  QRadioButton* entriesChecked_ = nullptr;
  QCheckBox* attributes_ = nullptr;
  QCheckBox* checksums_ = nullptr;
  QRadioButton* pathComplete_ = nullptr;
  QRadioButton* pathNeeded_ = nullptr;
  QRadioButton* pathRelative_ = nullptr;
  QLineEdit* basePath_ = nullptr;
};

}  // namespace tw
