#pragma once
// The window model's side of the reporter port: each message goes to a box or the scan log
// as its descriptor and the unattended rule decide, and a question that counts down gives
// the person half a minute.
#include "messages/report.h"

namespace tw {

class TFormReporter final : public TReporter {
 public:
  static constexpr int kCountdownSeconds = 30;

  void Show(const TNotice& notice) override;
  int Ask(const TNotice& question, int defaultAnswer, TAskWay way) override;
  int Choose(const TChoiceQuestion& choice, TAskWay way) override;
};

}  // namespace tw
