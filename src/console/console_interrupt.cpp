#include "console/console_interrupt.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <system_error>

#include "ui/form1.h"

namespace tw {

namespace {

// A signal handler reaches its program only through globals; these are lock-free atomics,
// which a handler may touch.
std::atomic<uint64_t> gPresses{0};
std::atomic<bool> gPending{false};
std::atomic<int> gPipeWrite{-1};

static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free);

constexpr char kPress = 1;
constexpr char kQuit = 0;

void RestoreDefaultAction() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
}

extern "C" void OnInterruptSignal(int) {
  const int savedErrno = errno;
  gPresses.fetch_add(1);
  if (gPending.exchange(true)) {
    // The signal is blocked inside its own handler: it ends the process on the way out.
    RestoreDefaultAction();
    ::raise(SIGINT);
  } else {
    const int fd = gPipeWrite.load();
    if (fd >= 0 && ::write(fd, &kPress, 1) < 0) {
      // A full pipe already holds a press that the reader will see.
    }
  }
  errno = savedErrno;
}

}  // namespace

TConsoleInterrupt::TConsoleInterrupt(std::function<void()> onInterrupt) : onInterrupt_(std::move(onInterrupt)) {
  if (::pipe2(pipe_, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
  ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK);  // the handler must never block
  gPending.store(false);
  gPipeWrite.store(pipe_[1]);
  reader_ = std::thread([this] { ReadPresses(); });
  struct sigaction action {};
  action.sa_handler = OnInterruptSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // reads and writes in progress go on; poll reports EINTR
  ::sigaction(SIGINT, &action, &previous_);
}

TConsoleInterrupt::~TConsoleInterrupt() {
  ::sigaction(SIGINT, &previous_, nullptr);
  gPipeWrite.store(-1);
  while (::write(pipe_[1], &kQuit, 1) < 0 && errno == EINTR) {
  }
  if (reader_.joinable()) reader_.join();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void TConsoleInterrupt::ReadPresses() {
  for (;;) {
    char byte = kQuit;
    const ssize_t got = ::read(pipe_[0], &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || byte == kQuit) return;
    if (onInterrupt_) onInterrupt_();
  }
}

uint64_t TConsoleInterrupt::Count() { return gPresses.load(); }

void TConsoleInterrupt::Rearm() { gPending.store(false); }

bool TConsoleInterrupt::Pending() { return gPending.load(); }

void CancelOnInterrupt(TForm1& form) {
  if (!form.ScanControl.Enabled(TScanButton::ButtonCancel)) TConsoleInterrupt::EndProgram();
  form.ButtonCancelClick();
  // Not confirmed: the next Ctrl-C asks again. Confirmed: a second one ends the program.
  if (!form.Aborted()) TConsoleInterrupt::Rearm();
}

void TConsoleInterrupt::EndProgram() {
  RestoreDefaultAction();
  ::raise(SIGINT);
  std::_Exit(130);  // only if SIGINT is blocked on this thread
}

}  // namespace tw
