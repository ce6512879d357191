/*
 * Tests the actions run on checked result-list entries: delete, move, recycle and replacing files
 * by symbolic links, plus opening, renaming and the helpers for move and link targets. TFakeHost
 * gives each action a result list, a fake user interface and fields recording busy states,
 * progress, animations, status lines and opened targets. The list reports to a TFakeResultView, so
 * ExpectViewMatchesList can confirm the row notices paired up and the picture is current. Real
 * files live in a temporary root, and tests check what is left on disk, which rows stay checked
 * and the log lines written since SetUp.
 */
#include "results/file_actions.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/zip_builder.h"
#include "common/fake_user_interface.h"
#include "common/file_contents.h"
#include "common/rules_reporter.h"
#include "common/file_times.h"
#include "common/recording_reporter.h"
#include "common/scratch_mount.h"
#include "common/temp_folder.h"
#include "engine/crc32.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "messages/tw_log.h"
#include "platform/delphi_format.h"
#include "platform/file_ops.h"
#include "platform/file_time.h"
#include "results/fake_result_view.h"
#include "results/result_list_helpers.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using testing::Checks;
using testing::Names;
using testing::TRec;

using testing::TScratchMount;

// Implements the host interface with plain fields, so tests set options beforehand and read back
// afterwards what an action did. The view watches the list from construction on, so every notice
// the list sends is checked against its rows.
class TFakeHost : public TFileActionHost {
 public:
  TFakeHost() { view.Watch(list); }
  TResultList& ResultList() override { return list; }
  TUserInterface& UI() override { return ui; }
  // With port set, questions and messages go to that reporter instead of reporter.
  TReporter& Reporter() override { return port != nullptr ? *port : reporter; }
  uint8_t ScanCriteria() const override { return criteria; }
  bool FindEmptyDirs() const override { return findEmptyDirs; }
  bool HideExtensions() const override { return hideExtensions; }
  bool Aborted() const override { return aborted; }
  void SetAborted(bool value) override { aborted = value; }
  // Begin and end both clear aborted, so a cancel raised during one run never carries into the
  // next; states records the order of the two calls.
  void BeginFileOperation() override {
    states.push_back("busy");
    aborted = false;
  }
  void EndFileOperation() override {
    states.push_back("idle");
    aborted = false;
  }
  void ShowStatusLine(const std::string& text) override { statusLines.push_back(text); }
  void StartAnimation(int animation) override { animations.push_back(animation); }
  void StopAnimation() override { animations.push_back(-1); }
  void SetCancelEnabled(bool enabled) override { cancelEnabled = enabled; }
  void StartProgress(int32_t range) override { progressRange = range; }
  void StepProgress() override { ++progressSteps; }
  void StopProgress() override {}
  void SetListEnabled(bool enabled) override { listEnabled = enabled; }
  // The action calls this while it works, which lets a test act between files, as the cancel test
  // does through onMessages.
  void ProcessMessages() override {
    if (onMessages) onMessages();
  }
  std::string HomeTrash() const override { return trash; }
  std::vector<std::string> NamedFolders() const override { return named; }
  uint32_t OpenWithDefaultApp(const std::string& target, const std::string& folder) override {
    opened.push_back(target + "|" + folder);
    return openResult;
  }

  TFakeUserInterface ui;
  testing::TRulesReporter reporter;
  TReporter* port = nullptr;  // when set, the actions report here instead
  TFakeResultView view;
  TResultList list{&view};
  uint8_t criteria = 0;  // no tidy-up question unless a test wants one
  bool findEmptyDirs = false;
  bool hideExtensions = false;
  bool aborted = false;
  bool cancelEnabled = true;
  bool listEnabled = true;
  int32_t progressRange = -1;
  int progressSteps = 0;
  std::vector<std::string> states;
  std::vector<std::string> statusLines;
  std::vector<int> animations;
  std::function<void()> onMessages;
  std::string trash;
  std::vector<std::string> named;
  std::vector<std::string> opened;
  // Returned by every OpenWithDefaultApp call; a test sets an error code to see the failure box.
  uint32_t openResult = ERROR_SUCCESS;
};

using testing::ReadAll;

bool IsLink(const std::string& path) {
  // symlink_status does not follow the link, and the error_code overload does not throw on a
  // missing path.
  std::error_code ignored;
  return fs::is_symlink(fs::symlink_status(path, ignored));
}

// A log message with one file name, as the log shows it.
std::string LogText(int key, const std::string& fullName) {
  return Format(TTwCatalogue::Instance().Msg(key).Text, {fullName});
}

// The fixed start of a catalogue message, up to its first placeholder.
std::string Head(int key) {
  const std::string& text = TTwCatalogue::Instance().Msg(key).Text;
  // Cut at the first placeholder, or at 24 characters when the placeholder lies further in or is
  // absent, so the prefix is fixed text that a box can be matched against at position 0.
  return text.substr(0, std::min(text.find('%'), static_cast<size_t>(24)));
}

class FileActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Ok());
    root = temp_.Folder();
    host.trash = root + "Trash";
    // TTwMessages is a singleton shared by all tests, so each test points it at its own fake
    // interface and default modes, and TearDown detaches it again.
    TTwMessages::Instance().SetUserInterface(&host.ui);
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeDefault);
    TTwMessages::Instance().SetScriptActive(false);
    // Yes is the standing box answer, which tests without queued answers rely on to get past the
    // confirmation.
    host.ui.SetBoxAnswer(idYes);
    // The log is shared with earlier tests, so only lines after this count are searched.
    logStart = TTwLog::Instance().Count();
  }
  void TearDown() override {
    TTwMessages::Instance().SetUserInterface(nullptr);
    TTwMessages::Instance().SetScriptActive(false);
  }

  // A real file below the root, as a scan would have listed it.
  TRec Real(const std::string& relative, const std::string& content = "same content", const std::string& base = "") {
    // Size and local write time come from stat, as a scan would record them, so the action's check
    // for a change since the scan passes until a test alters the file.
    const std::string path = (base.empty() ? root : base) + relative;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    const size_t slash = path.rfind('/');
    // The folder part keeps its trailing slash, as result entries hold their paths.
    TRec rec{path.substr(slash + 1), path.substr(0, slash + 1), static_cast<uint64_t>(st.st_size)};
    rec.Date = testing::LocalWriteTime(st);
    return rec;
  }

  // An existing path (a hard link, a path through a folder alias) as a scan would list it.
  TRec Listed(const std::string& relative) {
    // Unlike Real, writes nothing: the path must already exist.
    const std::string path = root + relative;
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    const size_t slash = path.rfind('/');
    TRec rec{path.substr(slash + 1), path.substr(0, slash + 1), static_cast<uint64_t>(st.st_size)};
    rec.Date = testing::LocalWriteTime(st);
    return rec;
  }

  void CheckNamed(const std::string& names) {
    for (TResultEntry* e : host.list.Items()) {
      // An entry is checked when its name occurs anywhere in names, so short names can be run
      // together, as in "ab" or "CA".
      if (names.find(e->Name) != std::string::npos) host.list.Check(e);
    }
  }

  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const TBoxCall& call : host.ui.Boxes()) out.push_back(call.Text);
    return out;
  }
  bool BoxShown(int key) const {
    for (const std::string& text : Boxes()) {
      // A box counts as shown for key when its text begins with that message's fixed head.
      if (text.rfind(Head(key), 0) == 0) return true;
    }
    return false;
  }
  std::vector<std::string> NewLogLines() const {
    std::vector<std::string> lines = TTwLog::Instance().Lines();
    // Only lines written since logStart.
    return {lines.begin() + static_cast<std::ptrdiff_t>(logStart), lines.end()};
  }
  bool Logged(const std::string& fragment) const {
    for (const std::string& line : NewLogLines()) {
      if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
  }
  void ExpectViewMatchesList() {
    // No fault recorded, no stale row, one row per entry, and every BeginUpdate matched by an
    // EndUpdate.
    EXPECT_EQ(host.view.faults, std::vector<std::string>{});
    EXPECT_EQ(host.view.Stale(), "");
    EXPECT_EQ(host.view.rows.size(), static_cast<size_t>(host.list.Count()));
    EXPECT_EQ(host.view.depth, 0) << "updates resumed";
  }

  testing::TTempFolder temp_{"twact"};
  std::string root;
  TFakeHost host;
  size_t logStart = 0;
};

// ---------------------------------------------------------------- the shared frame

using TAction = std::function<bool(TFileActionHost&, int)>;
struct TActionCase {
  const char* name;
  TAction run;
  int nothingChecked;
  int wholeSet;
  int confirm;
};

// Each case pairs an action with the three messages it must use: nothing checked, a whole set
// checked, and the confirmation. Move gets a destination that is not there; the tests using this
// table end the run before the destination is examined.
std::vector<TActionCase> Actions() {
  return {
      {"delete", DeleteCheckedFiles, msgNoFilesChecked2Delete, askAllFilesOfPairChecked2Delete, askDeleteFiles},
      {"move", [](TFileActionHost& h, int m) { return MoveCheckedFiles(h, m, std::string("/nonexistent-dest")); },
       msgNoFilesChecked2Move, askAllFilesOfPairChecked2Move, askMoveFilesDestSpecified},
      {"recycle", RecycleCheckedFiles, msgNoFilesChecked2Recycle, askAllFilesOfPairChecked2Recycle, askRecycleFiles},
      {"link", ShortcutCheckedFiles, msgNoFilesChecked2Link, askAllFilesOfPairChecked2Link, askLinkFiles},
  };
}

TEST_F(FileActionsTest, NothingCheckedSaysSoAndChangesNothing) {
  host.list.AddSet(testing::Chain({Real("a"), Real("b")}));
  for (const TActionCase& action : Actions()) {
    SCOPED_TRACE(action.name);
    host.ui.ClearCalls();
    // Each action returns false and shows its own nothing-checked message; no run starts, so
    // states stays empty.
    EXPECT_FALSE(action.run(host, famInteractive));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], TTwCatalogue::Instance().Msg(action.nothingChecked).Text);
  }
  EXPECT_TRUE(host.states.empty());
  EXPECT_EQ(Names(host.list), "ab");
}

