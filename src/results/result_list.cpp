/*
 * Holds scan results as an array of heap entries in display order, plus one singly linked chain
 * per duplicate set, with paths interned in a shared pool. AddSet and AppendEntry turn records
 * into entries and publish each one by a release store of the count; the view learns of new rows
 * only on the main thread through PublishAddedRows, and of reorders and resets through nested
 * Begin/End pairs. Check marks keep running totals of count and bytes. Groups are runs of
 * neighbouring rows with the same reDark bit, which MarkGroups sets, and removal flags entries
 * with a private bit before compacting the array.
 */
#include "results/result_list.h"

#include <algorithm>
#include <memory>

#include "engine/packed_date.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/delphi_format.h"
#include "platform/locale_info.h"
#include "platform/mask.h"

namespace tw {

namespace {

// Marks entries on their way out during one removal pass; no stored flag uses this bit,
// and entries carrying it are freed before the pass ends.
constexpr uint8_t kRemoving = 0x80;

// First room made when a list gets its first set: 1024 entry slots and 512 set heads, grown by
// Grown after that.
constexpr size_t kFirstItemsCapacity = 1024;
constexpr size_t kFirstSetsCapacity = 512;
// A loader's promise of entries is only a hint for the first allocation.
constexpr int kMaxPreparedEntries = 1 << 20;

// Half again plus one, so even a capacity of 0 grows: 0 gives 1, and 1024 gives 1537.
size_t Grown(size_t capacity) { return capacity * 3 / 2 + 1; }

// The same folding as the file-name masks, whatever locale the process runs in.
char32_t Folded(char32_t cp) {
  // ASCII is folded here without a call; values past the Unicode range pass through unchanged.
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + ('a' - 'A') : cp;
  if (cp > 0x10FFFF) return cp;
  return FoldCase(cp);
}

// Three-way comparison by folded code point rather than by byte; when one string is a prefix of
// the other, the shorter sorts first, so "ab" against "AbC" gives -1.
int CompareNoCase(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t ca = Folded(DecodeUtf8(a, i));
    const char32_t cb = Folded(DecodeUtf8(b, j));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // One side ran out first, and the longer string sorts after.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// Gives -1, 0 or 1 using only < and >, so unsigned sizes and 64-bit dates compare without
// subtracting.
template <typename T>
int Compare3(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// At most count UTF-8 characters, never cut inside one.
std::string FirstChars(const std::string& text, size_t count) {
  // DecodeUtf8 moves i past one whole character per step, so substr ends on a boundary: "héllo"
  // with count 2 keeps "hé", which is three bytes.
  size_t i = 0;
  for (size_t chars = 0; i < text.size() && chars < count; ++chars) {
    DecodeUtf8(text, i);
  }
  return text.substr(0, i);
}

// Maps the record's fi bits to the entry's re bits one by one; every other record bit,
// fiDatePacked included, is dropped.
uint8_t EntryFlagsFromRecord(uint8_t recordFlags) {
  uint8_t flags = 0;
  if ((recordFlags & fiVirtual) != 0) flags |= reVirtual;
  if ((recordFlags & fiInZip) != 0) flags |= reInZip;
  if ((recordFlags & fiCrcKnown) != 0) flags |= reCrcKnown;
  if ((recordFlags & fiSampleKnown) != 0) flags |= reSampleKnown;
  return flags;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TPathPool

TSharedPath TPathPool::Intern(std::string_view path) {
  // The path handed out last is tried before the index lookup. index_ keys view strings held in
  // texts_, so those strings must stay in place for as long as they are indexed.
  std::lock_guard lock(mutex_);
  if (last_ != nullptr && *last_ == path) return TSharedPath(last_);
  const auto found = index_.find(path);
  if (found != index_.end()) {
    last_ = found->second;
    return TSharedPath(last_);
  }
  const std::string& text = texts_.emplace_back(path);
  // If indexing throws, the new text is dropped again, so texts_ and index_ keep the same paths.
  try {
    index_.emplace(std::string_view(text), &text);
  } catch (...) {
    texts_.pop_back();
    throw;
  }
  last_ = &text;
  return TSharedPath(last_);
}

// last_ and the index both point into texts_, so they are reset before the texts go.
void TPathPool::Clear() {
  std::lock_guard lock(mutex_);
  last_ = nullptr;
  index_ = {};
  texts_ = {};
}

size_t TPathPool::Count() const {
  std::lock_guard lock(mutex_);
  return texts_.size();
}

// ---------------------------------------------------------------------------------------
// Comparing entries

int CompareEntries(const TResultEntry& a, const TResultEntry& b, uint8_t key) {
  // The low seven bits of key choose the field and rkDescending flips the sign; an unknown field
  // compares equal in either direction.
  int result = 0;
  switch (key & 0x7F) {
    case rkName:
      result = CompareNoCase(a.Name, b.Name);
      break;
    case rkPath:
      result = CompareNoCase(a.Path.view(), b.Path.view());
      break;
    case rkSize:
      result = Compare3(a.Size, b.Size);
      break;
    case rkDate:
      result = Compare3(a.Date, b.Date);
      break;
    case rkCrc:
      result = Compare3(a.Crc, b.Crc);
      break;
    case rkDupeSet:
      result = Compare3(a.SetIndex, b.SetIndex);
      break;
    case rkNameLength:
      // Lengths in bytes of the UTF-8 text, not in characters.
      result = Compare3(a.Name.size(), b.Name.size());
      break;
    case rkPathLength:
      result = Compare3(a.Path.size(), b.Path.size());
      break;
    default:
      return 0;
  }
  return (key & rkDescending) != 0 ? -result : result;
}

// ---------------------------------------------------------------------------------------
// TResultList

class TResultList::TGuard {
 public:
  explicit TGuard(TResultList& list) : list_(list) { list_.Lock(); }
  ~TGuard() { list_.Unlock(); }
  TGuard(const TGuard&) = delete;
  TGuard& operator=(const TGuard&) = delete;

 private:
  TResultList& list_;
};

// Gathers the rows one operation changed, in ascending order, into runs, so that checking a
// whole list is one notice and not one per row.
class TResultList::TChangedRows {
 public:
  explicit TChangedRows(TResultList& list) : list_(list) {}
  // Because methods declare it after their TGuard, it is destroyed first, and the last run is sent
  // while the lock is still held.
  ~TChangedRows() { Flush(); }
  TChangedRows(const TChangedRows&) = delete;
  TChangedRows& operator=(const TChangedRows&) = delete;

  // Rows 3, 4, 5, 9 give RowsChanged(3, 5) when 9 breaks the run, then (9, 9) at destruction. Rows
  // must come in ascending order for runs to form.
  void Add(int row) {
    if (first_ >= 0 && row == last_ + 1) {
      last_ = row;
      return;
    }
    Flush();
    first_ = row;
    last_ = row;
  }
  void Flush() {
    if (first_ < 0) return;
    list_.NoteRowsChanged(first_, last_);
    first_ = -1;
  }

 private:
  TResultList& list_;
  int first_ = -1;
  int last_ = -1;
};

TResultList::TResultList(TResultView* view) : view_(view) {}

TResultList::~TResultList() { FreeAll(); }

void TResultList::Lock() {
  mutex_.lock();
  // The owner is recorded only once the mutex is held; depth counts nested locks by that thread.
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  depth_.fetch_add(1, std::memory_order_relaxed);
}

void TResultList::Unlock() {
  // Only the holder may leave the lock: another thread's stray Unlock must not release a
  // lock the grouping thread holds while it moves the array.
  if (owner_.load(std::memory_order_relaxed) != std::this_thread::get_id()) return;
  if (depth_.load(std::memory_order_relaxed) <= 0) return;
  // The outermost Unlock clears the owner before the mutex is released.
  if (depth_.fetch_sub(1, std::memory_order_relaxed) == 1) {
    owner_.store(std::thread::id(), std::memory_order_relaxed);
  }
  mutex_.unlock();
}

// A set outside the range gives nullptr, so SetSize of it is 0.
TResultEntry* TResultList::SetHead(int set) const {
  if (set < 0 || set >= SetCount()) return nullptr;
  return set_heads_[static_cast<size_t>(set)];
}

int TResultList::SetSize(int set) const {
  int size = 0;
  for (const TResultEntry* e = SetHead(set); e != nullptr; e = e->NextInSet) ++size;
  return size;
}

void TResultList::MakeEntry(TFileInfos& record, TResultEntry& entry) {
  // Even sets are shaded dark and odd ones light, so in scan order neighbouring sets alternate:
  // set 0 dark, set 1 light, set 2 dark.
  entry.Flags = static_cast<uint8_t>(((entry.SetIndex % 2) == 0 ? reDark : 0) |
                                     EntryFlagsFromRecord(record.Flags));
  // The record dies right after, so its name is taken rather than copied.
  entry.Name = std::move(record.Name);
  entry.Path = paths_.Intern(record.Path.view());
  entry.Size = record.Size;
  entry.Date = record.Date;
  entry.Attributes = record.Attributes;
  entry.Crc = record.Crc;
  entry.MiddleSample = record.MiddleSample;
  // With fiDatePacked, record.Date held a packed date and is converted to a file time.
  if ((record.Flags & fiDatePacked) != 0) {
    uint64_t fileTime = 0;
    // A packed value that is no real date cannot come from the grouping; 0 stands out
    // as "no date" in the view instead of showing an arbitrary time.
    entry.Date = PackedDateToFileTime(record.Date, fileTime) ? fileTime : 0;
  }
}

void TResultList::GrowItems(size_t capacity) {
  // Memory is reserved before the lock is taken; only the copy and swap happen under it, so a
  // reader holding the lock never sees the array half moved.
  std::vector<TResultEntry*> grown;
  grown.reserve(capacity);
  TGuard guard(*this);
  grown.assign(items_.begin(), items_.end());
  grown.resize(capacity, nullptr);
  items_.swap(grown);
}

void TResultList::StoreEntry(TResultEntry* entry) {
  const int count = count_.load(std::memory_order_relaxed);
  // A full array grows before the slot is written, for example from 1024 to 1537 slots.
  if (static_cast<size_t>(count) == items_.size()) GrowItems(Grown(items_.size()));
  items_[static_cast<size_t>(count)] = entry;
  // Published only now, so a reader that sees the new count sees the whole entry.
  count_.store(count + 1, std::memory_order_release);
}

void TResultList::PushOnSet(TResultEntry* entry) {
  // New entries go to the front of their set's chain, so a chain runs from the newest entry to the
  // oldest.
  TResultEntry*& head = set_heads_[static_cast<size_t>(entry->SetIndex)];
  entry->NextInSet = head;
  head = entry;
}

void TResultList::AddSet(TFileInfos* chain) {
  TFileChain records(chain);
  const int set = SetCount();
  // The first set of a list drops any old heads and makes first room in both arrays.
  if (set == 0) {
    set_heads_.clear();
    set_heads_.reserve(kFirstSetsCapacity);
    if (items_.size() < kFirstItemsCapacity) GrowItems(kFirstItemsCapacity);
  } else if (set_heads_.size() == set_heads_.capacity()) {
    set_heads_.reserve(Grown(set_heads_.capacity()));
  }
  set_heads_.push_back(nullptr);
  // The set is counted before its entries exist, so a reader can meet a set whose head is still
  // nullptr; FindFullyCheckedSet and FindSingleSet skip those.
  set_count_.store(set + 1, std::memory_order_release);
  while (TFileInfosPtr record = records.PopFront()) {
    // The unique_ptr owns the entry until PushOnSet takes it, so the entry is freed if growing the
    // array throws inside StoreEntry.
    auto entry = std::make_unique<TResultEntry>();
    entry->SetIndex = set;
    MakeEntry(*record, *entry);
    StoreEntry(entry.get());
    PushOnSet(entry.release());
  }
}

// Frees the entries and empties their slots, but keeps the array, set heads and path pool; Clear
// releases those.
void TResultList::FreeAll() {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    delete items_[static_cast<size_t>(i)];
    items_[static_cast<size_t>(i)] = nullptr;
  }
  count_.store(0, std::memory_order_release);
}

void TResultList::Clear() {
  TResetScope reset(*this);
  {
    TGuard guard(*this);
    FreeAll();
    // Swapping with an empty vector releases the capacity as well, not only the size.
    std::vector<TResultEntry*>().swap(items_);
  }
  shown_ = 0;
  std::vector<TResultEntry*>().swap(set_heads_);
  set_count_.store(0, std::memory_order_release);
  paths_.Clear();
  focused_ = nullptr;
  checked_count_ = 0;
  checked_bytes_ = 0;
  sort_key_ = rkUnsorted;
  // An emptied list counts as unsorted and grouped by duplicate set.
  group_key_ = rkDupeSet;
}

void TResultList::TrimCapacity() {
  TGuard guard(*this);
  // Only the slots past Count, which are all nullptr, are cut away.
  if (items_.size() != static_cast<size_t>(Count())) {
    items_.resize(static_cast<size_t>(Count()));
    items_.shrink_to_fit();
  }
  if (set_heads_.capacity() != set_heads_.size()) set_heads_.shrink_to_fit();
}

// ---------------------------------------------------------------------------------------
// Telling the view

void TResultList::PublishAddedRows() {
  // Rows added on other threads stay unannounced, past shown_, until the main thread gets here.
  if (std::this_thread::get_id() != main_thread_) return;
  // Inside a reset the closing notice tells of every row; a reorder never runs during a
  // scan, and begins by publishing.
  if (reset_depth_ > 0 || reorder_depth_ > 0) return;
  // Held while the view is told, so that what it reads of the new rows cannot move under it.
  TGuard guard(*this);
  // shown_ is how many rows the view knows; everything after it goes out as one insertion, so
  // shown_ 10 with count 25 announces rows 10 to 24.
  const int count = Count();
  if (count <= shown_) return;
  const int first = shown_;
  if (view_ != nullptr) view_->RowsAboutToBeInserted(first, count - 1);
  shown_ = count;
  if (view_ != nullptr) view_->RowsInserted(first, count - 1);
}

void TResultList::NoteRowsChanged(int first, int last) {
  if (!TellingRows()) return;
  // The range is clipped to rows the view knows: first 5 and last 30 with shown_ 20 send 5 to 19,
  // and nothing when first ends up past last.
  first = std::max(first, 0);
  last = std::min(last, shown_ - 1);
  if (first <= last) view_->RowsChanged(first, last);
}

void TResultList::BeginReorder() {
  // Only the outermost begin, outside any reset, notifies, and it publishes pending rows first so
  // they take part in the reorder.
  if (reorder_depth_ == 0 && reset_depth_ == 0) {
    PublishAddedRows();
    if (Telling()) view_->RowsAboutToBeReordered();
  }
  ++reorder_depth_;
}

void TResultList::EndReorder() {
  if (reorder_depth_ <= 0) return;
  if (--reorder_depth_ == 0 && reset_depth_ == 0 && Telling()) view_->RowsReordered();
}

void TResultList::BeginReset() {
  // Inside a reorder a reset sends nothing, and the reorder's own end notice covers both.
  if (reset_depth_ == 0 && reorder_depth_ == 0 && Telling()) view_->ModelAboutToBeReset();
  ++reset_depth_;
}

void TResultList::EndReset() {
  if (reset_depth_ <= 0) return;
  if (--reset_depth_ > 0) return;
  // After a reset every row counts as shown, so rows added during it are never announced as
  // insertions.
  shown_ = Count();
  if (reorder_depth_ == 0 && Telling()) view_->ModelReset();
}

// ---------------------------------------------------------------------------------------
// Check marks

bool TResultList::Mark(TResultEntry* entry, bool check) {
  // Changes only the flag and the totals and sends no notice; it returns whether anything changed.
  // Checking a virtual entry is refused, while unchecking one is allowed.
  if (entry == nullptr || entry->Has(reChecked) == check) return false;
  if (check) {
    if (entry->Has(reVirtual)) return false;
    entry->Flags |= reChecked;
    ++checked_count_;
    checked_bytes_ += entry->Size;
    return true;
  }
  entry->Flags &= static_cast<uint8_t>(~reChecked);
  --checked_count_;
  checked_bytes_ -= entry->Size;
  return true;
}

void TResultList::Check(TResultEntry* entry) {
  if (!Mark(entry, true) || !TellingRows()) return;
  // The row is found by a linear search, and only when the view is told.
  const int row = IndexOf(entry);
  NoteRowsChanged(row, row);
}

void TResultList::Uncheck(TResultEntry* entry) {
  if (!Mark(entry, false) || !TellingRows()) return;
  const int row = IndexOf(entry);
  NoteRowsChanged(row, row);
}

void TResultList::Check(int index) {
  // An index outside the list gives nullptr through RowOrNull, which Mark turns down.
  if (Mark(RowOrNull(index), true)) NoteRowsChanged(index, index);
}

void TResultList::Uncheck(int index) {
  if (Mark(RowOrNull(index), false)) NoteRowsChanged(index, index);
}

bool TResultList::ApplyMode(TResultEntry* entry, TCheckMode mode) {
  switch (mode) {
    case TCheckMode::Check:
      return Mark(entry, true);
    case TCheckMode::Toggle:
      // Toggle reads the entry before Mark tests it for null, so entry must not be null here.
      return Mark(entry, !entry->Has(reChecked));
    default:
      // Any mode other than Check and Toggle unchecks.
      return Mark(entry, false);
  }
}

void TResultList::CheckAll(TCheckMode mode) {
  // The mode may come from outside as a number.
  if (mode != TCheckMode::Uncheck && mode != TCheckMode::Check && mode != TCheckMode::Toggle) return;
  TGuard guard(*this);
  TChangedRows changed(*this);
  // Counted afresh, so totals that went wrong elsewhere come right here.
  checked_count_ = 0;
  checked_bytes_ = 0;
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    TResultEntry* e = Item(i);
    const uint8_t before = e->Flags;
    if (mode == TCheckMode::Uncheck) {
      e->Flags &= static_cast<uint8_t>(~reChecked);
    } else if (!e->Has(reVirtual)) {
      // Check and Toggle leave virtual entries alone; Uncheck clears every entry, virtual or not.
      e->Flags = mode == TCheckMode::Check ? (e->Flags | reChecked) : (e->Flags ^ reChecked);
    }
    if (e->Flags != before) changed.Add(i);
    if (e->Has(reChecked)) {
      ++checked_count_;
      checked_bytes_ += e->Size;
    }
  }
}

void TResultList::CheckSelected(TCheckMode mode) {
  TGuard guard(*this);
  TChangedRows changed(*this);
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    TResultEntry* e = Item(i);
    // Rows that are not selected keep their marks.
    if (e->Has(reSelected) && ApplyMode(e, mode)) changed.Add(i);
  }
}

void TResultList::CheckGroupsExceptOne(bool check, bool selectedOnly, bool keepLast) {
  TGuard guard(*this);
  TChangedRows changed(*this);
  const int count = Count();
  // Steps one whole group at a time; a group is a run of rows with the same shading.
  for (int first = 0; first < count;) {
    const int last = GroupLast(first);
    // For a group on rows 4 to 7, keepLast spares row 7 and marks 4, 5 and 6; otherwise row 4 is
    // spared.
    const int kept = keepLast ? last : first;
    // With last > first a group of one row is skipped, so a lone entry is never marked.
    for (int i = first; last > first && i <= last; ++i) {
      TResultEntry* e = Item(i);
      if (i == kept || (selectedOnly && !e->Has(reSelected))) continue;
      if (Mark(e, check)) changed.Add(i);
    }
    first = last + 1;
  }
}

void TResultList::CheckAllButLast(bool check, bool selectedOnly) {
  CheckGroupsExceptOne(check, selectedOnly, true);
}

void TResultList::CheckAllButFirst(bool check, bool selectedOnly) {
  CheckGroupsExceptOne(check, selectedOnly, false);
}

void TResultList::CheckMatching(bool check,
                                const std::function<bool(const TResultEntry&)>& matches) {
  TGuard guard(*this);
  TChangedRows changed(*this);
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    TResultEntry* e = Item(i);
    if (matches(*e) && Mark(e, check)) changed.Add(i);
  }
}

void TResultList::CheckSet(bool check, int index) {
  TGuard guard(*this);
  // The index is tested under the lock because Count can change without it.
  if (index < 0 || index >= Count()) return;
  TChangedRows changed(*this);
  const int last = GroupLast(index);
  for (int i = GroupFirst(index); i <= last; ++i) {
    if (Mark(Item(i), check)) changed.Add(i);
  }
}

void TResultList::CheckNthOfSet(TCheckMode mode, int index, int n) {
  TGuard guard(*this);
  if (index < 0 || index >= Count() || n < 0) return;
  const int first = GroupFirst(index);
  // n counts from the group's first row: a group on rows 10 to 12 takes n from 0 to 2, and n 3
  // does nothing.
  if (GroupLast(index) - first < n) return;
  if (ApplyMode(Item(first + n), mode)) NoteRowsChanged(first + n, first + n);
}

void TResultList::RecountChecked() {
  TGuard guard(*this);
  checked_count_ = 0;
  checked_bytes_ = 0;
  for (const TResultEntry* e : Items()) {
    if (!e->Has(reChecked)) continue;
    ++checked_count_;
    checked_bytes_ += e->Size;
  }
}

// ---------------------------------------------------------------------------------------
// Sets and removal

int TResultList::FindFullyCheckedSet(bool forShortcuts) const {
  // Returns the first set whose members are all checked, or -1. For shortcuts, catalogue entries
  // pass as checked, but a set made only of virtual entries never qualifies.
  const int sets = SetCount();
  for (int set = 0; set < sets; ++set) {
    const TResultEntry* head = SetHead(set);
    if (head == nullptr) continue;
    bool qualifies = true;
    bool allVirtual = true;
    for (const TResultEntry* e = head; e != nullptr && qualifies; e = e->NextInSet) {
      if (!e->Has(reVirtual)) allVirtual = false;
      // A catalogue entry cannot serve as a shortcut target; an archive entry can.
      const bool catalogueEntry = e->Has(reVirtual) && !e->Has(reInZip);
      qualifies = e->Has(reChecked) || (forShortcuts && catalogueEntry);
    }
    if (qualifies && !(forShortcuts && allVirtual)) return set;
  }
  return -1;
}

// First set whose chain holds exactly one entry, or -1; empty chains are skipped.
int TResultList::FindSingleSet() const {
  const int sets = SetCount();
  for (int set = 0; set < sets; ++set) {
    const TResultEntry* head = SetHead(set);
    if (head != nullptr && head->NextInSet == nullptr) return set;
  }
  return -1;
}

void TResultList::UnlinkFromSet(TResultEntry* entry) {
  if (entry->SetIndex < 0 || entry->SetIndex >= SetCount()) return;
  // Walking through the link pointer unlinks a head and a middle entry the same way; an entry
  // missing from its chain leaves the chain as it is.
  TResultEntry** link = &set_heads_[static_cast<size_t>(entry->SetIndex)];
  while (*link != nullptr && *link != entry) link = &(*link)->NextInSet;
  if (*link == entry) *link = entry->NextInSet;
}

void TResultList::RemoveAt(int index) {
  TGuard guard(*this);
  // Pending rows are published first, so the removal notice uses indexes the view knows.
  PublishAddedRows();
  const int count = Count();
  if (index < 0 || index >= count) return;
  if (TellingRows()) view_->RowsAboutToBeRemoved(index, index);
  TResultEntry* entry = Item(index);
  UnlinkFromSet(entry);
  // The totals stay exact, so a caller that forgets to recount still sees the truth.
  Mark(entry, false);
  // Later pointers move down one slot, and the last slot is emptied.
  std::copy(items_.begin() + index + 1, items_.begin() + count, items_.begin() + index);
  items_[static_cast<size_t>(count - 1)] = nullptr;
  count_.store(count - 1, std::memory_order_release);
  shown_ = std::min(shown_, count - 1);
  if (entry == focused_) focused_ = nullptr;
  delete entry;
  if (TellingRows()) view_->RowsRemoved(index, index);
}

// Called with the lock held, by RemoveIf and RemoveSingleSets. Returns how many entries were
// freed.
int TResultList::RemoveMarked() {
  PublishAddedRows();
  const int count = Count();
  std::vector<int32_t> sets;
  for (const TResultEntry* e : Items()) {
    if (e->Has(kRemoving)) sets.push_back(e->SetIndex);
  }
  if (sets.empty()) return 0;
  // Each touched set appears once after sorting and unique.
  std::sort(sets.begin(), sets.end());
  sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
  // One walk per touched chain instead of one per removed entry.
  for (int32_t set : sets) {
    if (set < 0 || set >= SetCount()) continue;
    TResultEntry** link = &set_heads_[static_cast<size_t>(set)];
    while (*link != nullptr) {
      if ((*link)->Has(kRemoving)) {
        *link = (*link)->NextInSet;
      } else {
        link = &(*link)->NextInSet;
      }
    }
  }
  // Runs of rows go from the top down, each told before and after. Meanwhile items_ holds
  // the rows kept so far, a gap, and the rows not looked at yet; Item() steps over the gap,
  // so the view reads the rows it knows at every notice, and still every pointer moves once.
  size_t kept = 0;
  int read = 0;
  // Example: rows A B* C* D E* (count 5). A is kept. B,C are rows 1 to 2 with gapAt 1, and count
  // becomes 3. D moves to slot 1. E is row 2 with gapAt 2, and count becomes 2. The method returns
  // 3.
  while (read < count) {
    TResultEntry* e = items_[static_cast<size_t>(read)];
    if (!e->Has(kRemoving)) {
      items_[kept++] = e;
      ++read;
      continue;
    }
    int end = read;
    while (end < count && items_[static_cast<size_t>(end)]->Has(kRemoving)) ++end;
    const int first = static_cast<int>(kept);
    const int last = first + (end - read) - 1;
    gapAt_ = first;
    // The gap opens as the slots between the kept rows and read, which are empty before the first
    // run.
    gapLen_ = read - first;
    if (TellingRows()) view_->RowsAboutToBeRemoved(first, last);
    for (int i = read; i < end; ++i) {
      TResultEntry* gone = items_[static_cast<size_t>(i)];
      items_[static_cast<size_t>(i)] = nullptr;
      Mark(gone, false);
      if (gone == focused_) focused_ = nullptr;
      delete gone;
    }
    gapLen_ += end - read;
    read = end;
    // Rows left are the kept rows plus the rows not yet read: count minus the whole gap.
    const int left = count - gapLen_;
    count_.store(left, std::memory_order_release);
    shown_ = std::min(shown_, left);
    if (TellingRows()) view_->RowsRemoved(first, last);
  }
  gapAt_ = kNoGap;
  gapLen_ = 0;
  // Slots between kept and the old count still hold stale pointers and are emptied before the
  // final count is stored.
  std::fill(items_.begin() + static_cast<std::ptrdiff_t>(kept), items_.begin() + count, nullptr);
  count_.store(static_cast<int>(kept), std::memory_order_release);
  return count - static_cast<int>(kept);
}

int TResultList::RemoveIf(const std::function<bool(const TResultEntry&)>& remove) {
  TGuard guard(*this);
  // Ask about every entry before touching any, so a throwing predicate changes nothing.
  std::vector<TResultEntry*> doomed;
  for (TResultEntry* e : Items()) {
    if (remove(*e)) doomed.push_back(e);
  }
  if (doomed.empty()) return 0;
  for (TResultEntry* e : doomed) e->Flags |= kRemoving;
  // The whole removal is wrapped in one BeginUpdate/EndUpdate pair for the view.
  if (view_ != nullptr) view_->BeginUpdate();
  const int removed = RemoveMarked();
  if (view_ != nullptr) view_->EndUpdate();
  return removed;
}

void TResultList::RemoveSingleSets() {
  TGuard guard(*this);
  if (view_ != nullptr) view_->BeginUpdate();
  const int sets = SetCount();
  for (int set = 0; set < sets; ++set) {
    TResultEntry* head = set_heads_[static_cast<size_t>(set)];
    // Sets of one entry get the removal mark; RemoveMarked then unlinks and frees them.
    if (head != nullptr && head->NextInSet == nullptr) head->Flags |= kRemoving;
  }
  RemoveMarked();
  if (view_ != nullptr) view_->EndUpdate();
}

// Linear search; -1 when the pointer is not in the list.
int TResultList::IndexOf(const TResultEntry* entry) const {
  const auto items = Items();
  const auto found = std::find(items.begin(), items.end(), entry);
  return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

// ---------------------------------------------------------------------------------------
// Groups and selection

int TResultList::GroupFirst(int index) const {
  if (index < 0 || index >= Count()) return -1;
  // Walks outward while the neighbour has the same reDark bit. MarkGroups flips the bit between
  // groups, so two neighbouring groups never share it.
  const uint8_t dark = Item(index)->Flags & reDark;
  while (index > 0 && (Item(index - 1)->Flags & reDark) == dark) --index;
  return index;
}

int TResultList::GroupLast(int index) const {
  const int count = Count();
  if (index < 0 || index >= count) return -1;
  const uint8_t dark = Item(index)->Flags & reDark;
  while (index + 1 < count && (Item(index + 1)->Flags & reDark) == dark) ++index;
  return index;
}

void TResultList::MarkGroups() {
  TGuard guard(*this);
  const int count = Count();
  if (count == 0) return;
  // After marking, the list counts as sorted by its group key.
  sort_key_ = group_key_;
  TChangedRows changed(*this);
  // The first group is dark, and the bit flips wherever neighbours differ under group_key_: keys
  // 5, 5, 7, 9 give dark, dark, light, dark.
  uint8_t dark = reDark;
  for (int i = 0; i < count; ++i) {
    TResultEntry* e = Item(i);
    if (i > 0 && CompareEntries(*Item(i - 1), *e, group_key_) != 0) dark ^= reDark;
    const auto flags = static_cast<uint8_t>((e->Flags & ~reDark) | dark);
    if (flags != e->Flags) changed.Add(i);
    e->Flags = flags;
  }
}

void TResultList::NoteSelection(int row, bool selected) {
  // Selection notices are ignored while sorting_ is set.
  if (sorting_) return;
  TGuard guard(*this);
  TChangedRows changed(*this);
  const auto set = [this, selected, &changed](int i) {
    TResultEntry* e = Item(i);
    const auto flags = static_cast<uint8_t>(selected ? (e->Flags | reSelected) : (e->Flags & ~reSelected));
    if (flags == e->Flags) return;
    e->Flags = flags;
    changed.Add(i);
  };
  // Row -1 selects or deselects every row.
  if (row == -1) {
    for (int i = 0; i < Count(); ++i) set(i);
    return;
  }
  if (row >= 0 && row < Count()) set(row);
}

int TResultList::FocusedRow() const {
  // The view's focused row wins; without a view, the remembered entry's current row is used.
  if (view_ != nullptr) return view_->FocusedRow();
  return focused_ != nullptr ? IndexOf(focused_) : -1;
}

void TResultList::SetFocusedRow(int row) {
  // A row outside the list clears the focus, and the view gets -1.
  focused_ = RowOrNull(row);
  if (view_ != nullptr) view_->SetFocusedRow(focused_ != nullptr ? row : -1);
}

// ---------------------------------------------------------------------------------------
// Loading

void TResultList::PrepareLoad(int entryCount, int setCount) {
  // The entry count only sizes the first allocation, clamped to 0 to 2^20, and AppendEntry grows
  // past it. The set count is fixed here, and AppendEntry turns down indexes outside it.
  Clear();
  GrowItems(static_cast<size_t>(std::clamp(entryCount, 0, kMaxPreparedEntries)));
  set_heads_.assign(static_cast<size_t>(std::max(setCount, 0)), nullptr);
  set_count_.store(std::max(setCount, 0), std::memory_order_release);
}

TResultEntry* TResultList::AppendEntry(TResultEntryFields fields) {
  // nullptr when the set index lies outside the count given to PrepareLoad.
  if (fields.SetIndex < 0 || fields.SetIndex >= SetCount()) return nullptr;
  auto entry = std::make_unique<TResultEntry>();
  entry->SetIndex = fields.SetIndex;
  // Bits from outside: the removal mark is ours, and a virtual entry is never checked.
  entry->Flags = fields.Flags & static_cast<uint8_t>(~kRemoving);
  if (entry->Has(reVirtual)) entry->Flags &= static_cast<uint8_t>(~reChecked);
  entry->Name = std::move(fields.Name);
  entry->Path = paths_.Intern(fields.Path);
  entry->Size = fields.Size;
  entry->Date = fields.Date;
  entry->Attributes = fields.Attributes;
  entry->Crc = fields.Crc;
  entry->MiddleSample = fields.MiddleSample;
  StoreEntry(entry.get());
  TResultEntry* stored = entry.release();
  PushOnSet(stored);
  return stored;
}

// ---------------------------------------------------------------------------------------
// Main-window steps

std::string CheckedCountText(int checkedCount, uint64_t checkedBytes) {
  if (checkedCount == 0) return Str(strCheckedCountZero);
  std::string suffix;
  // A suffix is shown only below 1024 bytes or from 1048576 bytes up: 500 bytes gives " (500 B)",
  // 2048 gives none, and larger sizes use FormatByteSize cut to 10 characters. The template also
  // receives bytes shifted right by 10, so 2048 passes 2.
  if (checkedBytes >= 1048576 || (checkedBytes >= 1 && checkedBytes <= 1023)) {
    const std::string size = checkedBytes < 1024 ? Format("%u B", {checkedBytes})
                                                 : FirstChars(FormatByteSize(checkedBytes), 10);
    suffix = " (" + size + ")";
  }
  const std::string& templ = Str(checkedCount == 1 ? strCheckedCountOne : strCheckedCount);
  std::string text;
  // A language file's template that does not fit shows as it is rather than ending the program.
  if (!TryFormat(templ, {static_cast<double>(checkedCount),
                         static_cast<double>(checkedBytes >> 10), suffix},
                 text)) {
    return templ;
  }
  return text;
}

void TidyUp(TResultList& list, uint8_t scanCriteria, TUserInterface* ui, TReporter& reporter) {
  // Tidying is offered only when scan criteria are set and some set has a single entry.
  if (scanCriteria != 0 && list.FindSingleSet() >= 0) {
    if (reporter.Ask(TNotice(askTidyUpResultList), idYes, TAskWay::Box) == idYes) {
      if (ui != nullptr) ui->SetBusyCursor(true);
      // The cursor is restored even if RemoveSingleSets throws.
      struct TCursorBack {
        TUserInterface* ui;
        ~TCursorBack() {
          if (ui != nullptr) ui->SetBusyCursor(false);
        }
      } cursorBack{ui};
      list.RemoveSingleSets();
    }
  }
  // Groups are shaded again whether or not anything was removed.
  list.MarkGroups();
}

}  // namespace tw
