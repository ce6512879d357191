#pragma once
// The grouping thread: takes the file records of a scan from the job queue as the
// enumeration produces them, pools them by the best primary criterion, and once the input
// has ended cuts the pool into sets for the result list (or for the content comparer,
// which splits them further by content first).
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/criteria.h"
#include "engine/criterion_plan.h"
#include "engine/file_pool.h"
#include "engine/job_queue.h"
#include "engine/result_manager.h"
#include "engine/suspd_safe_thread.h"

namespace tw {

class TTwStatusServer;
class TTwThreadManager;
class TEarlyReads;

// The pool for these criteria, with its comparators set. Without any name, size or date
// criterion: a single list when content is compared, otherwise a pass-through to resultList.
std::unique_ptr<TFilePool> MakeFilePool(const TWorkingCriteria& criteria, TResultManager& resultList,
                                        TSuspdSafeThread* thread, TTwStatusServer* status);

// The stored criteria records of the criteria that are on; copied when the thread is made,
// so the main window may edit its own records while the scan runs.
struct TFindDupesCriteria {
  std::optional<TNameCriterion> Name;
  std::optional<TSizeCriterion> Size;
  std::optional<TDateCriterion> Date;
  std::optional<TContentCriterion> Content;
};

// Progress stages of the crash line.
enum : int { fsStarted = 1, fsSetUp = 2, fsCollected = 3, fsFinishing = 4, fsFinished = 5 };

class TThreadFindDupes : public TSuspdSafeThread {
 public:
  // queue is shared with the enumeration; resultList and status must outlive the thread;
  // manager (may be null) is set to finished at the end of the body.
  TThreadFindDupes(std::shared_ptr<TJobQueue> queue, TResultManager& resultList, TFindDupesCriteria criteria,
                   TTwStatusServer& status, TTwThreadManager* manager);
  ~TThreadFindDupes() override;

 protected:
  void Execute() override;

 private:
  void SetUp();
  void Collect();
  TFileInfosPtr NextRecord(const std::stop_token& stop);
  void Cut();

  std::shared_ptr<TJobQueue> queue_;
  TResultManager& resultList_;
  const TFindDupesCriteria stored_;
  TWorkingCriteria criteria_;
  TTwStatusServer& status_;
  TTwThreadManager* manager_;
  std::unique_ptr<TFilePool> pool_;
  std::unique_ptr<TEarlyReads> early_;
  std::atomic<int> stage_{fsStarted};
};

}  // namespace tw
