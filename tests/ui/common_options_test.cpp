// The common options page without widgets: the language box and its load button with the
// build question and the restart question, the colour boxes, the check boxes and the way
// the page's choices come back after the window is closed and made again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/file_contents.h"
#include "messages/languages.h"
#include "platform/data_folder.h"
#include "results/result_list.h"
#include "ui/common_options.h"
#include "ui/form_fixture.h"
#include "ui/form_notice_recorder.h"
#include "ui/input_checks.h"
#include "ui/result_rows.h"
#include "ui/settings.h"

namespace tw {
namespace {

using ::testing::ElementsAre;

class CommonOptionsTest : public FormTest {
 protected:
  CommonOptionsTest() {
    langFolder_ = MakeFolder("lang/");
    english_ = testing::ReadAll(DataFolder() + "en.twl");
    MakeFile("lang/en.twl", english_);
    context_.Hives.CurrentUser = Path("home/.config/twinsift-pro/user.reg");
    context_.Hives.LocalMachine = Path("etc/twinsift-pro/machine.reg");
    context_.ProgramPath = Path("bin/twinsift");
  }
  ~CommonOptionsTest() override { ResetUnitNames(); }

  // The window's start with the built-in texts in use: the box lists the language files.
  void StartBuiltIn() {
    form().LoadSettings(context_);
    TLanguageChoice choice = ChooseLanguage(langFolder_, "-lang zh", -1);
    FillLanguageBox(form(), choice);
    FillColourBoxes(form());
    FillSizeUnitBox(form());
  }

  // en.twl with another build: the question comes before loading.
  void WriteOtherBuild() {
    std::string text = english_;
    text.replace(text.find("build=104"), 9, "build=103");
    MakeFile("lang/en.twl", text);
  }

