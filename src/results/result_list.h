#pragma once
// The outcome of a scan: every file of every duplicate set in display order, the chains
// that tie each set together, the check marks and their running totals.
//
// Threads: while a scan runs the grouping thread only calls AddSet and the main thread only
// reads rows and changes check marks, holding Lock() around its reads. Everything else runs
// on the main thread while no scan runs.
//
// The view (result_view.h) is told of every change of its rows, on the main thread, before
// and after it happens. Rows the grouping thread adds wait until the main thread publishes
// them (PublishAddedRows), so the view's row count may lag behind Count() during a scan.
#include <atomic>
#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/file_infos.h"
#include "engine/result_manager.h"
#include "messages/report.h"
#include "platform/user_interface.h"
#include "results/result_view.h"

namespace tw {

// Entry flags. The same bits are stored in the result file.
enum : uint8_t {
  reChecked = 0x01,
  reDark = 0x02,
  reSelected = 0x04,
  reVirtual = 0x08,
  reInZip = 0x10,
  reCrcKnown = 0x20,
  reSampleKnown = 0x40,
};

// Sort and group keys; the result file and the command line use the same numbers.
enum : uint8_t {
  rkName = 0,
  rkPath = 1,
  rkSize = 2,
  rkDate = 3,
  rkCrc = 4,
  rkDupeSet = 5,
  rkNameLength = 6,
  rkPathLength = 7,
  rkUnsorted = 0x40,
  rkDescending = 0x80,
};

// How a check operation treats each entry it reaches; the numbers are those of the keys and
// commands that ask for it.
enum class TCheckMode : uint8_t { Uncheck = 0, Check = 1, Toggle = 2 };

// A folder text shared by all entries of that folder: a million files live in far fewer
// folders, so an entry carries one pointer instead of its own copy. The text never changes
// once made and lives as long as the pool of the list that made it.
class TSharedPath {
 public:
  TSharedPath() : text_(&EmptyText()) {}
  explicit TSharedPath(const std::string* text) : text_(text != nullptr ? text : &EmptyText()) {}

  const std::string& str() const { return *text_; }
  operator const std::string&() const { return *text_; }
  std::string_view view() const { return *text_; }
  size_t size() const { return text_->size(); }
  bool empty() const { return text_->empty(); }

  friend bool operator==(const TSharedPath& a, const TSharedPath& b) { return a.view() == b.view(); }
  friend bool operator==(const TSharedPath& a, std::string_view b) { return a.view() == b; }
  friend std::string operator+(const TSharedPath& a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a.view()).append(b);
    return out;
  }

 private:
  static const std::string& EmptyText() {
    static const std::string empty;
    return empty;
  }
  const std::string* text_;
};

// Interns folder texts. Safe to call from the grouping thread while the main thread reads
// texts handed out before.
class TPathPool {
 public:
  TSharedPath Intern(std::string_view path);
  // Frees every text; only when no entry refers to them any more.
  void Clear();
  size_t Count() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> texts_;  // a deque never moves its elements, so views stay valid
  std::unordered_map<std::string_view, const std::string*> index_;
  const std::string* last_ = nullptr;  // files of one folder usually arrive together
};

struct TResultEntry {
  int32_t SetIndex = 0;
  uint8_t Flags = 0;
  std::string Name;
  TSharedPath Path;
  uint64_t Size = 0;
  uint64_t Date = 0;  // local FILETIME
  uint32_t Attributes = 0;
  uint32_t Crc = 0;
  uint32_t MiddleSample = 0;
  TResultEntry* NextInSet = nullptr;

  bool Has(uint8_t flag) const { return (Flags & flag) != 0; }
  std::string FullName() const { return Path + Name; }
};

// Everything a loader knows about one entry (the chain link is made by the list).
struct TResultEntryFields {
  int32_t SetIndex = 0;
  std::string Name;
  std::string_view Path;
  uint64_t Size = 0;
  uint64_t Date = 0;
  uint32_t Attributes = 0;
  uint32_t Crc = 0;
  uint32_t MiddleSample = 0;
  uint8_t Flags = 0;
};

// Compares two entries under a key byte: 0..7 as the key table, 0x80 negates, any other
// key part counts all entries equal. Names and paths ignore letter case (Unicode folding).
int CompareEntries(const TResultEntry& a, const TResultEntry& b, uint8_t key);

class TResultList final : public TResultManager {
 public:
  explicit TResultList(TResultView* view = nullptr);
  ~TResultList() override;
  TResultList(const TResultList&) = delete;
  TResultList& operator=(const TResultList&) = delete;

  // A view set later starts from the rows ViewRowCount() names.
  void SetView(TResultView* view) { view_ = view; }
  TResultView* View() const { return view_; }

