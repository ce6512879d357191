#pragma once
// Which of the name, size and date criteria a file pool sorts by and which two decide
// within its groups of equal key.
#include <array>
#include <cstdint>

#include "engine/criteria.h"
#include "engine/file_pool.h"

namespace tw {

// Codes of the active size, date and name criteria (0 when off).
uint8_t SizeCode(const TWorkingCriteria& criteria);
uint8_t DateCode(const TWorkingCriteria& criteria);
uint8_t NameCode(const TWorkingCriteria& criteria);

// Which criterion the pool sorts by and which two decide inside its groups.
struct TCriterionPlan {
  uint8_t Primary = ccNone;
  std::array<uint8_t, 2> Secondary{ccNone, ccNone};
  bool operator==(const TCriterionPlan&) const = default;
};
TCriterionPlan PlanCriteria(const TWorkingCriteria& criteria);

}  // namespace tw
