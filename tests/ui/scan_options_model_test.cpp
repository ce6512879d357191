// The scan options page's state on its own: what each operation announces, the defaults the
// option table gives, and the enablings that follow from the page's own state.
#include "ui/scan_options_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/test_main_loop.h"
#include "ui/form_notice_recorder.h"
#include "ui/option_table.h"

namespace tw {
namespace {

using testing::TNoticeRecorder;

class ScanOptionsModelTest : public ::testing::Test {
 protected:
  // Defaults first, then the idle state so the enablings follow the page's own rules, then Clear
  // so no test counts the notices this setup sent.
  void SetUp() override {
    page_.SetDefaults();
    page_.ApplyState(false);
    recorder_.Clear();
  }

  bool AttributeBoxesEnabled() const {
    return page_.Enabled(TScanBox::CheckBoxReadOnly) && page_.Enabled(TScanBox::CheckBoxHidden) &&
           page_.Enabled(TScanBox::CheckBoxArchive) && page_.Enabled(TScanBox::CheckBoxSystem);
  }
  // Not the negation of AttributeBoxesEnabled: that is false as soon as one box is off, while this
  // needs all four off.
  bool AttributeBoxesDisabled() const {
    return !page_.Enabled(TScanBox::CheckBoxReadOnly) && !page_.Enabled(TScanBox::CheckBoxHidden) &&
           !page_.Enabled(TScanBox::CheckBoxArchive) && !page_.Enabled(TScanBox::CheckBoxSystem);
  }
  // True only when both bounds have their edit, unit box and spin button enabled.
  bool SizeInputsEnabled() const {
    for (TSizeBound bound : {TSizeBound::Lower, TSizeBound::Upper}) {
      if (!page_.ELimitSize(bound).Enabled || !page_.ComboBoxLimitSizeUnit(bound).Enabled ||
          !page_.SBLimitSize(bound).Enabled) {
        return false;
      }
    }
    return true;
  }

