// Commands run against the main window model: what each one changes, and the commands
// that fail and stop the script.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "common/case_names.h"
#include "common/file_contents.h"
#include "common/temp_folder.h"
#include "common/test_main_loop.h"
#include "messages/messages_fixture.h"
#include "script/tw_scr_parent.h"
#include "script/tw_script_host.h"
#include "ui/form1.h"
#include "ui/form_notice_recorder.h"
#include "ui/option_table.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using testing::WriteAll;

class ScriptCommandsTest : public MessagesTest {
 protected:
  void SetUp() override {
    MessagesTest::SetUp();
    ASSERT_TRUE(temp_.Ok());
    dir_ = temp_.Path();
    form_ = std::make_unique<TForm1>(loop_, ui_);
    host_ = std::make_unique<TForm1ScriptHost>(*form_);
    root_ = std::make_unique<TTwScrParent>(host_.get());
    root_->SetOnActiveChange([](bool active) { TTwMessages::Instance().SetScriptActive(active); });
    form_->OnScanFinished = [this] {
      if (root_->Active()) lastResult_ = root_->Execute();
    };
    form_->OnAbortScript = [this] {
      if (root_->Active()) root_->Clear();
    };
  }

  void TearDown() override {
    root_.reset();
    host_.reset();
    form_.reset();
    MessagesTest::TearDown();
  }

  // Parses and runs the switches, then waits for any scan the script started.
  int Run(const std::string& switches) {
    auto line = std::make_unique<TTwCommandLine>(host_.get());
    if (!line->ParseCommandLine("twinsift " + switches)) return -1;
    root_->Append(std::move(line));
    lastResult_ = root_->Execute();
    EXPECT_TRUE(loop_.PumpUntil([this] { return !root_->Active() && !form_->ScanRunning(); }));
    return lastResult_;
  }

  // Two files of one content in two folders below d/; gives d quoted for a switch.
  std::string WriteTwins() {
    WriteAll(dir_ / "d/a/one.bin", "same content");
    WriteAll(dir_ / "d/b/two.bin", "same content");
    return "\"" + (dir_ / "d").string() + "\"";
  }

  std::string FailedCommandLine() const {
    for (const std::string& line : NewLogLines()) {
      if (line.find("脚本命令") != std::string::npos) return line;
    }
    return {};
  }

  testing::TTestMainLoop loop_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<TForm1ScriptHost> host_;
  std::unique_ptr<TTwScrParent> root_;
  int lastResult_ = srDone;
  testing::TTempFolder temp_{"tw_script"};
  fs::path dir_;
};

TEST_F(ScriptCommandsTest, SetCompareSetsExactlyTheLettersGiven) {
  ASSERT_EQ(Run("-setcompare s c"), srDone);
  EXPECT_FALSE(form_->Comp.Checked(TCompBox::CBFilename));
  EXPECT_TRUE(form_->Comp.Checked(TCompBox::CBSize));
  EXPECT_FALSE(form_->Comp.Checked(TCompBox::CBDate));
  EXPECT_TRUE(form_->Comp.Checked(TCompBox::CBContent));
  ASSERT_EQ(Run("-setcompare"), srDone);
  EXPECT_FALSE(form_->Comp.AnyChecked());
}

// Every check box of the option table is scripted by its window name, on whichever page it
// sits, and with the rules of a click on it.
TEST_F(ScriptCommandsTest, OptionSetsAnyCheckBoxOfTheTableByItsName) {
  for (const TOptionRow& row : OptionRows()) {
    if (row.Kind != TOptionKind::Box && row.Kind != TOptionKind::BoxInValue && row.Kind != TOptionKind::BoxNotStored) {
      continue;
    }
    for (const bool value : {false, true}) {
      ASSERT_EQ(Run("-option " + std::string(row.Component) + (value ? " y" : " n")), srDone) << row.Component;
      EXPECT_EQ(form_->OptionChecked(row), value) << row.Component;
    }
  }
  // As a click: unchecking the store takes its sub-options' use away.
  ASSERT_EQ(Run("-option checkboxsavereg n"), srDone);
  EXPECT_FALSE(form_->Common.Enabled(TCommonBox::CBSaveWindowPos));
  ASSERT_EQ(Run("-option CheckBoxSaveReg"), srDone);  // yes when nothing is said
  EXPECT_TRUE(form_->Common.Enabled(TCommonBox::CBSaveWindowPos));
}