  std::string langFolder_;
  std::string english_;
  TSettingsContext context_;
};

TEST_F(CommonOptionsTest, TheLoadButtonIsEnabledOnlyForALanguageNotInUse) {
  StartBuiltIn();
  EXPECT_THAT(form().Common.Combo(TCommonCombo::CBLanguage).Items, ElementsAre("chinese [zh]", "english [en]"));
  EXPECT_EQ(form().Common.Combo(TCommonCombo::CBLanguage).ItemIndex, 0);
  EXPECT_FALSE(form().Common.ButtonEnabled(TCommonButton::btnLoadLang));
  CBLanguageChange(form(), 1);
  EXPECT_TRUE(form().Common.ButtonEnabled(TCommonButton::btnLoadLang));
  CBLanguageChange(form(), 0);
  EXPECT_FALSE(form().Common.ButtonEnabled(TCommonButton::btnLoadLang));
  // Busy: the box and its button wait for the idle state.
  CBLanguageChange(form(), 1);
  form().FormStateChange(TFormState::Scanning);
  EXPECT_FALSE(form().Common.ButtonEnabled(TCommonButton::btnLoadLang));
  form().FormStateChange(TFormState::Idle);
  EXPECT_TRUE(form().Common.ButtonEnabled(TCommonButton::btnLoadLang));
}

TEST_F(CommonOptionsTest, LoadingAFileReplacesTheTextsAndTheBoxItems) {
  StartBuiltIn();
  CBLanguageChange(form(), 1);
  const TLoadLangResult result = BtnLoadLangClick(form(), langFolder_);
  EXPECT_EQ(result.Outcome, TLoadLangOutcome::Loaded);
  EXPECT_EQ(result.File.Value("lblBtnLoadLang"), "Load");
  EXPECT_EQ(form().WindowSettings.LanguageId, 1033);
  EXPECT_FALSE(form().Common.ButtonEnabled(TCommonButton::btnLoadLang));
  EXPECT_EQ(form().ScanControl.LabelStatus(), Str(strIdle));
  EXPECT_NE(Str(strIdle), "状态: 空闲");
  EXPECT_EQ(form().Common.Combo(TCommonCombo::CBListLight).Items[ceDefault], Str(sclDefault));
  EXPECT_EQ(form().Common.Combo(TCommonCombo::CBListLight).Items.size(), size_t(kColourEntryCount));
  const TComboBox& sizeUnit = form().Common.Combo(TCommonCombo::CBFilesizeDisplayUnit);
  EXPECT_EQ(sizeUnit.Items[1], LongUnitName(1));
  EXPECT_EQ(sizeUnit.Items[kBestFittingUnitIndex], Str(lblBestFittingUnit));
  EXPECT_EQ(sizeUnit.ItemIndex, kBestFittingUnitIndex);
  // Pressing again has nothing to do.
  EXPECT_EQ(BtnLoadLangClick(form(), langFolder_).Outcome, TLoadLangOutcome::Nothing);
}

// The size-limit unit boxes of the scan options page take the file's short unit names in
// place, each keeping the unit it had, and the page hears of it.
TEST_F(CommonOptionsTest, LoadingAFileRenamesTheSizeLimitUnitsAndKeepsTheChosenOnes) {
  struct Case {
    const char* Name;
    const char* Line;  // the file's itmByteUnitsShort line, nullptr: none (a file of another build)
    std::vector<std::string> Items;
  };
  const Case cases[] = {
      {"seven lines", "itmByteUnitsShort=B\\nkB\\nMB\\nGB\\nTB\\nPB\\nEB\\n", {"B", "kB", "MB", "GB", "TB", "PB", "EB"}},
      // A line longer than a short name is shown whole; units the file does not name keep theirs.
      {"three lines", "itmByteUnitsShort=o\\nKio\\nMo\\n", {"o", "Kio", "Mo", "GB", "TB", "PB", "EB"}},
      {"a last line without its break", "itmByteUnitsShort=o\\nko", {"o", "ko", "MB", "GB", "TB", "PB", "EB"}},
      // No unit beyond exabytes: the box index is the unit.
      {"more lines than units", "itmByteUnitsShort=1\\n2\\n3\\n4\\n5\\n6\\n7\\n8\\n", {"1", "2", "3", "4", "5", "6", "7"}},
      {"no unit names", nullptr, {"B", "KB", "MB", "GB", "TB", "PB", "EB"}},
  };
  const size_t at = english_.find("itmByteUnitsShort=");
  ASSERT_NE(at, std::string::npos);
  const size_t end = english_.find('\n', at);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTwCatalogue::Instance().ResetToBuiltIn();
    ResetUnitNames();
    form().WindowSettings.LanguageId = 0;
    form().ScanOptions.SetSizeUnitNames(MakeSizeUnitBox().Items);
    form().ScanOptions.SetSizeUnit(TSizeBound::Lower, 3);
    form().ScanOptions.SetSizeUnit(TSizeBound::Upper, 6);
    std::string text = english_;
    text.replace(at, end - at, c.Line != nullptr ? c.Line : "");
    if (c.Line == nullptr) {
      // A file of this build lacking a text is refused; one of another build may lack it.
      text.replace(text.find("build=104"), 9, "build=103");
      ui_.QueueCountdownIndex(1);
    }
    MakeFile("lang/en.twl", text);
    StartBuiltIn();
    CBLanguageChange(form(), 1);
    testing::TNoticeRecorder recorder;
    const TFormObserverHandle handle = form().Attach(recorder);

    ASSERT_EQ(BtnLoadLangClick(form(), langFolder_).Outcome, TLoadLangOutcome::Loaded);
    EXPECT_EQ(form().ScanOptions.ComboBoxLimitSizeUnit1().Items, c.Items);
    EXPECT_EQ(form().ScanOptions.ComboBoxLimitSizeUnit2().Items, c.Items);
    EXPECT_EQ(form().ScanOptions.ComboBoxLimitSizeUnit1().ItemIndex, 3);
    EXPECT_EQ(form().ScanOptions.ComboBoxLimitSizeUnit2().ItemIndex, 6);
    EXPECT_TRUE(recorder.Union().Has(fcFilters)) << FormChangesText(recorder.Union());
  }
}

// At start the chosen language's file is read before the window exists: the boxes made with
// the built-in units take its names when the window learns the choice.
TEST_F(CommonOptionsTest, TheLanguageChosenAtStartRenamesTheSizeLimitUnits) {
  TLanguageChoice choice = ChooseLanguage(langFolder_, "-lang en", -1);
  LoadChosenLanguage(langFolder_, choice);
  ASSERT_EQ(choice.Id, 1033);
  form().ScanOptions.SetSizeUnit(TSizeBound::Upper, 2);
  FillLanguageBox(form(), choice);
  EXPECT_THAT(form().ScanOptions.ComboBoxLimitSizeUnit1().Items, ElementsAre("B", "kB", "MB", "GB", "TB", "PB", "EB"));
  EXPECT_EQ(form().ScanOptions.ComboBoxLimitSizeUnit1().ItemIndex, 1);
  EXPECT_EQ(form().ScanOptions.ComboBoxLimitSizeUnit2().Items[2], "MB");
  EXPECT_EQ(form().ScanOptions.ComboBoxLimitSizeUnit2().ItemIndex, 2);
}

TEST_F(CommonOptionsTest, TheBuildQuestionDecidesWhetherTheFileIsRead) {
  struct Case {
    const char* Name;
    int Answer;  // 0 download page, 1 load anyway, 2 keep the texts in use
    TLoadLangOutcome Outcome;
    bool PageOpened;
  };
  const Case cases[] = {
      {"download page", 0, TLoadLangOutcome::Kept, true},
      {"load anyway", 1, TLoadLangOutcome::Loaded, false},
      {"keep", 2, TLoadLangOutcome::Kept, false},
  };
  WriteOtherBuild();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTwCatalogue::Instance().ResetToBuiltIn();
    form().WindowSettings.LanguageId = 0;
    StartBuiltIn();
    CBLanguageChange(form(), 1);
    ui_.QueueCountdownIndex(c.Answer);
    std::string opened;
    const TLoadLangResult result = BtnLoadLangClick(form(), langFolder_, [&](const std::string& page) { opened = page; });
    EXPECT_EQ(result.Outcome, c.Outcome);
    EXPECT_EQ(!opened.empty(), c.PageOpened) << opened;
    EXPECT_EQ(Str(strIdle) == "状态: 空闲", c.Outcome != TLoadLangOutcome::Loaded);
    // The user chose the language: it is the one stored, loaded now or at the next start.
    EXPECT_EQ(form().WindowSettings.LanguageId, 1033);
    EXPECT_FALSE(form().Common.ButtonEnabled(TCommonButton::btnLoadLang));
  }
}

