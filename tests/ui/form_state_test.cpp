/*
 * Checks which controls the window enables in each state: idle with an empty list, scanning, file
 * operation, and idle with results. The fixture gathers controls into groups (folder and mask
 * controls, comparison options, common-page boxes, result-page check tools and action tools) and
 * asserts a whole group's enabled flag at once, tagging each failure with the group name and
 * index. A state is reached either by calling FormStateChange directly or by running a real scan
 * over files written to disk. Further cases cover page selection and exec mode, the elapsed-time
 * format, the status line and the crash record.
 */
#include <gtest/gtest.h>

#include "ui/form_fixture.h"

namespace tw {
namespace {

class FormStateTest : public FormTest {
 protected:
  std::vector<const TControl*> OptionControls() {
    TForm1& f = form();
    // Folder lists, the add button and the mask controls: enabled when idle, disabled while
    // scanning.
    return {&f.CLBoxFo, &f.ClBoxFo2, &f.ButtonAddFo, &f.ScanOptions.CLBoxLiMa(), &f.ScanOptions.EditExMa()};
  }
  // CBFilename, CBSize and BtnContent (checked by default).
  void ExpectCompControls(bool enabled, const char* what) {
    const TCompOptions& comp = form().Comp;
    // For content it is the button's enabled flag that is read, not the box's; the failure index
    // is 0 for filename, 1 for size, 2 for the content button.
    const bool states[] = {comp.Enabled(TCompBox::CBFilename), comp.Enabled(TCompBox::CBSize),
                           comp.ButtonEnabled(TCompBox::CBContent)};
    for (size_t i = 0; i < std::size(states); ++i) EXPECT_EQ(states[i], enabled) << what << " comparison #" << i;
  }
  static constexpr TScanRadio kOptionRadios[] = {TScanRadio::RBIgnoreAttributes, TScanRadio::RBLimitToFilesize};
  static constexpr TScanBox kOptionScanBoxes[] = {TScanBox::CBScanArchives, TScanBox::CheckBoxHidden};
  // The common options page's boxes usable only when idle, and those usable while busy.
  static constexpr TCommonBox kOptionBoxes[] = {TCommonBox::CheckBoxSaveReg, TCommonBox::CBFindEmptyDirs,
                                                TCommonBox::CBHideExtensions};
  static constexpr TCommonBox kDisplayBoxes[] = {TCommonBox::CBDisplaySecs, TCommonBox::CBAltPathShortening,
                                                 TCommonBox::CheckBoxStatus};
  // The page's display options stay usable while the program works, its others wait.
  void ExpectCommonControls(bool busy) {
    const TCommonOptions& common = form().Common;
    // These colour combos and the size unit combo must stay enabled whether busy or not; only the
    // language combo follows the busy flag.
    for (TCommonCombo combo : {TCommonCombo::CBListLight, TCommonCombo::CBListLightChecked, TCommonCombo::CBListDark,
                               TCommonCombo::CBListDarkChecked, TCommonCombo::CBFilesizeDisplayUnit}) {
      EXPECT_TRUE(common.Combo(combo).Enabled) << "display #" << static_cast<int>(combo);
    }
    EXPECT_TRUE(common.ButtonEnabled(TCommonButton::btnHelp));
    EXPECT_EQ(common.Combo(TCommonCombo::CBLanguage).Enabled, !busy);
  }
  // Action tools: disabled with an empty list, while scanning and so on, and enabled only once
  // idle with results (see IdleWithResults below).
  static constexpr TResultControl kActionControls[] = {
      TResultControl::ToolBarAction, TResultControl::ButtonMove, TResultControl::ButtonDelete,
      TResultControl::ButtonRecycle, TResultControl::ButtonReplace, TResultControl::RBDupeSets,
      TResultControl::RBFilename,    TResultControl::RBDate,     TResultControl::lblGroupBy};
  // Check tools: enabled while scanning and when idle with results, disabled with an empty idle
  // list and during a file operation.
  static constexpr TResultControl kCheckControls[] = {TResultControl::TabControlCheck, TResultControl::ToolBarCheck,
                                                      TResultControl::ButtonCheckAll, TResultControl::ButtonCheckFirst,
                                                      TResultControl::ButtonCheckByCriteria};
  static void ExpectAll(const std::vector<const TControl*>& controls, bool enabled, const char* what) {
    for (size_t i = 0; i < controls.size(); ++i) EXPECT_EQ(controls[i]->Enabled, enabled) << what << " #" << i;
  }
  // Result-page controls are named by enum rather than by pointer, so this overload reads them
  // through ResultControls.
  template <size_t N>
  void ExpectAll(const TResultControl (&controls)[N], bool enabled, const char* what) {
    for (size_t i = 0; i < N; ++i) {
      EXPECT_EQ(form().ResultControls.Enabled(controls[i]), enabled) << what << " #" << i;
    }
  }
  // These overloads let the template ExpectAll below accept an array of any of the three box
  // enums; the element type picks the page the box is read from.
  bool EnabledOf(TCommonBox box) { return form().Common.Enabled(box); }
  bool EnabledOf(TScanRadio radio) { return form().ScanOptions.Enabled(radio); }
  bool EnabledOf(TScanBox box) { return form().ScanOptions.Enabled(box); }
  template <typename Box, size_t N>
  void ExpectAll(const Box (&boxes)[N], bool enabled, const char* what) {
    for (size_t i = 0; i < N; ++i) EXPECT_EQ(EnabledOf(boxes[i]), enabled) << what << " box #" << i;
  }

