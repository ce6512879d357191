#pragma once
// The main window as a model without widgets: the states of its controls under their
// window names, the lists of the scan options page, the objects the window owns (result
// list, status server, thread managers) and the control of a scan. The Qt window and the
// console front end only show and edit this model; every rule lives here.
//
// Every write to the controls is announced (Notifier(), form_changes.h). The page objects
// (Common, Comp, ScanOptions, ResultControls, ScanControl) keep their state to themselves and
// announce each change they make; a TFormChangeBatch only groups many changes into one
// notice. The folder lists are still fields here: code that writes them directly wraps its
// writes in a batch naming fcFolders.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/criteria.h"
#include "engine/directories.h"
#include "engine/progress_display.h"
#include "engine/scan_request.h"
#include "engine/tw_status_server.h"
#include "engine/tw_thread_manager.h"
#include "messages/languages.h"
#include "results/result_list.h"
#include "ui/common_options_model.h"
#include "ui/comp_options_model.h"
#include "ui/controls.h"
#include "ui/flushing_user_interface.h"
#include "ui/folder_list.h"
#include "ui/form_changes.h"
#include "ui/form_reporter.h"
#include "ui/form_state.h"
#include "ui/input_checks.h"
#include "ui/mask_list_box.h"
#include "ui/option_table.h"
#include "ui/result_page_controls.h"
#include "ui/scan_control.h"
#include "ui/scan_options_model.h"
#include "ui/settings_values.h"

namespace tw {

class TMainLoop;
class TUserInterface;

// Drop modes of a path dropped on a folder list: 0 add recursive, 1 add as exclusion.
enum : int { dmAdd = 0, dmExclude = 1 };

// A position in a folder list past its last entry.
inline constexpr int kAtEnd = -1;

// What adding an entry does when it is listed already: refuse it with a message, or take
// the old entry out and add the new one.
enum class TIfListed { Refuse, Replace };

class TForm1 : public TStatusWindow {
 public:
  // loop and ui must outlive the window. Creating it sets the defaults of every control
  // and makes the exec mode and the user-interface port known to the message raisers.
  TForm1(TMainLoop& loop, TUserInterface& ui);
  // Stops the workers of a running scan and waits for them.
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // ---------------- controls: comparison options page ----------------
  // The criteria's boxes, buttons and summaries, and the stored records the advanced dialogs
  // edit (saved byte for byte).
  TCompOptions Comp{notifier_};

  // ---------------- controls: scan options page ----------------
  TFolderList CLBoxFo;   // fresh
  TFolderList ClBoxFo2;  // library
  TButton ButtonAddFo, ButtonAddCat, ButtonRemoveFo;
  // The mask lists (CLBoxLiMa, EditLiMa, ...), the attribute and size filters
  // (RBIgnoreAttributes, CheckBoxReadOnly, ELimitSize1, ...) and CBScanArchives.
  TScanOptions ScanOptions{notifier_};

  // ---------------- controls: common options page ----------------
  // The page's check boxes (CheckBoxStatus, CBHideExtensions, ...), combo boxes (CBLanguage,
  // CBListLight, ...), buttons (btnLoadLang, ButtonDelReg, ...), the language files and
  // whether a store exists.
  TCommonOptions Common{notifier_};

  // What the window keeps for the store beyond its controls (position, columns, colours).
  TWindowSettings WindowSettings;

  // ---------------- settings store ----------------
  // Reads the stored settings into the controls and runs the first-start jobs; a front end
  // calls it once while the window is made, before the command line runs.
  void LoadSettings(TSettingsContext context = TSettingsContext());
  // The window closes: the settings are written, once, when CheckBoxSaveReg is checked (the
  // script's nosavereg unchecks it). The Windows error of writing them, 0 when they were
  // written or nothing was to be written. Nothing happens without LoadSettings.
  uint32_t FormClose();
  TSettings* Settings() { return settings_.get(); }
  // The check box of a row of the option table (kind Box, or a common options page box).
  bool OptionChecked(const TOptionRow& row) const;
  void SetOptionChecked(const TOptionRow& row, bool checked);

  // ---------------- controls: result page ----------------
  // ListView1, the group-by buttons, the check and action tool bars, popImport, ScanCriteria.
  TResultPageControls ResultControls{notifier_};

  // ---------------- scan control and bottom strip ----------------
  // ButtonRun, ButtonCancel, LabelStatus, the animation, the progress bar, ActivePage,
  // FocusedControl, Title.
  TScanControl ScanControl{notifier_};

