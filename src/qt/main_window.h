#pragma once
// The main window: the pages, the result page with its list and tools, and the bottom
// strip with Run, Cancel, the animation, the status line and the progress bar. It shows the
// window model TForm1 and forwards the person's actions to it; every rule lives there.
//
// The widgets follow the model's change notices (form_changes.h): each area of the window
// has one refresh function, run when the model says that area changed. The result rows
// are the exception: the list tells the table through TResultView, and the progress poll
// brings the row count up to date while a scan adds sets.
#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/form_changes.h"

class QButtonGroup;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTabWidget;
class QToolButton;

namespace tw {

class TForm1;
class TFormCheckByCriteria;
class TFrmCheckByCriteria;
class TLanguageFile;
class TForm1ScriptHost;
class TQtMainLoop;
class TQtUserInterface;
class TResultItemModel;
class TResultPage;
class TResultTableView;
class TTwScrParent;

class TMainWindow : public QMainWindow, private TFormObserver {
  Q_OBJECT
 public:
  TMainWindow(TForm1& form, TQtMainLoop& loop, TQtUserInterface& ui, QWidget* parent = nullptr);
  ~TMainWindow() override;

  TForm1& Form() { return form_; }
  TResultTableView& ListView() { return *listView_; }
  TResultItemModel& ResultModel() { return *resultModel_; }

  // The window's first showing: a result file named first is loaded, then the command line
  // runs as a script. False when loading or parsing failed or the script failed.
  bool RunCommandLine(const std::string& commandLine, const std::vector<std::string>& arguments);
  bool ScriptFailed() const { return scriptFailed_; }
  // A loaded language file's captions for the window's components; a key the file lacks
  // leaves its caption empty, as the file says.
  void ApplyCaptions(const TLanguageFile& file);

  // ---- refresh, one per area ----
  void RefreshState();    // enablings of the three states, pages, radio buttons
  void RefreshStrip();    // status line, progress bar, percent, animation, title
  void RefreshResults();  // the list's rows and its empty hint
  // Every area at once: at the start, and for tests that read widgets between notices.
  void RefreshAll();

  // ---- the person's actions ----
  void ButtonRunClick();
  void ButtonCancelClick();
  // mode: the check tab's choice is applied by the button handlers.
  void CheckButtonClick(int which);
  void ActionButtonClick(int which);
  void GroupRadioClick(uint8_t tag, bool shift, bool rightClick);
  void HeaderClick(int column, bool shift);
  // The list's keys; true when the key was taken.
  bool ListView1KeyDown(QKeyEvent* event);
  void ShowScanLog();
  // Shows the window as the settings left it (maximised or normal).
  void ShowAsStored();
  // shiftHeld shows the CRC32 item.
  void ShowPopupMenu(const QPoint& position, bool shiftHeld);
  // The hint for a catalogue or archive entry that was to be checked.
  void ShowCannotCheckHint(int row);
  // The check-by-criteria dialog (made at its first use, kept) and the check it runs.
  void ButtonCheckByCriteriaClick();
  // The catalogue dialog, then the catalogue written with progress and Cancel in the strip.
  void PopCreateCatfileClick();
  // The common options page with the colour box of the focused row's class in focus.
  void PopBgColorsClick();

  enum : int { cbAll = 0, cbSelected = 1, cbFirst = 2, cbLast = 3 };
  enum : int { abMove = 0, abRecycle = 1, abDelete = 2, abReplace = 3 };

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* MakeResultPage();
  QWidget* MakeOptionPage(const char* name, const char* titleBar, int titleKey);
  QWidget* MakeHelpPage();
  QWidget* MakeAboutPage();
  QWidget* MakeBottomStrip();
  bool CheckMode() const;
  void AfterChecks();
  void ApplyDisplayOptions();
  void ScriptStep(int result);
  void CloseWhenIdle();
  bool WindowKey(QKeyEvent* event);
  // Position, size and columns: taken from the loaded settings, given back before they are saved.
  void RestoreLayout();
  void StoreLayout();
  void FormChanged(TFormChanges what) override;
  // The pop-up menu item's caption: the language file's, else the built-in one.
  QString MenuCaption(const char* name, const char* builtIn) const;

  TForm1& form_;
  TQtMainLoop& loop_;
  TQtUserInterface& ui_;
  std::unique_ptr<TForm1ScriptHost> host_;
  std::unique_ptr<TResultPage> page_;  // over host_
  std::unique_ptr<TTwScrParent> root_;
  bool scriptFailed_ = false;
  bool closeWhenIdle_ = false;
  bool closing_ = false;

  QTabWidget* pages_ = nullptr;
  TResultItemModel* resultModel_ = nullptr;
  TResultTableView* listView_ = nullptr;
  QWidget* pnlGroupBy_ = nullptr;
  QLabel* lblGroupBy_ = nullptr;
  std::vector<QRadioButton*> groupRadios_;
  QTabBar* tabControlCheck_ = nullptr;
  QWidget* toolBarCheck_ = nullptr;
  QWidget* toolBarAction_ = nullptr;
  std::vector<QToolButton*> checkButtons_;
  QToolButton* buttonCheckByCriteria_ = nullptr;
  std::vector<QToolButton*> actionButtons_;
  std::vector<QWidget*> optionPages_;
  QPushButton* buttonRun_ = nullptr;
  QPushButton* buttonCancel_ = nullptr;
  QProgressBar* animate1_ = nullptr;
  QLabel* labelStatus_ = nullptr;
  QLabel* labelPercent_ = nullptr;
  QProgressBar* progressBar1_ = nullptr;
  QPushButton* btnHelp_ = nullptr;
  std::map<std::string, QString> menuCaptions_;
  std::unique_ptr<TFormCheckByCriteria> checkByCriteria_;
  std::unique_ptr<TFrmCheckByCriteria> checkByCriteriaDialog_;  // goes before the model it shows
  TFormObserverHandle observer_;
};

}  // namespace tw
