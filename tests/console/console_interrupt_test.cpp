// Ctrl-C through the real signal handler to the Cancel button of a file operation.
#include "console/console_interrupt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "ui/form_fixture.h"

namespace tw {
namespace {

class ConsoleInterruptTest : public FormTest {};

TEST_F(ConsoleInterruptTest, CtrlCIsTheCancelButtonOfAFileOperation) {
  struct TCase {
    const char* Name;
    bool CanAsk;
    int BoxAnswer;
    bool Aborted;
    size_t Boxes;
  };
  const TCase cases[] = {
      {"answered No: goes on, the next press asks again", true, idNo, false, 1},
      {"answered Yes: the loop stops at its flag", true, idYes, true, 1},
      {"nobody to ask: the default, Yes", false, idNo, true, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ui_.SetCanAsk(c.CanAsk);
    ui_.SetBoxAnswer(c.BoxAnswer);
    const size_t boxesBefore = ui_.Boxes().size();
    std::atomic<int> handedOn{0};
    {
      TConsoleInterrupt interrupt([&] { ++handedOn; });
      const uint64_t before = TConsoleInterrupt::Count();
      form().FormStateChange(TFormState::FileOperation);  // a file operation runs
      ASSERT_EQ(::raise(SIGINT), 0);
      while (handedOn.load() == 0) std::this_thread::yield();
      EXPECT_EQ(TConsoleInterrupt::Count(), before + 1);
      EXPECT_TRUE(TConsoleInterrupt::Pending());

      CancelOnInterrupt(form());
      EXPECT_EQ(form().Aborted(), c.Aborted);
      EXPECT_EQ(ui_.Boxes().size() - boxesBefore, c.Boxes);
      // A press still pending makes the next one end the program at once.
      EXPECT_EQ(TConsoleInterrupt::Pending(), c.Aborted);
      form().FormStateChange(TFormState::Idle);
    }
  }
}

}  // namespace
}  // namespace tw