TEST_F(CommonOptionsTest, ADamagedFileChangesNothingAndTheButtonStaysReady) {
  StartBuiltIn();
  MakeFile("lang/en.twl", english_.substr(0, english_.size() / 2));
  CBLanguageChange(form(), 1);
  EXPECT_EQ(BtnLoadLangClick(form(), langFolder_).Outcome, TLoadLangOutcome::Refused);
  EXPECT_EQ(Str(strIdle), "状态: 空闲");
  EXPECT_EQ(form().WindowSettings.LanguageId, 0);
  EXPECT_EQ(form().Common.LanguageInUse(), 0);
  EXPECT_TRUE(form().Common.ButtonEnabled(TCommonButton::btnLoadLang));
  EXPECT_FALSE(ui_.Boxes().empty());  // the user was told
}

TEST_F(CommonOptionsTest, GoingBackToTheBuiltInTextsAsksToRestart) {
  struct Case {
    const char* Name;
    int Answer;
    bool Unattended;
    TLoadLangOutcome Outcome;
  };
  const Case cases[] = {
      {"yes", idYes, false, TLoadLangOutcome::Restart},
      {"no", idNo, false, TLoadLangOutcome::Nothing},
      {"nobody asked", idYes, true, TLoadLangOutcome::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    form().LoadSettings(context_);
    FillLanguageBox(form(), ChooseLanguage(langFolder_, "-lang en", -1));
    ASSERT_EQ(form().WindowSettings.LanguageId, 1033);
    form().ScanControl.SetActivePage(pgCommonOptions);
    CBLanguageChange(form(), 0);
    TTwMessages::Instance().SetExecMode(c.Unattended ? TTwMessages::ExecModePassive : TTwMessages::ExecModeDefault);
    const size_t asked = ui_.Boxes().size();
    ui_.QueueBoxAnswer(c.Answer);
    const TLoadLangResult result = BtnLoadLangClick(form(), langFolder_);
    EXPECT_EQ(result.Outcome, c.Outcome);
    EXPECT_EQ(ui_.Boxes().size(), asked + (c.Unattended ? 0 : 1));
    if (c.Outcome == TLoadLangOutcome::Restart) {
      EXPECT_THAT(result.RestartArguments, ElementsAre("-lang", "zh", "-page", "4"));
      EXPECT_EQ(ui_.Boxes().back().Caption, "信息");
      EXPECT_EQ(form().WindowSettings.LanguageId, 0);
      EXPECT_FALSE(form().Common.ButtonEnabled(TCommonButton::btnLoadLang));
    } else {
      EXPECT_EQ(form().WindowSettings.LanguageId, 1033);
      EXPECT_TRUE(form().Common.ButtonEnabled(TCommonButton::btnLoadLang));
    }
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeDefault);
  }
}

