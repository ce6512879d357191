#pragma once
// How the layers below the window model reach a person without deciding how: a message is a
// value (its catalogue key and the arguments of its text), returned to the caller or handed
// to a reporter port the model implements. Whether it becomes a box, a box that counts down,
// a log line or a default answer is the model's business and the exec mode's.
#include <utility>
#include <vector>

#include "platform/delphi_format.h"

namespace tw {

// One message of the catalogue with its arguments; empty when there is nothing to say.
// Returned by a function that failed, it must reach the caller, who shows it.
// A message made without arguments shows its text as it stands; one made with arguments (even
// none) is formatted, so "%%" in it becomes "%".
class [[nodiscard]] TNotice {
 public:
  TNotice() = default;
  explicit TNotice(int key) : key_(key) {}
  TNotice(int key, std::vector<TFormatArg> args) : key_(key), args_(std::move(args)), formatted_(true) {}

  bool Empty() const { return key_ < 0; }
  int Key() const { return key_; }
  const std::vector<TFormatArg>& Args() const { return args_; }
  bool Formatted() const { return formatted_; }

 private:
  int key_ = -1;
  std::vector<TFormatArg> args_;
  bool formatted_ = false;
};

// A question answered by one of its own labels rather than the standard buttons: its text
// and the labels are catalogue strings; the answer is the index of the label chosen.
struct TChoiceQuestion {
  int Key = -1;
  std::vector<int> Labels;
  int DefaultIndex = 0;
};

// How a question is put: as a box, as a box that counts down and answers by itself, or not
// at all (its default answer is taken at once).
enum class TAskWay { Box, Countdown, Default };

// The port a lower layer is given when a person may have to hear something or answer in the
// middle of its work. Any thread may call it; the answers are the standard button ids.
class TReporter {
 public:
  virtual ~TReporter() = default;
  virtual void Show(const TNotice& notice) = 0;
  virtual int Ask(const TNotice& question, int defaultAnswer, TAskWay way) = 0;
  // The index of the label chosen; negative when the question was closed without one.
  virtual int Choose(const TChoiceQuestion& choice, TAskWay way) = 0;
};

}  // namespace tw