TEST_F(ScriptCommandsTest, OptionRefusesWhatIsNotACheckBoxOfTheTable) {
  const bool before = form_->Common.Checked(TCommonBox::CBHideExtensions);
  for (const std::string switches : {"-option", "-option y", "-option cbhideextension y", "-option nosuchbox n",
                                     "-option ComboBoxLimitSizeUnit1 y", "-option Scan_Size1 n"}) {
    EXPECT_EQ(Run(switches), -1) << switches;
  }
  EXPECT_EQ(form_->Common.Checked(TCommonBox::CBHideExtensions), before);
}

TEST_F(ScriptCommandsTest, PageOneAndTheLastPageChangeNothing) {
  form_->ScanControl.SetActivePage(pgTwinsift);
  ASSERT_EQ(Run("-page 1 -page 6"), srDone);
  EXPECT_EQ(form_->ScanControl.ActivePage(), pgTwinsift);
  ASSERT_EQ(Run("-page 3"), srDone);
  EXPECT_EQ(form_->ScanControl.ActivePage(), pgScanOptions);
}

TEST_F(ScriptCommandsTest, FolderAndMaskListsFollowTheirOptions) {
  const std::string folder = (dir_ / "lib").string();
  fs::create_directories(folder);
  ASSERT_EQ(Run("-addfolder l i \"" + folder + "\" -addmask \"*.TXT\" u -addmask x \"*.o\""), srDone);
  ASSERT_EQ(form_->ClBoxFo2.Count(), 1);
  EXPECT_EQ(form_->ClBoxFo2.Items[0], (TFolderEntry{folder, dsIgnore}));
  EXPECT_TRUE(form_->CLBoxFo.Empty());
  ASSERT_EQ(form_->ScanOptions.CLBoxLiMa().Count(), 1);
  EXPECT_EQ(form_->ScanOptions.CLBoxLiMa().Items[0].Text, "*.txt");
  EXPECT_FALSE(form_->ScanOptions.CLBoxLiMa().Items[0].Checked);
  ASSERT_EQ(form_->ScanOptions.CLBoxExMa().Count(), 1);
  EXPECT_TRUE(form_->ScanOptions.CLBoxExMa().Items[0].Checked);

  // Adding the same folder again replaces its entry instead of refusing it.
  ASSERT_EQ(Run("-addfolder l r \"" + folder + "\""), srDone);
  ASSERT_EQ(form_->ClBoxFo2.Count(), 1);
  EXPECT_EQ(form_->ClBoxFo2.Items[0].State, dsRecursive);

  ASSERT_EQ(Run("-ignorefolders -ignoremasks x"), srDone);
  EXPECT_EQ(form_->ClBoxFo2.Items[0].State, dsIgnore);
  EXPECT_FALSE(form_->ScanOptions.CLBoxExMa().Items[0].Checked);
  ASSERT_EQ(Run("-clearfolders l -clearmasks"), srDone);
  EXPECT_TRUE(form_->ClBoxFo2.Empty());
  EXPECT_TRUE(form_->ScanOptions.CLBoxLiMa().Empty() && form_->ScanOptions.CLBoxExMa().Empty());
}

// The switch and the window go through one operation: whatever the script deactivates ends
// in the states the window's own deactivation gives.
TEST_F(ScriptCommandsTest, IgnoreFoldersLeavesTheListsAsTheWindowDoes) {
  const TDirState states[] = {dsSimple, dsRecursive, dsExclude, dsIgnore, dsArchive, dsArchiveIgnore};
  const auto fill = [&] {
    for (TFolderList* list : {&form_->CLBoxFo, &form_->ClBoxFo2}) {
      form_->ClearFolderList(*list);
      for (TDirState state : states) {
        form_->InsertEntry(*list, "/entry" + std::to_string(static_cast<int>(state)), kAtEnd, state);
      }
    }
  };
  const struct {
    const char* Switches;
    bool Fresh;
    bool Library;
  } cases[] = {
      {"-ignorefolders", true, true},
      {"-ignorefolders f", true, false},
      {"-ignorefolders l", false, true},
  };
  for (const auto& c : cases) {
    fill();
    ASSERT_EQ(Run(c.Switches), srDone) << c.Switches;
    const std::vector<TFolderEntry> scriptFresh = form_->CLBoxFo.Items, scriptLibrary = form_->ClBoxFo2.Items;
    fill();
    if (c.Fresh) form_->DeactivateFolders(form_->CLBoxFo);
    if (c.Library) form_->DeactivateFolders(form_->ClBoxFo2);
    EXPECT_EQ(scriptFresh, form_->CLBoxFo.Items) << c.Switches;
    EXPECT_EQ(scriptLibrary, form_->ClBoxFo2.Items) << c.Switches;
    // And the catalogues stayed catalogues on either path.
    const TFolderList& touched = c.Fresh ? form_->CLBoxFo : form_->ClBoxFo2;
    EXPECT_EQ(touched.Items[4].State, dsArchiveIgnore) << c.Switches;
  }
}

