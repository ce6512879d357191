#include "results/result_sorter.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tw {

namespace {

constexpr uint8_t kKeyPart = 0x47;  // the key without the direction bit; 0x40 = unsorted
constexpr uint8_t kFingerprintCriterion = 0x10;

// Sorting moves entries between rows; the view's selection notifications would otherwise
// copy the old row's state onto the new entry.
class TSortingFlag {
 public:
  explicit TSortingFlag(TResultList& list) : list_(list) { list_.SetSorting(true); }
  ~TSortingFlag() { list_.SetSorting(false); }
  TSortingFlag(const TSortingFlag&) = delete;
  TSortingFlag& operator=(const TSortingFlag&) = delete;

 private:
  TResultList& list_;
};

class TBusyCursor {
 public:
  explicit TBusyCursor(TUserInterface* ui) : ui_(ui) {
    if (ui_ != nullptr) ui_->SetBusyCursor(true);
  }
  ~TBusyCursor() {
    if (ui_ != nullptr) ui_->SetBusyCursor(false);
  }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  TUserInterface* ui_;
};

// A repeated ascending request for the current key reverses the order.
uint8_t NextSortKey(uint8_t current, uint8_t key) {
  if ((key & rkDescending) != 0 || (current & kKeyPart) != key) return key;
  return static_cast<uint8_t>(current ^ rkDescending);
}

void SetDark(TResultEntry& entry, bool dark) {
  entry.Flags = static_cast<uint8_t>(dark ? (entry.Flags | reDark) : (entry.Flags & ~reDark));
}

// Lays the display out set by set in the order the files were found (a chain holds them
// newest first). Returns false, leaving the display alone, when the chains do not account
// for exactly the listed entries, so that no entry can drop out of the display.
bool RebuildFromSets(TResultList& list) {
  const size_t count = static_cast<size_t>(list.Count());
  std::vector<TResultEntry*> order;
  order.reserve(count);
  std::vector<TResultEntry*> chain;
  std::vector<size_t> setStarts;
  for (int set = 0; set < list.SetCount(); ++set) {
    chain.clear();
    for (TResultEntry* e = list.SetHead(set); e != nullptr; e = e->NextInSet) {
      if (order.size() + chain.size() >= count) return false;
      chain.push_back(e);
    }
    if (chain.empty()) continue;
    setStarts.push_back(order.size());
    order.insert(order.end(), chain.rbegin(), chain.rend());
  }
  if (order.size() != count) return false;

  setStarts.push_back(count);
  for (size_t s = 0; s + 1 < setStarts.size(); ++s) {
    for (size_t i = setStarts[s]; i < setStarts[s + 1]; ++i) SetDark(*order[i], s % 2 == 0);
  }
  const auto items = list.MutableItems();
  std::copy(order.begin(), order.end(), items.begin());
  return true;
}

void SortWithinGroups(TResultList& list) {
  const auto items = list.MutableItems();
  const int count = static_cast<int>(items.size());
  for (int first = 0; first < count;) {
    const int last = list.GroupLast(first);
    if (last > first) QuickSortEntries(items, first, last, list.SortKey());
    first = last + 1;
  }
}

void Regroup(TResultList& list, uint8_t key) {
  list.SetGroupKey(static_cast<uint8_t>(key & kKeyPart));
  if (key == rkDupeSet && RebuildFromSets(list)) return;
  // Also the way out when the chains disagree with the display: grouping by set number
  // keeps every entry and still shows one set per group.
  const uint8_t sortKey = key == rkDupeSet ? static_cast<uint8_t>(rkDupeSet) : list.SortKey();
  const auto items = list.MutableItems();
  QuickSortEntries(items, 0, static_cast<int>(items.size()) - 1, sortKey);
  list.MarkGroups();
}

void ReapplySelection(TResultList& list, const std::vector<bool>& wasSelected) {
  TResultView* view = list.View();
  if (view == nullptr) return;
  const auto items = list.Items();
  for (size_t i = 0; i < items.size(); ++i) {
    const bool selected = items[i]->Has(reSelected);
    if (selected != wasSelected[i]) view->SetRowSelected(static_cast<int>(i), selected);
  }
}

}  // namespace

void QuickSortEntries(std::span<TResultEntry*> items, int lo, int hi, uint8_t key) {
  if (lo < 0 || hi < lo || static_cast<size_t>(hi) >= items.size()) return;
  // The ranges still to sort, innermost last: the same order a recursive version would
  // take (the left part fully before the right one, which matters because the two parts
  // can share their boundary entry), but a million entries cannot exhaust the stack.
  std::vector<std::pair<int, int>> pending{{lo, hi}};
  while (!pending.empty()) {
    const auto [left, right] = pending.back();
    pending.pop_back();
    int i = left;
    int j = right;
    const TResultEntry& pivot = *items[static_cast<size_t>(left + (right - left) / 2)];
    while (j > i) {
      while (i < right && CompareEntries(*items[static_cast<size_t>(i)], pivot, key) < 0) ++i;
      while (j > left && CompareEntries(*items[static_cast<size_t>(j)], pivot, key) > 0) --j;
      if (i <= j) {
        std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(j)]);
        ++i;
        --j;
      }
    }
    if (i < right) pending.emplace_back(i, right);
    if (j > left) pending.emplace_back(left, j);
  }
}

void Sort(TResultList& list, uint8_t key, bool regroup) {
  list.SetSortKey(NextSortKey(list.SortKey(), key));
  TSortingFlag sorting(list);
  const auto before = list.Items();
  std::vector<bool> wasSelected(before.size());
  for (size_t i = 0; i < before.size(); ++i) wasSelected[i] = before[i]->Has(reSelected);

  if (regroup) {
    Regroup(list, key);
  } else {
    SortWithinGroups(list);
  }
  ReapplySelection(list, wasSelected);
}

bool RequestSort(TResultList& list, uint8_t key, bool regroup, uint8_t scanCriteria,
                 TUserInterface* ui) {
  if (list.Count() < 2) return false;
  if ((key & 0x7F) == rkCrc && (scanCriteria & kFingerprintCriterion) == 0) return false;

  TBusyCursor busy(ui);
  TResultView* view = list.View();
  const int focused = view != nullptr ? view->FocusedRow() : -1;
  const TResultEntry* focusedEntry =
      focused > 0 && focused < list.Count() ? list.Item(focused) : nullptr;

  Sort(list, key, regroup);

  if (view == nullptr) return true;
  if (focusedEntry != nullptr) {
    const int row = list.IndexOf(focusedEntry);
    view->SetFocusedRow(row);
    view->ScrollBy(row - focused);
  }
  view->Redraw();
  return true;
}

uint8_t GroupRadioKey(uint8_t key) {
  const uint8_t part = key & 0x07;
  if (part == rkNameLength) return rkName;
  if (part == rkPathLength) return rkPath;
  return part;
}

uint8_t RadioSortKey(uint8_t tag, bool shift, bool rightClick) {
  uint8_t key = tag;
  if (shift && tag == rkName) key = rkNameLength;
  if (shift && tag == rkPath) key = rkPathLength;
  return rightClick ? static_cast<uint8_t>(key | rkDescending) : key;
}

uint8_t HeaderSortKey(int column, bool shift) {
  if (shift && column == rkName) return rkNameLength;
  if (shift && column == rkPath) return rkPathLength;
  return static_cast<uint8_t>(column);
}

}  // namespace tw