TEST_F(FileActionsTest, WholeSetCheckedAsksWithItsNumberAndPointsAtItsFirstFile) {
  host.list.AddSet(testing::Chain({Real("x"), Real("y")}));
  host.list.AddSet(testing::Chain({Real("a"), Real("b")}));
  CheckNamed("ab");
  for (const TActionCase& action : Actions()) {
    SCOPED_TRACE(action.name);
    host.ui.ClearCalls();
    // No to the whole-set warning ends the run with nothing touched.
    host.ui.QueueBoxAnswer(idNo);
    EXPECT_FALSE(action.run(host, famInteractive));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(BoxShown(action.wholeSet));
    // The second set shows as 1: sets count from 0, as the reporter's argument "0" for the first
    // set confirms further down.
    EXPECT_NE(Boxes()[0].find("集合 1)"), std::string::npos) << Boxes()[0];
    EXPECT_EQ(host.ui.PointedAt(), std::vector<int>{2}) << "a was found first";

    // Unattended, the default No ends the run without a question.
    host.ui.ClearCalls();
    EXPECT_FALSE(action.run(host, famPassive));
    EXPECT_TRUE(Boxes().empty());
  }
  EXPECT_EQ(Names(host.list), "xyab");
  EXPECT_TRUE(fs::exists(root + "a") && fs::exists(root + "b"));
  EXPECT_TRUE(host.states.empty());
}

TEST_F(FileActionsTest, ConfirmationCarriesCountAndKilobytesAndNoEndsTheRun) {
  // a and c are checked, 3000 and 2000 bytes, so the confirmation counts 2 files.
  host.list.AddSet(testing::Chain({Real("a", std::string(3000, 'a')), Real("b", std::string(3000, 'a'))}));
  host.list.AddSet(testing::Chain({Real("c", std::string(2000, 'c')), Real("d", std::string(2000, 'c'))}));
  CheckNamed("ac");
  for (const TActionCase& action : Actions()) {
    SCOPED_TRACE(action.name);
    host.ui.ClearCalls();
    host.ui.QueueBoxAnswer(idNo);
    EXPECT_FALSE(action.run(host, famInteractive));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(BoxShown(action.confirm));
    EXPECT_NE(Boxes()[0].find(" 2 "), std::string::npos) << Boxes()[0];
    EXPECT_NE(Boxes()[0].find(" 4 KB"), std::string::npos) << "5000 bytes are 4 whole KB";
  }
  EXPECT_EQ(Names(host.list), "abcd");
  EXPECT_TRUE(host.states.empty());
}

// The action chooses its questions and puts them in the way its mode says; whether anybody
// sees them is for the port it was given. Nothing passes the port to the user interface.
TEST_F(FileActionsTest, QuestionsGoToTheHostsReporterInTheWayOfTheMode) {
  struct TCase {
    int mode;
    TAskWay way;
  };
  const std::string missing = root + "missing";
  host.list.AddSet(testing::Chain({Real("a"), Real("b")}));
  // For each mode the whole-set warning and the confirmation must both carry that mode's way;
  // TRecordingReporter records them and hands out the queued answers in order.
  for (const TCase c : {TCase{famInteractive, TAskWay::Box}, TCase{famCountdown, TAskWay::Countdown},
                        TCase{famPassive, TAskWay::Default}}) {
    SCOPED_TRACE(c.mode);
    CheckNamed("ab");
    testing::TRecordingReporter whole;
    host.port = &whole;
    whole.QueueAnswer(idYes);  // the whole set, and then no to the confirmation
    whole.QueueAnswer(idNo);
    EXPECT_FALSE(DeleteCheckedFiles(host, c.mode));
    const std::vector<testing::TReported> asked = whole.Calls();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Key, askAllFilesOfPairChecked2Delete);
    EXPECT_EQ(asked[0].Args, std::vector<std::string>{"0"}) << "the first set";
    EXPECT_EQ(asked[1].Key, askDeleteFiles);
    for (const testing::TReported& call : asked) {
      EXPECT_TRUE(call.Question);
      EXPECT_EQ(call.Way, c.way);
    }

    // A destination that is not there is always asked about in a box: creating folders is
    // not the mode's to decide.
    for (TResultEntry* e : host.list.Items()) host.list.Uncheck(e);
    // Only a is checked now, so the move goes straight to the confirmation and then to the missing
    // destination.
    CheckNamed("a");
    testing::TRecordingReporter move;
    host.port = &move;
    move.QueueAnswer(idYes);
    move.QueueAnswer(idNo);
    EXPECT_FALSE(MoveCheckedFiles(host, c.mode, missing));
    const std::vector<testing::TReported> moved = move.Calls();
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0].Key, askMoveFilesDestSpecified);
    EXPECT_EQ(moved[0].Way, c.way);
    EXPECT_EQ(moved[1].Key, askCreateDir);
    EXPECT_EQ(moved[1].Args, std::vector<std::string>{missing});
    EXPECT_EQ(moved[1].Way, TAskWay::Box);
    for (TResultEntry* e : host.list.Items()) host.list.Uncheck(e);
  }
  host.port = nullptr;
  // Nothing reached the fake interface: every question went to the reporter.
  EXPECT_TRUE(host.ui.Boxes().empty());
  EXPECT_TRUE(host.ui.Countdowns().empty());
  EXPECT_TRUE(fs::exists(root + "a") && fs::exists(root + "b") && !fs::exists(missing));
}

TEST_F(FileActionsTest, CountdownModeAsksInTheCountdownDialog) {
  host.list.AddSet(testing::Chain({Real("a"), Real("b")}));
  CheckNamed("a");
  host.ui.QueueCountdownIndex(1);  // No
  EXPECT_FALSE(DeleteCheckedFiles(host, famCountdown));
  ASSERT_EQ(host.ui.Countdowns().size(), 1u);
  // The countdown mode gives its dialog 30 seconds.
  EXPECT_EQ(host.ui.Countdowns()[0].Seconds, 30);
  EXPECT_TRUE(fs::exists(root + "a"));
}

// ---------------------------------------------------------------- delete

TEST_F(FileActionsTest, DeleteRemovesCheckedFilesAndTheirEntries) {
  // Two sets over two folders; the read-only file ro is checked too, and only a and ro are
  // checked.
  host.list.AddSet(testing::Chain({Real("d1/a"), Real("d2/b")}));
  host.list.AddSet(testing::Chain({Real("d1/c"), Real("d2/ro")}));
  chmod((root + "d2/ro").c_str(), 0444);
  CheckNamed("aro");
  // The added rows are published to the view first, so its picture holds them before the removals
  // are told.
  host.list.PublishAddedRows();
  EXPECT_TRUE(DeleteCheckedFiles(host, famInteractive));
  EXPECT_FALSE(fs::exists(root + "d1/a"));
  EXPECT_FALSE(fs::exists(root + "d2/ro")) << "read-only files go too";
  EXPECT_TRUE(fs::exists(root + "d2/b"));
  EXPECT_EQ(Names(host.list), "bc");
  EXPECT_EQ(host.list.CheckedCount(), 0);
  EXPECT_EQ(host.states, (std::vector<std::string>{"busy", "idle"}));
  // Progress spans the checked files, two here, with one step for each.
  EXPECT_EQ(host.progressRange, 2);
  EXPECT_EQ(host.progressSteps, 2);
  EXPECT_EQ(host.animations, (std::vector<int>{aniDeleteFiles, -1}));
  EXPECT_EQ(host.statusLines.front(), Str(strDeletingChecked));
  EXPECT_EQ(host.statusLines.back(), Str(strIdle));
  EXPECT_TRUE(host.listEnabled);
  EXPECT_TRUE(Logged("正在删除勾选的文件..."));
  EXPECT_TRUE(Logged("操作完成."));
  ExpectViewMatchesList();
}

// The view is told of each run of deleted rows before and after it goes, once the files are
// handled, while its painting is suspended.
TEST_F(FileActionsTest, DeleteOfCheckedFilesTellsTheViewRunByRun) {
  host.list.AddSet(testing::Chain({Real("a/1"), Real("a/2"), Real("a/3")}));
  host.list.AddSet(testing::Chain({Real("b/1"), Real("b/2")}));
  host.list.AddSet(testing::Chain({Real("c/1", "other"), Real("c/2", "other"), Real("c/3", "other")}));
  host.list.PublishAddedRows();
  // CheckAllButFirst leaves each set's first row unchecked, so the checked rows form three runs.
  host.list.CheckAllButFirst(true, false);  // rows 1 2 | 4 | 6 7
  host.view.calls.clear();
  EXPECT_TRUE(DeleteCheckedFiles(host, famInteractive));
  EXPECT_EQ(Names(host.list), "111");
  // Each run is given in positions after the earlier runs went: row 4 becomes 2 once rows 1..2 are
  // gone, and rows 6..7 become 3..4 once three rows are gone.
  EXPECT_EQ(host.view.Notices(), (std::vector<std::string>{"about to remove 1..2", "removed 1..2",
                                                           "about to remove 2..2", "removed 2..2",
                                                           "about to remove 3..4", "removed 3..4"}));
  // begin and end bracket every notice, so painting stays suspended through all the removals.
  EXPECT_EQ(host.view.calls.front(), "begin");
  EXPECT_EQ(host.view.calls.back(), "end");
  ExpectViewMatchesList();
}