// A command that fails stops the script, names itself in the log and runs the on-error
// commands, if any.
struct TFailingCommandCase {
  const char* Label;
  bool Twins;            // two equal files below d/ to scan, {twins} in the switches
  const char* Switches;  // {dir} stands for the test's folder
  const char* Command;   // as the failure line names it
  const char* File;      // below the test's folder, or empty
  bool FileExists;       // whether the script leaves it there
};

class ScriptFailingCommandTest : public ScriptCommandsTest,
                                 public ::testing::WithParamInterface<TFailingCommandCase> {};

TEST_P(ScriptFailingCommandTest, FailsNamingTheCommandAndStopsTheScript) {
  const TFailingCommandCase& c = GetParam();
  std::string switches = c.Switches;
  const auto put = [&switches](const std::string& mark, const std::string& text) {
    for (size_t at = switches.find(mark); at != std::string::npos; at = switches.find(mark, at + text.size())) {
      switches.replace(at, mark.size(), text);
    }
  };
  if (c.Twins) put("{twins}", WriteTwins());
  put("{dir}", dir_.string());
  EXPECT_EQ(Run(switches), srFailed);
  EXPECT_NE(FailedCommandLine().find("\"" + std::string(c.Command) + "\""), std::string::npos) << FailedCommandLine();
  EXPECT_FALSE(TTwMessages::Instance().ScriptActive());
  if (*c.File != 0) {
    EXPECT_EQ(fs::exists(dir_ / c.File), c.FileExists) << c.File;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ScriptFailingCommandTest,
    ::testing::Values(
        // The savelog after it never runs.
        TFailingCommandCase{"invalid mask", false, "-addmask \"[a\" -savelog \"{dir}/never.txt\"", "AddMask",
                            "never.txt", false},
        // No folder to scan: the scan refuses to start.
        TFailingCommandCase{"run that cannot start", false, "-run", "Run", "", false},
        TFailingCommandCase{"action with nothing checked runs the on-error commands", false,
                            "-execmode p -onerror savelog \"{dir}/log.txt\" -deletechecked p", "DeleteCheckedFiles",
                            "log.txt", true},
        TFailingCommandCase{"catalogue into a missing folder", true,
                            "-execmode p -addfolder {twins} -setcompare s c -run "
                            "-createcatfile \"{dir}/no/such/folder/out.twc\"",
                            "CreateCatfile", "no/such/folder/out.twc", false}),
    testing::NamedBy(&TFailingCommandCase::Label));

// The actions on checked files after a scan: the first file of the set is checked.
struct TCheckedActionCase {
  const char* Switches;  // after the scan; DEST stands for the destination folder
  bool FirstStays;       // the checked file is still where it was
  const char* MovedTo;   // below DEST, or empty
  bool LinkLeft;         // a symbolic link replaced the checked file
};

class ScriptCheckedActionTest : public ScriptCommandsTest,
                                public ::testing::WithParamInterface<TCheckedActionCase> {};

TEST_P(ScriptCheckedActionTest, ActsOnTheCheckedFileOnlyAndEmptiesTheSet) {
  const TCheckedActionCase& c = GetParam();
  const std::string folder = WriteTwins();
  const fs::path dest = dir_ / "dest";
  std::string action = c.Switches;
  const size_t mark = action.find("DEST");
  if (mark != std::string::npos) action.replace(mark, 4, "\"" + dest.string() + "\"");
  ASSERT_EQ(Run("-execmode p -addfolder " + folder + " -setcompare s c -run -sortby p -checkfirst " + action),
            srDone);

  const fs::path first = dir_ / "d/a/one.bin";
  EXPECT_EQ(fs::exists(fs::symlink_status(first)), c.FirstStays) << c.Switches;
  EXPECT_EQ(fs::is_symlink(fs::symlink_status(first)), c.LinkLeft) << c.Switches;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "d/b/two.bin"))) << c.Switches;
  if (*c.MovedTo != 0) {
    EXPECT_TRUE(fs::is_regular_file(dest / (dir_ / "d").relative_path() / c.MovedTo)) << c.Switches;
  }
  // The handled file left the list, and a set of one is no set.
  EXPECT_EQ(form_->ResultList().Count(), 0) << c.Switches;
  EXPECT_EQ(form_->State(), TFormState::Idle);
}