  // Two files with equal content in one folder, so the scan lists both as twins and the result
  // list gets two rows.
  void FillResults() {
    MakeFile("r/a", "same");
    MakeFile("r/b", "same");
    ASSERT_TRUE(form().AddFolder(form().CLBoxFo, Path("r"), kAtEnd, TIfListed::Refuse, dsRecursive));
    ASSERT_TRUE(RunScan());
    ASSERT_EQ(form().ResultList().Count(), 2);
  }
};

TEST_F(FormStateTest, IdleWithAnEmptyList) {
  EXPECT_EQ(form().State(), TFormState::Idle);
  ExpectAll(OptionControls(), true, "options");
  EXPECT_TRUE(form().ScanControl.Enabled(TScanButton::ButtonRun));
  ExpectCompControls(true, "options");
  ExpectCommonControls(false);
  ExpectAll(kOptionBoxes, true, "options");
  ExpectAll(kOptionRadios, true, "options");
  ExpectAll(kOptionScanBoxes, true, "options");
  ExpectAll(kCheckControls, false, "check tools");
  ExpectAll(kActionControls, false, "actions");
  EXPECT_FALSE(form().ScanControl.Enabled(TScanButton::ButtonCancel));
  // The empty-list hint and drag-and-drop into the result list belong to the idle empty state
  // only; the scanning test expects both off.
  EXPECT_TRUE(form().ResultControls.ShowEmptyHint());
  EXPECT_TRUE(form().ResultControls.AcceptsDrops());
  EXPECT_EQ(form().ScanControl.LabelStatus(), Str(strIdle));
  EXPECT_FALSE(form().ResultControls.PopupMenuEnabled());
}

TEST_F(FormStateTest, ScanningKeepsOnlyTheDisplayOptions) {
  // The state is set directly, with no scan running, so only the enabling done by the state change
  // is tested.
  form().FormStateChange(TFormState::Scanning);
  EXPECT_EQ(form().State(), TFormState::Scanning);
  ExpectAll(OptionControls(), false, "options");
  EXPECT_FALSE(form().ScanControl.Enabled(TScanButton::ButtonRun));
  ExpectCompControls(false, "options");
  ExpectAll(kOptionBoxes, false, "options");
  ExpectAll(kOptionRadios, false, "options");
  ExpectAll(kOptionScanBoxes, false, "options");
  ExpectCommonControls(true);
  ExpectAll(kDisplayBoxes, true, "display");
  ExpectAll(kCheckControls, true, "check tools");
  ExpectAll(kActionControls, false, "actions");
  EXPECT_TRUE(form().ScanControl.Enabled(TScanButton::ButtonCancel));
  EXPECT_TRUE(form().ResultControls.Enabled(TResultControl::ListView1));
  EXPECT_FALSE(form().ResultControls.AcceptsDrops());
  EXPECT_FALSE(form().ResultControls.ShowEmptyHint());
  EXPECT_FALSE(form().ResultControls.Enabled(TResultControl::popImport));
  // A disabled edit is painted in the button face colour, while the display combos that stay
  // usable keep the window colour.
  EXPECT_EQ(form().ScanOptions.EditLiMa().Color, TColorRole::clBtnFace);
  EXPECT_EQ(form().Common.Combo(TCommonCombo::CBListDark).Color, TColorRole::clWindow);
  EXPECT_EQ(ui_.BusyCursor().back(), true);
}

TEST_F(FormStateTest, FileOperationLocksTheListAndClearsTheCancelFlag) {
  form().FormStateChange(TFormState::FileOperation);
  EXPECT_EQ(form().State(), TFormState::FileOperation);
  EXPECT_FALSE(form().ResultControls.Enabled(TResultControl::ListView1));
  ExpectAll(kCheckControls, false, "check tools");
  EXPECT_TRUE(form().ScanControl.Enabled(TScanButton::ButtonCancel));

  // Answering yes to the really-abort question sets Aborted; the later change back to Idle must
  // clear it, or the next operation would stop at once.
  ui_.SetBoxAnswer(idYes);
  form().ButtonCancelClick();
  EXPECT_TRUE(form().Aborted());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{MsgText(askReallyAbort)});
  form().FormStateChange(TFormState::Idle);
  EXPECT_FALSE(form().Aborted());
  EXPECT_EQ(ui_.BusyCursor().back(), false);
  EXPECT_EQ(form().ScanControl.Title(), "Twinsift Pro");
}

TEST_F(FormStateTest, IdleWithResultsEnablesActionsAndCrcGroupingOnlyWithCrcs) {
  FillResults();
  ExpectAll(kCheckControls, true, "check tools");
  ExpectAll(kActionControls, true, "actions");
  // CRC grouping is enabled here because the scan's criteria included CRCs; setting size-only
  // criteria and reapplying Idle disables it, so the state change recomputes it from the criteria.
  EXPECT_TRUE(form().ResultControls.Enabled(TResultControl::RBCRC32));
  EXPECT_FALSE(form().ResultControls.ShowEmptyHint());
  EXPECT_EQ(form().ScanControl.LabelStatus(), CheckedCountText(form().ResultList()));
  form().ResultControls.SetScanCriteria(scSize);
  form().FormStateChange(TFormState::Idle);
  EXPECT_FALSE(form().ResultControls.Enabled(TResultControl::RBCRC32));
}

// The files are 1 and 2 bytes long, so no twins are found and the window returns to the pgTwinsift
// page.
TEST_F(FormStateTest, ScanThatFoundNothingReturnsToAnIdleEmptyList) {
  MakeFile("n/a", "1");
  MakeFile("n/b", "22");
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, Path("n"), kAtEnd, TIfListed::Refuse, dsRecursive));
  ASSERT_TRUE(RunScan());
  EXPECT_EQ(form().ResultList().Count(), 0);
  ExpectAll(kCheckControls, false, "check tools");
  ExpectAll(kActionControls, false, "actions");
  EXPECT_TRUE(form().ResultControls.ShowEmptyHint());
  EXPECT_EQ(form().ScanControl.ActivePage(), pgTwinsift);
}

