/*
 * Turns a TScanRequest into a TScanPlan and runs one scan on two worker managers: a browse worker
 * that pushes records into a shared job queue, and a grouping worker that drains it into a
 * TResultManager. Start attaches both workers, which the managers free after their end notices;
 * only the grouping worker's notice ends the run, through Finished. Finished cancels any
 * enumeration left, stops the clock and hands control to the caller's notice. Wait pumps the main
 * loop so that those notices can run while a caller blocks, and FormatElapsed renders the logged
 * duration.
 */
#include "engine/scan_request.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/job_queue.h"
#include "engine/tw_status_server.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "messages/tw_log.h"
#include "platform/file_time.h"
#include "platform/locale_info.h"
#include "platform/main_loop.h"

namespace tw {

namespace {

// Copies each entry with its state and path into the browse settings' list, keeping list order.
void FillDirectories(const std::vector<TDir>& list, TDirectories& out) {
  for (const TDir& entry : list) out.Add(entry.State, entry.Path);
}

// Lets the filter builders tell an unset criterion (null) from one set to default values.
template <typename T>
const T* OrNull(const std::optional<T>& value) {
  return value ? &*value : nullptr;
}

}  // namespace

// When content comparison is off, a default TContentCriterion is passed so that the call still
// gets a record.
uint8_t TScanRequest::ScanCriteria() const {
  return MakeScanCriteria(Criteria.Name.has_value(), Criteria.Size.has_value(), Criteria.Date.has_value(),
                          Criteria.Content.has_value(), Criteria.Content.value_or(TContentCriterion()));
}

// With no criterion on, the bits are 0 and CriteriaSelected is false, so the browse worker lists
// every file, non-regular ones included; the size filter sees the content criterion and the name
// filter the name criterion, each null when off.
TScanPlan PlanScan(const TScanRequest& request) {
  TScanPlan plan;
  FillDirectories(request.FreshList, plan.Browse.FreshList);
  FillDirectories(request.LibraryList, plan.Browse.LibraryList);
  plan.Browse.ScanArchives = request.ScanArchives;
  plan.ScanCriteria = request.ScanCriteria();
  plan.Browse.CriteriaSelected = plan.ScanCriteria != 0;
  plan.Browse.AttribFilter = BuildAttribFilter(request.Attributes);
  plan.Browse.SizeFilter = BuildSizeFilter(request.Sizes, OrNull(request.Criteria.Content));
  plan.Browse.NameFilter = BuildNameFilter(request.LimitMasks, request.ExcludeMasks, OrNull(request.Criteria.Name));
  plan.Criteria = request.Criteria;
  plan.ReducedStatus = request.ReducedStatus;
  return plan;
}

std::string FormatElapsed(double days) {
  if (!(days > 0)) days = 0;  // also NaN: a clock set back must not give garbage
  // Whole milliseconds first: truncating each binary fraction in turn would show
  // 3 min 15 s as 03:14.
  const auto total = static_cast<long long>(std::llround(std::min(days, 1e9) * 86400000.0));
  const long long d = total / 86400000;
  const int h = static_cast<int>(total / 3600000 % 24);
  const int m = static_cast<int>(total / 60000 % 60);
  const int s = static_cast<int>(total / 1000 % 60);
  const int ms = static_cast<int>(total % 1000);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2d:%.2d", m, s);
  std::string text = buffer;
  // Once minutes, hours or days are non-zero, milliseconds are dropped; the hour field appears as
  // soon as there are hours or days.
  if (m != 0 || h != 0 || d != 0) {
    if (h > 0 || d > 0) {
      std::snprintf(buffer, sizeof buffer, "%.2d:", h);
      text = buffer + text;
    }
    if (d > 0) text = std::to_string(d) + "d, " + text;
    return text;
  }
  // Zero-padded to three digits, so 42 ms shows as 042.
  std::snprintf(buffer, sizeof buffer, "\"%.3d", ms);
  return text + buffer;
}

TScanRun::TScanRun(TMainLoop& loop, TTwStatusServer& status)
    : loop_(loop),
      status_(status),
      browseManager_(std::make_unique<TTwThreadManager>(loop)),
      findDupesManager_(std::make_unique<TTwThreadManager>(loop)) {
  // From here until destruction, the status server judges whether texts pass by this run's
  // grouping manager.
  status_.SetGroupingManager(findDupesManager_.get());
}

TScanRun::~TScanRun() {
  // The status server must not ask a freed manager; the grouping worker ends first, as
  // it always has.
  status_.SetGroupingManager(nullptr);
  findDupesManager_.reset();
  browseManager_.reset();
}

bool TScanRun::Start(TScanPlan plan, TResultManager& results, std::function<void()> onFinished) {
  // Setting running_ first makes a second Start return false until Finished clears it.
  if (running_) return false;
  running_ = true;
  onFinished_ = std::move(onFinished);
  TTwLog::Instance().AddSeparator();
  status_.SetReduced(plan.ReducedStatus);

  // The queue is the only link between the workers, and both share its ownership: browse pushes
  // record chains and, at its end, an end mark; grouping pops them.
  auto queue = std::make_shared<TJobQueue>();
  auto browse =
      std::make_unique<TThreadBrowse>(std::move(plan.Browse), queue, status_, browseManager_.get());
  // The browse worker's end is only acknowledged on its manager; it does not end the run.
  browse->SetOnTerminate([this] { browseManager_->AcknowledgeEnd(); });
  browse->SetFreeOnTerminate(true);
  browseManager_->Attach(std::move(browse));

  auto dupes = std::make_unique<TThreadFindDupes>(queue, results, std::move(plan.Criteria), status_,
                                                  findDupesManager_.get());
  dupes->SetOnTerminate([this] { Finished(); });
  dupes->SetFreeOnTerminate(true);
  findDupesManager_->Attach(std::move(dupes));

  start_ = std::chrono::steady_clock::now();
  LogMsgFmt(logStartScan, {FormatShortDate(FileTimeToLocalFileTime(CurrentFileTime()))}, 0);
  browseManager_->Run();
  findDupesManager_->Run();
  return true;
}

void TScanRun::Pause() {
  browseManager_->Pause();
  findDupesManager_->Pause();
}

void TScanRun::Resume() {
  browseManager_->Run();
  findDupesManager_->Run();
}

void TScanRun::Cancel() {
  browseManager_->Cancel();
  findDupesManager_->Cancel();
}

void TScanRun::Finished() {
  findDupesManager_->AcknowledgeEnd();
  // Nothing happens when the enumeration has ended already.
  browseManager_->Cancel();
  end_ = std::chrono::steady_clock::now();
  running_ = false;
  // Elapsed is read after running_ is cleared, so it uses end_; seconds divided by 86400 give the
  // days FormatElapsed expects.
  LogMsgFmt(logScanFinished, {FormatElapsed(Elapsed().count() / 86400.0)}, 0);
  // The notice may start the next scan, which sets its own notice.
  const std::function<void()> notice = std::move(onFinished_);
  onFinished_ = nullptr;
  if (notice) notice();
}

std::chrono::duration<double> TScanRun::Elapsed() const {
  return (running_ ? std::chrono::steady_clock::now() : end_) - start_;
}

bool TScanRun::Wait(std::chrono::milliseconds timeout, const std::function<void()>& tick) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  auto nextTick = start + std::chrono::milliseconds(200);
  // Each slice of up to 50 ms lets the main loop run the end notice, which clears running_; tick
  // follows 200 ms after the previous tick, not on a fixed grid.
  while (running_) {
    loop_.RunPending(std::chrono::milliseconds(50));
    const auto now = clock::now();
    if (now >= nextTick) {
      if (tick) tick();
      nextTick = now + std::chrono::milliseconds(200);
    }
    // running_ is read again after the slice, so a scan that ended during it counts as ended; a
    // timeout can be exceeded by up to one slice.
    if (timeout.count() > 0 && now - start >= timeout && running_) return false;
  }
  return true;
}

}  // namespace tw