TEST_F(FileActionsTest, LoneFilesLeftBehindAreOfferedForTidyingUp) {
  host.list.AddSet(testing::Chain({Real("a"), Real("b")}));
  host.list.AddSet(testing::Chain({Real("c"), Real("d")}));
  CheckNamed("a");
  // A non-zero criterion lets the tidy-up question appear; with b alone left in its set, Yes drops
  // that set's entries.
  host.criteria = 0x02;
  host.ui.QueueBoxAnswer(idYes);  // confirmation
  host.ui.QueueBoxAnswer(idYes);  // tidy up
  EXPECT_TRUE(DeleteCheckedFiles(host, famInteractive));
  EXPECT_TRUE(BoxShown(askTidyUpResultList));
  EXPECT_EQ(Names(host.list), "cd");
  EXPECT_TRUE(fs::exists(root + "b")) << "only the entry leaves, not the file";
}

TEST_F(FileActionsTest, FileThatVanishedOrChangedFailsAloneAndIsLogged) {
  host.list.AddSet(testing::Chain({Real("a"), Real("keep1")}));
  host.list.AddSet(testing::Chain({Real("gone"), Real("keep2")}));
  host.list.AddSet(testing::Chain({Real("edited"), Real("keep3")}));
  host.list.AddSet(testing::Chain({Real("z"), Real("keep4")}));
  // The names run together; none of the keep files occurs in the string, so they stay unchecked.
  CheckNamed("a gone edited z");
  // Both changes come after the list was made: gone vanishes and edited grows, and each must fail
  // alone while a and z go.
  fs::remove(root + "gone");
  std::ofstream(root + "edited") << "new and longer content";
  host.ui.QueueBoxAnswer(idYes);  // confirmation
  host.ui.QueueBoxAnswer(idYes);  // closing question: show the log
  EXPECT_FALSE(DeleteCheckedFiles(host, famInteractive));
  EXPECT_FALSE(fs::exists(root + "a"));
  EXPECT_FALSE(fs::exists(root + "z"));
  EXPECT_EQ(ReadAll(root + "edited"), "new and longer content");
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(fs::exists(root + "keep" + std::to_string(i)));
  EXPECT_EQ(Names(host.list), "keep1gonekeep2editedkeep3keep4");
  // Only the failed entries stay in the list checked; the others left with their files.
  EXPECT_EQ(Checks(host.list), ".x.x..");
  EXPECT_TRUE(Logged("不能删除文件 \"" + root + "gone\" (发生 I/O-错误 2)"));
  EXPECT_TRUE(Logged(LogText(logFileChangedSinceScan, root + "edited")));
  EXPECT_FALSE(Logged(std::to_string(ERROR_FILE_CHANGED))) << "a change is no I/O error";
  EXPECT_TRUE(BoxShown(msgSomeFilesNotDeleted));
  // Yes to the closing question opens the scan log once.
  EXPECT_EQ(host.ui.ScanLogShown(), 1);
}

TEST_F(FileActionsTest, FolderSwappedForALinkAfterTheScanIsNotFollowed) {
  host.list.AddSet(testing::Chain({Real("scan/sub/f"), Real("scan/keep")}));
  host.list.AddSet(testing::Chain({Real("scan/sub/g"), Real("scan/keep2")}));
  CheckNamed("fg");
  // scan/sub is swapped for a link to its own moved contents after the scan. No folder is named,
  // so neither delete nor move passes through it, and both files stay checked.
  fs::rename(root + "scan/sub", root + "outside");
  fs::create_directory_symlink(root + "outside", root + "scan/sub");
  host.ui.QueueBoxAnswer(idYes);
  host.ui.QueueBoxAnswer(idNo);
  EXPECT_FALSE(DeleteCheckedFiles(host, famInteractive));
  EXPECT_FALSE(MoveCheckedFiles(host, famPassive, root + "dest"));
  EXPECT_EQ(ReadAll(root + "outside/f"), "same content");
  EXPECT_EQ(ReadAll(root + "outside/g"), "same content");
  // Move keeps the full source path below the destination, so this is where the file would have
  // landed.
  EXPECT_FALSE(fs::exists(root + "dest" + root + "scan/sub/f"));
  EXPECT_EQ(Checks(host.list), "x.x.");
  EXPECT_TRUE(Logged("不能删除文件 \"" + root + "scan/sub/f\" (发生 I/O-错误 3)"));
  EXPECT_TRUE(Logged("不能移动文件 \"" + root + "scan/sub/g\" (发生 I/O-错误 3)"));
}

TEST_F(FileActionsTest, CancelKeepsHandledFilesOutAndTheRestChecked) {
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    host.list.AddSet(testing::Chain({Real(std::string("d/") + name), Real(std::string("k/") + name)}));
  }
  // Every other row is checked: the d/ member of each set.
  for (int row = 0; row < host.list.Count(); row += 2) host.list.Check(row);
  host.list.PublishAddedRows();
  host.findEmptyDirs = true;
  int files = 0;
  // The hook runs between files; once the second step is counted it raises the abort flag, so a
  // and b go while c, d and e stay checked.
  host.onMessages = [&] {
    if (host.progressSteps > files && ++files == 2) host.aborted = true;  // cancel after the second file
  };
  EXPECT_TRUE(DeleteCheckedFiles(host, famInteractive));
  EXPECT_FALSE(fs::exists(root + "d/a"));
  EXPECT_FALSE(fs::exists(root + "d/b"));
  for (const char* name : {"c", "d", "e"}) EXPECT_TRUE(fs::exists(root + "d/" + name)) << name;
  EXPECT_EQ(Names(host.list), "abccddee");
  EXPECT_EQ(Checks(host.list), "..x.x.x.");
  EXPECT_EQ(host.list.CheckedCount(), 3);
  EXPECT_TRUE(host.ui.Countdowns().empty()) << "no folder search after a cancel";
  ExpectViewMatchesList();
}

TEST_F(FileActionsTest, EmptiedFolderIsOfferedOnlyWithTheOptionAndWithoutAScript) {
  struct TCase {
    bool option;
    bool script;
    bool asked;
  };
  // The search for emptied folders runs only with the option on and no script active; each case
  // sets the interactive exec mode for the run and restores the default afterwards.
  for (const TCase c : {TCase{true, false, true}, TCase{false, false, false}, TCase{true, true, false}}) {
    SCOPED_TRACE(std::to_string(c.option) + std::to_string(c.script));
    host.list.Clear();
    host.ui.ClearCalls();
    host.list.AddSet(testing::Chain({Real("only/a"), Real("other/b")}));
    CheckNamed("a");
    host.findEmptyDirs = c.option;
    TTwMessages::Instance().SetScriptActive(c.script);
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeInteractive);
    host.ui.SetCountdownIndex(0);  // Yes
    EXPECT_TRUE(DeleteCheckedFiles(host, famInteractive));
    EXPECT_EQ(host.ui.Countdowns().size(), c.asked ? 1u : 0u);
    EXPECT_EQ(fs::exists(root + "only"), !c.asked);
    // "only/" is made again so the next case starts with it.
    fs::create_directories(root + "only");
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeDefault);
  }
  EXPECT_FALSE(host.cancelEnabled) << "no cancelling the folder search";
}

// ---------------------------------------------------------------- move

TEST_F(FileActionsTest, MoveKeepsTheFolderStructureAndNeverOverwrites) {
  host.list.AddSet(testing::Chain({Real("data/x/a.txt", "alpha"), Real("keep/a.txt", "alpha")}));
  host.list.AddSet(testing::Chain({Real("data/b.txt", "beta"), Real("keep/b.txt", "beta")}));
  CheckNamed("keep");  // nothing: "keep" is a folder, not a name
  host.list.Check(0);
  host.list.Check(2);
  const std::string dest = root + "backup";
  // b's target already exists below the destination with other content, so b's move must fail
  // without overwriting it.
  const std::string taken = dest + root + "data/b.txt";
  fs::create_directories(fs::path(taken).parent_path());
  std::ofstream(taken) << "older";
  host.ui.QueueBoxAnswer(idYes);  // create the destination? it exists, so: confirmation
  host.ui.QueueBoxAnswer(idNo);   // closing question
  EXPECT_FALSE(MoveCheckedFiles(host, famInteractive, dest));
  EXPECT_EQ(ReadAll(dest + root + "data/x/a.txt"), "alpha");
  EXPECT_FALSE(fs::exists(root + "data/x/a.txt"));
  EXPECT_EQ(ReadAll(root + "data/b.txt"), "beta");
  EXPECT_EQ(ReadAll(taken), "older");
  // a left the list; b stays, still checked, in its set.
  EXPECT_EQ(Names(host.list), "a.txtb.txtb.txt");
  EXPECT_EQ(Checks(host.list), ".x.");
  EXPECT_TRUE(Logged("不能移动文件 \"" + root + "data/b.txt\" (发生 I/O-错误 183)"));
  EXPECT_TRUE(Logged("正在移动勾选的文件到 \"" + dest + "/\"..."));
  EXPECT_EQ(host.statusLines.front(), "状态: 正在移动勾选文件到 \"" + dest + "/\"...");
}

TEST_F(FileActionsTest, MoveDestinationQuestions) {
  host.list.AddSet(testing::Chain({Real("a"), Real("b")}));
  CheckNamed("a");
  // A given folder that is missing: No ends the run, Yes makes it.
  host.ui.QueueBoxAnswer(idYes);
  host.ui.QueueBoxAnswer(idNo);
  EXPECT_FALSE(MoveCheckedFiles(host, famInteractive, root + "new/dest"));
  EXPECT_TRUE(BoxShown(askCreateDir));
  EXPECT_FALSE(fs::exists(root + "new"));
  EXPECT_TRUE(fs::exists(root + "a"));
  // The chooser: cancelled silently, or an invalid choice.
  host.ui.ClearCalls();
  // With no destination given the folder chooser opens; cancelling it ends the run without a
  // message of its own.
  host.ui.QueueFolder(std::nullopt);
  EXPECT_FALSE(MoveCheckedFiles(host, famInteractive, std::nullopt));
  EXPECT_EQ(Boxes().size(), 1u) << "only the confirmation";
  EXPECT_EQ(host.ui.FolderDialogs().at(0).first, Str(strSelectDestDir));
  host.ui.ClearCalls();
  host.ui.QueueFolder(root + "missing");
  EXPECT_FALSE(MoveCheckedFiles(host, famInteractive, std::nullopt));
  EXPECT_TRUE(BoxShown(msgDirInvalid));
  host.ui.ClearCalls();
  host.ui.QueueFolder(root + "chosen");
  fs::create_directory(root + "chosen");
  EXPECT_TRUE(MoveCheckedFiles(host, famInteractive, std::nullopt));
  // The file lands below the chosen folder under its full source path.
  EXPECT_TRUE(fs::exists(root + "chosen" + root + "a"));
  EXPECT_TRUE(host.states == (std::vector<std::string>{"busy", "idle"}));
}