  testing::TTestMainLoop loop_;
  TFormNotifier notifier_{loop_};
  TScanOptions page_{notifier_};
  TNoticeRecorder recorder_;
  // Declared last, so the notifier and the recorder are both constructed before Attach is called.
  TFormObserverHandle handle_ = notifier_.Attach(recorder_);
};

TEST_F(ScanOptionsModelTest, EveryOperationAnnouncesItsAreaInOneNotice) {
  struct TCase {
    const char* Label;
    std::function<void(TScanOptions&)> Act;
    TFormChanges Expected;
  };
  // Besides their own area, the two mode rows and the added mask also expect fcState in the same
  // single notice; the tests below tie modes to which inputs are usable and a list's contents to
  // its remove button. The archive box reports fcFolders, not fcFilters.
  const TCase cases[] = {
      {"attribute box", [](TScanOptions& p) { p.SetChecked(TScanBox::CheckBoxHidden, true); }, fcFilters},
      {"archive box", [](TScanOptions& p) { p.SetChecked(TScanBox::CBScanArchives, true); }, fcFolders},
      {"attribute mode", [](TScanOptions& p) { p.Check(TScanRadio::RBIgnoreAttributes); }, fcFilters | fcState},
      {"size mode", [](TScanOptions& p) { p.Check(TScanRadio::RBLimitToFilesize); }, fcFilters | fcState},
      {"size typed", [](TScanOptions& p) { p.SetSizeText(TSizeBound::Upper, "12"); }, fcFilters},
      {"size unit", [](TScanOptions& p) { p.SetSizeUnit(TSizeBound::Lower, 3); }, fcFilters},
      {"size read", [](TScanOptions& p) { p.SetSizeBound(TSizeBound::Lower, 2048, "2", 1); }, fcFilters},
      {"size checked in place",
       [](TScanOptions& p) {
         // EditSizeBounds hands over lower edit, lower unit, upper edit, upper unit; changing any
         // of them in place still yields one fcFilters notice.
         p.EditSizeBounds([](TSizeEdit& lower, TComboBox&, TSizeEdit&, TComboBox&) { lower.Text = "9"; });
       },
       fcFilters},
      {"unit names", [](TScanOptions& p) { p.SetSizeUnitNames({"b", "kb"}); }, fcFilters},
      {"mask added", [](TScanOptions& p) { p.AddMask(TMaskListId::CLBoxExMa, "*.tmp", true); }, fcMasks | fcState},
      {"mask typed", [](TScanOptions& p) { p.SetMaskText(TMaskListId::CLBoxLiMa, "*.doc"); }, fcMasks},
      {"mask field asked for", [](TScanOptions& p) { p.FocusMaskEdit(TMaskListId::CLBoxLiMa, true); }, fcMasks},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    recorder_.Clear();
    c.Act(page_);
    ASSERT_EQ(recorder_.Count(), 1u);
    EXPECT_EQ(recorder_.Notices()[0].What, c.Expected) << FormChangesText(recorder_.Notices()[0].What);
  }
}

// Each call writes back the value the page already holds, read from the page itself; on failure
// Union shows which areas were wrongly announced.
TEST_F(ScanOptionsModelTest, WritingTheValueAlreadyHeldIsNoNotice) {
  page_.SetChecked(TScanBox::CheckBoxSystem, page_.Checked(TScanBox::CheckBoxSystem));
  page_.SetSizeText(TSizeBound::Lower, page_.ELimitSize1().Text);
  page_.SetSizeUnit(TSizeBound::Upper, page_.ComboBoxLimitSizeUnit2().ItemIndex);
  page_.SetMaskText(TMaskListId::CLBoxExMa, page_.EditExMa().Text);
  page_.SelectMask(TMaskListId::CLBoxLiMa, page_.CLBoxLiMa().ItemIndex);
  EXPECT_EQ(recorder_.Count(), 0u) << FormChangesText(recorder_.Union());
}

TEST_F(ScanOptionsModelTest, DefaultsComeFromTheOptionRows) {
  // A component with no option row gives -1, which matches no index or text, though for a box -1
  // counts as checked.
  const auto rowDefault = [](std::string_view component) {
    const TOptionRow* row = OptionRowOfComponent(component);
    return row == nullptr ? -1 : row->Default;
  };
  const std::pair<TScanBox, std::string_view> boxes[] = {{TScanBox::CheckBoxReadOnly, "CheckBoxReadOnly"},
                                                         {TScanBox::CheckBoxHidden, "CheckBoxHidden"},
                                                         {TScanBox::CheckBoxArchive, "CheckBoxArchive"},
                                                         {TScanBox::CheckBoxSystem, "CheckBoxSystem"},
                                                         {TScanBox::CBScanArchives, "CBScanArchives"}};
  for (const auto& [box, name] : boxes) EXPECT_EQ(page_.Checked(box), rowDefault(name) != 0) << name;
  EXPECT_EQ(page_.Mode(TScanRadio::RBIgnoreAttributes), rowDefault("RBIgnoreAttributes"));
  EXPECT_EQ(page_.Mode(TScanRadio::RBIgnoreFilesize), rowDefault("RBIgnoreFilesize"));
  EXPECT_EQ(page_.ComboBoxLimitSizeUnit1().ItemIndex, rowDefault("ComboBoxLimitSizeUnit1"));
  EXPECT_EQ(page_.ComboBoxLimitSizeUnit2().ItemIndex, rowDefault("ComboBoxLimitSizeUnit2"));
  EXPECT_EQ(page_.ELimitSize1().Text, std::to_string(rowDefault("ELimitSize1")));
  EXPECT_EQ(page_.ELimitSize2().Text, std::to_string(rowDefault("ELimitSize2")));
  // What a scan gets from a fresh page: system files left out, every size.
  EXPECT_EQ(page_.AttribSelection().Mode, fmExclude);
  EXPECT_EQ(page_.AttribSelection().Attributes, faSystem);
  EXPECT_EQ(page_.SizeSelection().Mode, fmIgnore);
  EXPECT_FALSE(page_.ButtonRemoveLiMa().Enabled);
  EXPECT_FALSE(page_.ButtonRemoveExMa().Enabled);
}

TEST_F(ScanOptionsModelTest, ARadioButtonChecksAloneInItsGroupOnly) {
  page_.Check(TScanRadio::RBLimitToAttributes);
  page_.Check(TScanRadio::RBExcludeFilesize);
  EXPECT_FALSE(page_.Checked(TScanRadio::RBIgnoreAttributes));
  EXPECT_FALSE(page_.Checked(TScanRadio::RBExcludeAttributes));
  EXPECT_TRUE(page_.Checked(TScanRadio::RBLimitToAttributes));
  // Mode gives the index of the checked button in the group named by its first button: exclude
  // filesize is 1 here, and limit to attributes is 2.
  EXPECT_EQ(page_.Mode(TScanRadio::RBIgnoreFilesize), 1);
  EXPECT_EQ(page_.AttribSelection().Mode, fmLimitTo);
  EXPECT_EQ(page_.SizeSelection().Mode, fmExclude);
  // A stored mode out of range changes nothing.
  page_.SelectMode(TScanRadio::RBIgnoreAttributes, 3);
  page_.SelectMode(TScanRadio::RBIgnoreAttributes, -1);
  EXPECT_EQ(page_.Mode(TScanRadio::RBIgnoreAttributes), 2);
}

TEST_F(ScanOptionsModelTest, TheFilterModesDecideWhichInputsAreUsable) {
  page_.Check(TScanRadio::RBIgnoreAttributes);
  page_.Check(TScanRadio::RBIgnoreFilesize);
  EXPECT_TRUE(AttributeBoxesDisabled());
  EXPECT_FALSE(SizeInputsEnabled());
  // Disabled inputs take clBtnFace; enabled ones clWindow, as checked below.
  EXPECT_EQ(page_.ELimitSize1().Color, TColorRole::clBtnFace);
  EXPECT_EQ(page_.ComboBoxLimitSizeUnit2().Color, TColorRole::clBtnFace);
  // Ignoring attributes disables only the four attribute boxes; the archive box stays usable.
  EXPECT_TRUE(page_.Enabled(TScanBox::CBScanArchives)) << "not an attribute box";

  page_.Check(TScanRadio::RBExcludeAttributes);
  page_.Check(TScanRadio::RBLimitToFilesize);
  EXPECT_TRUE(AttributeBoxesEnabled());
  EXPECT_TRUE(SizeInputsEnabled());
  EXPECT_EQ(page_.ELimitSize2().Color, TColorRole::clWindow);
}

TEST_F(ScanOptionsModelTest, WhileBusyNothingIsUsableAndIdleRestoresTheDependentRules) {
  page_.Check(TScanRadio::RBLimitToAttributes);
  page_.Check(TScanRadio::RBIgnoreFilesize);
  page_.AddMask(TMaskListId::CLBoxLiMa, "*.jpg", true);
  // Busy disables everything, even the remove button of a list that holds a mask and the boxes
  // that limit to attributes would enable.
  page_.ApplyState(true);
  EXPECT_TRUE(AttributeBoxesDisabled());
  EXPECT_FALSE(page_.Enabled(TScanRadio::RBLimitToAttributes));
  EXPECT_FALSE(page_.Enabled(TScanBox::CBScanArchives));
  EXPECT_FALSE(page_.CLBoxLiMa().Enabled);
  EXPECT_EQ(page_.EditLiMa().Color, TColorRole::clBtnFace);
  EXPECT_FALSE(page_.ButtonRemoveLiMa().Enabled);
  // A mode written while busy leaves its inputs unusable.
  page_.Check(TScanRadio::RBExcludeFilesize);
  page_.AddMask(TMaskListId::CLBoxExMa, "*.tmp", true);
  EXPECT_FALSE(SizeInputsEnabled());
  EXPECT_FALSE(page_.ButtonRemoveExMa().Enabled);

  // Idle recomputes from current state: limit to attributes enables the boxes, exclude filesize
  // (set while busy) enables the size inputs, and both lists now hold a mask, so both remove
  // buttons come on.
  page_.ApplyState(false);
  EXPECT_TRUE(AttributeBoxesEnabled());
  EXPECT_TRUE(SizeInputsEnabled());
  EXPECT_TRUE(page_.Enabled(TScanRadio::RBIgnoreAttributes));
  EXPECT_TRUE(page_.ButtonRemoveLiMa().Enabled);
  EXPECT_TRUE(page_.ButtonRemoveExMa().Enabled);
  EXPECT_EQ(page_.EditExMa().Color, TColorRole::clWindow);
}

TEST_F(ScanOptionsModelTest, AMaskListsRemoveButtonFollowsWhetherItHoldsAnything) {
  // The mask is stored lowercased, as "*.tmp".
  page_.AddMask(TMaskListId::CLBoxExMa, "*.TMP", false);
  EXPECT_TRUE(page_.ButtonRemoveExMa().Enabled);
  EXPECT_FALSE(page_.ButtonRemoveLiMa().Enabled) << "the other list";
  EXPECT_EQ(page_.CLBoxExMa().Items[0].Text, "*.tmp");
  page_.SetMaskChecked(TMaskListId::CLBoxExMa, 0, true);
  EXPECT_TRUE(page_.CLBoxExMa().Items[0].Checked);
  // Index 5 is past the one-item list and has no effect.
  page_.SetMaskChecked(TMaskListId::CLBoxExMa, 5, false);  // past the end: nothing
  page_.UncheckMasks(TMaskListId::CLBoxExMa);
  EXPECT_FALSE(page_.CLBoxExMa().Items[0].Checked);
  // Deleting the only mask empties the list, which turns its remove button off.
  page_.DeleteMask(TMaskListId::CLBoxExMa, 0);
  EXPECT_FALSE(page_.ButtonRemoveExMa().Enabled);
  page_.AddMask(TMaskListId::CLBoxExMa, "*.a", true);
  page_.AddMask(TMaskListId::CLBoxExMa, "*.b", true);
  page_.ClearMasks(TMaskListId::CLBoxExMa);
  EXPECT_TRUE(page_.CLBoxExMa().Empty());
  EXPECT_FALSE(page_.ButtonRemoveExMa().Enabled);
}

// A request is taken once per list, returns its select-all flag through the out parameter, and
// taking it sends no notice.
TEST_F(ScanOptionsModelTest, TheViewTakesAFocusRequestOnce) {
  bool selectAll = false;
  EXPECT_FALSE(page_.TakeMaskEditFocus(TMaskListId::CLBoxLiMa, selectAll));
  page_.FocusMaskEdit(TMaskListId::CLBoxLiMa, true);
  recorder_.Clear();
  ASSERT_TRUE(page_.TakeMaskEditFocus(TMaskListId::CLBoxLiMa, selectAll));
  EXPECT_TRUE(selectAll);
  EXPECT_FALSE(page_.TakeMaskEditFocus(TMaskListId::CLBoxLiMa, selectAll));
  EXPECT_FALSE(page_.TakeMaskEditFocus(TMaskListId::CLBoxExMa, selectAll)) << "the other field";
  EXPECT_EQ(recorder_.Count(), 0u);
}

TEST_F(ScanOptionsModelTest, TheFiltersAsAScanGetsThem) {
  page_.Check(TScanRadio::RBLimitToAttributes);
  page_.SetChecked(TScanBox::CheckBoxReadOnly, true);
  page_.SetChecked(TScanBox::CheckBoxArchive, true);
  page_.SetChecked(TScanBox::CheckBoxSystem, false);
  page_.Check(TScanRadio::RBLimitToFilesize);
  // 3ull << 20 is 3,145,728 bytes and 7ull << 30 is 7,516,192,768, above 32 bits; the byte counts
  // given here come back unchanged as Min and Max.
  page_.SetSizeBound(TSizeBound::Lower, 3ull << 20, "3", 2);
  page_.SetSizeBound(TSizeBound::Upper, 7ull << 30, "7", 3);
  const TAttribSelection attributes = page_.AttribSelection();
  EXPECT_EQ(attributes.Mode, fmLimitTo);
  // Defaults checked only System; this test checks ReadOnly and Archive and unchecks System, and
  // Hidden stays off, so the mask is faReadOnly | faArchive.
  EXPECT_EQ(attributes.Attributes, faReadOnly | faArchive);
  const TSizeSelection sizes = page_.SizeSelection();
  EXPECT_EQ(sizes.Mode, fmLimitTo);
  EXPECT_EQ(sizes.Min, 3ull << 20);
  EXPECT_EQ(sizes.Max, 7ull << 30);
}

}  // namespace
}  // namespace tw
