#pragma once
// The summary labels of the comparison options page: what each stored criterion record
// holds, in words of the catalogue. Recomputed from the records, never parsed back.
#include <string>

#include "engine/criteria.h"

namespace tw {

std::string NameCriterionSummary(const TNameCriterion& record);
std::string SizeCriterionSummary(const TSizeCriterion& record);
std::string DateCriterionSummary(const TDateCriterion& record);
std::string ContentCriterionSummary(const TContentCriterion& record);

}  // namespace tw