TEST_F(FileActionsTest, MoveAcrossVolumes) {
  // A second volume, skipped where it cannot be mounted, so the move cannot be a plain rename.
  TScratchMount volume("size=1m");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  host.list.AddSet(testing::Chain({Real("src/a", "alpha"), Real("keep/a", "alpha")}));
  CheckNamed("a");
  // CheckNamed("a") checks both rows of the set, so the keep copy is unchecked again.
  host.list.Uncheck(1);
  EXPECT_TRUE(MoveCheckedFiles(host, famPassive, volume.Path()));
  // The root's leading slash is dropped where the source path is appended below the destination.
  EXPECT_EQ(ReadAll(volume.Path() + root.substr(1) + "src/a"), "alpha");
  EXPECT_FALSE(fs::exists(root + "src/a"));
  EXPECT_EQ(Names(host.list), "a");
}

// A volume that keeps no extended attributes takes the files all the same; the log says so
// once for the run, naming the first file.
TEST_F(FileActionsTest, MoveOntoAVolumeWithoutExtendedAttributesSaysSoOnce) {
  TScratchMount volume("", "ramfs");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  // Where the ramfs keeps a user attribute the case cannot be made, so the test is skipped.
  if (setxattr(volume.Path().c_str(), "user.probe", "x", 1, 0) == 0) GTEST_SKIP() << "this ramfs keeps attributes";
  for (const char* name : {"a", "b"}) {
    const TRec rec = Real(std::string("src/") + name, "alpha");
    if (setxattr((root + "src/" + name).c_str(), "user.origin", "camera", 6, 0) != 0) {
      GTEST_SKIP() << "no user attributes here";
    }
    host.list.AddSet(testing::Chain({rec, Real(std::string("keep/") + name, "alpha")}));
  }
  CheckNamed("ab");
  // Odd rows, the keep copies, are unchecked again.
  for (int row = 1; row < host.list.Count(); row += 2) host.list.Uncheck(row);
  EXPECT_TRUE(MoveCheckedFiles(host, famPassive, volume.Path()));
  EXPECT_EQ(ReadAll(volume.Path() + root.substr(1) + "src/b"), "alpha");
  size_t said = 0;
  for (const std::string& line : NewLogLines()) said += line.find(Head(logXattrsNotKept)) != std::string::npos;
  // Both files carried an attribute, yet the log names only the first one, once.
  EXPECT_EQ(said, 1u);
  EXPECT_TRUE(Logged(LogText(logXattrsNotKept, root + "src/a")));
}

TEST_F(FileActionsTest, MoveIntoAReadOnlyDestinationAsksAndStops) {
  TScratchMount volume("size=64k");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  // The volume turns read-only after the destination exists, so writes there are refused.
  ASSERT_TRUE(volume.MakeReadOnly());
  host.list.AddSet(testing::Chain({Real("a"), Real("k1")}));
  host.list.AddSet(testing::Chain({Real("b"), Real("k2")}));
  CheckNamed("ab");
  host.ui.QueueBoxAnswer(idYes);  // confirmation
  host.ui.QueueBoxAnswer(idYes);  // write refused: go on anyway
  host.ui.QueueBoxAnswer(idNo);   // closing question
  EXPECT_FALSE(MoveCheckedFiles(host, famInteractive, volume.Path()));
  EXPECT_TRUE(BoxShown(askDestinationNoWrite));
  EXPECT_TRUE(fs::exists(root + "a"));
  EXPECT_TRUE(fs::exists(root + "b"));
  EXPECT_EQ(Checks(host.list), "x.x.");
  EXPECT_FALSE(Logged("不能移动文件 \"" + root + "a\"")) << "the refusal that asked is not logged";
  EXPECT_TRUE(Logged("不能移动文件 \"" + root + "b\" (发生 I/O-错误 19)")) << "told to go on: logged";
  EXPECT_EQ(host.progressSteps, 2);

  // No to the question stops the run after its first file.
  host.ui.ClearCalls();
  host.ui.QueueCountdownIndex(0);  // confirmation, with a countdown
  host.ui.QueueBoxAnswer(idNo);    // write refused: go on? no
  host.ui.QueueBoxAnswer(idNo);    // closing question
  EXPECT_FALSE(MoveCheckedFiles(host, famCountdown, volume.Path()));
  // One step more than before: the No stopped the run after its first file.
  EXPECT_EQ(host.progressSteps, 3);
  EXPECT_EQ(host.ui.ScanLogShown(), 0);
  EXPECT_EQ(Checks(host.list), "x.x.");
}

TEST_F(FileActionsTest, DestinationRunningFullStopsAndKeepsTheRest) {
  TScratchMount volume("size=64k");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  // Five 20 KB files cannot all fit a 64 KB volume, so space runs out partway.
  const std::string content(20 * 1024, 'z');
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    host.list.AddSet(testing::Chain({Real(std::string("src/") + name, content), Real(std::string("k/") + name, content)}));
  }
  for (int row = 0; row < host.list.Count(); row += 2) host.list.Check(row);
  host.ui.QueueBoxAnswer(idYes);  // confirmation
  host.ui.QueueBoxAnswer(idYes);  // not enough free space: try anyway
  host.ui.QueueBoxAnswer(idOK);   // disk full
  host.ui.QueueBoxAnswer(idNo);   // closing question
  EXPECT_FALSE(MoveCheckedFiles(host, famInteractive, volume.Path())) << "files were left behind";
  EXPECT_TRUE(BoxShown(askDestinationFreeSpace));
  EXPECT_TRUE(BoxShown(msgMoveDiskFull));
  // How many fit depends on the volume's own overhead, so only the bounds are checked.
  const int moved = 5 - host.list.CheckedCount();
  EXPECT_GT(moved, 0);
  EXPECT_LT(moved, 5);
  // Every file is in exactly one place, whole.
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    const std::string source = root + "src/" + name;
    const std::string target = volume.Path() + root.substr(1) + "src/" + name;
    EXPECT_NE(fs::exists(source), fs::exists(target)) << name;
    EXPECT_EQ(ReadAll(fs::exists(source) ? source : target), content) << name;
  }
  // Each moved file took its entry out of the list.
  EXPECT_EQ(static_cast<int>(host.list.Count()), 10 - moved);
  EXPECT_TRUE(Logged("(发生 I/O-错误 112)"));
}

// ---------------------------------------------------------------- recycle

TEST_F(FileActionsTest, RecycleMovesFilesToTheTrash) {
  host.list.AddSet(testing::Chain({Real("a", "alpha"), Real("b", "alpha")}));
  CheckNamed("a");
  EXPECT_TRUE(RecycleCheckedFiles(host, famPassive));
  // The trash keeps the content under files/ and a .trashinfo record under info/.
  EXPECT_EQ(ReadAll(host.trash + "/files/a"), "alpha");
  EXPECT_TRUE(fs::exists(host.trash + "/info/a.trashinfo"));
  EXPECT_FALSE(fs::exists(root + "a"));
  EXPECT_EQ(Names(host.list), "b");
  EXPECT_EQ(host.animations.front(), aniRecycleFile);
}

// ---------------------------------------------------------------- shortcuts

TEST_F(FileActionsTest, LinksPointAtTheFirstFileThatStays) {
  // C and A are checked; B, the first file of the set that stays, becomes the target of both
  // links, and the checked entries leave the list.
  host.list.AddSet(testing::Chain({Real("c/C"), Real("b/B"), Real("a/A")}));  // display order C B A
  host.list.AddSet(testing::Chain({Real("x/X"), Real("y/Y")}));
  CheckNamed("CA");
  EXPECT_TRUE(ShortcutCheckedFiles(host, famInteractive));
  for (const char* path : {"c/C", "a/A"}) {
    ASSERT_TRUE(IsLink(root + path)) << path;
    EXPECT_EQ(fs::read_symlink(root + path), root + "b/B") << path;
  }
  EXPECT_EQ(Names(host.list), "BXY");
  EXPECT_TRUE(host.animations.empty() || host.animations == std::vector<int>{-1});
  EXPECT_EQ(host.ui.Countdowns().size(), 0u);
}

TEST_F(FileActionsTest, LinkRunWithoutSetGroupingWalksEachSetsChain) {
  host.list.AddSet(testing::Chain({Real("P"), Real("Q"), Real("R")}));  // chain R Q P
  CheckNamed("PR");
  // With the list grouped by name rather than by set, the action still walks each set's chain to
  // find the file that stays, Q.
  host.list.SetGroupKey(rkName);
  EXPECT_TRUE(ShortcutCheckedFiles(host, famPassive));
  EXPECT_EQ(fs::read_symlink(root + "P"), root + "Q");
  EXPECT_EQ(fs::read_symlink(root + "R"), root + "Q");
  EXPECT_EQ(Names(host.list), "Q");
}