  // ---------------- owned objects ----------------
  TResultList& ResultList() { return *resultList_; }
  TTwStatusServer& StatusServer() { return *statusServer_; }
  TTwThreadManager& BrowseManager() { return scan_->BrowseManager(); }
  TTwThreadManager& FindDupesManager() { return scan_->FindDupesManager(); }
  TScanRun& Scan() { return *scan_; }
  // The port as the model hands it on: pending notices are delivered before anything is shown.
  TUserInterface& UI() { return flushingUi_; }
  TMainLoop& MainLoop() { return loop_; }

  // ---------------- change notices ----------------
  TFormNotifier& Notifier() { return notifier_; }
  [[nodiscard]] TFormObserverHandle Attach(TFormObserver& observer) { return notifier_.Attach(observer); }

  // ---------------- window state ----------------
  // The one operation that moves the window between idle, scanning and file operation
  // (also catalogue creation); Idle after any of them ends or after a result list was
  // loaded. Clears the aborted flag.
  void FormStateChange(TFormState state);
  TFormState State() const;
  bool Busy() const { return busy_; }
  // Busy() for other threads: the console's Ctrl-C reader tells a cancel from an exit by it.
  bool BusyForOtherThreads() const { return busyShared_.load(); }
  bool ScanRunning() const { return scanRunning_; }
  // The cancel flag loops of file operations and catalogue creation test before each file.
  bool Aborted() const { return aborted_; }
  void SetAborted(bool aborted) { aborted_ = aborted; }

  // 0 'd', 1 'i', 2 'p', kept in step with the message raisers; false for anything else.
  bool SetExecMode(int mode);
  int ExecMode() const;

  // Accepted for pages 1 to 4 only.
  bool SelectPage(int index);
  void ShowStatusLine(const std::string& text);

  // Hooks for the script executor: a finished scan lets it go on; a confirmed cancel aborts it.
  std::function<void()> OnScanFinished;
  std::function<void()> OnAbortScript;

  // ---------------- scan control ----------------
  bool StartScan();
  void ButtonRunClick() { StartScan(); }
  void ButtonCancelClick();
  // What the controls ask for, as values: the scan a validated start runs. Nothing, with
  // the message shown, when a checked mask does not compile.
  std::optional<TScanRequest> ScanRequest();
  // The grouping worker's end notice, after the run has written logScanFinished.
  void ScanFinished();
  // Elapsed time given in days: 00:07"042, 03:15, 01:00:00, 2d, 00:05:09.
  static std::string FormatElapsed(double days);
  void CheckBoxStatusClick();
  void LabelStatusMouseDown();
  // The 200 ms progress poll; the front end's timer calls it while ProgressTimerActive.
  bool ProgressTimerActive() const { return progressTimer_; }
  void ProgressTimerTick();

  // ---------------- folder and mask lists ----------------
  // position: an index or kAtEnd. True when an entry was added.
  bool AddFolder(TFolderList& list, std::string path, int position, TIfListed ifListed, TDirState state);
  bool AddCatFile(TFolderList& list, const std::string& path, int position, TIfListed ifListed,
                  TDirState state = dsArchive);
  bool AddDroppedPath(TFolderList& list, const std::string& path, int position, int dropMode);
  // The drop target's feedback: whether AddDroppedPath would take the path at all.
  static bool CanAcceptDroppedPath(const std::string& path);
  void InsertEntry(TFolderList& list, std::string text, int position, TDirState state);
  void ButtonAddFoClick();
  // A double-click on the empty area of a folder list: the add-folder dialog for that list,
  // recursive, without a folder.
  void FolderListEmptyDblClick(TFolderList& list);
  void ButtonAddCatClick();
  void ButtonRemoveFoClick();
  // Left click on the state icon steps backwards, right click or Space forwards; the hint
  // of the new state is left in FolderStateHint.
  void StepFolderState(TFolderList& list, int index, bool forward);
  std::string FolderStateHint;
  // An entry dragged to the other list (or to another program) that the drop moved.
  void MoveFolderEntry(TFolderList& from, int index, TFolderList& to, int position);
  // Entries dropped on a list (index or kAtEnd) arrive in the state a drop gives them
  // (DroppedEntryState): moved from one of this window's lists, or copied from elsewhere.
  void MoveDroppedFolderEntry(TFolderList& from, int index, TFolderList& to, int position, bool rightButton);
  void InsertDroppedEntries(TFolderList& list, const std::vector<TFolderEntry>& entries, int position,
                            bool rightButton);
  void SelectFolderEntry(TFolderList& list, int index);  // clears the other list's selection
  void ClearFolderList(TFolderList& list);
  // Every entry to inactive: folders to dsIgnore, catalogues and archives to dsArchiveIgnore.
  void DeactivateFolders(TFolderList& list);

