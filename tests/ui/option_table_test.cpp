// The option table drives the store and the common options page: each row's box is read
// from and written to its own value, starts at its default and is usable in the states the
// row names; the page model announces every change itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/registry.h"
#include "ui/common_options.h"
#include "ui/form_fixture.h"
#include "ui/form_notice_recorder.h"
#include "ui/option_table.h"
#include "ui/settings.h"

namespace tw {
namespace {

class OptionTableTest : public FormTest {
 protected:
  OptionTableTest() {
    context_.Hives.CurrentUser = Path("home/user.reg");
    context_.Hives.LocalMachine = Path("etc/machine.reg");
    context_.ProgramPath = Path("bin/twinsift");
  }

  TSettingsContext context_;
};

TEST(OptionRowsTest, NamesAreUniqueAndEveryCommonBoxHasItsWindowName) {
  std::set<std::string_view> values;
  for (const TOptionRow& row : OptionRows()) {
    if (row.Stored()) {
      EXPECT_TRUE(values.insert(row.ValueName).second) << row.ValueName;
    }
    // A box carried by another value names a value that has its own row.
    if (row.Kind == TOptionKind::BoxInValue) {
      EXPECT_NE(OptionRowOfValue(row.ValueName), nullptr) << row.Component;
    }
  }
  const std::pair<TCommonBox, std::string_view> boxes[] = {
      {TCommonBox::CheckBoxStatus, "CheckBoxStatus"},
      {TCommonBox::CBFindEmptyDirs, "CBFindEmptyDirs"},
      {TCommonBox::CBHideExtensions, "CBHideExtensions"},
      {TCommonBox::CBDisplaySecs, "CBDisplaySecs"},
      {TCommonBox::CBAltPathShortening, "CBAltPathShortening"},
      {TCommonBox::CheckBoxSaveReg, "CheckBoxSaveReg"},
      {TCommonBox::CBSaveWindowPos, "CBSaveWindowPos"},
      {TCommonBox::CBSaveResultListColumns, "CBSaveResultListColumns"},
      {TCommonBox::CBRegFiletypes, "CBRegFiletypes"},
  };
  for (const auto& [box, name] : boxes) {
    EXPECT_EQ(CommonBoxRow(box).Component, name);
    EXPECT_EQ(OptionRowOfComponent(name), &CommonBoxRow(box));
    EXPECT_NE(CommonBoxRow(box).Group, TCommonGroup::None) << name;
    EXPECT_FALSE(CommonBoxRow(box).CaptionKey.empty()) << name;
  }
}

// Every box kept as its own value: the default at start, the stored value after a load,
// and the box's state written back, whichever page it sits on.
TEST_F(OptionTableTest, EachStoredBoxStartsAtItsDefaultAndGoesThroughTheStore) {
  for (const TOptionRow& row : OptionRows()) {
    if (row.Kind != TOptionKind::Box) continue;
    SCOPED_TRACE(std::string(row.Component));
    std::filesystem::remove_all(Path("home"));
    {
      TForm1 fresh(loop_, ui_);
      fresh.LoadSettings(context_);
      EXPECT_EQ(fresh.OptionChecked(row), row.Default != 0);
    }
    {
      TRegistry reg(THive::CurrentUser, context_.Hives);
      ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
      reg.WriteBool(row.ValueName, row.Default == 0);
    }
    TForm1 loaded(loop_, ui_);
    loaded.LoadSettings(context_);
    EXPECT_EQ(loaded.OptionChecked(row), row.Default == 0);
    loaded.SetOptionChecked(row, row.Default != 0);
    ASSERT_EQ(loaded.FormClose(), 0u);
    TRegistry reg(THive::CurrentUser, context_.Hives);
    ASSERT_TRUE(reg.OpenKeyReadOnly(kSettingsKey));
    bool stored = row.Default == 0;
    EXPECT_TRUE(reg.ReadBool(row.ValueName, stored));
    EXPECT_EQ(stored, row.Default != 0);
  }
}

TEST_F(OptionTableTest, TheCommonBoxesAreUsableInTheStatesTheirRowsName) {
  form().Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
  for (const TFormState state : {TFormState::Scanning, TFormState::FileOperation, TFormState::Idle}) {
    form().FormStateChange(state);
    const bool busy = state != TFormState::Idle;
    for (const TOptionRow& row : OptionRows()) {
      if (row.Box < 0) continue;
      EXPECT_EQ(form().Common.Enabled(row.CommonBox()), (row.EnabledIn & (busy ? osBusy : osIdle)) != 0)
          << row.Component << " busy " << busy;
    }
  }
  // Idle, the store's sub-options follow its box.
  SetCommonCheckBox(form(), TCommonBox::CheckBoxSaveReg, false);
  form().FormStateChange(TFormState::Idle);
  for (const TOptionRow& row : OptionRows()) {
    if (row.Box >= 0) {
      EXPECT_EQ(form().Common.Enabled(row.CommonBox()), row.EnabledBy < 0) << row.Component;
    }
  }
}

// No caller opens a batch: each setter is its own notice, with the area it changed.
TEST_F(OptionTableTest, ThePageModelAnnouncesEachChangeItself) {
  testing::TNoticeRecorder recorder;
  const TFormObserverHandle handle = form().Attach(recorder);
  struct TCase {
    const char* Label;
    std::function<void(TCommonOptions&)> Change;
    TFormArea Area;
  };
  const TCase cases[] = {
      {"mark", [](TCommonOptions& c) { c.SetChecked(TCommonBox::CBHideExtensions, false); }, fcCommon},
      {"enabling", [](TCommonOptions& c) { c.SetEnabled(TCommonBox::CBDisplaySecs, false); }, fcState},
      {"store", [](TCommonOptions& c) { c.SetSettingsExist(true); }, fcCommon},
      {"state", [](TCommonOptions& c) { c.ApplyState(true); }, fcState},
      {"dependencies", [](TCommonOptions& c) { c.ApplyDependencies(); }, fcState},
  };
  for (const TCase& c : cases) {
    recorder.Clear();
    c.Change(form().Common);
    ASSERT_EQ(recorder.Count(), 1u) << c.Label;
    EXPECT_TRUE(recorder.Notices()[0].What.Has(c.Area)) << c.Label;
  }
  EXPECT_FALSE(form().Common.Checked(TCommonBox::CBHideExtensions));
  EXPECT_TRUE(form().Common.SettingsExist());
}

}  // namespace
}  // namespace tw