TEST_F(FileActionsTest, LinkFailsAndKeepsTheFileWhenTheTargetIsGone) {
  host.list.AddSet(testing::Chain({Real("a"), Real("target")}));
  CheckNamed("a");
  // The target is gone, so no link can be made: a keeps its content and its check.
  fs::remove(root + "target");
  host.ui.QueueBoxAnswer(idYes);
  host.ui.QueueBoxAnswer(idNo);
  EXPECT_FALSE(ShortcutCheckedFiles(host, famInteractive));
  EXPECT_FALSE(IsLink(root + "a"));
  EXPECT_EQ(ReadAll(root + "a"), "same content");
  EXPECT_TRUE(Logged(LogText(logLastCopyKept, root + "a")));
  EXPECT_TRUE(BoxShown(msgSomeFilesNotLinked));
  EXPECT_EQ(Checks(host.list), "x.");
}

TEST_F(FileActionsTest, LinkInAReadOnlyFolderKeepsTheFile) {
  TScratchMount volume("size=64k");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  // a lies on the scratch volume, made read-only once the list holds it.
  host.list.AddSet(testing::Chain({Real("a", "same content", volume.Path()), Real("target")}));
  CheckNamed("a");
  ASSERT_TRUE(volume.MakeReadOnly());
  EXPECT_FALSE(ShortcutCheckedFiles(host, famPassive));
  EXPECT_EQ(ReadAll(volume.Path() + "a"), "same content");
  EXPECT_TRUE(Logged("(发生 I/O-错误 19)"));
}

TEST_F(FileActionsTest, ArchiveTargetsAreAskedAboutOncePerRun) {
  Real("photos.zip", "zip bytes");
  auto setWithArchive = [&](const std::string& name) {
    // An archive member: its folder names the zip and a path inside it, and no CRC32 is known.
    TRec inZip{"p.jpg", root + "photos.zip>/2004/", 12, fiVirtual | fiInZip};
    host.list.AddSet(testing::Chain({Real(name), inZip}));
  };
  setWithArchive("one");
  setWithArchive("two");
  CheckNamed("onetwo");
  host.ui.QueueCountdownIndex(0);  // link to the archive
  const bool linked = ShortcutCheckedFiles(host, famInteractive);
  ASSERT_EQ(host.ui.Countdowns().size(), 1u);
  const TCountdownCall call = host.ui.Countdowns()[0];
  // One question serves the whole run, though two sets hold archive members.
  EXPECT_EQ(call.Text, Str(askLinkToArchive));
  EXPECT_EQ(call.Labels, (std::vector<std::string>{Str(lblLinkToArchive1), Str(lblLinkToArchive2), Str(lblCancel)}));
  EXPECT_EQ(call.DefaultIndex, 1);
  EXPECT_LT(call.Seconds, 0);
  // With no CRC32 recorded for the archived file nothing proves it holds the same bytes.
  EXPECT_FALSE(linked) << "the files were kept";
  for (const char* name : {"one", "two"}) {
    EXPECT_FALSE(IsLink(root + name)) << name;
    EXPECT_TRUE(Logged(LogText(logLastCopyKept, root + name))) << name;
  }

  // Unattended, such sets are skipped without a question; with a countdown it counts 30 s.
  host.list.Clear();
  host.ui.ClearCalls();
  setWithArchive("three");
  CheckNamed("three");
  // The passive mode skips such sets and still returns true.
  EXPECT_TRUE(ShortcutCheckedFiles(host, famPassive));
  EXPECT_TRUE(host.ui.Countdowns().empty());
  EXPECT_FALSE(IsLink(root + "three"));
  host.ui.QueueCountdownIndex(0);  // confirmation: yes
  // An index beyond the labels answers neither button, which ends the run, and its state still
  // returns to idle.
  host.ui.QueueCountdownIndex(5);  // neither button: the run ends
  EXPECT_TRUE(ShortcutCheckedFiles(host, famCountdown));
  ASSERT_EQ(host.ui.Countdowns().size(), 2u) << "the confirmation and the archive question";
  EXPECT_EQ(host.ui.Countdowns()[1].Seconds, 30);
  EXPECT_NE(host.ui.Countdowns()[1].Text.find(Str(strCountdownDialog)), std::string::npos);
  EXPECT_FALSE(IsLink(root + "three"));
  EXPECT_EQ(host.states.back(), "idle");
}

// The archive question is the action's like any other: it reaches the host's reporter in the
// way of the mode, never the user interface, and skipping leaves the set as it was.
TEST_F(FileActionsTest, TheArchiveQuestionGoesToTheHostsReporterInTheWayOfTheMode) {
  struct TCase {
    int mode;
    TAskWay way;
  };
  Real("photos.zip", "zip bytes");
  TRec inZip{"p.jpg", root + "photos.zip>/2004/", 12, fiVirtual | fiInZip};
  host.list.AddSet(testing::Chain({Real("one"), inZip}));
  for (const TCase c : {TCase{famInteractive, TAskWay::Box}, TCase{famCountdown, TAskWay::Countdown},
                        TCase{famPassive, TAskWay::Default}}) {
    SCOPED_TRACE(c.mode);
    CheckNamed("one");
    testing::TRecordingReporter reporter;
    host.port = &reporter;
    reporter.QueueAnswer(idYes);  // the confirmation
    // Index 1, the second label, skips sets whose other copy lies in an archive.
    reporter.QueueAnswer(1);      // skip such sets
    EXPECT_TRUE(ShortcutCheckedFiles(host, c.mode));
    const std::vector<testing::TReported> asked = reporter.Calls();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Key, askLinkFiles);
    EXPECT_EQ(asked[1].Key, askLinkToArchive);
    EXPECT_TRUE(asked[1].Question);
    EXPECT_EQ(asked[1].Way, c.way);
    EXPECT_FALSE(IsLink(root + "one"));
    for (TResultEntry* e : host.list.Items()) host.list.Uncheck(e);
  }
  host.port = nullptr;
  EXPECT_TRUE(host.ui.Boxes().empty());
  EXPECT_TRUE(host.ui.Countdowns().empty());
}

TEST_F(FileActionsTest, SetWithOnlyACatalogueEntryLeftIsPassedOver) {
  // A catalogue entry cannot be a link target, so a's set has nothing to link to and is passed
  // over, while b is linked to keep.
  TRec catalogued{"c.jpg", "disc.twc>/photos/", 12, fiVirtual};
  host.list.AddSet(testing::Chain({Real("a"), catalogued}));
  host.list.AddSet(testing::Chain({Real("b"), Real("keep")}));
  CheckNamed("ab");
  host.ui.QueueBoxAnswer(idYes);  // whole-set warning: go on
  host.ui.QueueBoxAnswer(idYes);  // confirmation
  EXPECT_TRUE(ShortcutCheckedFiles(host, famInteractive));
  EXPECT_TRUE(BoxShown(askAllFilesOfPairChecked2Link));
  EXPECT_FALSE(IsLink(root + "a"));
  EXPECT_TRUE(IsLink(root + "b"));
  EXPECT_EQ(Names(host.list), "ac.jpgkeep");
}


// ---------------------------------------------------------------- the last copy

// prefix followed by the four bytes that give the whole the CRC32 crc: the CRC register is
// run back through four zero bytes from the value it must end with.
std::string WithCrc(const std::string& prefix, uint32_t crc) {
  // Builds the reflected CRC-32 lookup table bit by bit.
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i;
    for (int bit = 0; bit < 8; ++bit) r = (r & 1) != 0 ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    table[i] = r;
  }
  // Each step undoes one zero byte: the table entry is found by its top byte, unique within the
  // table, and the register's low byte before that step equals the entry's index.
  uint32_t reg = ~crc;
  for (int step = 0; step < 4; ++step) {
    uint32_t index = 0;
    while ((table[index] >> 24) != (reg >> 24)) ++index;
    reg = ((reg ^ table[index]) << 8) | index;
  }
  // CRC is linear: feeding four tail bytes into the register after the prefix equals feeding zeros
  // into that register XOR the tail, so the tail is that difference, stored low byte first.
  const uint32_t tail = reg ^ Crc32Update(kCrc32Preset, prefix.data(), prefix.size());
  std::string out = prefix;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((tail >> (8 * i)) & 0xFF));
  return out;
}

TEST(FileActionHelpers, ForcedCrcCollisionIsOne) {
  // Two prefixes of equal length forced to one CRC32 give files of the same size and checksum yet
  // different bytes.
  const std::string a = WithCrc("first file, its own bytes", 0x12345678u);
  const std::string b = WithCrc("other file, other bytes!!", 0x12345678u);
  EXPECT_EQ(Crc32(a.data(), a.size()), 0x12345678u);
  EXPECT_EQ(Crc32(b.data(), b.size()), 0x12345678u);
  EXPECT_EQ(a.size(), b.size());
  EXPECT_NE(a, b);
}

struct TGuardAction {
  const char* name;
  bool contentGoes;  // delete and link take the content with the file
  std::function<bool(TFileActionHost&, const std::string& root)> run;
};

// Each action runs in the passive mode, so no question stops it; move writes into root's dest
// folder.
std::vector<TGuardAction> GuardActions() {
  return {
      {"delete", true, [](TFileActionHost& h, const std::string&) { return DeleteCheckedFiles(h, famPassive); }},
      {"link", true, [](TFileActionHost& h, const std::string&) { return ShortcutCheckedFiles(h, famPassive); }},
      {"recycle", false, [](TFileActionHost& h, const std::string&) { return RecycleCheckedFiles(h, famPassive); }},
      {"move", false,
       [](TFileActionHost& h, const std::string& root) { return MoveCheckedFiles(h, famPassive, root + "dest"); }},
  };
}

