#pragma once
// Checking or unchecking, in one step, every listed file that meets a set of conditions
// (name mask, folder mask, date range, size range, selected rows only). The dialog that
// collects those conditions is ui/check_by_criteria_model.h.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/mask.h"
#include "results/result_list.h"

namespace tw {

// Criterion bits of TCheckCriteria::Criteria.
enum : uint8_t {
  ccNameMask = 0x01,
  ccPathMask = 0x02,
  ccDateRange = 0x04,
  ccSizeRange = 0x08,
};

// One check operation's conditions; fields whose bit is clear are not read. A record with
// no bit set matches every entry (every selected one with SelectedOnly).
struct TCheckCriteria {
  uint8_t Criteria = 0;
  bool SelectedOnly = false;
  std::optional<TMask> NameMask;  // present exactly when ccNameMask is set
  std::optional<TMask> PathMask;  // matched against the whole folder, trailing "/" included
  uint64_t MinSize = 0;           // bytes, both bounds inclusive
  uint64_t MaxSize = 0;
  uint64_t DateFrom = 0;          // local FILETIME, both bounds inclusive
  uint64_t DateTo = 0;

  // Compile the mask and set its bit; false, leaving the record as it was, for an empty or
  // malformed mask.
  [[nodiscard]] bool SetNameMask(std::string_view text);
  [[nodiscard]] bool SetPathMask(std::string_view text);
  // Set the range and its bit, putting the bounds in order; true when they were swapped.
  bool SetSizeRange(uint64_t low, uint64_t high);
  bool SetDateRange(uint64_t from, uint64_t to);
};

bool MatchesCriteria(const TResultEntry& entry, const TCheckCriteria& criteria);
// Check or Uncheck on every matching entry; virtual entries refuse to be checked but do get
// unchecked. Takes the list's lock.
void CheckByCriteria(TResultList& list, bool check, const TCheckCriteria& criteria);

// The criterion words of the "checkbycriteria" command: "文件名" name mask, "路径" path
// mask, "大小" size range, "日期" date range; 0 for any other word.
uint8_t CriterionFromWord(std::string_view word);

// "All files of this folder": a path mask made from the folder as it stands, mask
// characters keeping their meaning. A folder whose name does not compile as a mask (an
// unclosed "[") is matched literally instead.
TCheckCriteria FolderCriteria(std::string_view folder, bool selectedOnly);

}  // namespace tw
