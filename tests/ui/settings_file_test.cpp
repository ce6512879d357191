// The settings file byte for byte: what a save writes must stay what earlier builds wrote,
// so that a user's file keeps its look (and his dotfiles repository its history) across
// versions.
#include <gtest/gtest.h>

#include <string>

#include "common/file_contents.h"
#include "ui/form_fixture.h"
#include "ui/changed_settings.h"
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

TEST_F(SettingsFileTest, TheDefaultsAreWrittenAsBefore) {
  TSettings settings = Start(form(), window_);
  form().Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
  window_.LanguageId = 1033;  // a first start takes the desktop's language
  ASSERT_EQ(settings.Save(), 0u);
  EXPECT_EQ(SavedText(), testing::kUserRegDefaults);
}

TEST_F(SettingsFileTest, ChangedSettingsAreWrittenAsBeforeAndReadBackUnchanged) {
  Start(form(), window_);
  testing::ChangeEverything(form(), window_);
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