// Each case lists a set of two in folder c/: row 0 is the checked file c/a, row 1 the member
// meant to stay. after() spoils that member once the list is made.
TEST_F(FileActionsTest, NoActionRemovesTheLastCopy) {
  const std::string collisionA = WithCrc("first file, its own bytes", 0xC0FFEE00u);
  const std::string collisionB = WithCrc("other file, other bytes!!", 0xC0FFEE00u);
  struct TCase {
    const char* name;
    bool onlyWhenContentGoes;  // recycle and move keep the content, so they may go on
    std::function<void()> make;
    std::function<void()> after;
  };
  // Each case leaves the kept member unable to stand for a's content: gone, changed at the same
  // size, the same path listed twice, the same file reached through a folder link, or other bytes
  // under a forced CRC32 match.
  const std::vector<TCase> cases{
      {"kept member vanished", false,
       [&] { host.list.AddSet(testing::Chain({Real("c/a"), Real("c/k")})); },
       [&] { fs::remove(root + "c/k"); }},
      {"kept member changed, same size", true,
       [&] { host.list.AddSet(testing::Chain({Real("c/a"), Real("c/k")})); },
       [&] { std::ofstream(root + "c/k", std::ios::binary) << "SAME CONTENT"; }},
      {"the same path twice", false,
       [&] { host.list.AddSet(testing::Chain({Real("c/a"), Listed("c/a")})); },
       [] {}},
      {"the same file through a folder alias", false,
       [&] {
         const TRec a = Real("c/a");
         fs::create_directory_symlink(root + "c", root + "alias");
         host.list.AddSet(testing::Chain({a, Listed("alias/a")}));
       },
       [] {}},
      {"CRC32 collision", true,
       [&] {
         TRec a = Real("c/a", collisionA);
         TRec b = Real("c/k", collisionB);
         a.Crc = b.Crc = 0xC0FFEE00u;
         a.Flags = b.Flags = fiCrcKnown;
         host.list.AddSet(testing::Chain({a, b}));
       },
       [] {}},
  };
  for (const TGuardAction& action : GuardActions()) {
    for (const TCase& c : cases) {
      // Cases marked onlyWhenContentGoes run only for delete and link.
      if (c.onlyWhenContentGoes && !action.contentGoes) continue;
      SCOPED_TRACE(std::string(action.name) + ": " + c.name);
      host.list.Clear();
      // Leftovers of the previous case are wiped and dest made empty, so the emptiness check below
      // sees only this run.
      for (const char* leftover : {"c", "alias", "dest", "Trash"}) fs::remove_all(root + leftover);
      fs::create_directory(root + "dest");
      logStart = TTwLog::Instance().Count();
      c.make();
      host.list.Check(0);
      // after() runs once a is checked, spoiling the member after the list was built.
      c.after();
      const std::string before = ReadAll(root + "c/a");
      EXPECT_FALSE(action.run(host, root)) << "a kept file counts as a failure";
      EXPECT_FALSE(IsLink(root + "c/a"));
      EXPECT_EQ(ReadAll(root + "c/a"), before) << "nothing lost";
      EXPECT_EQ(Checks(host.list), "x.") << "the entry stays, still checked";
      EXPECT_TRUE(Logged(LogText(logLastCopyKept, root + "c/a")));
      EXPECT_TRUE(fs::is_empty(root + "dest"));
      EXPECT_FALSE(fs::exists(host.trash + "/files/a"));
    }
  }
}

// A hard link is another directory entry: the content stays with it, also as a link's target.
TEST_F(FileActionsTest, AnIntactCopyLetsEveryActionGoOn) {
  for (const bool hardLink : {false, true}) {
    for (const TGuardAction& action : GuardActions()) {
      SCOPED_TRACE(std::string(action.name) + (hardLink ? " (hard link)" : ""));
      host.list.Clear();
      for (const char* leftover : {"c", "dest"}) fs::remove_all(root + leftover);
      fs::create_directories(root + "dest");
      // Each pass rebuilds c/a; with hardLink, c/k is a second name of the same file, otherwise a
      // separate file of equal bytes.
      const TRec a = Real("c/a", std::string(3 << 20, 'q'));
      if (hardLink) fs::create_hard_link(root + "c/a", root + "c/k");
      host.list.AddSet(testing::Chain({a, hardLink ? Listed("c/k") : Real("c/k", std::string(3 << 20, 'q'))}));
      host.list.Check(0);
      EXPECT_TRUE(action.run(host, root));
      EXPECT_EQ(Names(host.list), "k");
      EXPECT_EQ(ReadAll(root + "c/k"), std::string(3 << 20, 'q'));
      if (std::string(action.name) == "link") {
        EXPECT_TRUE(IsLink(root + "c/a"));
      }
    }
  }
}

// The person may name a folder through a symbolic link (photos -> real), or below one; the
// actions follow links in that named part and in no folder below it.
TEST_F(FileActionsTest, LinksInTheNamedPartAreFollowedAndLinksBelowItAreNot) {
  struct TCase {
    const char* name;
    std::vector<std::string> named;  // below root
    bool handled;
  };
  // named gives the folders the person chose, relative to root; an empty string names root itself,
  // below which photos is a link.
  const std::vector<TCase> cases{
      {"the named folder is a link", {"photos"}, true},
      {"a folder above the named one is a link", {"photos/sub"}, true},
      {"the link lies below the named folder", {""}, false},
      {"no folder named", {}, false},
  };
  for (const TGuardAction& action : GuardActions()) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(action.name) + ": " + c.name);
      host.list.Clear();
      for (const char* leftover : {"real", "photos", "dest", "Trash"}) fs::remove_all(root + leftover);
      fs::create_directory(root + "dest");
      logStart = TTwLog::Instance().Count();
      const TRec kept = Real("real/sub/k");
      Real("real/sub/a");
      // photos points to real by a relative target, and the list holds a as seen through the link.
      fs::create_directory_symlink("real", root + "photos");
      host.list.AddSet(testing::Chain({Listed("photos/sub/a"), kept}));
      host.list.Check(0);
      host.named.clear();
      for (const std::string& folder : c.named) host.named.push_back(root + folder);

      EXPECT_EQ(action.run(host, root), c.handled);
      // symlink_status does not follow, so a link left at the path does not count as the file.
      const bool stillThere = fs::is_regular_file(fs::symlink_status(root + "real/sub/a"));
      EXPECT_EQ(stillThere, !c.handled);
      EXPECT_EQ(ReadAll(root + "real/sub/k"), "same content");
      if (!c.handled) {
        EXPECT_EQ(Checks(host.list), "x.");
        // Without a named link on the way, each action fails at the link with the same logged
        // code.
        EXPECT_TRUE(Logged("\"" + root + "photos/sub/a\" (发生 I/O-错误 3)"));
        continue;
      }
      EXPECT_EQ(Names(host.list), "k");
      const std::string name = action.name;
      if (name == "link") {
        EXPECT_EQ(fs::read_symlink(root + "real/sub/a"), root + "real/sub/k");
      } else if (name == "move") {
        // The structure below the destination is the one the person sees.
        EXPECT_EQ(ReadAll(root + "dest" + root + "photos/sub/a"), "same content");
      } else if (name == "recycle") {
        EXPECT_EQ(ReadAll(host.trash + "/files/a"), "same content");
      }
    }
  }
}

// A catalogue of an offline disc is scanned against precisely so that the copies on the
// disc can go from the hard disk; the recorded CRC32 is the only proof there is, so it must
// match the bytes of the file now wherever the content goes with the file.
TEST_F(FileActionsTest, RecordedEntriesCountAsCopiesOnlyWhereTheyCanBeTrusted) {
  const std::string content = "holiday photo bytes";
  const uint32_t crc = Crc32(content.data(), content.size());
  struct TCase {
    const char* name;
    uint8_t flags;
    uint32_t crc;
    bool deleteGoesOn;  // recycle and move keep the content and always go on
  };
  const std::vector<TCase> cases{
      {"recorded CRC32 matches", fiVirtual | fiCrcKnown, crc, true},
      {"recorded CRC32 differs", fiVirtual | fiCrcKnown, crc ^ 1u, false},
      {"no CRC32 recorded", fiVirtual, crc, false},
  };
  for (const TGuardAction& action : GuardActions()) {
    if (std::string(action.name) == "link") continue;  // a catalogue entry is no link target
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(action.name) + ": " + c.name);
      host.list.Clear();
      for (const char* leftover : {"c", "dest", "Trash"}) fs::remove_all(root + leftover);
      fs::create_directory(root + "dest");
      logStart = TTwLog::Instance().Count();
      // The catalogue entry's folder begins with the catalogue name; its flags and CRC32 vary by
      // case.
      TRec recorded{"a", "disc.twc>/c/", content.size(), c.flags, c.crc};
      host.list.AddSet(testing::Chain({Real("c/a", content), recorded}));
      host.list.Check(0);
      // Recycle and move go on whatever the entry is; delete goes on only when a recorded CRC32
      // equals the file's.
      const bool goesOn = c.deleteGoesOn || !action.contentGoes;
      EXPECT_EQ(action.run(host, root), goesOn);
      EXPECT_EQ(fs::exists(root + "c/a"), !goesOn);
      EXPECT_EQ(Logged(LogText(logLastCopyKept, root + "c/a")), !goesOn);
    }
  }
}

