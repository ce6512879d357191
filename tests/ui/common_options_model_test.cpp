// The common options page's state beyond its check boxes: each setter announces its change
// once, the controls are usable in the states their option rows name, and the buttons that
// follow the page's own state take it when the window comes back to idle.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/common_options_model.h"
#include "ui/form_fixture.h"
#include "ui/form_notice_recorder.h"
#include "ui/option_table.h"

namespace tw {
namespace {

// The tests use index 1 as the initially selected file and index 2 as the language put in use;
// captions are what the language box lists.
const std::vector<TLangFile> kFiles = {{0, "", "chinese [zh]"}, {1033, "en.twl", "english [en]"},
                                       {1031, "de.twl", "deutsch [de]"}};

class CommonOptionsModelTest : public FormTest {
 protected:
  TCommonOptions& common() { return form().Common; }
};

// The cases run in order on one page, so each "same" case repeats the value the case before it set
// and must announce nothing; reordering them would break that.
TEST_F(CommonOptionsModelTest, EachSetterAnnouncesItsAreaOnceAndNothingWhenNothingMoved) {
  testing::TNoticeRecorder recorder;
  const TFormObserverHandle handle = form().Attach(recorder);
  struct TCase {
    const char* Label;
    std::function<void(TCommonOptions&)> Change;
    TFormChanges Area;  // empty: nothing moved
  };
  const TCase cases[] = {
      {"items", [](TCommonOptions& c) { c.SetComboItems(TCommonCombo::CBListDark, {"a", "b"}); }, fcCommon},
      {"selection", [](TCommonOptions& c) { c.SetComboIndex(TCommonCombo::CBListDark, 1); }, fcCommon},
      {"same selection", [](TCommonOptions& c) { c.SetComboIndex(TCommonCombo::CBListDark, 1); }, {}},
      {"button", [](TCommonOptions& c) { c.SetButtonEnabled(TCommonButton::ButtonDelReg, true); }, fcState},
      {"same button", [](TCommonOptions& c) { c.SetButtonEnabled(TCommonButton::ButtonDelReg, true); }, {}},
      {"languages", [](TCommonOptions& c) { c.SetLanguageFiles(kFiles, 1); }, fcCommon},
      {"in use", [](TCommonOptions& c) { c.SetLanguageInUse(2); }, fcCommon},
      {"same in use", [](TCommonOptions& c) { c.SetLanguageInUse(2); }, {}},
      {"custom colour", [](TCommonOptions& c) { c.SetCustomListColour(3, 0x123456); }, fcCommon},
      {"same custom colour", [](TCommonOptions& c) { c.SetCustomListColour(3, 0x123456); }, {}},
  };
  for (const TCase& c : cases) {
    // Cleared per case so the count reflects only that case's change.
    recorder.Clear();
    c.Change(common());
    // An empty area marks a setter given the value it already holds.
    if (c.Area.Empty()) {
      EXPECT_EQ(recorder.Count(), 0u) << c.Label;
      continue;
    }
    // ASSERT rather than EXPECT so Notices()[0] is never read when nothing was recorded.
    ASSERT_EQ(recorder.Count(), 1u) << c.Label;
    EXPECT_EQ(recorder.Notices()[0].What, c.Area) << c.Label;
  }
  // The state left by the last effective setter of each kind is checked; custom colour slot 0 was
  // never set and still holds kDefaultListColour, so only slot 3 moved.
  EXPECT_EQ(common().Combo(TCommonCombo::CBListDark).Items, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(common().Combo(TCommonCombo::CBListDark).ItemIndex, 1);
  EXPECT_TRUE(common().ButtonEnabled(TCommonButton::ButtonDelReg));
  EXPECT_EQ(common().LanguageInUse(), 2);
  EXPECT_EQ(common().CustomListColour(3), 0x123456);
  EXPECT_EQ(common().CustomListColour(0), kDefaultListColour);
}

// For busy and then idle, each combo must be enabled exactly when its option row's EnabledIn mask
// holds that state's bit, and coloured clWindow when usable and clBtnFace when not. The help
// button must stay enabled in both states.
TEST_F(CommonOptionsModelTest, ControlsAreUsableInTheStatesOfTheirRows) {
  // The colour boxes share the row of the value that keeps all four colours.
  const std::pair<TCommonCombo, const char*> combos[] = {
      {TCommonCombo::CBLanguage, "CBLanguage"},
      {TCommonCombo::CBListLight, "CBListLight"},
      {TCommonCombo::CBListLightChecked, "CBListLight"},
      {TCommonCombo::CBListDark, "CBListLight"},
      {TCommonCombo::CBListDarkChecked, "CBListLight"},
      {TCommonCombo::CBFilesizeDisplayUnit, "CBFilesizeDisplayUnit"},
  };
  for (bool busy : {true, false}) {
    common().ApplyState(busy);
    for (const auto& [combo, component] : combos) {
      const TOptionRow* row = OptionRowOfComponent(component);
      ASSERT_NE(row, nullptr) << component;
      // A row whose EnabledIn holds only osIdle gives usable false on the busy pass and true on
      // the idle pass.
      const bool usable = (row->EnabledIn & (busy ? osBusy : osIdle)) != 0;
      const TComboBox& box = common().Combo(combo);
      EXPECT_EQ(box.Enabled, usable) << static_cast<int>(combo) << (busy ? " busy" : " idle");
      EXPECT_EQ(box.Color, usable ? TColorRole::clWindow : TColorRole::clBtnFace) << static_cast<int>(combo);
    }
    // The font button follows its own row, looked up by its component name.
    const TOptionRow* font = OptionRowOfComponent("BtnResultFont");
    ASSERT_NE(font, nullptr);
    const bool fontUsable = (font->EnabledIn & (busy ? osBusy : osIdle)) != 0;
    EXPECT_EQ(common().ButtonEnabled(TCommonButton::BtnResultFont), fontUsable);
    EXPECT_TRUE(common().ButtonEnabled(TCommonButton::btnHelp));
  }
  // While busy every display option but the language stays usable.
  common().ApplyState(true);
  // Besides the table, these fixed expectations pin the busy state: the language box and the
  // idle-only buttons are off while the size unit box stays on.
  EXPECT_FALSE(common().Combo(TCommonCombo::CBLanguage).Enabled);
  EXPECT_TRUE(common().Combo(TCommonCombo::CBFilesizeDisplayUnit).Enabled);
  for (TCommonButton idleOnly :
       {TCommonButton::btnLoadLang, TCommonButton::btnRegFiletypes, TCommonButton::ButtonDelReg}) {
    EXPECT_FALSE(common().ButtonEnabled(idleOnly)) << static_cast<int>(idleOnly);
  }
}

// Each case checks three buttons after a return to idle. The load button is on only when the
// selected language differs from index 0, the one in use. The file-types button follows the
// storage check box, and the delete button follows whether stored settings exist.
TEST_F(CommonOptionsModelTest, BackToIdleTheButtonsFollowTheLanguageTheStorageBoxAndTheStore) {
  struct TCase {
    int Selected;
    bool SaveReg;
    bool Exists;
  };
  // For example {2, false, true} expects load on, file types off and delete on.
  const TCase cases[] = {{0, false, false}, {1, true, false}, {0, true, true}, {2, false, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Selected) + (c.SaveReg ? " save" : "") + (c.Exists ? " exists" : ""));
    // Passing 0 puts index 0 in use, so Selected 0 means the language already in use.
    common().SetLanguageFiles(kFiles, 0);
    common().SetComboIndex(TCommonCombo::CBLanguage, c.Selected);
    common().SetChecked(TCommonBox::CheckBoxSaveReg, c.SaveReg);
    common().SetSettingsExist(c.Exists);
    // Going through busy first makes the idle call a return to idle, the moment the buttons take
    // the page's state.
    common().ApplyState(true);
    common().ApplyState(false);
    EXPECT_EQ(common().ButtonEnabled(TCommonButton::btnLoadLang), c.Selected != 0);
    EXPECT_EQ(common().ButtonEnabled(TCommonButton::btnRegFiletypes), c.SaveReg);
    EXPECT_EQ(common().ButtonEnabled(TCommonButton::ButtonDelReg), c.Exists);
  }
}

// The box lists every caption in order. An in-use index of 7 or -1 falls outside the files, so
// index 0 is selected. With no files the selection is -1, and LanguageInUse always matches the
// box's selection.
TEST_F(CommonOptionsModelTest, TheLanguageBoxListsTheFilesAndSelectsTheOneInUse) {
  struct TCase {
    std::vector<TLangFile> Files;
    int Index;
    int Selected;
  };
  const TCase cases[] = {{kFiles, 2, 2}, {kFiles, 7, 0}, {kFiles, -1, 0}, {{}, 1, -1}};
  for (const TCase& c : cases) {
    common().SetLanguageFiles(c.Files, c.Index);
    const TComboBox& box = common().Combo(TCommonCombo::CBLanguage);
    // ASSERT so the loop below never indexes past a shorter item list.
    ASSERT_EQ(box.Items.size(), c.Files.size()) << c.Index;
    for (size_t i = 0; i < c.Files.size(); ++i) EXPECT_EQ(box.Items[i], c.Files[i].Caption);
    EXPECT_EQ(box.ItemIndex, c.Selected) << c.Index;
    EXPECT_EQ(common().LanguageInUse(), c.Selected) << c.Index;
    EXPECT_EQ(common().LanguageFiles(), c.Files);
  }
}

}  // namespace
}  // namespace tw
