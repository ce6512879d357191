#pragma once
// The main window's side of the progress: what its 200 ms timer makes of the status
// server's counter, and the text of a posted status line. Only changes are reported, so
// the window redraws nothing that is already on screen.
#include <cstdint>
#include <optional>
#include <string>

namespace tw {

class TTwStatusServer;

struct TProgressChange {
  std::optional<int32_t> BarPosition;      // move the progress bar here
  std::optional<std::string> PercentText;  // "42%" for the percent label
  std::optional<std::string> Title;        // the application title
};

class TProgressDisplay {
 public:
  // The progress range was reset: the bar is at 0 and "0%" is shown; the next poll reports
  // whatever it finds.
  void Reset();
  // Percent and title change only while the range is positive.
  TProgressChange Poll(int32_t position, int32_t range, uint8_t task);
  TProgressChange Poll(const TTwStatusServer& server);

 private:
  std::optional<int32_t> lastPosition_;
  std::optional<int> lastPercent_;
};

// position * 100 / range, rounded to nearest; 0 while the range is not positive.
int ProgressPercent(int32_t position, int32_t range);
// The percent text, the current task's word and the program's name.
std::string ProgressTitle(const std::string& percentText, uint8_t task);
// The status line's text before the (shortened) path; with a path, the file-list text is
// followed by a tab and the path label.
std::string StatusTextPrefix(int index, bool withPath);

}  // namespace tw