INSTANTIATE_TEST_SUITE_P(Actions, ScriptCheckedActionTest,
                         ::testing::Values(TCheckedActionCase{"-deletechecked p", false, "", false},
                                           TCheckedActionCase{"-movechecked p DEST", false, "a/one.bin", false},
                                           TCheckedActionCase{"-shortcutchecked p", true, "", true}),
                         testing::NamedBy(&TCheckedActionCase::Switches));

// What the window hears of each command that writes its controls: every area the command
// changed (checked against a picture of the model), one notice per command, on the main
// thread. In the switches, FOLDER stands for an empty folder and TWINS for a pair of twins.
struct TCommandNoticeCase {
  const char* Label;
  const char* Before;  // run first, not listened to
  const char* Command;
  TFormChanges Announced;
  bool OneNotice;
};

void PrintTo(const TCommandNoticeCase& c, std::ostream* os) { *os << c.Command; }

class ScriptCommandNoticeTest : public ScriptCommandsTest,
                                public ::testing::WithParamInterface<TCommandNoticeCase> {
 protected:
  std::string Expand(std::string switches) {
    for (const auto& [mark, path] : {std::pair<std::string, std::string>{"FOLDER", (dir_ / "lib").string()},
                                     std::pair<std::string, std::string>{"TWINS", (dir_ / "d").string()}}) {
      for (size_t at = switches.find(mark); at != std::string::npos; at = switches.find(mark)) {
        switches.replace(at, mark.size(), "\"" + path + "\"");
      }
    }
    return switches;
  }
};

TEST_P(ScriptCommandNoticeTest, AnnouncesWhatTheCommandChanged) {
  const TCommandNoticeCase& c = GetParam();
  fs::create_directories(dir_ / "lib");
  WriteTwins();
  if (*c.Before != 0) {
    ASSERT_EQ(Run(Expand(c.Before)), srDone);
  }
  testing::TNoticeRecorder recorder;
  const TFormObserverHandle handle = form_->Attach(recorder);
  const testing::TFormPicture before = testing::TakePicture(*form_);

  ASSERT_EQ(Run(Expand(c.Command)), srDone);

  const TFormChanges changed = testing::ChangedAreas(before, testing::TakePicture(*form_));
  const TFormChanges announced = recorder.Union();
  EXPECT_TRUE(testing::Covers(announced, changed))
      << "changed " << FormChangesText(changed) << ", announced " << FormChangesText(announced);
  EXPECT_TRUE(testing::Covers(announced, c.Announced)) << FormChangesText(announced);
  if (c.OneNotice) {
    EXPECT_EQ(recorder.Count(), 1u);
  }
  EXPECT_TRUE(recorder.AllOn(std::this_thread::get_id()));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptCommandNoticeTest,
    ::testing::Values(
        TCommandNoticeCase{"SetCompare", "", "-setcompare n d", fcCompare | fcState, true},
        TCommandNoticeCase{"AddFolder", "", "-addfolder l i FOLDER", fcFolders | fcState, true},
        TCommandNoticeCase{"ClearFolders", "-addfolder FOLDER", "-clearfolders", fcFolders | fcState, true},
        TCommandNoticeCase{"IgnoreFolders", "-addfolder FOLDER", "-ignorefolders", fcFolders, true},
        TCommandNoticeCase{"ScanArchives", "", "-scanarchives y", fcFolders, true},
        TCommandNoticeCase{"AddMask", "", "-addmask \"*.TXT\" u", fcMasks | fcState, true},
        TCommandNoticeCase{"ClearMasks", "-addmask x \"*.o\"", "-clearmasks", fcMasks | fcState, true},
        TCommandNoticeCase{"IgnoreMasks", "-addmask x \"*.o\"", "-ignoremasks", fcMasks, true},
        TCommandNoticeCase{"NoSaveReg", "", "-nosavereg", fcCommon, true},
        TCommandNoticeCase{"Page", "", "-page 3", fcPage, true},
        TCommandNoticeCase{"Run", "-execmode p -addfolder TWINS", "-run",
                           fcState | fcPage | fcResultPage | fcProgress | fcStatus | fcTitle, false},
        TCommandNoticeCase{"GroupBy", "-execmode p -addfolder TWINS -run", "-groupby p", fcResultPage, true},
        TCommandNoticeCase{"CheckAll", "-execmode p -addfolder TWINS -run", "-checkall", fcStatus, true}),
    [](const ::testing::TestParamInfo<TCommandNoticeCase>& info) { return info.param.Label; });

