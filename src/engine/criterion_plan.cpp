/*
 * Maps the active size, date and name criteria to codes, then picks the primary by one rank table
 * and two secondaries by another. Each pick removes its code, so no code appears twice, and
 * missing criteria leave ccNone.
 */
#include "engine/criterion_plan.h"

#include <utility>

namespace tw {

namespace {

constexpr uint8_t kNoRank = 255;

// Primary and secondary rank by code 0..6.
constexpr std::array<uint8_t, 7> kPrimaryRank{kNoRank, 0, 4, 1, 5, 3, 2};
constexpr std::array<uint8_t, 7> kSecondaryRank{kNoRank, 0, 2, 1, 3, 4, 5};

// The code with the lowest rank, the earlier one on equal rank; taken out of the list.
uint8_t TakeBest(std::array<uint8_t, 3>& codes, const std::array<uint8_t, 7>& rank) {
  // best stays at codes.size() until a code is found. The strict < keeps the earlier code on equal
  // rank, and ccNone (code 0) is skipped before it indexes a table.
  size_t best = codes.size();
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == ccNone) continue;
    if (best == codes.size() || rank[codes[i]] < rank[codes[best]]) best = i;
  }
  if (best == codes.size()) return ccNone;
  return std::exchange(codes[best], ccNone);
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
  // For example, codes {1, 6, 0} give primary 1 (rank 0 against 2), first secondary 6, and second
  // secondary ccNone.
  std::array<uint8_t, 3> codes{SizeCode(criteria), DateCode(criteria), NameCode(criteria)};
  TCriterionPlan plan;
  plan.Primary = TakeBest(codes, kPrimaryRank);
  plan.Secondary[0] = TakeBest(codes, kSecondaryRank);
  plan.Secondary[1] = TakeBest(codes, kSecondaryRank);
  return plan;
}

}  // namespace tw
