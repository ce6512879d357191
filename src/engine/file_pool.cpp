#include "engine/file_pool.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/content_comparer.h"
#include "engine/name_key.h"
#include "engine/packed_date.h"
#include "engine/suspd_safe_thread.h"
#include "engine/tw_status_server.h"

namespace tw {

namespace {

template <typename T>
int Order(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Within the tolerance counts as equal; the distance is taken without a signed overflow, so
// values far apart never wrap round into a match.
int OrderWithin(uint64_t a, uint64_t b, uint64_t tolerance) {
  if (a >= b) return a - b <= tolerance ? 0 : 1;
  return b - a <= tolerance ? 0 : -1;
}

int Sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

bool IsLibrary(const TFileInfos& record) { return (record.Flags & fiLibrary) != 0; }

struct TChainDeleter {
  void operator()(TFileInfos* head) const { FreeFileChain(head); }
};
using TOwnedChain = std::unique_ptr<TFileInfos, TChainDeleter>;

int32_t ClampToI32(size_t n) {
  return static_cast<int32_t>(std::min<size_t>(n, std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ------------------------------------------------------------------ comparators

TComparator::TComparator(uint8_t code, const TWorkingCriteria& criteria) : code_(code) {
  switch (code) {
    case ccSizeTolerant:
      if (criteria.Size) tolerance_ = criteria.Size->Tolerance;
      break;
    case ccDateTolerant:
      if (criteria.Date) tolerance_ = static_cast<uint64_t>(std::max<int64_t>(criteria.Date->ToleranceTicks, 0));
      break;
    case ccDateParts:
      if (criteria.Date) {
        partsHigh_ = criteria.Date->PartMask >> 32;
        partsTime_ = (criteria.Date->Parts & dpTime) != 0;
      }
      break;
    case ccName:
      if (criteria.Name) name_ = &*criteria.Name;
      break;
    default:
      break;
  }
}

TComparator::TKey TComparator::KeyOf(TFileInfos& record) const {
  switch (code_) {
    case ccSizeExact:
    case ccSizeTolerant:
      return {record.Size, {}};
    case ccDateExact:
    case ccDateTolerant:
      return {record.Date, {}};
    case ccDateParts: {
      EnsureDatePacked(record);
      const uint64_t high = (record.Date >> 32) & partsHigh_;
      const uint64_t low = partsTime_ ? (record.Date & 0xFFFFFFFFull) : 0;
      return {high << 32 | low, {}};
    }
    case ccName:
      return {0, name_ != nullptr ? EnsureNameKey(record, *name_) : std::string_view(record.Name)};
    default:
      return {};
  }
}

int TComparator::CompareKeys(const TKey& a, const TKey& b) {
  if (a.Number != b.Number) return a.Number < b.Number ? -1 : 1;
  return Sign(a.Text.compare(b.Text));
}

int TComparator::Compare(TFileInfos& a, TFileInfos& b, int mode) const {
  switch (code_) {
    case ccSizeTolerant:
      return mode == cmMatch ? OrderWithin(a.Size, b.Size, tolerance_) : Order(a.Size, b.Size);
    case ccDateTolerant:
      return mode == cmMatch ? OrderWithin(a.Date, b.Date, tolerance_) : Order(a.Date, b.Date);
    case ccSizeExact:
      return Order(a.Size, b.Size);
    case ccDateExact:
      return Order(a.Date, b.Date);
    case ccNone:
      return 0;
    default:
      return CompareKeys(KeyOf(a), KeyOf(b));
  }
}

int TComparatorChain::Compare(TFileInfos& a, TFileInfos& b, int mode) const {
  for (const TComparator& slot : slots_) {
    if (!slot) return 0;
    if (const int c = slot.Compare(a, b, mode); c != 0) return c;
  }
  return 0;
}

// ------------------------------------------------------------------ TFilePool

TFilePool::TFilePool(const TWorkingCriteria& criteria, TSuspdSafeThread* thread, TTwStatusServer* status)
    : criteria_(criteria), thread_(thread), status_(status) {}

TFilePool::~TFilePool() = default;

void TFilePool::Finish(TResultManager& resultList) {
  if (criteria_.Content) {
    comparer_ = std::make_unique<TContentComparer>(resultList, thread_, *criteria_.Content, status_);
    sink_ = comparer_.get();
    contentMode_ = true;
    if (status_ != nullptr) status_->SetRange(fileCount_);
    return;
  }
  sink_ = &resultList;
  contentMode_ = false;
  if (status_ != nullptr) status_->SetRange(groupCount_);
}

bool TFilePool::CheckStop() { return thread_ != nullptr && thread_->CheckStop(); }

void TFilePool::Advance(int32_t n) {
  if (status_ != nullptr) status_->Advance(n);
}

void TFilePool::HandOn(TFileInfos* chain) {
  if (chain == nullptr) return;
  if (chain->Next == nullptr) {
    FreeFileInfos(chain);
    if (contentMode_) Advance(1);
    return;
  }
  // Sets queue up at the comparer, which reads a batch of them at a time.
  if (comparer_) {
    comparer_->Queue(chain);
    return;
  }
  sink_->AddSet(chain);
}

void TFilePool::FlushContent() {
  if (comparer_) comparer_->Flush();
}

// ------------------------------------------------------------------ TFPSorted

namespace {

// The first index in [lo, hi) where pred no longer holds; pred holds on a prefix.
template <typename TPred>
size_t PartitionPoint(size_t lo, size_t hi, TPred pred) {
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (pred(mid)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

}  // namespace

// Small on purpose: a million of them are sorted when the fresh records are complete.
struct TFPSorted::TEntry {
  uint64_t Number = 0;
  uint32_t Bucket = 0;
  uint32_t Arrival = 0;
};

TFPSorted::TFPSorted(size_t bucketCount, const TWorkingCriteria& criteria, TSuspdSafeThread* thread,
                     TTwStatusServer* status)
    : TFilePool(criteria, thread, status), bucketCount_(std::max<size_t>(bucketCount, 1)) {}

TFPSorted::~TFPSorted() {
  if (!sealed_) return;  // the arrival chain still owns every record
  for (size_t g = handedOn_; g < GroupCountHeld(); ++g) FreeFileChain(FirstOf(g));
}

void TFPSorted::SetPrimary(TComparator primary, bool tolerant) {
  primary_ = primary;
  tolerant_ = tolerant;
}

size_t TFPSorted::SafeBucketOf(TFileInfos& record) {
  return std::min(BucketOf(record), bucketCount_ - 1);
}

void TFPSorted::AddFresh(TFileInfosPtr record) {
  if (!record) return;
  if (sealed_) {
    // The groups are formed once the fresh records are complete; the enumeration sends
    // every fresh record before the first library record.
    throw std::logic_error("fresh file record after the library records");
  }
  pending_.Append(std::move(record));
  CountRecord();
}

void TFPSorted::Seal() {
  if (sealed_) return;
  const size_t n = pending_.Count();
  if (n >= std::numeric_limits<uint32_t>::max()) throw std::length_error("too many file records to group");
  const bool byText = primary_.Code() == ccName;
  std::vector<TFileInfos*> byArrival;
  std::vector<TEntry> entries;
  std::vector<std::string_view> texts;
  byArrival.reserve(n);
  entries.reserve(n);
  if (byText) texts.reserve(n);
  for (TFileInfos* r = pending_.Head(); r != nullptr; r = r->Next) {
    const auto arrival = static_cast<uint32_t>(byArrival.size());
    const auto bucket = static_cast<uint32_t>(SafeBucketOf(*r));
    const TComparator::TKey key = primary_.KeyOf(*r);
    byArrival.push_back(r);
    entries.push_back({key.Number, bucket, arrival});
    if (byText) texts.push_back(key.Text);
  }
  auto sameKey = [&](const TEntry& a, const TEntry& b) {
    return a.Bucket == b.Bucket && a.Number == b.Number && (!byText || texts[a.Arrival] == texts[b.Arrival]);
  };
  std::sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
    if (a.Bucket != b.Bucket) return a.Bucket < b.Bucket;
    if (a.Number != b.Number) return a.Number < b.Number;
    if (byText) {
      if (const int c = texts[a.Arrival].compare(texts[b.Arrival]); c != 0) return c < 0;
    }
    return a.Arrival < b.Arrival;
  });

  std::vector<TFileInfos*> fresh(n);
  std::vector<uint32_t> starts;
  std::vector<uint32_t> buckets;
  for (size_t begin = 0; begin < n;) {
    size_t end = begin + 1;
    while (end < n && sameKey(entries[end], entries[begin])) ++end;
    starts.push_back(static_cast<uint32_t>(begin));
    buckets.push_back(entries[begin].Bucket);
    ArrangeGroup(entries.data() + begin, entries.data() + end, byArrival, fresh.data() + begin);
    begin = end;
  }
  starts.push_back(static_cast<uint32_t>(n));
  IndexBuckets(buckets);
  fresh_ = std::move(fresh);
  groupStart_ = std::move(starts);

  // Nothing below can fail: the records change hands from the arrival chain to the groups.
  for (size_t g = 0; g < GroupCountHeld(); ++g) {
    const uint32_t last = groupStart_[g + 1] - 1;
    for (uint32_t i = groupStart_[g]; i < last; ++i) fresh_[i]->Next = fresh_[i + 1];
    fresh_[last]->Next = nullptr;
  }
  pending_.Release();
  SetGroupCount(ClampToI32(GroupCountHeld()));
  sealed_ = true;
}

// Places the records of one group (entries in arrival order) as inserting them one by one
// would: each record goes in front of the records that order the same as it, except that
// while its kind is the smallest one arrived so far it goes right behind the group's first
// record. So the first of a kind keeps its place until something smaller arrives, and every
// other run of equal records ends up in reverse arrival order.
void TFPSorted::ArrangeGroup(TEntry* first, TEntry* last, const std::vector<TFileInfos*>& byArrival,
                             TFileInfos** out) {
  auto rec = [&](const TEntry* e) { return byArrival[e->Arrival]; };
  if (secondary_.Empty()) {
    *out++ = rec(first);
    for (TEntry* it = last; it != first + 1;) *out++ = rec(--it);
    return;
  }
  std::stable_sort(first, last, [&](const TEntry& a, const TEntry& b) {
    return secondary_.Compare(*rec(&a), *rec(&b), cmOrder) < 0;
  });
  uint32_t smallerArrived = std::numeric_limits<uint32_t>::max();
  for (TEntry* kind = first; kind != last;) {
    TEntry* kindEnd = kind + 1;
    while (kindEnd != last && secondary_.Compare(*rec(kind), *rec(kindEnd), cmOrder) == 0) ++kindEnd;
    // Members of a kind stay in arrival order after the stable sort. Those that arrived
    // after something smaller than them went in front of their kind.
    TEntry* later = kind;
    if (kind->Arrival < smallerArrived) {
      later = std::find_if(kind + 1, kindEnd, [&](const TEntry& e) { return e.Arrival > smallerArrived; });
    }
    for (TEntry* it = kindEnd; it != later;) *out++ = rec(--it);
    if (later != kind) {
      *out++ = rec(kind);
      for (TEntry* it = later; it != kind + 1;) *out++ = rec(--it);
    }
    smallerArrived = std::min(smallerArrived, kind->Arrival);
    kind = kindEnd;
  }
}

void TFPSorted::IndexBuckets(const std::vector<uint32_t>& groupBucket) {
  std::vector<uint32_t> start(bucketCount_ + 1, 0);
  for (const uint32_t bucket : groupBucket) ++start[bucket + 1];
  for (size_t b = 0; b < bucketCount_; ++b) start[b + 1] += start[b];
  std::vector<int32_t> prev(bucketCount_, -1);
  std::vector<int32_t> next(bucketCount_, -1);
  int32_t seen = -1;
  for (size_t b = 0; b < bucketCount_; ++b) {
    prev[b] = seen;
    if (start[b] != start[b + 1]) seen = static_cast<int32_t>(b);
  }
  seen = -1;
  for (size_t b = bucketCount_; b-- > 0;) {
    next[b] = seen;
    if (start[b] != start[b + 1]) seen = static_cast<int32_t>(b);
  }
  bucketStart_ = std::move(start);
  prevFilled_ = std::move(prev);
  nextFilled_ = std::move(next);
}

void TFPSorted::AddLibrary(TFileInfosPtr record) {
  if (!record) return;
  Seal();
  TFileInfos* partner = FindPartner(*record);
  if (partner == nullptr) return;  // matches no fresh file: dropped
  InsertAfter(*partner, *record.release());
  CountRecord();
}

void TFPSorted::InsertAfter(TFileInfos& fresh, TFileInfos& record) {
  record.Next = fresh.Next;
  fresh.Next = &record;
}

TFileInfos* TFPSorted::FindPartner(TFileInfos& record) {
  const size_t bucket = SafeBucketOf(record);
  const size_t end = GroupCountHeld();
  TFileInfos* partner = nullptr;
  if (!tolerant_) {
    const size_t first = bucketStart_[bucket];
    const size_t last = bucketStart_[bucket + 1];
    const size_t group = PartitionPoint(first, last, [&](size_t g) {
      return primary_.Compare(record, *FirstOf(g), cmOrder) > 0;
    });
    if (group == last || primary_.Compare(record, *FirstOf(group), cmMatch) != 0) return nullptr;
    return TryGroup(group, record, partner) == TWalk::Inserted ? partner : nullptr;
  }
  // Groups lie in increasing key order across buckets, so those too far below the record
  // to match form a prefix that can be skipped by halves.
  size_t group = PartitionPoint(FirstGroupToTry(record, bucket), end, [&](size_t g) {
    return primary_.Compare(record, *FirstOf(g), cmMatch) > 0;
  });
  for (; group < end; ++group) {
    const int c = primary_.Compare(record, *FirstOf(group), cmMatch);
    if (c < 0) return nullptr;
    if (c > 0) continue;
    switch (TryGroup(group, record, partner)) {
      case TWalk::Inserted:
        return partner;
      case TWalk::Stop:
        return nullptr;
      case TWalk::GoOn:
        break;
    }
  }
  return nullptr;
}

size_t TFPSorted::FirstGroupToTry(TFileInfos& record, size_t bucket) {
  int32_t filled = static_cast<int32_t>(bucket);
  if (bucketStart_[bucket] == bucketStart_[bucket + 1]) {
    filled = prevFilled_[bucket] >= 0 ? prevFilled_[bucket] : nextFilled_[bucket];
    if (filled < 0) return GroupCountHeld();
  }
  const size_t start = bucketStart_[static_cast<size_t>(filled)];
  const int32_t below = prevFilled_[static_cast<size_t>(filled)];
  if (below >= 0 && primary_.Compare(record, *FirstOf(start), cmOrder) < 0) {
    return bucketStart_[static_cast<size_t>(below) + 1] - 1;  // last group of that bucket
  }
  return start;
}

// Walks the group's fresh records as the secondary chain matches them against the record:
// the first match is the partner, a record beyond which nothing can match ends the search.
TFPSorted::TWalk TFPSorted::TryGroup(size_t group, TFileInfos& record, TFileInfos*& partner) {
  const size_t begin = groupStart_[group];
  const size_t end = groupStart_[group + 1];
  if (secondary_.Empty()) {
    partner = fresh_[begin];
    return TWalk::Inserted;
  }
  // The fresh records are ordered by the first slot, so those it puts below the record form
  // a prefix; so does the whole chain's when only its last slot may be tolerant.
  const TComparator& first = secondary_.Slot(0);
  size_t i = PartitionPoint(begin, end, [&](size_t k) { return first.Compare(record, *fresh_[k], cmMatch) > 0; });
  if (first.MatchesAsOrdered() || !secondary_.Slot(1)) {
    i = PartitionPoint(i, end, [&](size_t k) { return secondary_.Compare(record, *fresh_[k], cmMatch) > 0; });
  }
  for (; i < end; ++i) {
    const int c = secondary_.Compare(record, *fresh_[i], cmMatch);
    if (c < 0) return TWalk::Stop;
    if (c == 0) {
      partner = fresh_[i];
      return TWalk::Inserted;
    }
  }
  return TWalk::GoOn;
}

void TFPSorted::Finish(TResultManager& resultList) {
  Seal();
  TFilePool::Finish(resultList);
  if (tolerant_) {
    FinishTolerant();
  } else {
    FinishExact();
  }
  FlushContent();
}

TFileInfos* TFPSorted::TakeNextGroup() { return FirstOf(handedOn_++); }

void TFPSorted::FinishExact() {
  while (handedOn_ < GroupCountHeld()) {
    if (CheckStop()) return;  // what is left goes with the pool
    TFileInfos* chain = TakeNextGroup();
    if (secondary_.Empty()) {
      HandOn(chain);
    } else {
      CutIntoRuns(chain);
    }
    if (!ContentMode()) Advance(1);
  }
}

void TFPSorted::FinishTolerant() {
  // Neighbouring groups may lie within the tolerance of each other: the primary criterion
  // becomes the first thing runs are cut by, across all groups.
  secondary_.Set(1, secondary_.Slot(0));
  secondary_.Set(0, primary_);
  TFileInfos* head = nullptr;
  TFileInfos* tail = nullptr;
  while (handedOn_ < GroupCountHeld()) {
    const size_t lastFresh = groupStart_[handedOn_ + 1] - 1;
    TFileInfos* chain = TakeNextGroup();
    if (tail == nullptr) {
      head = chain;
    } else {
      tail->Next = chain;
    }
    tail = fresh_[lastFresh];
    while (tail->Next != nullptr) tail = tail->Next;
    if (!ContentMode()) Advance(1);
  }
  CutIntoRuns(head);
}

void TFPSorted::CutIntoRuns(TFileInfos* chain) {
  TOwnedChain rest(chain);
  while (rest) {
    if (CheckStop()) return;
    TFileInfos* last = HasLibraryFiles() ? RunEndWithLibrary(*rest) : RunEnd(*rest);
    TFileInfos* run = rest.release();
    rest.reset(last->Next);
    last->Next = nullptr;
    HandOn(run);
  }
}

// Tolerances are measured from the run's first record, never from the neighbour.
TFileInfos* TFPSorted::RunEnd(TFileInfos& head) {
  TFileInfos* last = &head;
  while (last->Next != nullptr && secondary_.Compare(head, *last->Next, cmMatch) == 0) last = last->Next;
  return last;
}

// Library records follow the fresh record they were attached to. When the first record
// beyond the run is a library record, its fresh record is in the run and has to leave it
// again, taking its library records along into the next run.
TFileInfos* TFPSorted::RunEndWithLibrary(TFileInfos& head) {
  TFileInfos* last = &head;
  while (last->Next != nullptr && IsLibrary(*last->Next)) last = last->Next;
  TFileInfos* beforeLatestFresh = nullptr;
  while (last->Next != nullptr && secondary_.Compare(head, *last->Next, cmMatch) == 0) {
    if (!IsLibrary(*last->Next)) beforeLatestFresh = last;
    last = last->Next;
  }
  if (last->Next != nullptr && IsLibrary(*last->Next) && beforeLatestFresh != nullptr) return beforeLatestFresh;
  return last;
}

std::vector<std::vector<const TFileInfos*>> TFPSorted::Groups() {
  Seal();
  std::vector<std::vector<const TFileInfos*>> out;
  for (size_t g = handedOn_; g < GroupCountHeld(); ++g) {
    auto& records = out.emplace_back();
    for (const TFileInfos* r = FirstOf(g); r != nullptr; r = r->Next) records.push_back(r);
  }
  return out;
}

// ------------------------------------------------------------------ TFPUnsorted

void TFPUnsorted::Add(TFileInfosPtr record) {
  if (!record) return;
  list_.Append(std::move(record));
  CountRecord();
}

void TFPUnsorted::AddFresh(TFileInfosPtr record) { Add(std::move(record)); }
void TFPUnsorted::AddLibrary(TFileInfosPtr record) { Add(std::move(record)); }

void TFPUnsorted::Finish(TResultManager& resultList) {
  TFilePool::Finish(resultList);
  if (!list_.Empty()) Sink().AddSet(list_.Release());
}

// ------------------------------------------------------------------ TFPPassThru

TFPPassThru::TFPPassThru(TResultManager& resultList, const TWorkingCriteria& criteria, TSuspdSafeThread* thread,
                         TTwStatusServer* status)
    : TFilePool(criteria, thread, status), resultList_(resultList) {}

void TFPPassThru::Add(TFileInfosPtr record) {
  if (!record) return;
  record->Next = nullptr;
  CountRecord();
  CountGroup();
  resultList_.AddSet(record.release());
}

void TFPPassThru::AddFresh(TFileInfosPtr record) { Add(std::move(record)); }
void TFPPassThru::AddLibrary(TFileInfosPtr record) { Add(std::move(record)); }

void TFPPassThru::Finish(TResultManager& /*resultList*/) {
  if (Status() == nullptr) return;
  Status()->SetRange(GroupCount());
  Status()->Advance(GroupCount());
}

}  // namespace tw
