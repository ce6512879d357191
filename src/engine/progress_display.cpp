#include "engine/progress_display.h"

#include "engine/tw_status_server.h"
#include "messages/message_catalogue.h"

namespace tw {

void TProgressDisplay::Reset() {
  lastPosition_.reset();
  lastPercent_.reset();
}

TProgressChange TProgressDisplay::Poll(int32_t position, int32_t range, uint8_t task) {
  TProgressChange change;
  if (lastPosition_ != position) {
    lastPosition_ = position;
    change.BarPosition = position;
  }
  // Before the scan sets its first range the label keeps "0%" and the title the program's
  // name: a percentage of nothing would flash "0%" into the title.
  if (range <= 0) return change;
  const int percent = ProgressPercent(position, range);
  if (lastPercent_ != percent) {
    lastPercent_ = percent;
    change.PercentText = std::to_string(percent) + "%";
    change.Title = ProgressTitle(*change.PercentText, task);
  }
  return change;
}

TProgressChange TProgressDisplay::Poll(const TTwStatusServer& server) {
  return Poll(server.Position(), server.Range(), server.Task());
}

int ProgressPercent(int32_t position, int32_t range) {
  // A range of 0 comes before the first SetRange of a scan; nothing is done yet.
  if (range <= 0) return 0;
  const int64_t scaled = static_cast<int64_t>(position) * 100;
  const int64_t half = range / 2;
  const int64_t rounded = scaled >= 0 ? (scaled + half) / range : -((-scaled + half) / range);
  return static_cast<int>(rounded);
}

std::string ProgressTitle(const std::string& percentText, uint8_t task) {
  std::string title = percentText;
  if (task == tkCreatingFileList) title += Str(strTaskBrowse);
  if (task == tkComparing) title += Str(strTaskCompare);
  return title + " - Twinsift Pro";
}

std::string StatusTextPrefix(int index, bool withPath) {
  if (withPath && index == strCreatingFileList) {
    return Str(strCreatingFileList) + "\t" + Str(strPath);
  }
  return Str(index);
}

}  // namespace tw
