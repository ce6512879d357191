#include "results/result_sorter.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/mask.h"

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

// The quicksort whose order of equal elements the display depends on. The ranges still to
// sort are kept innermost last: the same order a recursive version takes (the left part
// fully before the right one, which matters because the two parts can share their boundary
// element), but a million entries cannot exhaust the stack. The pivot is a copy of the
// middle element, so it stays the same element while others move.
template <typename T, typename Compare>
void HoareSort(std::span<T> items, int lo, int hi, Compare compare) {
  std::vector<std::pair<int, int>> pending{{lo, hi}};
  while (!pending.empty()) {
    const auto [left, right] = pending.back();
    pending.pop_back();
    int i = left;
    int j = right;
    const T pivot = items[static_cast<size_t>(left + (right - left) / 2)];
    while (j > i) {
      while (i < right && compare(items[static_cast<size_t>(i)], pivot) < 0) ++i;
      while (j > left && compare(items[static_cast<size_t>(j)], pivot) > 0) --j;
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

// Folding names and paths once per entry instead of in every comparison pays from a few
// dozen entries on; below that the plain comparison is cheaper.
constexpr int kFoldOnceFrom = 64;

// The text with every character folded, written so that comparing bytes gives the order of
// CompareEntries: UTF-8 keeps the order of code points, and a byte that is no character
// (which compares above every character) becomes 0xF8 and the byte, above every UTF-8 lead.
void AppendFoldedKey(std::string& out, std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
      ++pos;
      continue;
    }
    const char32_t c = DecodeUtf8(text, pos);
    if (c >= kInvalidByteBase) {
      out += static_cast<char>(0xF8);
      out += static_cast<char>(c - kInvalidByteBase);
      continue;
    }
    AppendUtf8(out, FoldCase(c));
  }
}

struct TFoldedEntry {
  size_t Offset;
  size_t Length;
  TResultEntry* Entry;
};

int CompareFolded(const std::string& keys, const TFoldedEntry& a, const TFoldedEntry& b) {
  const int result = keys.compare(a.Offset, a.Length, keys, b.Offset, b.Length);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// Entries of one folder share its text, so each folder is folded once.
void SortByFoldedText(std::span<TResultEntry*> items, int lo, int hi, uint8_t key) {
  const bool byPath = (key & 0x7F) == rkPath;
  const int sign = (key & rkDescending) != 0 ? -1 : 1;
  std::string keys;
  std::vector<TFoldedEntry> folded;
  folded.reserve(static_cast<size_t>(hi - lo + 1));
  std::unordered_map<const std::string*, std::pair<size_t, size_t>> folders;
  for (int k = lo; k <= hi; ++k) {
    TResultEntry* e = items[static_cast<size_t>(k)];
    const std::string& text = byPath ? e->Path.str() : e->Name;
    if (byPath) {
      const auto [known, added] = folders.try_emplace(&text, keys.size(), 0);
      if (!added) {
        folded.push_back({known->second.first, known->second.second, e});
        continue;
      }
      AppendFoldedKey(keys, text);
      known->second.second = keys.size() - known->second.first;
      folded.push_back({known->second.first, known->second.second, e});
      continue;
    }
    const size_t offset = keys.size();
    AppendFoldedKey(keys, text);
    folded.push_back({offset, keys.size() - offset, e});
  }
  HoareSort(std::span<TFoldedEntry>(folded), 0, static_cast<int>(folded.size()) - 1,
            [&keys, sign](const TFoldedEntry& a, const TFoldedEntry& b) {
              return sign * CompareFolded(keys, a, b);
            });
  for (size_t k = 0; k < folded.size(); ++k) items[static_cast<size_t>(lo) + k] = folded[k].Entry;
}

struct TValuedEntry {
  uint64_t Value;
  TResultEntry* Entry;
};

// The number a key compares, mapped so that unsigned order is the key's order.
uint64_t KeyValue(const TResultEntry& e, uint8_t part) {
  switch (part) {
    case rkSize:
      return e.Size;
    case rkDate:
      return e.Date;
    case rkCrc:
      return e.Crc;
    case rkDupeSet:
      return static_cast<uint64_t>(static_cast<int64_t>(e.SetIndex) + (int64_t{1} << 31));
    case rkNameLength:
      return e.Name.size();
    default:
      return e.Path.size();
  }
}

// Numbers side by side with their entries: the sort then reads no entry at all.
void SortByValue(std::span<TResultEntry*> items, int lo, int hi, uint8_t key) {
  const uint8_t part = key & 0x7F;
  const bool descending = (key & rkDescending) != 0;
  std::vector<TValuedEntry> valued;
  valued.reserve(static_cast<size_t>(hi - lo + 1));
  for (int k = lo; k <= hi; ++k) {
    TResultEntry* e = items[static_cast<size_t>(k)];
    valued.push_back({KeyValue(*e, part), e});
  }
  HoareSort(std::span<TValuedEntry>(valued), 0, static_cast<int>(valued.size()) - 1,
            [descending](const TValuedEntry& a, const TValuedEntry& b) {
              const int result = a.Value < b.Value ? -1 : (a.Value > b.Value ? 1 : 0);
              return descending ? -result : result;
            });
  for (size_t k = 0; k < valued.size(); ++k) items[static_cast<size_t>(lo) + k] = valued[k].Entry;
}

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
  const uint8_t part = key & 0x7F;
  if ((part == rkName || part == rkPath) && hi - lo >= kFoldOnceFrom) {
    SortByFoldedText(items, lo, hi, key);
    return;
  }
  if (part >= rkSize && part <= rkPathLength && hi - lo >= kFoldOnceFrom) {
    SortByValue(items, lo, hi, key);
    return;
  }
  HoareSort(items, lo, hi, [key](const TResultEntry* a, const TResultEntry* b) {
    return CompareEntries(*a, *b, key);
  });
}

void Sort(TResultList& list, uint8_t key, bool regroup) {
  TSortingFlag sorting(list);
  std::vector<bool> wasSelected;
  {
    TResultList::TReorderScope reorder(list);
    list.SetSortKey(NextSortKey(list.SortKey(), key));
    const auto before = list.Items();
    wasSelected.resize(before.size());
    for (size_t i = 0; i < before.size(); ++i) wasSelected[i] = before[i]->Has(reSelected);
    if (regroup) {
      Regroup(list, key);
    } else {
      SortWithinGroups(list);
    }
  }
  // The view knows the new order only now.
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

  if (view == nullptr || focusedEntry == nullptr) return true;
  const int row = list.IndexOf(focusedEntry);
  view->SetFocusedRow(row);
  view->ScrollBy(row - focused);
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