TEST_F(ScriptCommandsTest, CreateCatfileWritesTheListedFiles) {
  const std::string folder = WriteTwins();
  const std::string catalogue = (dir_ / "out.twc").string();
  ASSERT_EQ(Run("-execmode p -addfolder " + folder + " -setcompare s c -run -createcatfile a f \"" + catalogue + "\""),
            srDone);
  EXPECT_GT(fs::file_size(catalogue), 0u);
  EXPECT_EQ(form_->State(), TFormState::Idle);

  // A second scan against the catalogue finds each file again, by size and CRC32.
  ASSERT_EQ(Run("-clearfolders -addfolder " + folder + " -addfolder l \"" + catalogue + "\" -run"),
            srDone);
  EXPECT_EQ(form_->ResultList().Count(), 4);
}

TEST_F(ScriptCommandsTest, OnErrorCommandsRunWhenALaterSwitchDoesNotParse) {
  auto line = std::make_unique<TTwCommandLine>(host_.get());
  EXPECT_FALSE(line->ParseCommandLine("twinsift -onerror showlog -deletechecked q"));
  const auto boxes = ui_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, Format(MsgText(msgParseError), {"deletechecked q"}));
  EXPECT_EQ(ui_.ScanLogShown(), 1);
}

TEST_F(ScriptCommandsTest, ImportWithoutAFileNameAsksOnlyWhereSomebodyCanAnswer) {
  struct TCase {
    const char* Name;
    int ExecMode;
    bool CanAsk;
    bool Asked;
  };
  const TCase cases[] = {
      {"passive", TTwMessages::ExecModePassive, true, false},
      {"default mode: unattended while the script runs", TTwMessages::ExecModeDefault, true, false},
      {"interactive, nobody at a terminal", TTwMessages::ExecModeInteractive, false, false},
      {"interactive at a terminal", TTwMessages::ExecModeInteractive, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    logStart_ = TTwLog::Instance().Count();
    ui_.SetCanAsk(c.CanAsk);
    const size_t dialogs = ui_.OpenDialogs().size();
    const std::string mode = c.ExecMode == TTwMessages::ExecModePassive ? "p"
                             : c.ExecMode == TTwMessages::ExecModeInteractive ? "i" : "d";
    // The dialog is cancelled where it is asked; the script fails either way.
    EXPECT_EQ(Run("-execmode " + mode + " -importresults -savelog \"" + (dir_ / "after.txt").string() + "\""), srFailed);
    EXPECT_FALSE(fs::exists(dir_ / "after.txt"));
    const auto opened = ui_.OpenDialogs();
    ASSERT_EQ(opened.size(), dialogs + (c.Asked ? 1 : 0));
    if (c.Asked) {
      EXPECT_EQ(opened.back().title, Str(strImportResultsCpt));
      continue;
    }
    const std::string reason = Format(MsgText(msgNoFileNameUnattended), {"ImportResults"});
    const auto lines = NewLogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.ends_with(reason); }))
        << ::testing::PrintToString(lines);
  }
}

