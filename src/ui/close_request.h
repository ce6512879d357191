#pragma once
// Closing the window while work runs: the work is cancelled first, with its question, and
// the window closes once it has ended.
namespace tw {

class TForm1;

enum class TCloseAnswer {
  Close,     // nothing runs: save and close now
  WhenIdle,  // the running work stops; close once the window is idle
  Stay,      // the person let the work go on
};

TCloseAnswer RequestClose(TForm1& form);

}  // namespace tw
