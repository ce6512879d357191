#include "engine/tw_status_server.h"

#include <cstdio>
#include <utility>

#include "engine/tw_thread_manager.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/main_loop.h"

namespace tw {

// What the queued calls reach. Read and written on the main thread only: the calls run
// there and the server is made and destroyed there.
struct TTwStatusServer::TShared {
  TStatusWindow* Window;
  const TTwThreadManager* GroupingManager = nullptr;

  bool StatusAllowed() const {
    return GroupingManager == nullptr || GroupingManager->State() == tmsRunning;
  }
};

std::string CriteriaLetter(bool name, bool date, bool size, bool content) {
  const int sum = (name ? 1 : 0) + (date ? 2 : 0) + (size ? 4 : 0) + (content ? 8 : 0);
  return std::string(1, static_cast<char>('a' + sum));
}

std::string FormatWorkerCrashLine(int threadNumber, int stage, const TCrashState& state) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "thr %d, prgr %d:%d/%d, ver %x, set ", threadNumber, stage,
                static_cast<int>(state.Position), static_cast<int>(state.Range),
                static_cast<unsigned>(state.Version));
  return buffer + state.CriteriaLetter;
}

TTwStatusServer::TTwStatusServer(TMainLoop& loop, TStatusWindow& window)
    : loop_(loop), reporter_(window.Reporter()), shared_(std::make_shared<TShared>(TShared{&window})) {}

TTwStatusServer::~TTwStatusServer() = default;

void TTwStatusServer::SetGroupingManager(const TTwThreadManager* manager) {
  if (shared_) shared_->GroupingManager = manager;
}

void TTwStatusServer::Detach() { shared_.reset(); }

void TTwStatusServer::PostStatus(int index) { PostToWindow(index, std::nullopt); }

void TTwStatusServer::PostStatus(int index, std::string path) {
  PostToWindow(index, std::move(path));
}

void TTwStatusServer::PostToWindow(int index, std::optional<std::string> path) {
  std::weak_ptr<TShared> target = shared_;
  // The path travels inside the call and is released with it, shown or dropped.
  loop_.Post([target, index, path = std::move(path)] {
    auto shared = target.lock();
    if (!shared || !shared->StatusAllowed()) return;
    shared->Window->ShowStatusText(index, path);
  });
}

void TTwStatusServer::PostTask(int task) {
  std::weak_ptr<TShared> target = shared_;
  loop_.Post([target, task = task & 0x7F] {
    auto shared = target.lock();
    if (!shared || !shared->StatusAllowed()) return;
    shared->Window->StartAnimation(task);
  });
}

void TTwStatusServer::SetRange(int32_t n) {
  position_.store(0, std::memory_order_relaxed);
  range_.store(n, std::memory_order_relaxed);
  std::weak_ptr<TShared> target = shared_;
  loop_.Send([target, n] {
    if (auto shared = target.lock()) shared->Window->ResetProgress(n);
  });
}

void TTwStatusServer::SetReduced(bool reduced) {
  if (reduced_.exchange(reduced) == reduced) return;
  if (!reduced) return;
  const uint8_t task = Task();
  if (task != tkIdle) PostStatus(task);
}

TCrashState TTwStatusServer::QueryCrashState() {
  TCrashState state;
  state.Position = Position();
  state.Range = Range();
  state.Version = kProgramVersion;
  std::weak_ptr<TShared> target = shared_;
  loop_.Send([target, &state] {
    if (auto shared = target.lock()) shared->Window->FillCrashState(state);
  });
  return state;
}

void TTwStatusServer::ReportException(const TExceptionReport& report) {
  std::weak_ptr<TShared> target = shared_;
  loop_.Send([target, &report] {
    if (auto shared = target.lock()) shared->Window->ShowExceptionReport(report);
  });
}

void ReportWorkerCrash(TTwStatusServer& server, int threadNumber, int stage,
                       const std::exception_ptr& error) noexcept {
  try {
    const TCrashState state = server.QueryCrashState();
    // The report's thread line carries the crash line.
    auto logged = MakeExceptionReport(error, FormatWorkerCrashLine(threadNumber, stage, state));
    // The log entry owns its report for as long as the log lives; the window gets a copy
    // of its own, so neither depends on the other's lifetime.
    const TExceptionReport shown = *logged;
    LogMsgExcept(logUnhandledException, {shown.Message()}, std::move(logged));
    server.Reporter().Show(TNotice(logPleaseMailLog));
    server.ReportException(shown);
  } catch (...) {
    // The crash path itself failed (the log, the format of a replaced text): the worker
    // still has to end normally, so nothing may leave here.
  }
}

}  // namespace tw
