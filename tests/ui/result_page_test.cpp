/*
 * Drives the result page through its keys, drops, grouping and popup menu against a window fixture
 * whose seven rows in three groups are backed by files on disk. The fixture fills the list once
 * per test. Each key case resets checks, selection and focus with SetRows, presses one key through
 * Press, and compares the outcome with the list's checks, selection and focus afterwards.
 * TTestResultFileHost forwards the page's result-file needs to the window, and TLaunchRecorder
 * records opened files instead of launching them. The tests that switch the window state set it
 * back to Idle before they end.
 */
#include "ui/result_page.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_times.h"
#include "engine/file_infos.h"
#include "results/result_list_helpers.h"
#include "results/selection.h"
#include "ui/form_catfile_host.h"
#include "ui/form_file_action_host.h"
#include "ui/form_fixture.h"
#include "ui/result_rows.h"

namespace tw {
namespace {

using testing::Chain;
using testing::Checks;
using testing::TRec;

// The window's hosts as far as the keys need them, without the script layer.
class TTestResultFileHost : public TResultFileHost {
 public:
  // Every override forwards to the same window, so the page's result-file work and the test's
  // assertions read one list and one set of controls.
  explicit TTestResultFileHost(TForm1& form) : form_(form) {}
  TResultList& ResultList() override { return form_.ResultList(); }
  TUserInterface& UI() override { return form_.UI(); }
  TReporter& Reporter() override { return form_.Reporter(); }
  uint8_t ScanCriteria() const override { return form_.ResultControls.ScanCriteria(); }
  void SetScanCriteria(uint8_t criteria) override { form_.ResultControls.SetScanCriteria(criteria); }
  bool ScanRunning() const override { return form_.ScanRunning(); }
  // Loading a list needs no follow-up here; the drop test checks the loaded rows through the list
  // itself.
  void ResultsLoaded(uint8_t) override {}

 private:
  TForm1& form_;
};

// Opening a file with the desktop's program is only recorded.
class TLaunchRecorder : public TFormFileActionHost {
 public:
  using TFormFileActionHost::TFormFileActionHost;
  // Only the target is kept, in call order; the second argument is ignored and every call returns
  // 0.
  uint32_t OpenWithDefaultApp(const std::string& target, const std::string&) override {
    opened.push_back(target);
    return 0;
  }
  std::vector<std::string> opened;
};

// Separate bits, so modifiers combine with |, as in kCtrl | kShift.
enum : unsigned { kCtrl = 1, kShift = 2, kAlt = 4, kPad = 8 };

// Each modifier bit missing from mods leaves its flag false, so Key(name) is the bare key.
TListKey Key(TListKeyName name, unsigned mods = 0) {
  TListKey key;
  key.Name = name;
  key.Ctrl = (mods & kCtrl) != 0;
  key.Shift = (mods & kShift) != 0;
  key.Alt = (mods & kAlt) != 0;
  key.Keypad = (mods & kPad) != 0;
  return key;
}

// Letters are passed upper-case, and shifted digits as their symbols: '@' and ')' reach the page
// in the cases below and are read as the digits 2 and 0.
TListKey Key(char c, unsigned mods = 0) {
  TListKey key = Key(TListKeyName::Character, mods);
  key.Char = c;
  return key;
}

// Groups in display order: rows 0-2 {a b c}, 3-4 {v w} where v is a catalogue entry that
// cannot be checked, 5-6 {f g}. a and b lie in one folder.
class ResultPageTest : public FormTest {
 protected:
  ResultPageTest() {
    TResultList& list = form().ResultList();
    TRec v{"v", "/media/disc.twc/x/", 12};
    // v is made by hand and carries fiVirtual, unlike the records from Real, so it is the one row
    // that checking, F2 and Return must pass over.
    v.Flags = fiVirtual;
    list.AddSet(Chain({Real("d/a"), Real("d/b"), Real("e/c")}));
    list.AddSet(Chain({v, Real("e/w")}));
    list.AddSet(Chain({Real("f/f"), Real("f/g")}));
    list.PublishAddedRows();
  }

  // Writes the file under the test folder and fills the record from stat, so name, folder, size
  // and date match what is on disk. The folder keeps its trailing slash: for ".../d/a" the record
  // gets name "a" and folder ".../d/".
  TRec Real(const std::string& relative) const {
    const std::string path = MakeFile(relative, "same content");
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    const size_t slash = path.rfind('/');
    TRec rec{path.substr(slash + 1), path.substr(0, slash + 1), static_cast<uint64_t>(st.st_size)};
    rec.Date = testing::LocalWriteTime(st);
    return rec;
  }

