#pragma once
// A reporter port that decides nothing: it notes every message it is handed (its key, the
// texts of its arguments, whether it was a question and how it was to be put) and answers
// questions from a queue, then with their default.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "messages/report.h"
#include "platform/delphi_format.h"

namespace tw::testing {

struct TReported {
  int Key = -1;
  std::vector<std::string> Args;
  bool Question = false;
  TAskWay Way = TAskWay::Box;  // questions only
};

class TRecordingReporter final : public TReporter {
 public:
  void Show(const TNotice& notice) override { Note(notice, false, TAskWay::Box); }
  int Ask(const TNotice& question, int defaultAnswer, TAskWay way) override {
    Note(question, true, way);
    std::lock_guard<std::mutex> lock(mutex_);
    if (answers_.empty()) return defaultAnswer;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  // Noted with the choice's text as its key; answered from the same queue.
  int Choose(const TChoiceQuestion& choice, TAskWay way) override {
    Note(TNotice(choice.Key), true, way);
    std::lock_guard<std::mutex> lock(mutex_);
    if (answers_.empty()) return choice.DefaultIndex;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  void QueueAnswer(int answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(answer);
  }
  std::vector<TReported> Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  std::vector<int> Keys() const {
    std::vector<int> keys;
    for (const TReported& call : Calls()) keys.push_back(call.Key);
    return keys;
  }

 private:
  void Note(const TNotice& notice, bool question, TAskWay way) {
    TReported call{notice.Key(), {}, question, way};
    // Each argument alone through "%s" or "%d", as the message would show it.
    for (const TFormatArg& arg : notice.Args()) {
      const bool text = arg.Kind() == TFormatArg::TKind::Text;
      const bool integer = arg.IsInteger();
      call.Args.push_back(Format(text ? "%s" : integer ? "%d" : "%g", {arg}));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
  }

  mutable std::mutex mutex_;
  std::vector<TReported> calls_;
  std::deque<int> answers_;
};

}  // namespace tw::testing
