#pragma once
// How the workers report to the main window: status texts and task changes are posted
// (a worker never waits for the screen); the progress range, the crash state and
// exception reports are sent (the worker waits until the main thread has handled them).
// The progress position is a counter the main window polls.
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "messages/exception_report.h"
#include "messages/report.h"

namespace tw {

class TMainLoop;
class TTwThreadManager;

// The program's version number as the crash state reports it.
inline constexpr uint16_t kProgramVersion = 416;

// Current task of a scan: the catalogue index of its own status text.
enum : uint8_t { tkIdle = 15, tkCreatingFileList = 16, tkComparing = 19 };
// Animations started by PostTask.
enum : int { atFolderSearch = 0, atFileSearch = 1 };

// Filled by the main window for a crashed worker's report.
struct TCrashState {
  int32_t Position = 0;
  int32_t Range = 0;
  uint16_t Version = 0;
  std::string CriteriaLetter;  // "a" .. "p"
};

// "a" plus name 1, date 2, size 4, content 8.
std::string CriteriaLetter(bool name, bool date, bool size, bool content);
// "thr <n>, prgr <stage>:<position>/<range>, ver <hex>, set <letter>".
std::string FormatWorkerCrashLine(int threadNumber, int stage, const TCrashState& state);

// The main window's side. Every call arrives on the main thread, but for Reporter.
class TStatusWindow {
 public:
  virtual ~TStatusWindow() = default;
  // Asked once, when the server is made; the workers tell the person through it from their
  // own threads, so it must be safe on any thread and outlive them.
  virtual TReporter& Reporter() = 0;
  // path is absent for the catalogue text alone.
  virtual void ShowStatusText(int index, const std::optional<std::string>& path) = 0;
  virtual void StartAnimation(int task) = 0;
  // Progress bar to 0 with this maximum, "0%", last shown position and percentage forgotten.
  virtual void ResetProgress(int32_t range) = 0;
  virtual void FillCrashState(TCrashState& state) = 0;
  virtual void ShowExceptionReport(const TExceptionReport& report) = 0;
};

class TTwStatusServer {
 public:
  // loop and window must outlive the server; calls still queued when the server is
  // destroyed do nothing.
  TTwStatusServer(TMainLoop& loop, TStatusWindow& window);
  ~TTwStatusServer();

  TTwStatusServer(const TTwStatusServer&) = delete;
  TTwStatusServer& operator=(const TTwStatusServer&) = delete;

  // Status texts and task changes reach the window only while this manager (the
  // grouping's) is running; null lets everything through.
  void SetGroupingManager(const TTwThreadManager* manager);
  // Calls still queued, and those the workers queue from now on, reach nothing: the window
  // and the grouping manager they refer to are about to go.
  void Detach();

  void PostStatus(int index);
  void PostStatus(int index, std::string path);
  void PostTask(int task);

  // Position to 0, range to n; waits until the window has reset its progress bar.
  void SetRange(int32_t n);
  // One writer at a time (the enumeration, later the grouping); the main window reads.
  void Advance(int32_t n) { position_.fetch_add(n, std::memory_order_relaxed); }
  int32_t Position() const { return position_.load(std::memory_order_relaxed); }
  int32_t Range() const { return range_.load(std::memory_order_relaxed); }

  // The current task (tkIdle, tkCreatingFileList, tkComparing).
  void SetTask(uint8_t task) { task_.store(task, std::memory_order_relaxed); }
  uint8_t Task() const { return task_.load(std::memory_order_relaxed); }

  // Switching the reduced display on while a task is current replaces a detailed status
  // line by the task's own text at once.
  void SetReduced(bool reduced);
  bool Reduced() const { return reduced_.load(std::memory_order_relaxed); }

  // Asks the main window for its state. When the main loop no longer runs calls, the
  // server's own position and range and the version are all there is.
  TCrashState QueryCrashState();
  // Waits until the main window has shown the report.
  void ReportException(const TExceptionReport& report);
  // What a worker has to tell the person; called on the worker's thread.
  TReporter& Reporter() { return reporter_; }

 private:
  struct TShared;
  void PostToWindow(int index, std::optional<std::string> path);

  TMainLoop& loop_;
  TReporter& reporter_;
  std::shared_ptr<TShared> shared_;
  std::atomic<int32_t> position_{0};
  std::atomic<int32_t> range_{0};
  std::atomic<uint8_t> task_{tkIdle};
  std::atomic<bool> reduced_{false};
};

// The crash path of a worker body, for its catch block: asks for the crash state, logs
// logUnhandledException with the exception's message and a report carrying the crash
// line, logs logPleaseMailLog, and hands a report to the main window. Never throws.
void ReportWorkerCrash(TTwStatusServer& server, int threadNumber, int stage,
                       const std::exception_ptr& error) noexcept;

}  // namespace tw