  // checks: 'x' for a checked row; selected: '*' for a selected row.
  void SetRows(const std::string& checks, const std::string& selected, int focus) {
    // Clearing every check and the selection first keeps a case from inheriting the previous one;
    // both strings are indexed per row, so they must hold one character for each of the seven
    // rows.
    TResultList& list = form().ResultList();
    list.CheckAll(TCheckMode::Uncheck);
    SetSelection(list, TSelectionMode::SelectNone);
    for (int row = 0; row < list.Count(); ++row) {
      if (checks[static_cast<size_t>(row)] == 'x') list.Check(row);
      if (selected[static_cast<size_t>(row)] == '*') SelectEntry(list, row, TSelectMode::Select);
    }
    // A focus of -1 is passed through, leaving the list with no focused row.
    list.SetFocusedRow(focus);
  }

  // One character per row in display order, in the same form as the Selection strings of the key
  // cases.
  std::string Selected() {
    std::string out;
    for (const TResultEntry* e : form().ResultList().Items()) out += e->Has(reSelected) ? '*' : '.';
    return out;
  }

  // CheckMode tells the page which of the check and uncheck tabs is showing; ShownRows is the
  // list's full count.
  TListKeyOutcome Press(const TListKey& key, bool checkMode = true) {
    TListKeyContext context;
    context.CheckMode = checkMode;
    context.ShownRows = form().ResultList().Count();
    return page_.KeyDown(key, context);
  }