// An archive member is the copy that stays only while the archive, read right before the
// file goes, still holds it with the file's bytes. Each case makes c/backup.zip as it stands
// at that moment; the list recorded photo.jpg in it as the scan saw it.
TEST_F(FileActionsTest, AnArchiveMemberCountsOnlyWhileTheArchiveHoldsIt) {
  const std::string content = "holiday photo, the only bytes of it";
  // Builds a zip member with its CRC32 taken from the data, so any later damage shows as a
  // mismatch.
  auto stored = [](const std::string& name, const std::string& data) {
    testing::TZipItem item;
    item.Name = name;
    item.Data = data;
    item.Crc = Crc32(data.data(), data.size());
    return item;
  };
  auto zipOf = [](std::vector<testing::TZipItem> items) {
    testing::TZipBuilder zip;
    for (testing::TZipItem& item : items) zip.Add(std::move(item));
    return zip.Build();
  };
  const testing::TZipItem notes = stored("notes.txt", "the other file of the archive");
  struct TCase {
    const char* name;
    std::function<std::string()> archive;  // empty: no archive at all
    bool byNameOnly;                       // the archive was listed itself, so its place is unknown
    bool goesOn;
  };
  const std::vector<TCase> cases{
      {"member intact", [&] { return zipOf({stored("2004/photo.jpg", content), notes}); }, false, true},
      {"member taken out of the archive", [&] { return zipOf({notes}); }, false, false},
      {"member damaged",
       [&] {
         testing::TZipItem item = stored("2004/photo.jpg", content);
         // One bit flipped after the CRC32 was taken leaves a member whose bytes no longer match.
         item.Data[3] ^= 0x20;
         return zipOf({item, notes});
       },
       false, false},
      {"member in a method we cannot unpack",
       [&] {
         testing::TZipItem item = stored("2004/photo.jpg", content);
         item.Method = 14;
         return zipOf({item, notes});
       },
       false, false},
      {"member encrypted",
       [&] {
         testing::TZipItem item = stored("2004/photo.jpg", content);
         item.Flags = 1;
         return zipOf({item, notes});
       },
       false, false},
      {"archive gone", nullptr, false, false},
      {"archive known by its name only", [&] { return zipOf({stored("2004/photo.jpg", content), notes}); }, true,
       false},
  };
  const uint32_t crc = Crc32(content.data(), content.size());
  for (const TGuardAction& action : GuardActions()) {
    if (!action.contentGoes) continue;  // recycle and move keep the content: no proof needed
    const bool link = std::string(action.name) == "link";
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(action.name) + ": " + c.name);
      host.list.Clear();
      fs::remove_all(root + "c");
      logStart = TTwLog::Instance().Count();
      const TRec a = Real("c/a", content);
      if (c.archive) std::ofstream(root + "c/backup.zip", std::ios::binary) << c.archive();
      // With byNameOnly the entry's archive path is a bare name without a folder, so the archive
      // cannot be found.
      const std::string archivePath = c.byNameOnly ? std::string("backup.zip") : root + "c/backup.zip";
      TRec inZip{"photo.jpg", archivePath + ">/2004/", content.size(), fiVirtual | fiInZip | fiCrcKnown, crc};
      host.list.AddSet(testing::Chain({a, inZip}));
      host.list.Check(0);
      if (link) host.ui.QueueCountdownIndex(0);  // link to the archive
      EXPECT_EQ(link ? ShortcutCheckedFiles(host, famInteractive) : DeleteCheckedFiles(host, famPassive), c.goesOn);
      if (link) {
        EXPECT_EQ(IsLink(root + "c/a"), c.goesOn);
      } else {
        EXPECT_EQ(fs::exists(root + "c/a"), !c.goesOn);
      }
      if (!c.goesOn) {
        EXPECT_EQ(ReadAll(root + "c/a"), content);
        EXPECT_TRUE(Logged(LogText(logLastCopyKept, root + "c/a")));
      }
    }
  }
}

// A catalogue made of the very folder being scanned records the files themselves: an entry
// counts as the file it records when that path is here, and on its CRC32 alone only when
// that path lies on no medium that is here. Each case names the path the catalogue recorded.
TEST_F(FileActionsTest, ACatalogueEntryCountsOnlyAsTheFileItRecords) {
  const std::string content = "holiday photo bytes";
  const uint32_t crc = Crc32(content.data(), content.size());
  struct TCase {
    const char* name;
    std::function<std::string()> recorded;  // the recorded full path, made as it stands now
    bool goesOn;
  };
  // A top-level folder named with the process id, which no volume here holds, gives a recorded
  // path on a medium that is not present.
  const std::string offline = "/twinsift-offline-disc-" + std::to_string(getpid()) + "/c/a";
  const std::vector<TCase> cases{
      {"the file itself", [&] { return root + "c/a"; }, false},
      {"the file itself through a folder alias",
       [&] {
         fs::create_directory_symlink(root + "c", root + "alias");
         return root + "alias/a";
       },
       false},
      {"another file here with other bytes of the same size",
       [&] {
         Real("d/a", "HOLIDAY PHOTO BYTES");
         return root + "d/a";
       },
       false},
      {"another file here with the same bytes",
       [&] {
         Real("d/a", content);
         return root + "d/a";
       },
       true},
      {"gone from a folder that is here", [&] { return root + "c/gone"; }, false},
      {"on a medium that is not here", [&] { return offline; }, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    host.list.Clear();
    for (const char* leftover : {"c", "d", "alias"}) fs::remove_all(root + leftover);
    logStart = TTwLog::Instance().Count();
    const TRec a = Real("c/a", content);
    const std::string recorded = c.recorded();
    const size_t slash = recorded.rfind('/');
    // The entry records the chosen path under the catalogue name, with the CRC32 of a's content.
    TRec entry{recorded.substr(slash + 1), "photos.twc>" + recorded.substr(0, slash + 1), content.size(),
               fiVirtual | fiCrcKnown, crc};
    host.list.AddSet(testing::Chain({a, entry}));
    host.list.Check(0);
    EXPECT_EQ(DeleteCheckedFiles(host, famPassive), c.goesOn);
    EXPECT_EQ(fs::exists(root + "c/a"), !c.goesOn);
    EXPECT_EQ(Logged(LogText(logLastCopyKept, root + "c/a")), !c.goesOn);
    // Only an entry trusted on its CRC32 alone has its catalogue and recorded path named in the
    // log.
    const std::string trusted = Format(TTwCatalogue::Instance().Msg(logCatalogueCopyTrusted).Text,
                                       {root + "c/a", std::string("photos.twc"), offline});
    EXPECT_EQ(Logged(trusted), recorded == offline) << "the catalogue relied on is named";
  }
}

// The catalogue of the scanned folder itself, every file checked: whatever the order, one
// copy of the content stays on disk.
TEST_F(FileActionsTest, ScanAgainstACatalogueOfItselfKeepsOneCopy) {
  const std::string content = "holiday photo bytes";
  const uint32_t crc = Crc32(content.data(), content.size());
  const TRec a = Real("photos/a.jpg", content);
  const TRec b = Real("photos/b.jpg", content);
  const std::string recordedFolder = "photos.twc>" + root + "photos/";
  host.list.AddSet(testing::Chain({a, b, TRec{"a.jpg", recordedFolder, content.size(), fiVirtual | fiCrcKnown, crc},
                                   TRec{"b.jpg", recordedFolder, content.size(), fiVirtual | fiCrcKnown, crc}}));
  // All four rows are checked: the two files and the two catalogue entries that record those same
  // paths.
  host.list.CheckAll(TCheckMode::Check);
  EXPECT_FALSE(DeleteCheckedFiles(host, famPassive));
  // Exactly one of the two files remains, whichever was handled first.
  EXPECT_NE(fs::exists(root + "photos/a.jpg"), fs::exists(root + "photos/b.jpg"));
}

// Files handled earlier in a run are gone: of a set checked whole, the last file stays.
TEST_F(FileActionsTest, ASetCheckedWholeKeepsItsLastFile) {
  for (const TGuardAction& action : GuardActions()) {
    if (std::string(action.name) == "link") continue;  // a set checked whole has no link target
    SCOPED_TRACE(action.name);
    host.list.Clear();
    fs::remove_all(root + "c");
    fs::create_directories(root + "dest");
    logStart = TTwLog::Instance().Count();
    // All three members are checked; once a and b are gone, z has no copy left, so it stays and
    // the run reports a failure.
    host.list.AddSet(testing::Chain({Real("c/a"), Real("c/b"), Real("c/z")}));
    host.list.CheckAll(TCheckMode::Check);
    host.ui.QueueBoxAnswer(idYes);  // the whole set: go on
    host.ui.QueueBoxAnswer(idYes);  // confirmation
    host.ui.QueueBoxAnswer(idNo);   // closing question
    const bool ok = action.name == std::string("delete")    ? DeleteCheckedFiles(host, famInteractive)
                    : action.name == std::string("recycle") ? RecycleCheckedFiles(host, famInteractive)
                                                            : MoveCheckedFiles(host, famInteractive, root + "dest");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Names(host.list), "z");
    EXPECT_EQ(ReadAll(root + "c/z"), "same content");
    EXPECT_FALSE(fs::exists(root + "c/a") || fs::exists(root + "c/b"));
    EXPECT_TRUE(Logged(LogText(logLastCopyKept, root + "c/z")));
  }
}