// Options set before Scanning must survive the round trip: going back to Idle reapplies dependent
// enabling instead of enabling everything. Ignoring file size disables the size limit edit and
// unit, ignoring attributes disables the hidden box, and unchecking the date comparison disables
// its summary and button. With the store box unchecked, the window-position box is disabled, yet
// existing settings keep the delete button usable.
TEST_F(FormStateTest, DependentEnablingIsReappliedWhenIdle) {
  form().ScanOptions.Check(TScanRadio::RBIgnoreFilesize);
  form().ScanOptions.Check(TScanRadio::RBIgnoreAttributes);
  form().Comp.SetChecked(TCompBox::CBDate, false);
  form().Common.SetChecked(TCommonBox::CheckBoxSaveReg, false);
  form().Common.SetSettingsExist(true);
  form().FormStateChange(TFormState::Scanning);
  form().FormStateChange(TFormState::Idle);
  EXPECT_FALSE(form().ScanOptions.ELimitSize1().Enabled);
  EXPECT_EQ(form().ScanOptions.ELimitSize1().Color, TColorRole::clBtnFace);
  EXPECT_FALSE(form().ScanOptions.ComboBoxLimitSizeUnit2().Enabled);
  EXPECT_FALSE(form().ScanOptions.Enabled(TScanBox::CheckBoxHidden));
  EXPECT_FALSE(form().Comp.Summary(TCompBox::CBDate).Enabled);
  EXPECT_FALSE(form().Comp.ButtonEnabled(TCompBox::CBDate));
  EXPECT_TRUE(form().Comp.Summary(TCompBox::CBSize).Enabled);
  EXPECT_FALSE(form().Common.Enabled(TCommonBox::CBSaveWindowPos));
  EXPECT_TRUE(form().Common.ButtonEnabled(TCommonButton::ButtonDelReg));
  EXPECT_FALSE(form().ButtonRemoveFo.Enabled);
}

