#include "results/check_criteria.h"

#include <algorithm>
#include <utility>

namespace tw {

namespace {

std::optional<TMask> CompileMask(std::string_view text) {
  if (text.empty() || !IsValidMask(text)) return std::nullopt;
  return TMask(text);
}

// Every mask character in a set of its own, so the text matches only itself.
std::string LiteralMask(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    if (c == '[' || c == '*' || c == '?') {
      out.append("[").append(1, c).append("]");
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The record

bool TCheckCriteria::SetNameMask(std::string_view text) {
  auto mask = CompileMask(text);
  if (!mask) return false;
  NameMask = std::move(mask);
  Criteria |= ccNameMask;
  return true;
}

bool TCheckCriteria::SetPathMask(std::string_view text) {
  auto mask = CompileMask(text);
  if (!mask) return false;
  PathMask = std::move(mask);
  Criteria |= ccPathMask;
  return true;
}

bool TCheckCriteria::SetSizeRange(uint64_t low, uint64_t high) {
  MinSize = std::min(low, high);
  MaxSize = std::max(low, high);
  Criteria |= ccSizeRange;
  return low > high;
}

bool TCheckCriteria::SetDateRange(uint64_t from, uint64_t to) {
  DateFrom = std::min(from, to);
  DateTo = std::max(from, to);
  Criteria |= ccDateRange;
  return from > to;
}

bool MatchesCriteria(const TResultEntry& entry, const TCheckCriteria& criteria) {
  const uint8_t bits = criteria.Criteria;
  if (criteria.SelectedOnly && !entry.Has(reSelected)) return false;
  // A criterion without its mask cannot be met: matching everything instead would check
  // files the user never meant.
  if ((bits & ccNameMask) != 0 && (!criteria.NameMask || !criteria.NameMask->Matches(entry.Name))) {
    return false;
  }
  if ((bits & ccPathMask) != 0 &&
      (!criteria.PathMask || !criteria.PathMask->Matches(entry.Path.view()))) {
    return false;
  }
  if ((bits & ccDateRange) != 0 && (entry.Date < criteria.DateFrom || entry.Date > criteria.DateTo)) {
    return false;
  }
  if ((bits & ccSizeRange) != 0) return criteria.MinSize <= entry.Size && entry.Size <= criteria.MaxSize;
  return true;
}

void CheckByCriteria(TResultList& list, bool check, const TCheckCriteria& criteria) {
  list.CheckMatching(check, [&criteria](const TResultEntry& e) { return MatchesCriteria(e, criteria); });
}

uint8_t CriterionFromWord(std::string_view word) {
  if (word == "文件名") return ccNameMask;
  if (word == "路径") return ccPathMask;
  if (word == "大小") return ccSizeRange;
  if (word == "日期") return ccDateRange;
  return 0;
}

TCheckCriteria FolderCriteria(std::string_view folder, bool selectedOnly) {
  TCheckCriteria criteria;
  criteria.SelectedOnly = selectedOnly;
  // A folder name that is no mask is taken literally; an empty folder text compiles to
  // nothing either way, and the bit is kept so that nothing matches.
  if (!criteria.SetPathMask(folder)) static_cast<void>(criteria.SetPathMask(LiteralMask(folder)));
  criteria.Criteria |= ccPathMask;
  return criteria;
}

}  // namespace tw