  // Members initialise in declaration order, so both hosts exist before page_ is built from them.
  TTestResultFileHost results_{form()};
  TLaunchRecorder actions_{form()};
  TResultPage page_{form(), results_, &actions_};
};

// A taken key with the given next step and row, defaulting to None and -1; a value-initialised
// outcome, written {} in the cases, is a key the list does not take.
TListKeyOutcome Took(TListViewStep next = TListViewStep::None, int row = -1) {
  TListKeyOutcome outcome;
  outcome.Taken = true;
  outcome.Next = next;
  outcome.Row = row;
  return outcome;
}

// One row of the key table: the key and tab, the list before, the list after, and the outcome the
// view is to act on.
struct TKeyCase {
  const char* Label;
  TListKey Pressed;
  bool CheckMode;
  // Before: checks, selection, focused row.
  const char* Checks;
  const char* Selection;
  int Focus;
  // After.
  const char* ChecksAfter;
  const char* SelectionAfter;
  int FocusAfter;
  TListKeyOutcome Outcome;
};

TEST_F(ResultPageTest, KeysActOnTheListAndLeaveTheViewItsStep) {
  // The groups are rows 0-2, 3-4 and 5-6. Keypad and Ctrl+Shift digits count from the focused
  // row's group start, so keypad 2 with focus 1 toggles row 0 + 2 = 2, and Ctrl+Shift+3 from row 0
  // would need a fourth entry in a three-row group. No key in the table checks row 3, the virtual
  // entry.
  const TKeyCase cases[] = {
      // Checking single rows.
      {"Space checks the focused row", Key(' '), true, ".......", "..*....", 2, "..x....", "..*....", 2, Took()},
      {"Space unchecks a checked row", Key(' '), true, "..x....", "..*....", 2, ".......", "..*....", 2, Took()},
      {"Space on several selected rows gives them all the focused row's new mark", Key(' '), true, "x......",
       "**...*.", 1, "xx...x.", "**...*.", 1, Took()},
      {"Space on a catalogue entry asks for the hint", Key(' '), true, ".......", "...*...", 3, ".......",
       "...*...", 3, Took(TListViewStep::CannotCheckHint, 3)},
      {"Insert ignores the selection", Key(TListKeyName::Insert), true, ".......", "**.....", 1, ".x.....",
       "**.....", 1, Took()},
      {"a key gives a list without focus its first row", Key(' '), true, ".......", ".......", -1, "x......",
       ".......", 0, Took()},
      {"* checks the focused row's group", Key('*'), true, ".......", ".......", 4, "....x..", ".......", 4,
       Took()},
      {"/ unchecks the focused row's group", Key('/'), true, "xxx..xx", ".......", 1, ".....xx", ".......", 1,
       Took()},
      // The keypad.
      // Digits count from the group's first entry as 0.
      {"keypad 2 toggles the entry two below the group's first", Key('2', kPad), true, ".......", ".......", 1,
       "..x....", ".......", 1, Took()},
      {"keypad 1 unchecks a checked entry", Key('1', kPad), true, "....x..", ".......", 3, ".......", ".......", 3,
       Took()},
      {"keypad 0 moves to the next group", Key('0', kPad), true, ".......", "*......", 0, ".......", "...*...", 3,
       Took()},
      {"keypad point moves to the group's first row", Key('.', kPad), true, ".......", "....*..", 4, ".......",
       "...*...", 3, Took()},
      {"keypad comma is the decimal key too", Key(',', kPad), true, ".......", "...*...", 3, ".......", "*......",
       0, Took()},
      {"keypad plus is taken and does nothing", Key('+', kPad), true, ".......", ".......", 2, ".......", ".......",
       2, Took()},
      {"a digit above the keypad is no key of the list", Key('2'), true, ".......", ".......", 0, ".......",
       ".......", 0, {}},
      // Moving and editing.
      {"Right moves to the next group", Key(TListKeyName::Right), true, ".......", "*......", 0, ".......",
       "...*...", 3, Took()},
      {"Left from a group's first row moves to the group above", Key(TListKeyName::Left), true, ".......",
       ".....*.", 5, ".......", "...*...", 3, Took()},
      {"F2 opens the editor on a file", Key(TListKeyName::F2), true, ".......", ".......", 1, ".......", ".......",
       1, Took(TListViewStep::EditName, 1)},
      {"F2 on a catalogue entry does nothing", Key(TListKeyName::F2), true, ".......", ".......", 3, ".......",
       ".......", 3, Took()},
      {"Delete is taken even while its button is off", Key(TListKeyName::Delete), true, "x......", ".......", 0,
       "x......", ".......", 0, Took()},
      // Ctrl: the selection.
      {"Ctrl+A selects every row", Key('A', kCtrl), true, ".......", ".......", 0, ".......", "*******", 0, Took()},
      {"Ctrl+D selects nothing", Key('D', kCtrl), true, ".......", "**..*..", 0, ".......", ".......", 0, Took()},
      {"Ctrl+I inverts the selection", Key('I', kCtrl), true, ".......", "**..*..", 0, ".......", "..**.**", 0,
       Took()},
      {"Ctrl+G selects the focused row's group", Key('G', kCtrl), true, ".......", ".....*.", 4, ".......",
       "...***.", 4, Took()},
      {"Ctrl+Up moves the focus alone", Key(TListKeyName::Up, kCtrl), true, ".......", "...*...", 3, ".......",
       "...*...", 2, Took()},
      {"Ctrl+Down stops at the last row", Key(TListKeyName::Down, kCtrl), true, ".......", ".......", 6, ".......",
       ".......", 6, Took()},
      {"Ctrl+Q is no key of the list", Key('Q', kCtrl), true, ".......", ".......", 0, ".......", ".......", 0, {}},
      // Ctrl+Shift: checking, in the mode of the check tab.
      {"Ctrl+Shift+A checks every file", Key('A', kCtrl | kShift), false, ".......", ".......", 0, "xxx.xxx",
       ".......", 0, Took()},
      {"Ctrl+Shift+D unchecks every file", Key('D', kCtrl | kShift), true, "xxx.xxx", ".......", 0, ".......",
       ".......", 0, Took()},
      {"Ctrl+Shift+C from the check tab chooses the uncheck tab", Key('C', kCtrl | kShift), true, ".......",
       ".......", 0, ".......", ".......", 0, [] {
         // From the check tab the step asks for the other tab, so CheckTab is false here and stays
         // true in the next case, which starts on the uncheck tab.
         TListKeyOutcome o = Took(TListViewStep::ShowCheckTab);
         o.CheckTab = false;
         return o;
       }()},
      {"Ctrl+Shift+C from the uncheck tab chooses the check tab", Key('C', kCtrl | kShift), false, ".......",
       ".......", 0, ".......", ".......", 0, Took(TListViewStep::ShowCheckTab)},
      {"Ctrl+Shift+F checks all but the last of each group", Key('F', kCtrl | kShift), true, ".......", ".......",
       0, "xx...x.", ".......", 0, Took()},
      {"Ctrl+Shift+F of several selected rows stays among them", Key('F', kCtrl | kShift), true, ".......",
       "*....**", 0, "x....x.", "*....**", 0, Took()},
      {"Ctrl+Shift+L unchecks all but the first", Key('L', kCtrl | kShift), false, "xxx.xxx", ".......", 0,
       "x....x.", ".......", 0, Took()},
      {"Ctrl+Shift+G unchecks the group on the uncheck tab", Key('G', kCtrl | kShift), false, "xxx.xxx",
       ".......", 5, "xxx.x..", ".......", 5, Took()},
      {"Ctrl+Shift+I with one selected row toggles every file", Key('I', kCtrl | kShift), true, "x....x.",
       "*......", 0, ".xx.x.x", "*......", 0, Took()},
      {"Ctrl+Shift+I with selected rows toggles them alone", Key('I', kCtrl | kShift), true, "x....x.", "**...*.",
       0, ".x.....", "**...*.", 0, Took()},
      {"Ctrl+Shift+S checks the selected rows", Key('S', kCtrl | kShift), true, ".......", ".*..*..", 0,
       ".x..x..", ".*..*..", 0, Took()},
      {"Ctrl+Shift+P checks the focused file's folder", Key('P', kCtrl | kShift), true, ".......", ".......", 1,
       "xx.....", ".......", 1, Took()},
      {"Ctrl+Shift+1 toggles the entry below the group's first", Key('1', kCtrl | kShift), true, ".......",
       ".......", 2, ".x.....", ".......", 2, Took()},
      {"Ctrl+Shift with a digit's symbol is the digit", Key('@', kCtrl | kShift), true, ".......", ".......", 0,
       "..x....", ".......", 0, Took()},
      {"Ctrl+Shift+3 beyond the group does nothing", Key('3', kCtrl | kShift), true, ".......", ".......", 0,
       ".......", ".......", 0, Took()},
      {"Ctrl+Shift+0 is the tenth entry: none here", Key(')', kCtrl | kShift), true, ".......", ".......", 0,
       ".......", ".......", 0, Took()},
      {"Ctrl+Shift+B leaves the dialog to the view", Key('B', kCtrl | kShift), true, ".......", ".......", 0,
       ".......", ".......", 0, Took(TListViewStep::OpenCheckByCriteria)},
      {"Ctrl+Shift+Down moves to the next group, the selection staying", Key(TListKeyName::Down, kCtrl | kShift),
       true, ".......", "*......", 0, ".......", "*......", 3, Took()},
      // Other modifiers.
      {"Shift+Space is no key of the list", Key(' ', kShift), true, ".......", ".......", 0, ".......", ".......", 0,
       {}},
      {"Alt+Space is no key of the list", Key(' ', kAlt), true, ".......", ".......", 0, ".......", ".......", 0, {}},
      {"Ctrl+Alt+A is no key of the list", Key('A', kCtrl | kAlt), true, ".......", ".......", 0, ".......",
       ".......", 0, {}},
  };
  // With the Delete button off, the Delete case is taken yet deletes nothing, so every case works
  // on the same seven rows.
  form().ResultControls.SetEnabled(TResultControl::ButtonDelete, false);
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(c.Label);
    SetRows(c.Checks, c.Selection, c.Focus);
    EXPECT_EQ(Press(c.Pressed, c.CheckMode), c.Outcome);
    EXPECT_EQ(Checks(form().ResultList()), c.ChecksAfter);
    EXPECT_EQ(Selected(), c.SelectionAfter);
    EXPECT_EQ(form().ResultList().FocusedRow(), c.FocusAfter);
  }
}

TEST_F(ResultPageTest, CheckKeysShowTheCheckedCountUnlessBusy) {
  SetRows(".......", ".......", 5);
  // Space on row 5 checks f, so the count is one and the status label shows the checked-count
  // text.
  ASSERT_TRUE(Press(Key(' ')).Taken);
  EXPECT_EQ(form().ScanControl.LabelStatus(), CheckedCountText(form().ResultList()));
  EXPECT_EQ(form().ResultList().CheckedCount(), 1);

  form().ShowStatusLine("scanning");
  // While scanning the status line keeps the scan's text; checking must leave it as it was.
  form().FormStateChange(TFormState::Scanning);
  const std::string busyStatus = form().ScanControl.LabelStatus();
  ASSERT_TRUE(Press(Key(' ')).Taken);
  EXPECT_EQ(form().ScanControl.LabelStatus(), busyStatus);
  // Back to Idle so the window leaves the test in the state it started in.
  form().FormStateChange(TFormState::Idle);
}

TEST_F(ResultPageTest, ReturnOpensFilesOnDiskOnly) {
  SetRows(".......", ".......", 3);
  // Row 3 is the catalogue entry v: Return is still taken but nothing is opened.
  EXPECT_EQ(Press(Key(TListKeyName::Return)), Took());
  EXPECT_TRUE(actions_.opened.empty());
  SetRows(".......", ".......", 1);
  EXPECT_EQ(Press(Key(TListKeyName::Return)), Took());
  // Row 1 is b, opened by its full path on disk.
  EXPECT_EQ(actions_.opened, std::vector<std::string>{Path("d/b")});
}

TEST_F(ResultPageTest, CopyAndExportKeysGoToTheResultFiles) {
  SetRows(".......", ".....*.", 5);
  // Only row 5 is selected, so only f is copied, its fields tab-separated with the name before its
  // folder; g must not appear.
  EXPECT_EQ(Press(Key('C', kCtrl)), Took());
  // The selected row only: name, then folder.
  EXPECT_NE(ui_.Clipboard().find("\tf\t" + Path("f/")), std::string::npos);
  EXPECT_EQ(ui_.Clipboard().find("\tg\t"), std::string::npos);

  // The save dialog is still shown once and Ctrl+S counts as taken, though the cancelled dialog
  // means nothing is written.
  ui_.QueueSaveFile(std::nullopt);  // the person cancels the file dialog
  EXPECT_EQ(Press(Key('S', kCtrl)), Took());
  EXPECT_EQ(ui_.SaveDialogs().size(), 1u);
}

TEST_F(ResultPageTest, DeleteActsLikeItsButtonAndAsksTheViewToRefresh) {
  SetRows("x......", ".......", 0);
  form().ResultControls.SetEnabled(TResultControl::ButtonDelete, true);
  ui_.SetBoxAnswer(idYes);  // to the question before deleting
  // Row 0, a, is checked; after Yes it is gone from disk and from the list, leaving bcvwfg, and
  // the view is told to refresh its rows.
  EXPECT_EQ(Press(Key(TListKeyName::Delete)), Took(TListViewStep::RefreshRows));
  EXPECT_FALSE(std::filesystem::exists(Path("d/a")));
  EXPECT_EQ(testing::Names(form().ResultList()), "bcvwfg");
}

TEST_F(ResultPageTest, OnlyOneDroppedResultFileIsLoaded) {
  // A binary export of all seven rows, used both as the refused duplicate drop and as the single
  // accepted one.
  const std::string saved = Path("saved.TWR");
  ASSERT_TRUE(ExportResults(results_, saved, efBinary));
  const std::string other = MakeFile("notes.txt", "text");
  const std::string folder = MakeFolder("lists.twr");
  const struct {
    const char* Label;
    std::vector<std::string> Paths;
  } refused[] = {
      {"two result files", {saved, saved}},
      {"another file", {other}},
      {"a folder named like a result file", {folder}},
      {"nothing", {}},
  };
  // Each refused drop returns false and shows the same one message: two result files, a file of
  // another kind, a folder with a result-file name, and an empty drop.
  for (const auto& c : refused) {
    // Clearing recorded calls lets each case see only its own message box.
    ui_.ClearCalls();
    EXPECT_FALSE(page_.DropFiles(c.Paths)) << c.Label;
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{MsgText(msgOnlyDropResultLists)}) << c.Label;
  }