TEST_F(ScriptCommandsTest, ExportOfAnEmptyListSucceedsWithoutWriting) {
  const std::string out = (dir_ / "empty.txt").string();
  EXPECT_EQ(Run("-exportresults t \"" + out + "\""), srDone);
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(ScriptCommandsTest, ScanWaitsThenTheScriptSortsChecksAndExports) {
  const std::string folder = WriteTwins();
  WriteAll(dir_ / "d/b/odd.bin", "other stuff!");
  const std::string out = (dir_ / "out.txt").string();
  ASSERT_EQ(Run("-execmode p -addfolder " + folder + " -setcompare s c -run -sortby n b -checkfirst -exportresults t \"" +
                out + "\""),
            srDone);
  const std::string text = testing::ReadAll(out);
  const std::string path = (dir_ / "d").string();
  // Sorted by name descending inside the one (dark) group; all but the last entry checked.
  EXPECT_EQ(text.find("11\ttwo.bin\t" + path + "/b/\t12\t"), 0u) << text;
  EXPECT_NE(text.find("\r\n10\tone.bin\t" + path + "/a/\t12\t"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(ScriptCommandsTest, CancellingTheScanDropsTheRestOfTheScript) {
  const std::string folder = WriteTwins();
  const std::string out = (dir_ / "never.txt").string();
  auto line = std::make_unique<TTwCommandLine>(host_.get());
  ASSERT_TRUE(line->ParseCommandLine("twinsift -addfolder " + folder + " -run -exportresults t \"" + out + "\""));
  root_->Append(std::move(line));
  ASSERT_EQ(root_->Execute(), srWaitAgain);
  // The scan's end is handled by the main loop, which has not run yet: it still runs.
  ASSERT_TRUE(form_->ScanRunning());
  ui_.SetBoxAnswer(idYes);
  form_->ButtonCancelClick();
  EXPECT_FALSE(root_->Active());
  ASSERT_TRUE(loop_.PumpUntil([this] { return !form_->ScanRunning(); }));
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// Powering off runs the system's command; here a stand-in that leaves a mark, so that no
// test ever switches anything off. The settings are stored before the system is asked, since
// it ends the program before the window closes; a refusal fails the command and leaves the
// window open.
TEST_F(ScriptCommandsTest, ShutdownStoresTheSettingsRunsTheSystemCommandAndClosesOnlyWhenItSucceeds) {
  TSettingsContext settings;
  settings.Hives = {(dir_ / "config/user.reg").string(), (dir_ / "etc/machine.reg").string()};
  form_->LoadSettings(settings);
  form_->Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
  struct TCase {
    const char* exit;
    int result;
    bool closes;
  };
  const TCase cases[] = {{"exit 1", srFailed, false}, {"exit 0", srDone, true}};
  const fs::path mark = dir_ / "powered-off";
  for (const TCase& c : cases) {
    const std::string command =
        "test -s '" + settings.Hives.CurrentUser + "' && touch '" + mark.string() + "'; " + c.exit;
    ASSERT_EQ(::setenv("TWINSIFT_SHUTDOWN_COMMAND", command.c_str(), 1), 0);
    EXPECT_EQ(Run("-shutdown"), c.result) << c.exit;
    ::unsetenv("TWINSIFT_SHUTDOWN_COMMAND");
    EXPECT_TRUE(fs::exists(mark)) << c.exit;
    EXPECT_EQ(host_->CloseRequested(), c.closes) << c.exit;
    fs::remove(mark);
  }
}

// The program may end before the window's closing steps could say anything: settings that
// cannot be stored are said here, and the shutdown still goes ahead.
TEST_F(ScriptCommandsTest, ShutdownSaysWhenTheSettingsCannotBeStored) {
  TSettingsContext settings;
  settings.Hives = {(dir_ / "config/user.reg").string(), (dir_ / "etc/machine.reg").string()};
  fs::create_directories(dir_ / "config");
  fs::create_symlink("user.reg", settings.Hives.CurrentUser);  // a loop: no file at its end
  form_->LoadSettings(settings);
  form_->Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
  ASSERT_EQ(::setenv("TWINSIFT_SHUTDOWN_COMMAND", "exit 0", 1), 0);
  EXPECT_EQ(Run("-shutdown"), srDone);
  ::unsetenv("TWINSIFT_SHUTDOWN_COMMAND");
  EXPECT_TRUE(host_->CloseRequested());
  const std::string expected = Format(MsgText(msgLinkLoop), {settings.Hives.CurrentUser});
  bool said = false;
  for (const auto& box : ui_.Boxes()) said = said || box.Text == expected;
  for (const std::string& line : NewLogLines()) said = said || line.find(expected) != std::string::npos;
  EXPECT_TRUE(said) << expected;
}

}  // namespace
}  // namespace tw
