// The comparison options page's state on its own: each setter announces its change once, the
// defaults and the enabling come from the option rows, the button and the summary follow the
// box and the window's state, and a record carries its summary with it.
#include <gtest/gtest.h>

#include <string>

#include "ui/comp_options_model.h"
#include "ui/criteria_summaries.h"
#include "ui/form_fixture.h"
#include "ui/form_notice_recorder.h"
#include "ui/option_table.h"

namespace tw {
namespace {

class CompOptionsTest : public FormTest {
 protected:
  TCompOptions& comp() { return form().Comp; }

  // The one notice the action raised, or an empty set when it raised none.
  template <typename Action>
  TFormChanges OnlyNotice(Action action) {
    testing::TNoticeRecorder recorder;
    const TFormObserverHandle handle = form().Attach(recorder);
    action();
    EXPECT_LE(recorder.Count(), 1u);
    return recorder.Count() == 0 ? TFormChanges() : recorder.Notices()[0].What;
  }
};

TEST_F(CompOptionsTest, EachSetterAnnouncesItsAreasOnceAndNothingWhenNothingMoved) {
  ASSERT_TRUE(comp().Checked(TCompBox::CBSize));
  // The mark is the page's; the button and summary that follow it are enablings.
  EXPECT_EQ(OnlyNotice([&] { comp().SetChecked(TCompBox::CBSize, false); }), fcCompare | fcState);
  EXPECT_EQ(OnlyNotice([&] { comp().SetChecked(TCompBox::CBSize, false); }), TFormChanges());

  TSizeCriterion tolerant = comp().SizeCriterion();
  tolerant.Tolerant = 1;
  tolerant.Tolerance = 5ull << 20;
  tolerant.Unit = 2;
  EXPECT_EQ(OnlyNotice([&] { comp().SetCriterion(tolerant); }), TFormChanges(fcCompare));
  EXPECT_EQ(OnlyNotice([&] { comp().SetCriterion(tolerant); }), TFormChanges());

  EXPECT_EQ(OnlyNotice([&] { comp().ApplyState(true); }), TFormChanges(fcState));
  EXPECT_EQ(OnlyNotice([&] { comp().ResetCriteria(); }), TFormChanges(fcCompare));
  EXPECT_EQ(OnlyNotice([&] { comp().SetDefaults(); }), TFormChanges(fcCompare));
}

TEST_F(CompOptionsTest, DefaultsAndEnablingComeFromTheOptionRows) {
  for (TCompBox box : kCompBoxes) comp().SetChecked(box, true);
  comp().SetDefaults();
  for (TCompBox box : kCompBoxes) {
    const TOptionRow* row = OptionRowOfComponent(CompNames(box).Box);
    ASSERT_NE(row, nullptr) << CompNames(box).Box;
    EXPECT_EQ(comp().Checked(box), row->Default != 0) << CompNames(box).Box;
    ASSERT_NE(OptionRowOfComponent(CompNames(box).Record), nullptr) << CompNames(box).Record;
    for (bool busy : {false, true}) {
      comp().ApplyState(busy);
      EXPECT_EQ(comp().Enabled(box), (row->EnabledIn & (busy ? osBusy : osIdle)) != 0) << CompNames(box).Box;
    }
  }
  // The window's own defaults are these rows'.
  EXPECT_FALSE(form().Comp.Checked(TCompBox::CBFilename));
  EXPECT_TRUE(form().Comp.Checked(TCompBox::CBContent));
}

TEST_F(CompOptionsTest, ButtonAndSummaryAreUsableWhileTheBoxIsCheckedAndTheWindowIdle) {
  struct TCase {
    bool Busy;
    bool Checked;
    bool Usable;
  };
  const TCase cases[] = {{false, true, true}, {false, false, false}, {true, true, false}, {true, false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Busy ? "busy" : "idle") + (c.Checked ? ", checked" : ", unchecked"));
    // Both orders: the state after the mark, and the mark after the state.
    for (bool stateFirst : {false, true}) {
      comp().ApplyState(!c.Busy);
      comp().SetChecked(TCompBox::CBDate, !c.Checked);
      if (stateFirst) comp().ApplyState(c.Busy);
      comp().SetChecked(TCompBox::CBDate, c.Checked);
      if (!stateFirst) comp().ApplyState(c.Busy);
      EXPECT_EQ(comp().ButtonEnabled(TCompBox::CBDate), c.Usable);
      EXPECT_EQ(comp().Summary(TCompBox::CBDate).Enabled, c.Usable);
      EXPECT_EQ(comp().Summary(TCompBox::CBDate).Color, c.Usable ? TColorRole::clWindow : TColorRole::clBtnFace);
    }
  }
  // The other criteria keep their own marks' enabling.
  comp().ApplyState(false);
  EXPECT_TRUE(comp().ButtonEnabled(TCompBox::CBSize));
  EXPECT_FALSE(comp().ButtonEnabled(TCompBox::CBFilename));
}

TEST_F(CompOptionsTest, ARecordCarriesItsSummaryAndResetPutsBothBack) {
  TNameCriterion lastChars = comp().NameCriterion();
  lastChars.Mode = nmLastChars;
  lastChars.N1 = 7;
  comp().SetCriterion(lastChars);
  EXPECT_EQ(comp().NameCriterion(), lastChars);
  EXPECT_EQ(comp().Summary(TCompBox::CBFilename).Caption, "最后 7 字符, 忽略大小写");
  EXPECT_EQ(comp().Summary(TCompBox::CBSize).Caption, SizeCriterionSummary(TSizeCriterion()));

  comp().ResetCriteria();
  EXPECT_EQ(comp().NameCriterion(), TNameCriterion());
  EXPECT_EQ(comp().Summary(TCompBox::CBFilename).Caption, NameCriterionSummary(TNameCriterion()));
}

TEST_F(CompOptionsTest, TheOptionTableReachesTheBoxesByTheirWindowNames) {
  for (TCompBox box : kCompBoxes) {
    ASSERT_EQ(CompBoxOfComponent(CompNames(box).Box), box);
    const TOptionRow& row = *OptionRowOfComponent(CompNames(box).Box);
    const bool before = comp().Checked(box);
    form().SetOptionChecked(row, !before);
    EXPECT_EQ(comp().Checked(box), !before) << row.Component;
    EXPECT_EQ(form().OptionChecked(row), !before) << row.Component;
  }
  EXPECT_FALSE(CompBoxOfComponent("CheckBoxHidden").has_value());
  EXPECT_FALSE(CompBoxOfComponent("BtnFilename").has_value());
}

TEST_F(CompOptionsTest, AnyCheckedTellsWhetherAScanComparesAnything) {
  for (TCompBox box : kCompBoxes) comp().SetChecked(box, false);
  EXPECT_FALSE(comp().AnyChecked());
  for (TCompBox box : kCompBoxes) {
    comp().SetChecked(box, true);
    EXPECT_TRUE(comp().AnyChecked()) << CompNames(box).Box;
    comp().SetChecked(box, false);
  }
}

}  // namespace
}  // namespace tw