  form().ResultList().CheckAll(TCheckMode::Uncheck);
  ui_.ClearCalls();
  // Yes answers the question asked before the current list is replaced; the loaded list shows the
  // saved order abcvwfg again.
  ui_.SetBoxAnswer(idYes);  // the current list may go
  EXPECT_TRUE(page_.DropFiles({saved}));
  EXPECT_EQ(testing::Names(form().ResultList()), "abcvwfg");
}

TEST_F(ResultPageTest, GroupingChecksItsRadioButtonAndARefusedSortChangesNothing) {
  // Criteria without the CRC32 flag, so grouping by CRC32 is refused below.
  form().ResultControls.SetScanCriteria(0);  // no CRC32 values in the list
  // Grouping by name in descending order gives w v g f c b a across all seven rows and moves the
  // check from the duplicate-set button to the name button.
  ASSERT_TRUE(page_.GroupRadioClick(rkName, false, true, nullptr));  // right click: descending
  EXPECT_EQ(testing::Names(form().ResultList()), "wvgfcba");
  EXPECT_TRUE(form().ResultControls.Checked(TResultControl::RBFilename));
  EXPECT_FALSE(form().ResultControls.Checked(TResultControl::RBDupeSets));

  // A refused grouping returns false and leaves the name button checked and the CRC32 button
  // clear.
  EXPECT_FALSE(page_.GroupRadioClick(rkCrc, false, false, nullptr));
  EXPECT_TRUE(form().ResultControls.Checked(TResultControl::RBFilename));
  EXPECT_FALSE(form().ResultControls.Checked(TResultControl::RBCRC32));

  // A header sorts within the groups and leaves the radio buttons alone.
  ASSERT_TRUE(page_.HeaderClick(rcName, false, nullptr));
  EXPECT_TRUE(form().ResultControls.Checked(TResultControl::RBFilename));

  const std::string before = testing::Names(form().ResultList());
  // During a file operation a header click is refused and must leave the row order exactly as it
  // was.
  form().FormStateChange(TFormState::FileOperation);
  EXPECT_FALSE(page_.HeaderClick(rcPath, false, nullptr));
  form().FormStateChange(TFormState::Idle);
  EXPECT_EQ(testing::Names(form().ResultList()), before);
}

