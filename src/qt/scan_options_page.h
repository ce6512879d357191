#pragma once
// The scan options page: the fresh and library folder lists, the two mask lists, the
// attribute and size filters, and the splitters between them. The widgets show the window
// model's controls of this page and hand every action to TForm1; they refresh on its change
// notices. Leaving the page offers masks that were typed but not added.
#include <QWidget>
#include <vector>

#include "ui/form_changes.h"

class QAbstractButton;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace tw {

class TForm1;
class TLanguageFile;
class TFolderListView;
class TMaskListView;
enum class TMaskListId : uint8_t;
enum class TSizeBound : uint8_t;

class TScanOptionsPage : public QWidget, private TFormObserver {
  Q_OBJECT
 public:
  explicit TScanOptionsPage(TForm1& form, QWidget* parent = nullptr);
  ~TScanOptionsPage() override;

  TFolderListView& FreshList() { return *freshList_; }
  TFolderListView& LibraryList() { return *libraryList_; }
  // The hint window of the folder lists' state icons.
  QLabel& HintWindow() { return *hint_; }
  void RefreshAll();
  // A loaded language's captions and hints; a key the file lacks empties its caption.
  void ApplyCaptions(const TLanguageFile& file);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* MakeFolderPanel();
  QWidget* MakeMaskPanel();
  QWidget* MakeAttribSizePanel();
  QWidget* MakeSizeBound(TSizeBound which, QLineEdit*& edit, QComboBox*& box, const char* editName,
                         const char* spinName, const char* unitName);
  void FitFolderButtons();
  void FormChanged(TFormChanges what) override;
  void RefreshFolders();
  void RefreshMasks();
  void RefreshFilters();
  void RefreshState();
  void PageChanged(int index);
  void ShowHint(const QPoint& at, const QString& text);

  TForm1& form_;
  TFormObserverHandle observer_;
  QTabWidget* tabs_ = nullptr;
  int shownPage_ = -1;

  TFolderListView* freshList_ = nullptr;
  TFolderListView* libraryList_ = nullptr;
  QToolButton* buttonAddFo_ = nullptr;
  QToolButton* buttonAddCat_ = nullptr;
  QToolButton* buttonRemoveFo_ = nullptr;
  QCheckBox* scanArchives_ = nullptr;
  QWidget* folderPanel_ = nullptr;
  QBoxLayout* folderButtons_ = nullptr;
  QLabel* hint_ = nullptr;

  struct TMaskRow {
    TMaskListId Model;
    TMaskListView* List;
    QLineEdit* Edit;
    QToolButton* Add;
    QToolButton* Remove;
  };
  std::vector<TMaskRow> masks_;

  std::vector<QRadioButton*> attributeRadios_;
  std::vector<QCheckBox*> attributeBoxes_;
  std::vector<QRadioButton*> sizeRadios_;
  QLineEdit* size1_ = nullptr;
  QLineEdit* size2_ = nullptr;
  QComboBox* unit1_ = nullptr;
  QComboBox* unit2_ = nullptr;
  std::vector<QWidget*> sizeSpins_;
};

}  // namespace tw
