/*
 * Maps each way of asking onto a message box or a countdown box. The Default way asks nothing and
 * returns the caller's default answer, or the choice's default index.
 */
#include "ui/form_reporter.h"

#include "messages/messages.h"

namespace tw {

void TFormReporter::Show(const TNotice& notice) { ShowNotice(notice); }

int TFormReporter::Ask(const TNotice& question, int defaultAnswer, TAskWay way) {
  switch (way) {
    case TAskWay::Box: return AskNotice(question, defaultAnswer);
    case TAskWay::Countdown:
      return AskMsgCountdown(question.Key(), question.Args(), defaultAnswer, kCountdownSeconds);
    case TAskWay::Default: break;
  }
  return defaultAnswer;
}

int TFormReporter::Choose(const TChoiceQuestion& choice, TAskWay way) {
  switch (way) {
    case TAskWay::Box: return AskChoice(choice, -1);
    case TAskWay::Countdown: return AskChoice(choice, kCountdownSeconds);
    case TAskWay::Default: break;
  }
  return choice.DefaultIndex;
}

}  // namespace tw