TEST_F(ResultPageTest, MenuOffersWhatNeedsAHostOnlyWithItAndNoCatalogueWhileBusy) {
  // bare has neither host and full has both; results_ serves both pages.
  TFormCatfileHost catfiles(form());
  TResultPage bare(form(), results_, nullptr, nullptr);
  TResultPage full(form(), results_, &actions_, &catfiles);
  const struct {
    const char* Label;
    TResultPage* Page;
    TFormState State;
    bool Opens;
    bool CreateCatfile;
  } cases[] = {
      {"hosts, idle", &full, TFormState::Idle, true, true},
      {"hosts, scanning", &full, TFormState::Scanning, true, false},
      {"no hosts", &bare, TFormState::Idle, false, false},
  };
  for (const auto& c : cases) {
    form().FormStateChange(c.State);
    // Row 1 is b, a file on disk, so the host-backed items depend only on which hosts the page has
    // and on the window state.
    const TResultMenuState state = c.Page->MenuState(1, false);
    EXPECT_EQ(state.LaunchFile, c.Opens) << c.Label;
    EXPECT_EQ(state.OpenDir, c.Opens) << c.Label;
    EXPECT_EQ(state.OpenDirGroup, c.Opens) << c.Label;
    EXPECT_EQ(state.CreateCatfile, c.CreateCatfile) << c.Label;
    // Import mirrors the popImport control rather than a rule of the page's own.
    EXPECT_EQ(state.Import, form().ResultControls.Enabled(TResultControl::popImport)) << c.Label;
    // What needs no host is the rows' own answer.
    EXPECT_EQ(state.Rename, TResultRows(form().ResultList()).MenuState(1, false).Rename) << c.Label;
  }
  // Restoring Idle after the scanning case keeps later tests from starting in a busy window.
  form().FormStateChange(TFormState::Idle);
}

TEST(ResultPageKeys, PageWideKeysAreCtrlLettersOfTheList) {
  const struct {
    const char* Label;
    TListKey Pressed;
    bool PageWide;
  } cases[] = {
      {"Ctrl+A", Key('A', kCtrl), true},
      {"Ctrl+Shift+B", Key('B', kCtrl | kShift), true},
      {"Ctrl+S", Key('S', kCtrl), true},
      {"Ctrl+G works in the list only", Key('G', kCtrl), false},
      {"A without Ctrl", Key('A'), false},
      {"Ctrl+Up", Key(TListKeyName::Up, kCtrl), false},
  };
  // In these cases a key is page-wide only as a Ctrl or Ctrl+Shift letter the page claims; Ctrl+G
  // stays with the list, and plain A and Ctrl+Up are not page-wide.
  for (const auto& c : cases) EXPECT_EQ(IsPageWideListKey(c.Pressed), c.PageWide) << c.Label;
}

}  // namespace
}  // namespace tw
