// The settings file byte for byte: what a save writes must stay what earlier builds wrote,
// so that a user's file keeps its look (and his dotfiles repository its history) across
// versions.
#include <gtest/gtest.h>

#include <string>

#include "common/file_contents.h"
#include "ui/form_fixture.h"
#include "ui/settings_file_fixtures.h"
#include "ui/settings.h"

namespace tw {
namespace {

class SettingsFileTest : public FormTest {
 protected:
  SettingsFileTest() {
    context_.Hives.CurrentUser = Path("home/.config/twinsift-pro/user.reg");
    context_.Hives.LocalMachine = Path("etc/twinsift-pro/machine.reg");
    context_.ProgramPath = Path("bin/twinsift");
  }

  TSettings Start(TForm1& form, TWindowSettings& window) {
    TSettings settings(form, window, context_);
    settings.Load();
    settings.RunFirstStartJobs();
    return settings;
  }

  // The saved file with the test's own folder taken out of the program's path.
  std::string SavedText() const {
    std::string text = testing::ReadAll(context_.Hives.CurrentUser);
    const std::string folder = Path("");
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at)) {
      text.replace(at, folder.size(), "@FOLDER@/");
    }
    return text;
  }

  TSettingsContext context_;
  TWindowSettings window_;
};

// Every stored value away from its default.
void ChangeEverything(TForm1& f, TWindowSettings& w) {
  f.Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
  f.Comp.SetChecked(TCompBox::CBFilename, true);
  f.Comp.SetChecked(TCompBox::CBSize, false);
  f.Comp.SetChecked(TCompBox::CBDate, true);
  f.Comp.SetChecked(TCompBox::CBContent, true);
  TNameCriterion nameRecord = f.Comp.NameCriterion();
  nameRecord.Mode = nmFirstChars;
  nameRecord.N1 = 5;
  nameRecord.C = 'x';
  f.Comp.SetCriterion(nameRecord);
  TSizeCriterion sizeRecord = f.Comp.SizeCriterion();
  sizeRecord.Tolerant = 1;
  sizeRecord.Tolerance = 1ull << 40;
  f.Comp.SetCriterion(sizeRecord);
  TDateCriterion dateRecord = f.Comp.DateCriterion();
  dateRecord.Parts = dpDay | dpYear;
  dateRecord.ToleranceDays = -3;
  f.Comp.SetCriterion(dateRecord);
  TContentCriterion contentRecord = f.Comp.ContentCriterion();
  contentRecord.Range = crNToN;
  contentRecord.N1 = 100;
  contentRecord.N2 = 1ull << 33;
  f.Comp.SetCriterion(contentRecord);
  f.ScanOptions.Check(TScanRadio::RBLimitToAttributes);
  f.ScanOptions.SetChecked(TScanBox::CheckBoxReadOnly, true);
  f.ScanOptions.SetChecked(TScanBox::CheckBoxHidden, true);
  f.ScanOptions.SetChecked(TScanBox::CheckBoxArchive, true);
  f.ScanOptions.SetChecked(TScanBox::CheckBoxSystem, false);
  f.ScanOptions.Check(TScanRadio::RBExcludeFilesize);
  f.ScanOptions.SetSizeBound(TSizeBound::Lower, 3ull << 20, f.ScanOptions.ELimitSize1().Text, 2);
  f.ScanOptions.SetSizeBound(TSizeBound::Upper, 7ull << 30, f.ScanOptions.ELimitSize2().Text, 3);
  f.ScanOptions.SetChecked(TScanBox::CBScanArchives, true);
  f.CLBoxFo.Insert(-1, TFolderEntry{"/data/照片/", dsSimple});
  f.ClBoxFo2.Insert(-1, TFolderEntry{"/media/disc.twc", dsArchiveIgnore});
  f.ScanOptions.AddMask(TMaskListId::CLBoxLiMa, "*.jpg", false);
  f.ScanOptions.AddMask(TMaskListId::CLBoxLiMa, "*.png", true);
  f.ScanOptions.ClearMasks(TMaskListId::CLBoxExMa);
  f.ScanOptions.AddMask(TMaskListId::CLBoxExMa, "*.\"q\\", true);
  f.Common.SetChecked(TCommonBox::CheckBoxStatus, true);
  f.Common.SetChecked(TCommonBox::CBFindEmptyDirs, false);
  f.Common.SetChecked(TCommonBox::CBHideExtensions, false);
  f.Common.SetComboIndex(TCommonCombo::CBFilesizeDisplayUnit, 2);
  f.Common.SetChecked(TCommonBox::CBDisplaySecs, true);
  f.Common.SetChecked(TCommonBox::CBAltPathShortening, true);
  f.Common.SetChecked(TCommonBox::CBSaveWindowPos, true);
  f.Common.SetChecked(TCommonBox::CBSaveResultListColumns, true);
  f.Common.SetChecked(TCommonBox::CBRegFiletypes, false);
  w.WindowState = wsMaximized;
  w.Bounds = {40, 30, 800, 600};
  w.ResultFont = {"DejaVu Sans", fsBold | fsItalic, 11};
  w.ListColours = {0x00FFEEDD, kDefaultListColour, 0x00000080, 0x00123456};
  w.Columns.Order = {4, 0, 1, 2, 3};
  w.Columns.Widths = {200, 10, 65535, 84, 76};
  w.CheckByCriteriaDialogExists = true;
  w.RecentFileMasks = {"*.tmp", "~*"};
  w.RecentPathMasks = {"*/cache/*"};
  w.RegFiletypes = 0x0A;
  w.LanguageId = 1031;
}

TEST_F(SettingsFileTest, TheDefaultsAreWrittenAsBefore) {
  TSettings settings = Start(form(), window_);
  form().Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
  window_.LanguageId = 1033;  // a first start takes the desktop's language
  ASSERT_EQ(settings.Save(), 0u);
  EXPECT_EQ(SavedText(), testing::kUserRegDefaults);
}

TEST_F(SettingsFileTest, ChangedSettingsAreWrittenAsBeforeAndReadBackUnchanged) {
  Start(form(), window_);
  ChangeEverything(form(), window_);
  ASSERT_EQ(TSettings(form(), window_, context_).Save(), 0u);
  EXPECT_EQ(SavedText(), testing::kUserRegChanged);

  // What a second start reads is written again to the same bytes.
  TForm1 again(loop_, ui_);
  TWindowSettings loaded;
  loaded.CheckByCriteriaDialogExists = true;
  TSettings settings = Start(again, loaded);
  ASSERT_EQ(settings.Save(), 0u);
  EXPECT_EQ(SavedText(), testing::kUserRegChanged);
}

}  // namespace
}  // namespace tw
