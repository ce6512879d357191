#include "console/terminal_input.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <istream>

namespace tw {

namespace {

// How often a wait looks at the interrupt when the signal went to another thread.
constexpr std::chrono::milliseconds kSlice(100);

void DropCarriageReturn(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace

TInputEvent TStreamInput::ReadLine(std::string& line, std::optional<std::chrono::milliseconds>) {
  if (!std::getline(in_, line)) return TInputEvent::End;
  DropCarriageReturn(line);
  return TInputEvent::Line;
}

TFdInput::TFdInput(int fd, std::function<uint64_t()> interrupts) : fd_(fd), interrupts_(std::move(interrupts)) {}

bool TFdInput::TakeLine(std::string& line) {
  const size_t end = buffer_.find('\n');
  if (end == std::string::npos) {
    if (!ended_ || buffer_.empty()) return false;
    line.swap(buffer_);  // the last line had no line break
    buffer_.clear();
    return true;
  }
  line.assign(buffer_, 0, end);
  buffer_.erase(0, end + 1);
  DropCarriageReturn(line);
  return true;
}

TInputEvent TFdInput::ReadLine(std::string& line, std::optional<std::chrono::milliseconds> timeout) {
  using clock = std::chrono::steady_clock;
  const auto deadline = timeout ? clock::now() + *timeout : clock::time_point::max();
  const uint64_t presses = interrupts_ ? interrupts_() : 0;
  for (;;) {
    if (TakeLine(line)) return TInputEvent::Line;
    if (ended_) return TInputEvent::End;
    if (interrupts_ && interrupts_() != presses) return TInputEvent::Interrupted;
    auto wait = kSlice;
    bool lastLook = false;  // the time is up: what is there already still counts
    if (timeout) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
      lastLook = left.count() <= 0;
      wait = std::clamp(left, std::chrono::milliseconds(0), wait);
    }
    pollfd entry{fd_, POLLIN, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(wait.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;  // Ctrl-C on this thread: looked at above
      ended_ = true;
      continue;
    }
    if (ready == 0) {
      if (lastLook) return TInputEvent::Timeout;
      continue;
    }
    char chunk[4096];
    const ssize_t got = ::read(fd_, chunk, sizeof chunk);
    if (got > 0) {
      buffer_.append(chunk, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      ended_ = true;  // end of input, or the terminal hung up
    }
  }
}

void TFdInput::DiscardPending() {
  buffer_.clear();
  if (::isatty(fd_) == 1) ::tcflush(fd_, TCIFLUSH);
}

}  // namespace tw
