/*
 * RequestClose is checked against the form's state and the Cancel button: idle closes without
 * asking, while running work with Cancel enabled asks whether to stop. A yes aborts the work and
 * closes once idle, and a no keeps the window open. With Cancel already disabled, the window waits
 * for idle without asking. Recorded boxes are cleared before each case.
 */
#include "ui/close_request.h"

#include <gtest/gtest.h>

#include "ui/form_fixture.h"

namespace tw {
namespace {

class CloseRequestTest : public FormTest {};

TEST_F(CloseRequestTest, RunningWorkIsCancelledFirstAndTheWindowWaitsForIt) {
  const struct {
    const char* Label;
    TFormState State;
    bool CancelEnabled;
    int Answer;  // to the question whether to stop
    TCloseAnswer Expected;
    size_t Questions;
    bool Aborted;
  } cases[] = {
      {"idle", TFormState::Idle, false, idYes, TCloseAnswer::Close, 0, false},
      {"working, the person stops it", TFormState::FileOperation, true, idYes, TCloseAnswer::WhenIdle, 1, true},
      {"working, the person lets it go on", TFormState::FileOperation, true, idNo, TCloseAnswer::Stay, 1, false},
      {"working, already told to stop", TFormState::FileOperation, false, idNo, TCloseAnswer::WhenIdle, 0, false},
  };
  for (const auto& c : cases) {
    form().FormStateChange(c.State);
    form().ScanControl.SetEnabled(TScanButton::ButtonCancel, c.CancelEnabled);
    ui_.ClearCalls();
    ui_.SetBoxAnswer(c.Answer);
    EXPECT_EQ(RequestClose(form()), c.Expected) << c.Label;
    EXPECT_EQ(ui_.Boxes().size(), c.Questions) << c.Label;
    EXPECT_EQ(form().Aborted(), c.Aborted) << c.Label;
    // Returning to idle keeps each case from starting in the state the previous case left.
    form().FormStateChange(TFormState::Idle);
  }
}

}  // namespace
}  // namespace tw
