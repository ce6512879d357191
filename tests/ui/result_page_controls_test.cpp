// The result page's controls on their own: which can be used in which window state, the
// group-by radio buttons, and that every setter announces its own area once.
#include "ui/result_page_controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "common/test_main_loop.h"
#include "engine/criteria.h"
#include "results/result_list.h"
#include "ui/form_notice_recorder.h"

namespace tw {
namespace {

using testing::TNoticeRecorder;

class ResultPageControlsTest : public ::testing::Test {
 protected:
  testing::TTestMainLoop loop_;
  TFormNotifier notifier_{loop_};
  TResultPageControls controls_{notifier_};
  TNoticeRecorder recorder_;
  TFormObserverHandle handle_ = notifier_.Attach(recorder_);
};

constexpr TResultControl kCheckTools[] = {
    TResultControl::TabControlCheck,  TResultControl::ToolBarCheck,    TResultControl::ButtonCheckAll,
    TResultControl::ButtonCheckSelected, TResultControl::ButtonCheckFirst, TResultControl::ButtonCheckLast,
    TResultControl::ButtonCheckByCriteria};
constexpr TResultControl kActionTools[] = {
    TResultControl::ToolBarAction, TResultControl::ButtonMove, TResultControl::ButtonRecycle,
    TResultControl::ButtonDelete,  TResultControl::ButtonReplace, TResultControl::lblGroupBy,
    TResultControl::RBDupeSets,    TResultControl::RBFilename,  TResultControl::RBPath,
    TResultControl::RBSize,        TResultControl::RBDate};

struct TStateCase {
  const char* Label;
  TFormState State;
  bool HasRows;
  bool Crc;
  // What follows for the page.
  bool List, CheckTools, ActionTools, CrcRadio, Import, Drops, EmptyHint, Menu;
};

// Scanning offers the checks on the sets found so far, never the actions; a file operation
// locks the page; CRC32 grouping needs a list that carries CRC32 values.
const TStateCase kStateCases[] = {
    // label                      state                      rows   crc    list   check  action crcRb  import drops  hint   menu
    {"idle, empty list", TFormState::Idle, false, true, true, false, false, false, true, true, true, false},
    {"idle, rows without CRC32", TFormState::Idle, true, false, true, true, true, false, true, true, false, true},
    {"idle, rows with CRC32", TFormState::Idle, true, true, true, true, true, true, true, true, false, true},
    {"scanning, nothing found yet", TFormState::Scanning, false, true, true, true, false, false, false, false, false,
     true},
    {"scanning, sets found", TFormState::Scanning, true, true, true, true, false, false, false, false, false, true},
    {"file operation", TFormState::FileOperation, true, true, false, false, false, false, false, false, false, false},
    {"file operation, empty list", TFormState::FileOperation, false, false, false, false, false, false, false, false,
     false, false},
};

TEST_F(ResultPageControlsTest, EachWindowStateEnablesThePageAsTheTableSays) {
  for (const TStateCase& c : kStateCases) {
    SCOPED_TRACE(c.Label);
    controls_.SetScanCriteria(c.Crc ? scSize | scContent | scContentCrc : scSize | scContent);
    // From another state first, so that a control the table leaves alone shows.
    controls_.ApplyState(c.State == TFormState::Idle ? TFormState::FileOperation : TFormState::Idle, !c.HasRows);
    controls_.ApplyState(c.State, c.HasRows);
    EXPECT_EQ(controls_.Enabled(TResultControl::ListView1), c.List);
    for (TResultControl control : kCheckTools) EXPECT_EQ(controls_.Enabled(control), c.CheckTools) << int(control);
    for (TResultControl control : kActionTools) EXPECT_EQ(controls_.Enabled(control), c.ActionTools) << int(control);
    EXPECT_EQ(controls_.Enabled(TResultControl::RBCRC32), c.CrcRadio);
    EXPECT_EQ(controls_.Enabled(TResultControl::popImport), c.Import);
    EXPECT_EQ(controls_.AcceptsDrops(), c.Drops);
    EXPECT_EQ(controls_.ShowEmptyHint(), c.EmptyHint);
    EXPECT_EQ(controls_.PopupMenuEnabled(), c.Menu);
  }
}

struct TSetterCase {
  const char* Label;
  std::function<void(TResultPageControls&)> Act;
  TFormChanges Area;
};

const TSetterCase kSetterCases[] = {
    {"an enabling", [](TResultPageControls& c) { c.SetEnabled(TResultControl::ButtonDelete, false); }, fcState},
    {"the list's enabling", [](TResultPageControls& c) { c.SetEnabled(TResultControl::ListView1, false); }, fcState},
    {"a group-by button", [](TResultPageControls& c) { c.CheckGroupRadio(rkSize); }, fcResultPage},
    {"the list's criteria", [](TResultPageControls& c) { c.SetScanCriteria(scName); }, fcResultPage},
    {"a whole state", [](TResultPageControls& c) { c.ApplyState(TFormState::Scanning, true); }, fcState},
};

TEST_F(ResultPageControlsTest, EverySetterAnnouncesItsAreaInOneNotice) {
  for (const TSetterCase& c : kSetterCases) {
    SCOPED_TRACE(c.Label);
    recorder_.Clear();
    c.Act(controls_);
    ASSERT_EQ(recorder_.Count(), 1u);
    EXPECT_EQ(recorder_.Notices()[0].What, c.Area) << FormChangesText(recorder_.Notices()[0].What);
  }
}

TEST_F(ResultPageControlsTest, OneGroupByButtonIsCheckedAtATime) {
  constexpr TResultControl kRadios[] = {TResultControl::RBFilename, TResultControl::RBPath,  TResultControl::RBSize,
                                        TResultControl::RBDate,     TResultControl::RBCRC32, TResultControl::RBDupeSets};
  auto checkedRadios = [&] {
    std::vector<TResultControl> checked;
    for (TResultControl radio : kRadios) {
      if (controls_.Checked(radio)) checked.push_back(radio);
    }
    return checked;
  };
  // A new window groups by duplicate sets.
  EXPECT_EQ(checkedRadios(), std::vector<TResultControl>{TResultControl::RBDupeSets});
  for (uint8_t key : {rkName, rkPath, rkSize, rkDate, rkCrc, rkDupeSet}) {
    controls_.CheckGroupRadio(key);
    EXPECT_EQ(checkedRadios(), std::vector<TResultControl>{GroupRadioOf(key)}) << int(key);
  }
  // A key no button shows clears them all; a control that is no radio button is never checked.
  controls_.CheckGroupRadio(6);
  EXPECT_TRUE(checkedRadios().empty());
  EXPECT_FALSE(controls_.Checked(TResultControl::ButtonDelete));
}

}  // namespace
}  // namespace tw
