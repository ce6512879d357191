#include <gtest/gtest.h>

#include <string>

#include "ui/form_fixture.h"

namespace tw {
namespace {

class FormReporterTest : public FormTest {};

// How the window puts a question the lower layers hand it: a box, the countdown dialog with
// half a minute on its clock, or no question at all, with the default taken silently.
TEST_F(FormReporterTest, PutsAQuestionInTheWayItIsAskedFor) {
  struct TCase {
    const char* name;
    TAskWay way;
    int answer;
    size_t boxes;
    size_t countdowns;
  };
  const TCase cases[] = {
      {"box", TAskWay::Box, idNo, 1, 0},
      {"countdown", TAskWay::Countdown, idNo, 0, 1},
      {"default", TAskWay::Default, idYes, 0, 0},
  };
  const std::string question = Fmt(askDeleteFiles, {2.0, 3.0});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ui_.ClearCalls();
    ui_.QueueBoxAnswer(idNo);
    ui_.QueueCountdownIndex(1);  // the second button: No
    const size_t logBefore = TTwLog::Instance().Count();
    EXPECT_EQ(form().Reporter().Ask(TNotice(askDeleteFiles, {2.0, 3.0}), idYes, c.way), c.answer);
    ASSERT_EQ(ui_.Boxes().size(), c.boxes);
    if (c.boxes != 0) {
      EXPECT_EQ(ui_.Boxes()[0].Text, question);
    }
    ASSERT_EQ(ui_.Countdowns().size(), c.countdowns);
    if (c.countdowns != 0) {
      EXPECT_EQ(ui_.Countdowns()[0].Seconds, 30);
      EXPECT_EQ(ui_.Countdowns()[0].Text.rfind(EscapePercent(question), 0), 0u);
    }
    EXPECT_EQ(TTwLog::Instance().Count(), logBefore) << "a person was there, or the mode answered";
  }
}

}  // namespace
}  // namespace tw