  // Grouping thread.
  void AddSet(TFileInfos* chain) override;

  void Clear();
  void TrimCapacity();

  // Re-entrant. Unlock from a thread that does not hold the lock does nothing, so a reader
  // may pair it with a Lock it skipped because no scan was running.
  void Lock();
  void Unlock();
  int LockDepth() const { return depth_.load(std::memory_order_relaxed); }

  // Rows 0..Count()-1 in display order. While a scan runs, read them under the lock.
  int Count() const { return count_.load(std::memory_order_acquire); }
  // While a removal is telling the view, rows in the array are not yet where their numbers
  // say; Item skips that gap, so a view reads rows through Item only, never Items.
  TResultEntry* Item(int index) const {
    return items_[static_cast<size_t>(index < gapAt_ ? index : index + gapLen_)];
  }
  std::span<TResultEntry* const> Items() const { return {items_.data(), static_cast<size_t>(Count())}; }
  // For reordering (sorting), inside a reorder bracket: the caller may permute the
  // pointers, nothing else.
  std::span<TResultEntry*> MutableItems() { return {items_.data(), static_cast<size_t>(Count())}; }
  size_t Capacity() const { return items_.size(); }

  // Sets in the order they arrived; an emptied set keeps its number with a null head.
  int SetCount() const { return set_count_.load(std::memory_order_acquire); }
  TResultEntry* SetHead(int set) const;
  int SetSize(int set) const;
  size_t SetCapacity() const { return set_heads_.capacity(); }

  int CheckedCount() const { return checked_count_; }
  uint64_t CheckedBytes() const { return checked_bytes_; }

  // The rows the view knows: rows 0..ViewRowCount()-1. Main thread.
  int ViewRowCount() const { return shown_; }
  // Main thread: tells the view of the rows AddSet added since the last call. The window
  // calls it from its progress timer and when the scan ends. Off the main thread it does
  // nothing.
  void PublishAddedRows();
  // Main thread: tells the view that rows first..last show something else, for changes made
  // to entries outside the list (a rename, a CRC32 computed later). Rows the view does not
  // know yet are left out.
  void NoteRowsChanged(int first, int last);

  // Brackets around changes the view is told of as a whole. A reorder (only through
  // MutableItems) keeps the entries and changes their order and shading; a reset may change
  // everything. Brackets nest, and only the outermost one reaches the view; row notices
  // inside one are folded into its closing notice.
  void BeginReorder();
  void EndReorder();
  void BeginReset();
  void EndReset();
  class TLockScope;
  class TReorderScope;
  class TResetScope;

  uint8_t SortKey() const { return sort_key_; }
  void SetSortKey(uint8_t key) { sort_key_ = key; }
  uint8_t GroupKey() const { return group_key_; }
  void SetGroupKey(uint8_t key) { group_key_ = key; }
  bool Sorting() const { return sorting_; }
  void SetSorting(bool sorting) { sorting_ = sorting; }

  // Single checks; virtual entries refuse to be checked. The row forms are the cheap ones:
  // given only the entry, the list has to look for its row to tell the view.
  void Check(TResultEntry* entry);
  void Uncheck(TResultEntry* entry);
  // Rows outside 0..Count()-1 are ignored.
  void Check(int index);
  void Uncheck(int index);

  void CheckAll(TCheckMode mode);
  void CheckSelected(TCheckMode mode);
  // Every entry of each group but its last (or first); groups of one are left alone.
  void CheckAllButLast(bool check, bool selectedOnly);
  void CheckAllButFirst(bool check, bool selectedOnly);
  // Checks or unchecks every entry the predicate accepts (checking by criteria builds on it).
  void CheckMatching(bool check, const std::function<bool(const TResultEntry&)>& matches);
  void CheckSet(bool check, int index);
  void CheckNthOfSet(TCheckMode mode, int index, int n);
  void RecountChecked();

  int FindFullyCheckedSet(bool forShortcuts) const;
  int FindSingleSet() const;
  void RemoveSingleSets();
  void RemoveAt(int index);
  // Removes every entry the predicate accepts in one pass, keeping the order of the rest;
  // the same outcome as RemoveAt on each of them, in linear time. Returns how many went.
  int RemoveIf(const std::function<bool(const TResultEntry&)>& remove);
  int IndexOf(const TResultEntry* entry) const;

  // The display range of the group (run of equal reDark) that holds row index; -1 for a
  // row outside the list.
  int GroupFirst(int index) const;
  int GroupLast(int index) const;
  // Recomputes the shading from GroupKey; SortKey becomes GroupKey.
  void MarkGroups();
  // The view's report of a selection change of one row, or of all rows (row -1).
  void NoteSelection(int row, bool selected);
  // The row with the focus, -1 for none. The view holds it when there is one; a list
  // without a view (the console) keeps the focused entry itself, so that it follows the
  // entry through sorting and is lost only with it.
  int FocusedRow() const;
  void SetFocusedRow(int row);