// A file bind-mounted onto another name shows one device and inode under both, like a hard
// link, yet it is one file: after the unmount nothing of a removed file is left.
class TBindMount {
 public:
  // Mounting onto a path needs an existing file there, so an empty one is made first; without root
  // the constructor only records why.
  TBindMount(const std::string& source, const std::string& target) : target_(target) {
    if (geteuid() != 0) {
      why_ = "bind mounts need root";
      return;
    }
    std::ofstream(target, std::ios::binary).flush();
    if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      why_ = std::string("cannot bind-mount here: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~TBindMount() {
    // MNT_DETACH unmounts lazily, so the mount goes even while something still uses it.
    if (mounted_) umount2(target_.c_str(), MNT_DETACH);
  }
  TBindMount(const TBindMount&) = delete;
  TBindMount& operator=(const TBindMount&) = delete;
  bool Ok() const { return mounted_; }
  const std::string& Why() const { return why_; }

 private:
  std::string target_;
  std::string why_;
  bool mounted_ = false;
};

TEST_F(FileActionsTest, ABindMountedFileIsNotACopyOfItself) {
  // With a hard link outside the set the file has two links, and only the mount tells.
  for (const bool hardLinkElsewhere : {false, true}) {
  for (const TGuardAction& action : GuardActions()) {
    SCOPED_TRACE(std::string(action.name) + (hardLinkElsewhere ? " (two links)" : ""));
    host.list.Clear();
    for (const char* leftover : {"c", "m", "h", "dest", "Trash"}) fs::remove_all(root + leftover);
    fs::create_directories(root + "dest");
    fs::create_directories(root + "m");
    logStart = TTwLog::Instance().Count();
    const TRec a = Real("c/a", "the only copy");
    if (hardLinkElsewhere) fs::create_hard_link(root + "c/a", root + "h");
    TBindMount bind(root + "c/a", root + "m/k");
    // GTEST_SKIP inside the loops ends the whole test.
    if (!bind.Ok()) GTEST_SKIP() << bind.Why();
    host.list.AddSet(testing::Chain({a, Listed("m/k")}));
    host.list.Check(0);
    EXPECT_FALSE(action.run(host, root));
    EXPECT_FALSE(IsLink(root + "c/a"));
    EXPECT_EQ(ReadAll(root + "c/a"), "the only copy");
    EXPECT_TRUE(Logged(LogText(logLastCopyKept, root + "c/a")));
  }
  }
}

// The destination is asked about only when it refused; a source that cannot be removed
// is that file's failure, logged.
TEST_F(FileActionsTest, MoveFromAReadOnlySourceDoesNotBlameTheDestination) {
  TScratchMount volume("size=64k");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  // a lies on the scratch volume, later made read-only, so only the source refuses while the
  // destination stays writable.
  host.list.AddSet(testing::Chain({Real("a", "alpha", volume.Path()), Real("k", "alpha")}));
  host.list.Check(0);
  ASSERT_TRUE(volume.MakeReadOnly());
  fs::create_directories(root + "dest");
  host.ui.QueueBoxAnswer(idYes);  // confirmation
  host.ui.QueueBoxAnswer(idNo);   // closing question
  EXPECT_FALSE(MoveCheckedFiles(host, famInteractive, root + "dest"));
  EXPECT_FALSE(BoxShown(askDestinationNoWrite));
  EXPECT_EQ(ReadAll(volume.Path() + "a"), "alpha");
  EXPECT_TRUE(Logged("不能移动文件 \"" + volume.Path() + "a\" (发生 I/O-错误 19)"));
  EXPECT_TRUE(BoxShown(msgSomeFilesNotMoved));
}

// A code outside the error table means nothing as a number: the log gives the system's text.
// A file-size limit makes the copy to another volume fail with EFBIG, which has no number of
// its own.
class TFileSizeLimit {
 public:
  // SIGXFSZ is ignored so that passing the limit makes the write fail with EFBIG instead of ending
  // the process; only the soft limit is lowered.
  explicit TFileSizeLimit(rlim_t bytes) {
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    ok_ = getrlimit(RLIMIT_FSIZE, &old_) == 0;
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~TFileSizeLimit() {
    // Restores the old limit and the old handler.
    if (ok_) setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
  bool Ok() const { return ok_; }

 private:
  rlimit old_{};
  sighandler_t oldHandler_ = SIG_DFL;
  bool ok_ = false;
};

TEST_F(FileActionsTest, AnErrorOutsideTheTableIsLoggedWithTheSystemsText) {
  TScratchMount volume("size=1m");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  host.list.AddSet(testing::Chain({Real("c/a", std::string(4096, 'x')), Real("c/k", std::string(4096, 'x'))}));
  host.list.Check(0);
  bool moved = true;
  {
    // 1024 bytes is less than the 4096-byte file, so the copy to the other volume fails.
    TFileSizeLimit limit(1024);
    ASSERT_TRUE(limit.Ok());
    moved = MoveCheckedFiles(host, famPassive, volume.Path());
  }
  EXPECT_FALSE(moved);
  EXPECT_EQ(ReadAll(root + "c/a"), std::string(4096, 'x'));
  const std::string expected = Format(TTwCatalogue::Instance().Msg(logSysErrorOnMove).Text,
                                      {root + "c/a", std::string(std::strerror(EFBIG))});
  EXPECT_TRUE(Logged(expected)) << NewLogLines().back();
  // The errno is not logged as a numbered code.
  EXPECT_FALSE(Logged(std::to_string(kErrnoErrorBase + EFBIG)));
}

// ---------------------------------------------------------------- single entries

TEST(FileActionHelpers, TargetsOfMovesAndLinks) {
  // The source folder is appended below the destination with or without a trailing slash; a
  // leading double slash collapses into a single folder step.
  EXPECT_EQ(MoveTargetFolder("/backup", "/data/x/"), "/backup/data/x/");
  EXPECT_EQ(MoveTargetFolder("/backup/", "/data/x/"), "/backup/data/x/");
  EXPECT_EQ(MoveTargetFolder("/backup/", "//srv/share/x/"), "/backup/srv/share/x/");
  TResultList list;
  list.AddSet(testing::Chain({{"p.jpg", "/d/a.zip>/in/", 1, fiVirtual | fiInZip}, {"q", "/d/", 1}}));
  // For an archive member the link target is the archive file; for a plain entry it is the entry's
  // full path.
  EXPECT_EQ(LinkTargetOf(*list.Item(0)), "/d/a.zip");
  EXPECT_EQ(LinkTargetOf(*list.Item(1)), "/d/q");
}

TEST_F(FileActionsTest, OpenEntryFolderAndGroupFolders) {
  host.list.AddSet(testing::Chain({{"a", "/d/", 1}, {"b", "/d/", 1}, {"c", "/e/", 1},
                                   {"z", "/d/a.zip>/in/", 1, fiVirtual | fiInZip}, {"f", "/f/", 1}}));
  // Each open records target|folder: launching a file passes its folder, opening a virtual entry's
  // folder opens its archive, and launching a virtual entry opens nothing.
  LaunchEntry(host, 0);
  OpenEntryFolder(host, 3);
  LaunchEntry(host, 3);  // virtual entries cannot be opened
  OpenGroupFolders(host, 2);
  EXPECT_EQ(host.opened, (std::vector<std::string>{"/d/a|/d/", "/d/a.zip|", "/d/|", "/e/|"}));
  EXPECT_TRUE(Boxes().empty());

  // A failed open shows one box with the entry's name and the system's message.
  host.openResult = ERROR_FILE_NOT_FOUND;
  LaunchEntry(host, 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "\"a\" 打不开. Windows 错误信息:\r\n\"" + SysErrorMessage(ERROR_FILE_NOT_FOUND) + ".\"");
}

TEST_F(FileActionsTest, RenameAndItsExtensionRules) {
  struct TCase {
    bool hide;
    const char* oldName;
    const char* typed;
    int answer;  // to the forgotten-extension question, 0 when none is expected
    const char* result;
  };
  // With extensions hidden the old one is added back. Otherwise dropping it asks: Yes appends it,
  // No renames without, Cancel keeps the old name. A typed extension of its own asks nothing, but
  // one as long as "longextension" does not count; an old one as long as "backup1" is not asked
  // about.
  const TCase cases[] = {
      {true, "photo.jpeg", "holiday", 0, "holiday.jpeg"},
      {true, ".profile", "x", 0, "x"},  // a leading dot is no extension
      {false, "photo.jpg", "holiday", idYes, "holiday.jpg"},
      {false, "photo.jpg", "holiday", idNo, "holiday"},
      {false, "photo.jpg", "holiday", idCancel, "photo.jpg"},
      {false, "photo.jpg", "holiday.longextension", idYes, "holiday.longextension.jpg"},
      {false, "photo.jpg", "holiday.png", 0, "holiday.png"},
      {false, "archive.backup1", "x", 0, "x"},  // 7 characters: no question
      {false, "Photo.jpg", "photo.jpg", 0, "photo.jpg"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.oldName) + " -> " + c.typed);
    host.list.Clear();
    host.ui.ClearCalls();
    fs::remove_all(root + "r");
    host.list.AddSet(testing::Chain({Real(std::string("r/") + c.oldName), Real("other")}));
    host.list.PublishAddedRows();
    host.view.calls.clear();
    host.hideExtensions = c.hide;
    if (c.answer != 0) host.ui.QueueBoxAnswer(c.answer);
    const bool renamed = RenameEntry(host, 0, c.typed);
    // A rename is reported only when the name changed, and then as a single changed-row notice.
    EXPECT_EQ(renamed, std::string(c.result) != c.oldName);
    EXPECT_EQ(host.list.Item(0)->Name, c.result);
    EXPECT_EQ(host.view.Notices(), renamed ? std::vector<std::string>{"changed 0..0"} : std::vector<std::string>{});
    EXPECT_EQ(host.view.Stale(), "");
    EXPECT_TRUE(fs::exists(root + "r/" + c.result));
    EXPECT_EQ(Boxes().size(), c.answer != 0 ? 1u : 0u);
  }
  // RenameEditText drops the extension only while extensions are hidden; the very long name keeps
  // it.
  EXPECT_EQ(RenameEditText("photo.jpeg", true), "photo");
  EXPECT_EQ(RenameEditText("photo.jpeg", false), "photo.jpeg");
  EXPECT_EQ(RenameEditText("noext", true), "noext");
  EXPECT_EQ(RenameEditText(std::string(261, 'n') + ".txt", true), std::string(261, 'n') + ".txt");
}

TEST_F(FileActionsTest, RenameFailuresByCode) {
  host.list.AddSet(testing::Chain({Real("a.txt"), Real("b.txt")}));
  struct TCase {
    const char* typed;
    int message;
  };
  // Each failure leaves the entry's name as it was and shows the box for its cause.
  for (const TCase c : {TCase{"b.txt", msgRenameFailedExists}, TCase{"x/y.txt", msgRenameFailedInvalid}}) {
    host.ui.ClearCalls();
    EXPECT_FALSE(RenameEntry(host, 0, c.typed));
    EXPECT_TRUE(BoxShown(c.message)) << c.typed;
    EXPECT_EQ(host.list.Item(0)->Name, "a.txt");
  }
  // With the source gone the rename fails at the system, and b.txt stays untouched.
  fs::remove(root + "a.txt");
  host.ui.ClearCalls();
  EXPECT_FALSE(RenameEntry(host, 0, "c.txt"));
  EXPECT_TRUE(BoxShown(msgRenameFailedSys));
  EXPECT_EQ(ReadAll(root + "b.txt"), "same content");
}

}  // namespace
}  // namespace tw
