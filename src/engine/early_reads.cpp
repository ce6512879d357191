#include "engine/early_reads.h"

#include "engine/content_read_ahead.h"
#include "engine/criterion_plan.h"

namespace tw {

bool TEarlyReads::Worthwhile(const TWorkingCriteria& criteria) {
  // With a name or date criterion beside the size, two files of one size may never meet.
  return criteria.Content.has_value() && PlanCriteria(criteria) == TCriterionPlan{ccSizeExact, {ccNone, ccNone}};
}

void TEarlyReads::Add(TFileInfos& record) {
  if (record.Size == 0 || (record.Flags & (fiLibrary | fiVirtual)) != 0) return;
  const auto [first, inserted] = firstOfSize_.try_emplace(record.Size, &record);
  if (inserted) return;
  if (first->second != nullptr) {
    waiting_.push_back(first->second);
    first->second = nullptr;
  }
  waiting_.push_back(&record);
}

bool TEarlyReads::ReadNext() {
  if (next_ == waiting_.size()) return false;
  TContentReadAhead::ReadEarly(criterion_, *waiting_[next_++]);
  return true;
}

}  // namespace tw