  // Loading a saved list, inside a reset bracket: PrepareLoad clears, makes setCount empty
  // sets and room for entryCount entries; AppendEntry adds one at the end of the display and
  // on the front of its set's chain, as AddSet does. It refuses (nullptr) a set number out
  // of range.
  void PrepareLoad(int entryCount, int setCount);
  TResultEntry* AppendEntry(TResultEntryFields fields);
  size_t PathCount() const { return paths_.Count(); }

 private:
  class TGuard;
  class TChangedRows;

  TResultEntry* RowOrNull(int index) const { return index >= 0 && index < Count() ? Item(index) : nullptr; }
  // A view may only be called on the main thread (a Qt model would be corrupted otherwise):
  // a change made elsewhere by mistake leaves the view stale rather than breaking it.
  bool Telling() const { return view_ != nullptr && std::this_thread::get_id() == main_thread_; }
  // Row notices (insert, remove, changed) reach the view only outside reorders and resets.
  bool TellingRows() const { return Telling() && reorder_depth_ == 0 && reset_depth_ == 0; }
  // Sets or clears reChecked and keeps the totals; true when the mark changed.
  bool Mark(TResultEntry* entry, bool check);
  void MakeEntry(TFileInfos& record, TResultEntry& entry);
  void StoreEntry(TResultEntry* entry);
  void GrowItems(size_t capacity);
  void PushOnSet(TResultEntry* entry);
  void UnlinkFromSet(TResultEntry* entry);
  bool ApplyMode(TResultEntry* entry, TCheckMode mode);
  void CheckGroupsExceptOne(bool check, bool selectedOnly, bool keepLast);
  // Removes the entries carrying the removal mark; the caller holds the lock.
  int RemoveMarked();
  void FreeAll();

  TResultView* view_;
  const std::thread::id main_thread_ = std::this_thread::get_id();
  std::recursive_mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  std::atomic<int> depth_{0};

  // Owning pointers: the list frees every entry it holds. Size is the capacity.
  std::vector<TResultEntry*> items_;
  std::atomic<int> count_{0};
  std::vector<TResultEntry*> set_heads_;
  std::atomic<int> set_count_{0};
  TPathPool paths_;

  // Main thread only.
  int shown_ = 0;
  int reorder_depth_ = 0;
  int reset_depth_ = 0;
  // Rows gapAt_.. live gapLen_ places further up in items_ while a removal tells the view.
  static constexpr int kNoGap = INT_MAX;
  int gapAt_ = kNoGap;
  int gapLen_ = 0;

  int checked_count_ = 0;
  uint64_t checked_bytes_ = 0;
  uint8_t sort_key_ = rkUnsorted;
  uint8_t group_key_ = rkDupeSet;
  bool sorting_ = false;
  const TResultEntry* focused_ = nullptr;
};

// Holds the list's lock for a scope: readers on the main thread while a scan adds sets.
class TResultList::TLockScope {
 public:
  explicit TLockScope(TResultList& list) : list_(list) { list_.Lock(); }
  ~TLockScope() { list_.Unlock(); }
  TLockScope(const TLockScope&) = delete;
  TLockScope& operator=(const TLockScope&) = delete;

 private:
  TResultList& list_;
};

class TResultList::TReorderScope {
 public:
  explicit TReorderScope(TResultList& list) : list_(list) { list_.BeginReorder(); }
  ~TReorderScope() { list_.EndReorder(); }
  TReorderScope(const TReorderScope&) = delete;
  TReorderScope& operator=(const TReorderScope&) = delete;

 private:
  TResultList& list_;
};

class TResultList::TResetScope {
 public:
  explicit TResetScope(TResultList& list) : list_(list) { list_.BeginReset(); }
  ~TResetScope() { list_.EndReset(); }
  TResetScope(const TResetScope&) = delete;
  TResetScope& operator=(const TResetScope&) = delete;

 private:
  TResultList& list_;
};

// The status line's text for the checked files: count, whole kB, and for small or large
// totals the size in the best fitting unit.
std::string CheckedCountText(int checkedCount, uint64_t checkedBytes);
inline std::string CheckedCountText(const TResultList& list) {
  return CheckedCountText(list.CheckedCount(), list.CheckedBytes());
}

// After a file action: offers to drop entries left alone in their set (only for lists made
// with comparison criteria), then re-marks the groups. ui gives the wait cursor; may be null.
// reporter puts the question.
void TidyUp(TResultList& list, uint8_t scanCriteria, TUserInterface* ui, TReporter& reporter);

}  // namespace tw