TEST_F(FormStateTest, PagesAndExecMode) {
  struct TCase {
    int Page;
    bool Accepted;
  };
  // The page is reset to pgScanOptions before each case, so a refused page (0, 5 or -1 here) shows
  // as no move; pages 1 and 4 are accepted.
  for (const TCase& c : {TCase{0, false}, TCase{1, true}, TCase{4, true}, TCase{5, false}, TCase{-1, false}}) {
    form().ScanControl.SetActivePage(pgScanOptions);
    EXPECT_EQ(form().SelectPage(c.Page), c.Accepted) << c.Page;
    EXPECT_EQ(form().ScanControl.ActivePage(), c.Accepted ? c.Page : pgScanOptions) << c.Page;
  }
  // The mode is written through to the shared message singleton; the unknown mode 7 is refused and
  // the previous mode kept.
  EXPECT_TRUE(form().SetExecMode(TTwMessages::ExecModePassive));
  EXPECT_EQ(TTwMessages::Instance().ExecMode(), TTwMessages::ExecModePassive);
  EXPECT_FALSE(form().SetExecMode(7));
  EXPECT_EQ(form().ExecMode(), TTwMessages::ExecModePassive);
}

struct TElapsedCase {
  double Seconds;
  const char* Text;
};

// Below one minute milliseconds follow a double quote ("00:07\"042"); from a minute on only mm:ss
// is shown, hours are added from 3600 s, and whole days come first as "2d, ". A negative span
// prints as zero.
TEST(FormatElapsedTest, Table) {
  const TElapsedCase cases[] = {
      {7.042, "00:07\"042"}, {195, "03:15"},          {3600, "01:00:00"}, {2 * 86400 + 309, "2d, 00:05:09"},
      {0, "00:00\"000"},     {42.5, "00:42\"500"},     {-5, "00:00\"000"},
  };
  // FormatElapsed takes a span in days, so each second count is divided by 86400.
  for (const auto& c : cases) EXPECT_EQ(TForm1::FormatElapsed(c.Seconds / 86400.0), c.Text) << c.Seconds;
}

TEST_F(FormStateTest, StatusLineReducedDisplayAndCrashState) {
  // With a path the status joins the caption, a tab, the path label and the path, and the same
  // text goes to the ui status recorder.
  form().ShowStatusText(strCreatingFileList, std::string("/x/"));
  EXPECT_EQ(form().ScanControl.LabelStatus(), Str(strCreatingFileList) + "\t" + Str(strPath) + "/x/");
  EXPECT_EQ(ui_.StatusTexts().back(), form().ScanControl.LabelStatus());
  form().ShowStatusText(strTaskCompare, std::nullopt);
  EXPECT_EQ(form().ScanControl.LabelStatus(), Str(strTaskCompare));

  // Outside a scan a click on the status label does not toggle the status box.
  form().LabelStatusMouseDown();  // not scanning: nothing
  EXPECT_FALSE(form().Common.Checked(TCommonBox::CheckBoxStatus));
  form().Common.SetChecked(TCommonBox::CheckBoxStatus, true);
  form().CheckBoxStatusClick();
  EXPECT_TRUE(form().StatusServer().Reduced());

  // Size, content and CRC criteria; the crash record carries the program version and the letter
  // CriteriaLetter derives from these flags.
  form().ResultControls.SetScanCriteria(scSize | scContent | scContentCrc);
  TCrashState state;
  form().FillCrashState(state);
  EXPECT_EQ(state.Version, kProgramVersion);
  EXPECT_EQ(state.CriteriaLetter, CriteriaLetter(false, false, true, true));
}

}  // namespace
}  // namespace tw
