// The scan control and the bottom strip on their own: Run and Cancel per window state, the
// progress that file work moves itself, and that every setter announces its own area once.
#include "ui/scan_control.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/test_main_loop.h"
#include "ui/form_notice_recorder.h"

namespace tw {
namespace {

using testing::TNoticeRecorder;

class ScanControlTest : public ::testing::Test {
 protected:
  testing::TTestMainLoop loop_;
  TFormNotifier notifier_{loop_};
  TScanControl control_{notifier_};
  TNoticeRecorder recorder_;
  // Declared after notifier_ and recorder_, so both exist when Attach runs during member
  // initialization; the handle is attached from construction on, and every notice the control
  // sends from then on reaches recorder_.
  TFormObserverHandle handle_ = notifier_.Attach(recorder_);
};

// Each state should enable exactly one of Run and Cancel.
TEST_F(ScanControlTest, RunWhileIdleAndCancelWhileAnythingRuns) {
  struct TCase {
    TFormState State;
    bool Run, Cancel;
  };
  // The last row goes back to Idle after a file operation, so the table also checks that Run comes
  // back and Cancel goes away once work ends.
  const TCase cases[] = {
      {TFormState::Idle, true, false},
      {TFormState::Scanning, false, true},
      {TFormState::FileOperation, false, true},
      {TFormState::Idle, true, false},
  };
  for (const TCase& c : cases) {
    control_.ApplyState(c.State);
    EXPECT_EQ(control_.Enabled(TScanButton::ButtonRun), c.Run) << int(c.State);
    EXPECT_EQ(control_.Enabled(TScanButton::ButtonCancel), c.Cancel) << int(c.State);
  }
}

TEST_F(ScanControlTest, StepsMoveTheBarAndItsPercentageUntilTheNextReset) {
  // With a maximum of 4, each step is a quarter: 1 of 4 gives "25%", 3 of 4 gives "75%", 4 of 4
  // gives "100%".
  control_.ResetProgress(4);
  EXPECT_EQ(control_.ProgressBar1Max(), 4);
  EXPECT_EQ(control_.ProgressBar1Position(), 0);
  EXPECT_EQ(control_.LabelPercent(), "0%");
  const char* const percents[] = {"25%", "50%", "75%", "100%"};
  for (int step = 0; step < 4; ++step) {
    control_.StepProgress();
    EXPECT_EQ(control_.ProgressBar1Position(), step + 1);
    EXPECT_EQ(control_.LabelPercent(), percents[step]);
  }
  // Resetting with the current maximum of 4 sends the position back to 0 and the label back to
  // "0%", even after the bar reached its end.
  control_.ResetProgress(control_.ProgressBar1Max());
  EXPECT_EQ(control_.ProgressBar1Position(), 0);
  EXPECT_EQ(control_.LabelPercent(), "0%");
}

TEST_F(ScanControlTest, PointingAtAControlShowsItsPage) {
  control_.PointAt(pgCompOptions, "BtnContent");
  EXPECT_EQ(control_.ActivePage(), pgCompOptions);
  EXPECT_EQ(control_.FocusedControl(), "BtnContent");
  // Only the pages a script may name: the result page and About are refused.
  EXPECT_FALSE(control_.SelectPage(pgTwinsift));
  EXPECT_FALSE(control_.SelectPage(pgAbout));
  EXPECT_EQ(control_.ActivePage(), pgCompOptions);
  EXPECT_TRUE(control_.SelectPage(pgHelp));
  EXPECT_EQ(control_.ActivePage(), pgHelp);
}

TEST_F(ScanControlTest, WhileWorkRunsOnlyThePagesThatSetUpAScanWait) {
  // Walks every integer from pgTwinsift to pgAbout, each passed as a page; only the two pages that
  // set up a scan become unusable while scanning or during a file operation.
  for (int page = pgTwinsift; page <= pgAbout; ++page) {
    const bool setsUpAScan = page == pgCompOptions || page == pgScanOptions;
    EXPECT_TRUE(TScanControl::PageUsable(page, TFormState::Idle)) << page;
    EXPECT_EQ(TScanControl::PageUsable(page, TFormState::Scanning), !setsUpAScan) << page;
    EXPECT_EQ(TScanControl::PageUsable(page, TFormState::FileOperation), !setsUpAScan) << page;
  }
}

struct TSetterCase {
  const char* Label;
  std::function<void(TScanControl&)> Act;
  TFormChanges Area;
};

// All rows act on the same control in turn, so each starts from the state earlier rows left: the
// step comes right after the bar was reset to 10.
const TSetterCase kSetterCases[] = {
    {"Cancel", [](TScanControl& c) { c.SetEnabled(TScanButton::ButtonCancel, false); }, fcState},
    {"a window state", [](TScanControl& c) { c.ApplyState(TFormState::Scanning); }, fcState},
    {"the status line", [](TScanControl& c) { c.SetLabelStatus("busy"); }, fcStatus},
    {"the animation starts", [](TScanControl& c) { c.StartAnimation(2); }, fcStatus},
    {"the animation stops", [](TScanControl& c) { c.SetAnimationActive(false); }, fcStatus},
    {"a reset bar", [](TScanControl& c) { c.ResetProgress(10); }, fcProgress},
    {"a step", [](TScanControl& c) { c.StepProgress(); }, fcProgress},
    {"a polled position", [](TScanControl& c) { c.SetProgressPosition(3); }, fcProgress},
    {"a polled percentage", [](TScanControl& c) { c.SetLabelPercent("3%"); }, fcProgress},
    {"a page", [](TScanControl& c) { c.SetActivePage(pgScanOptions); }, fcPage},
    {"a script's page", [](TScanControl& c) { c.SelectPage(pgHelp); }, fcPage},
    {"a focused control", [](TScanControl& c) { c.SetFocusedControl("ButtonAddFo"); }, fcPage},
    {"a page and its control", [](TScanControl& c) { c.PointAt(pgScanOptions, "CBScanArchives"); }, fcPage},
    {"the title", [](TScanControl& c) { c.SetTitle("42% - Twinsift Pro"); }, fcTitle},
};

TEST_F(ScanControlTest, EverySetterAnnouncesItsAreaInOneNotice) {
  for (const TSetterCase& c : kSetterCases) {
    SCOPED_TRACE(c.Label);
    // Dropping earlier notices makes the count below cover this one setter alone.
    recorder_.Clear();
    c.Act(control_);
    // ASSERT ends this case's loop when the count is off, so Notices()[0] is never read from an
    // empty list.
    ASSERT_EQ(recorder_.Count(), 1u);
    EXPECT_EQ(recorder_.Notices()[0].What, c.Area) << FormChangesText(recorder_.Notices()[0].What);
  }
}

}  // namespace
}  // namespace tw