  // With messages (edit field, script) or silent; true when the mask is in the list.
  bool AddMask(TMaskListId list, std::string_view text, bool checked, bool silent);
  // Enter in a list's edit field or its add button.
  void AddMaskFromEdit(TMaskListId list);
  void ButtonAddLiMaClick() { AddMaskFromEdit(TMaskListId::CLBoxLiMa); }
  void ButtonAddExMaClick() { AddMaskFromEdit(TMaskListId::CLBoxExMa); }
  void ButtonRemoveMaskClick(TMaskListId list);
  void EditMask(TMaskListId list, int index);  // double-click: back into the edit field
  void DropFilesOnMaskList(TMaskListId list, const std::vector<std::string>& files, bool shift);
  // Offers typed but unadded masks for adding (askAddMask); leaving the scan options page.
  void CheckPendingMasks();

  // After a language file came into use: the two size-limit unit boxes take its short unit
  // names (itmByteUnitsShort), each keeping its selected unit.
  void FillSizeLimitUnitBoxes();
  // Size bounds: silent check on leaving the field or changing its unit, stepping by keys.
  void SizeBoundEdited(TSizeBound bound);
  void StepSizeBound(TSizeBound bound, bool up, int64_t step);

  // ---------------- the status server's window ----------------
  void ShowStatusText(int index, const std::optional<std::string>& path) override;
  void StartAnimation(int task) override;
  void ResetProgress(int32_t range) override;
  void FillCrashState(TCrashState& state) override;
  void ShowExceptionReport(const TExceptionReport& report) override;
  // How the layers below the window tell and ask the person; any thread may use it.
  TReporter& Reporter() override { return reporter_; }

 private:
  struct TCollected {
    TFolderList* List;
    int Index;
    TDirState State;
    std::string Text;
  };

  void SetDefaults();
  TShowField ShowOnPage(int page);
  void PointAt(TFolderList& list, int index);
  TFolderList& OtherList(TFolderList& list);
  void AddFolderByDialog(const TFolderChoice& preset);
  bool CheckNoCriterion();
  bool CheckFreshList();
  bool CheckSourceLists();
  bool CheckSourceEntry(TFolderList& list, int& index, std::vector<TCollected>& folders,
                        std::vector<TCollected>& sources);
  bool CheckArchiveEntry(TFolderList& list, int& index, std::vector<TCollected>& sources);
  bool CheckFolderConflicts(const std::vector<TCollected>& folders);
  bool CheckSourceConflicts(std::vector<TCollected>& sources);
  bool CheckSizeLimits();
  bool CheckArchiveRestriction();
  bool CheckExactSize();
  bool Start();
  void UpdateProgressDisplay();
  void ApplyIdleRules();
  void EnableRemoveButtons();
  std::string StatusTextFor(int index, const std::optional<std::string>& path) const;

  TMainLoop& loop_;
  TFormNotifier notifier_;
  TFlushingUserInterface flushingUi_;
  TUserInterface& ui_;  // flushingUi_: every use of the port delivers pending notices first
  std::unique_ptr<TResultList> resultList_;
  TFormReporter reporter_;  // before the status server, which keeps it for the workers
  std::unique_ptr<TTwStatusServer> statusServer_;
  std::unique_ptr<TScanRun> scan_;
  std::unique_ptr<TSettings> settings_;
  bool closed_ = false;
  bool busy_ = false;
  std::atomic<bool> busyShared_{false};
  bool lockList_ = false;
  bool scanRunning_ = false;
  bool aborted_ = false;
  bool progressTimer_ = false;
  TProgressDisplay progress_;
};

// Waits for a running scan to end while running the main loop's calls and the progress
// poll; for the script's Run and for programs without a window. True when the scan ended
// (at once when none runs); false when timeout passed first (a zero timeout waits forever).
bool WaitForScanEnd(TForm1& form, std::chrono::milliseconds timeout = std::chrono::milliseconds(0));

}  // namespace tw
