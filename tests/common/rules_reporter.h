#pragma once
// The reporter port as the window model implements it, for tests of the layers below it:
// messages go through the catalogue's rules to the user-interface port the test installed
// with TTwMessages, so a test sees the same boxes, countdowns and log lines as the program.
#include "messages/messages.h"
#include "messages/report.h"

namespace tw::testing {

class TRulesReporter final : public TReporter {
 public:
  static constexpr int kCountdownSeconds = 30;

  void Show(const TNotice& notice) override { ShowNotice(notice); }
  int Ask(const TNotice& question, int defaultAnswer, TAskWay way) override {
    if (way == TAskWay::Box) return AskNotice(question, defaultAnswer);
    if (way == TAskWay::Countdown) {
      return AskMsgCountdown(question.Key(), question.Args(), defaultAnswer, kCountdownSeconds);
    }
    return defaultAnswer;
  }
  int Choose(const TChoiceQuestion& choice, TAskWay way) override {
    if (way == TAskWay::Box) return AskChoice(choice, -1);
    if (way == TAskWay::Countdown) return AskChoice(choice, kCountdownSeconds);
    return choice.DefaultIndex;
  }
};

}  // namespace tw::testing