TEST_F(CommonOptionsTest, AColourBoxSelectsTheFirstEntryOfItsColourOrTheCustomOne) {
  struct Case {
    const char* Name;
    int32_t Stored;
    int Entry;
  };
  const Case cases[] = {
      {"default", kDefaultListColour, ceDefault},
      {"red", 0x0000FF, 11},
      {"silver before light gray", 0xC0C0C0, 10},
      {"white", 0xFFFFFF, 19},
      {"own colour", 0x123456, ceCustom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    form().WindowSettings.ListColours = {c.Stored, c.Stored, c.Stored, c.Stored};
    FillColourBoxes(form());
    for (TCommonCombo combo : kColourCombos) EXPECT_EQ(form().Common.Combo(combo).ItemIndex, c.Entry);
    EXPECT_EQ(RowDisplayOptionsOf(form()).Colours[ccDark], c.Stored);
  }
  EXPECT_EQ(form().Common.CustomListColour(0), 0x123456);
}

TEST_F(CommonOptionsTest, ChoosingColoursReachesTheRowsAndCancelKeepsTheOldOne) {
  StartBuiltIn();
  CBListColourChange(form(), ccDark, 14);  // blue
  EXPECT_EQ(RowDisplayOptionsOf(form()).Colours[ccDark], 0xFF0000);
  // The custom entry: a picked colour that a named entry holds selects that entry.
  CustomColourChosen(form(), ccDark, 0x00FFFF);
  EXPECT_EQ(form().Common.Combo(TCommonCombo::CBListDark).ItemIndex, 13);
  CustomColourChosen(form(), ccDark, 0x010203);
  EXPECT_EQ(form().Common.Combo(TCommonCombo::CBListDark).ItemIndex, ceCustom);
  EXPECT_EQ(RowDisplayOptionsOf(form()).Colours[ccDark], 0x010203);
  CBListColourChange(form(), ccDark, 2);  // black
  CustomColourChosen(form(), ccDark, std::nullopt);
  EXPECT_EQ(form().Common.Combo(TCommonCombo::CBListDark).ItemIndex, 2);
  EXPECT_EQ(RowDisplayOptionsOf(form()).Colours[ccDark], 0x000000);
  // The custom colour is kept for the next time the entry is chosen.
  EXPECT_EQ(ColourEntryValue(form(), ccDark, ceCustom), 0x010203);
  CBListColourChange(form(), ccDark, ceDefault);
  EXPECT_EQ(RowDisplayOptionsOf(form()).Colours[ccDark], kDefaultListColour);
  // The other boxes were not touched.
  EXPECT_EQ(RowDisplayOptionsOf(form()).Colours[ccLight], kDefaultListColour);
}

// The pop-up's background colours item leads to the colour box of the row the person is on.
TEST_F(CommonOptionsTest, BackgroundColoursFromThePopUpFocusTheBoxOfTheFocusedRowsClass) {
  TResultList& list = form().ResultList();
  list.PrepareLoad(4, 2);
  for (int row = 0; row < 4; ++row) {
    TResultEntryFields fields;
    fields.SetIndex = row / 2;
    fields.Name = std::to_string(row) + ".txt";
    fields.Path = "/data/";
    fields.Size = 10;
    fields.Flags = row % 2 == 0 ? reChecked : 0;  // the first of each set checked
    ASSERT_NE(list.AppendEntry(fields), nullptr);
  }
  list.RecountChecked();
  list.MarkGroups();
  ASSERT_NE(list.Item(0)->Has(reDark), list.Item(2)->Has(reDark)) << "the two sets are shaded apart";
  const auto boxOf = [&](int row) {
    const bool dark = list.Item(row)->Has(reDark);
    return std::string(dark ? "CBListDark" : "CBListLight") + (list.Item(row)->Has(reChecked) ? "Checked" : "");
  };
  testing::TNoticeRecorder recorder;
  const TFormObserverHandle handle = form().Attach(recorder);
  for (const int row : {0, 1, 2, 3, -1, 4}) {
    SCOPED_TRACE(row);
    form().ScanControl.SetActivePage(pgTwinsift);
    recorder.Clear();
    PopBgColorsClick(form(), row);
    EXPECT_EQ(form().ScanControl.ActivePage(), pgCommonOptions);
    EXPECT_EQ(form().ScanControl.FocusedControl(), row >= 0 && row < 4 ? boxOf(row) : "CBListLight");
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_TRUE(recorder.Union().Has(fcPage));
  }
}

// Apply in the pop-up's font dialog puts a font in use at once; Cancel takes back every font
// applied since the dialog opened, the page and the list hearing of each step.
TEST_F(CommonOptionsTest, AFontAppliedFromThePopUpIsInUseAtOnceAndCancelPutsBackTheOldOne) {
  SetResultFont(form(), "DejaVu Sans", 11, fsBold);
  const TFontSettings before = form().WindowSettings.ResultFont;
  testing::TNoticeRecorder recorder;
  const TFormObserverHandle handle = form().Attach(recorder);
  {
    const TResultFontTrial trial(form());
    trial.Apply("DejaVu Serif", 14, fsItalic);
    EXPECT_EQ(form().WindowSettings.ResultFont, (TFontSettings{"DejaVu Serif", fsItalic, 14}));
    EXPECT_EQ(recorder.Count(), 1u);
    trial.Apply("DejaVu Serif", 300, fsItalic);
    EXPECT_EQ(form().WindowSettings.ResultFont.Size, 127);
    trial.Cancel();
    EXPECT_EQ(form().WindowSettings.ResultFont, before);
    EXPECT_EQ(recorder.Count(), 3u);
    EXPECT_TRUE(recorder.Union().Has(fcCommon));
  }
  {
    // Nothing applied: Cancel has nothing to announce.
    recorder.Clear();
    const TResultFontTrial trial(form());
    trial.Cancel();
    EXPECT_EQ(recorder.Count(), 0u);
  }
  {
    // OK keeps the font chosen last.
    const TResultFontTrial trial(form());
    trial.Apply("DejaVu Sans Mono", 8, 0);
    trial.Apply("DejaVu Sans Mono", 10, fsUnderline);
    EXPECT_EQ(form().WindowSettings.ResultFont, (TFontSettings{"DejaVu Sans Mono", fsUnderline, 10}));
  }
}

TEST_F(CommonOptionsTest, CheckBoxesCarryTheirDependentRules) {
  StartBuiltIn();
  EXPECT_FALSE(SetCommonCheckBox(form(), "CBFilename", true));
  ASSERT_TRUE(SetCommonCheckBox(form(), "CheckBoxSaveReg", true));
  EXPECT_TRUE(form().Common.Enabled(TCommonBox::CBSaveWindowPos));
  EXPECT_TRUE(form().Common.ButtonEnabled(TCommonButton::btnRegFiletypes));
  SetCommonCheckBox(form(), "CheckBoxSaveReg", false);
  for (TCommonBox box : {TCommonBox::CBSaveWindowPos, TCommonBox::CBSaveResultListColumns, TCommonBox::CBRegFiletypes}) {
    EXPECT_FALSE(form().Common.Enabled(box));
  }
  EXPECT_FALSE(form().Common.ButtonEnabled(TCommonButton::btnRegFiletypes));
  form().WindowSettings.RegFiletypes = 0x0F;
  SetCommonCheckBox(form(), "CBRegFiletypes", false);
  EXPECT_EQ(form().WindowSettings.RegFiletypes, 0x0Eu);
  SetCommonCheckBox(form(), "CBRegFiletypes", true);
  EXPECT_EQ(form().WindowSettings.RegFiletypes, 0x0Fu);
  SetCommonCheckBox(form(), "CheckBoxStatus", true);
  EXPECT_TRUE(form().StatusServer().Reduced());
}

TEST_F(CommonOptionsTest, ThePagesChoicesComeBackInTheNextWindow) {
  StartBuiltIn();
  SetCommonCheckBox(form(), "CheckBoxSaveReg", true);
  for (const char* name : {"CheckBoxStatus", "CBDisplaySecs", "CBAltPathShortening", "CBSaveWindowPos"}) {
    SetCommonCheckBox(form(), name, true);
  }
  SetCommonCheckBox(form(), "CBFindEmptyDirs", false);
  SetCommonCheckBox(form(), "CBHideExtensions", false);
  CBListColourChange(form(), ccLightChecked, 12);
  CustomColourChosen(form(), ccDarkChecked, 0x204060);
  CBFilesizeDisplayUnitChange(form(), 2);
  SetResultFont(form(), "DejaVu Sans", 11, fsBold | fsItalic);
  CBLanguageChange(form(), 1);
  ASSERT_EQ(BtnLoadLangClick(form(), langFolder_).Outcome, TLoadLangOutcome::Loaded);
  ASSERT_EQ(form().FormClose(), 0u);

  TForm1 next(loop_, ui_);
  next.LoadSettings(context_);
  FillColourBoxes(next);
  for (TCommonBox box : {TCommonBox::CheckBoxSaveReg, TCommonBox::CheckBoxStatus, TCommonBox::CBDisplaySecs,
                         TCommonBox::CBAltPathShortening, TCommonBox::CBSaveWindowPos}) {
    EXPECT_TRUE(next.Common.Checked(box));
  }
  EXPECT_FALSE(next.Common.Checked(TCommonBox::CBFindEmptyDirs));
  EXPECT_FALSE(next.Common.Checked(TCommonBox::CBHideExtensions));
  EXPECT_TRUE(next.Common.ButtonEnabled(TCommonButton::ButtonDelReg));
  EXPECT_EQ(next.Common.Combo(TCommonCombo::CBListLightChecked).ItemIndex, 12);
  EXPECT_EQ(next.Common.Combo(TCommonCombo::CBListDarkChecked).ItemIndex, ceCustom);
  EXPECT_EQ(RowDisplayOptionsOf(next).Colours[ccDarkChecked], 0x204060);
  EXPECT_EQ(next.Common.Combo(TCommonCombo::CBFilesizeDisplayUnit).ItemIndex, 2);
  EXPECT_EQ(next.WindowSettings.ResultFont, (TFontSettings{"DejaVu Sans", fsBold | fsItalic, 11}));
  EXPECT_EQ(StoredLanguageId(context_.Hives), 1033);

  // Deleting the settings leaves nothing for the window after that.
  ButtonDelRegClick(next);
  EXPECT_FALSE(next.Common.ButtonEnabled(TCommonButton::ButtonDelReg));
  EXPECT_FALSE(next.Common.Checked(TCommonBox::CheckBoxSaveReg));
  EXPECT_EQ(StoredLanguageId(context_.Hives), -1);
}

}  // namespace
}  // namespace tw
