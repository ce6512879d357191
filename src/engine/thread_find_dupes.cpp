#include "engine/thread_find_dupes.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "engine/early_reads.h"
#include "engine/fp_sorted_by_date.h"
#include "engine/fp_sorted_by_filename.h"
#include "engine/fp_sorted_by_size.h"
#include "engine/tw_status_server.h"
#include "engine/tw_thread_manager.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/delphi_format.h"

namespace tw {

namespace {

constexpr uint8_t kNoRank = 255;

// Primary and secondary rank by code 0..6.
constexpr std::array<uint8_t, 7> kPrimaryRank{kNoRank, 0, 4, 1, 5, 3, 2};
constexpr std::array<uint8_t, 7> kSecondaryRank{kNoRank, 0, 2, 1, 3, 4, 5};

// The start line goes to the debug channel, which is standard error when asked for.
void DebugTrace(const std::string& line) {
  if (std::getenv("TW_DEBUG_TRACE") == nullptr) return;
  std::fprintf(stderr, "%s\n", line.c_str());
}

// The code with the lowest rank, the earlier one on equal rank; taken out of the list.
uint8_t TakeBest(std::array<uint8_t, 3>& codes, const std::array<uint8_t, 7>& rank) {
  size_t best = codes.size();
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == ccNone) continue;
    if (best == codes.size() || rank[codes[i]] < rank[codes[best]]) best = i;
  }
  if (best == codes.size()) return ccNone;
  return std::exchange(codes[best], ccNone);
}

std::unique_ptr<TFPSorted> MakeSortedPool(uint8_t primary, const TWorkingCriteria& criteria,
                                          TSuspdSafeThread* thread, TTwStatusServer* status) {
  switch (primary) {
    case ccSizeExact:
    case ccSizeTolerant:
      return std::make_unique<TFPSortedBySize>(criteria, thread, status);
    case ccDateExact:
    case ccDateTolerant:
    case ccDateParts:
      return std::make_unique<TFPSortedByDate>(criteria, thread, status);
    default:
      return std::make_unique<TFPSortedByFilename>(criteria, thread, status);
  }
}

}  // namespace

uint8_t SizeCode(const TWorkingCriteria& criteria) {
  if (!criteria.Size) return ccNone;
  return criteria.Size->Tolerant ? ccSizeTolerant : ccSizeExact;
}

uint8_t DateCode(const TWorkingCriteria& criteria) {
  if (!criteria.Date) return ccNone;
  if (!criteria.Date->Complete) return ccDateParts;
  return criteria.Date->MayDiffer ? ccDateTolerant : ccDateExact;
}

uint8_t NameCode(const TWorkingCriteria& criteria) { return criteria.Name ? ccName : ccNone; }

TCriterionPlan PlanCriteria(const TWorkingCriteria& criteria) {
  std::array<uint8_t, 3> codes{SizeCode(criteria), DateCode(criteria), NameCode(criteria)};
  TCriterionPlan plan;
  plan.Primary = TakeBest(codes, kPrimaryRank);
  plan.Secondary[0] = TakeBest(codes, kSecondaryRank);
  plan.Secondary[1] = TakeBest(codes, kSecondaryRank);
  return plan;
}

std::unique_ptr<TFilePool> MakeFilePool(const TWorkingCriteria& criteria, TResultManager& resultList,
                                        TSuspdSafeThread* thread, TTwStatusServer* status) {
  const TCriterionPlan plan = PlanCriteria(criteria);
  if (plan.Primary == ccNone) {
    if (criteria.Content) return std::make_unique<TFPUnsorted>(criteria, thread, status);
    return std::make_unique<TFPPassThru>(resultList, criteria, thread, status);
  }
  auto pool = MakeSortedPool(plan.Primary, criteria, thread, status);
  // The comparators refer to the pool's own copy of the criteria.
  const TWorkingCriteria& own = pool->Criteria();
  pool->SetPrimary(TComparator(plan.Primary, own),
                   plan.Primary == ccSizeTolerant || plan.Primary == ccDateTolerant);
  for (size_t slot = 0; slot < plan.Secondary.size(); ++slot) {
    if (plan.Secondary[slot] != ccNone) pool->SetSecondary(slot, TComparator(plan.Secondary[slot], own));
  }
  return pool;
}

TThreadFindDupes::TThreadFindDupes(std::shared_ptr<TJobQueue> queue, TResultManager& resultList,
                                   TFindDupesCriteria criteria, TTwStatusServer& status, TTwThreadManager* manager)
    : TSuspdSafeThread("FindDupesThread"),
      queue_(std::move(queue)),
      resultList_(resultList),
      stored_(std::move(criteria)),
      status_(status),
      manager_(manager) {}

// The members go before the base class could wait for the body, so a body still running
// is stopped and waited for here. Normally the manager has already done so.
TThreadFindDupes::~TThreadFindDupes() {
  RequestCancel();
  WaitFor();
}

void TThreadFindDupes::Execute() {
  DebugTrace(Format("FindDupesThread: %x", {static_cast<uint32_t>(gettid())}));
  stage_ = fsStarted;
  try {
    if (!CheckStop()) {
      SetUp();
      stage_ = fsSetUp;
    }
    if (!CheckStop()) {
      Collect();
      stage_ = fsCollected;
    }
    if (!CheckStop()) Cut();
  } catch (...) {
    ReportWorkerCrash(status_, 2, stage_, std::current_exception());
  }
  // Whatever the pool still holds (after a cancel or a crash) is freed here, not when the
  // main thread gets round to freeing the thread.
  early_.reset();
  pool_.reset();
  queue_.reset();
  if (manager_ != nullptr) manager_->SetState(tmsFinished);
}

void TThreadFindDupes::SetUp() {
  criteria_ = MakeWorkingCriteria(stored_.Name ? &*stored_.Name : nullptr, stored_.Size ? &*stored_.Size : nullptr,
                                  stored_.Date ? &*stored_.Date : nullptr,
                                  stored_.Content ? &*stored_.Content : nullptr);
  pool_ = MakeFilePool(criteria_, resultList_, this, &status_);
  if (TEarlyReads::Worthwhile(criteria_)) early_ = std::make_unique<TEarlyReads>(*criteria_.Content);
}

void TThreadFindDupes::Collect() {
  if (!queue_ || !pool_) return;
  const std::stop_token stop = StopToken();
  TFileInfosPtr record = NextRecord(stop);
  while (record && !CheckStop() && (record->Flags & fiLibrary) == 0) {
    TFileInfos& fresh = *record;
    pool_->AddFresh(std::move(record));
    if (early_) early_->Add(fresh);  // the pool owns it now, until the comparison
    record = NextRecord(stop);
  }
  early_.reset();
  const int32_t fresh = pool_->FileCount();
  while (record && !CheckStop()) {
    pool_->AddLibrary(std::move(record));
    record = queue_->Pop(stop);
  }
  pool_->SetHasLibraryFiles(pool_->FileCount() > fresh);
}

TFileInfosPtr TThreadFindDupes::NextRecord(const std::stop_token& stop) {
  // Reading ahead only while no record waits: the walk's records come first.
  while (early_ && queue_->WouldWait() && !CheckStop() && early_->ReadNext()) {
  }
  return queue_->Pop(stop);
}

void TThreadFindDupes::Cut() {
  if (!pool_ || pool_->FileCount() <= 1) return;
  if (dynamic_cast<TFPPassThru*>(pool_.get()) == nullptr) LogMsg(logFindDoubles, 0);
  stage_ = fsFinishing;
  pool_->Finish(resultList_);
  stage_ = fsFinished;
}

}  // namespace tw
