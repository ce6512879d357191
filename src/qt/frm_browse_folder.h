#pragma once
// The add-folder dialog: a folder tree, the edit field with completion, the folder it
// names, and the choice of list and folder state. What it decides lives in
// TBrowseFolderModel; this only shows it.
#include <QDialog>
#include <string>

#include "ui/browse_folder_model.h"

class QButtonGroup;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace tw {

class TFrmBrowseFolder : public QDialog {
  Q_OBJECT
 public:
  TFrmBrowseFolder(const QString& caption, const TFolderChoice& preset, QWidget* parent = nullptr);

  // What OK adds; the folder is empty unless a valid one is chosen.
  TFolderChoice Choice() const { return model_.Result(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TreeChosen(const QModelIndex& index);
  void FolderChanged(const QString& text);
  void SelectInTree(const std::string& path);

  TBrowseFolderModel model_;
  // The folder a relative text is taken from: the one chosen in the tree last.
  std::string base_;
  bool selectingInTree_ = false;
  QFileSystemModel* folders_ = nullptr;
  QTreeView* tree_ = nullptr;
  QLineEdit* folder_ = nullptr;
  QLabel* dir_ = nullptr;
  QButtonGroup* types_ = nullptr;
  QButtonGroup* states_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace tw
