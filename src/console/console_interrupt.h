#pragma once
// Ctrl-C as the Cancel button. The signal handler only counts the press and writes a byte
// to a pipe; a thread of its own reads the pipe and hands the press on, so everything the
// press does runs on ordinary threads. A press that comes while the previous one is still
// being dealt with (its question open, or its cancel under way) ends the program at once,
// as Ctrl-C does by default.
#include <signal.h>

#include <cstdint>
#include <functional>
#include <thread>

namespace tw {

class TForm1;

class TConsoleInterrupt {
 public:
  // Installs the SIGINT handler; onInterrupt runs on the reading thread after each press
  // that is not a repeated one. One instance at a time.
  explicit TConsoleInterrupt(std::function<void()> onInterrupt);
  // Puts back the handler there was before.
  ~TConsoleInterrupt();
  TConsoleInterrupt(const TConsoleInterrupt&) = delete;
  TConsoleInterrupt& operator=(const TConsoleInterrupt&) = delete;

  // Presses so far; a question that sees this change while it waits was interrupted.
  static uint64_t Count();
  // The press being dealt with is done (the cancel was not confirmed): the next one asks
  // again instead of ending the program.
  static void Rearm();
  // A press is being dealt with: the next one ends the program.
  static bool Pending();
  // Ends the program as an unhandled Ctrl-C does: killed by SIGINT (status 130 in a shell).
  [[noreturn]] static void EndProgram();

 private:
  void ReadPresses();

  std::function<void()> onInterrupt_;
  struct sigaction previous_ {};
  int pipe_[2] = {-1, -1};
  std::thread reader_;
};

// What a Ctrl-C does, on the main thread: during a scan or a file action it is the
// window's Cancel button (askReallyAbort, the scan paused meanwhile); with nothing to
// cancel it ends the program as Ctrl-C always does.
void CancelOnInterrupt(TForm1& form);

}  // namespace tw
