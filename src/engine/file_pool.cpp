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
  sink_->AddSet(chain);
}

// ------------------------------------------------------------------ TFPSorted

struct TFPSorted::TEntry {
  TComparator::TKey Key;
  uint32_t Bucket = 0;
  uint32_t Arrival = 0;
  TFileInfos* Record = nullptr;
};

TFPSorted::TFPSorted(size_t bucketCount, const TWorkingCriteria& criteria, TSuspdSafeThread* thread,
                     TTwStatusServer* status)
    : TFilePool(criteria, thread, status), bucketCount_(std::max<size_t>(bucketCount, 1)) {}

TFPSorted::~TFPSorted() {
  for (TGroup& group : groups_) FreeFileChain(std::exchange(group.First, nullptr));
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
  std::vector<TEntry> entries;
  entries.reserve(pending_.Count());
  uint32_t arrival = 0;
  for (TFileInfos* r = pending_.Head(); r != nullptr; r = r->Next) {
    const auto bucket = static_cast<uint32_t>(SafeBucketOf(*r));
    entries.push_back({primary_.KeyOf(*r), bucket, arrival++, r});
  }
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    if (a.Bucket != b.Bucket) return a.Bucket < b.Bucket;
    if (const int c = TComparator::CompareKeys(a.Key, b.Key); c != 0) return c < 0;
    return a.Arrival < b.Arrival;
  });

  std::vector<TFileInfos*> fresh(entries.size());
  std::vector<TGroup> groups;
  for (size_t begin = 0; begin < entries.size();) {
    size_t end = begin + 1;
    while (end < entries.size() && entries[end].Bucket == entries[begin].Bucket &&
           TComparator::CompareKeys(entries[end].Key, entries[begin].Key) == 0) {
      ++end;
    }
    groups.push_back({nullptr, entries[begin].Bucket, static_cast<uint32_t>(begin), static_cast<uint32_t>(end)});
    ArrangeGroup(entries, begin, end, fresh.data() + begin);
    begin = end;
  }
  fresh_ = std::move(fresh);
  groups_ = std::move(groups);
  IndexBuckets();

  // Nothing below can fail: the records change hands from the arrival chain to the groups.
  for (TGroup& group : groups_) {
    for (uint32_t i = group.FreshBegin; i + 1 < group.FreshEnd; ++i) fresh_[i]->Next = fresh_[i + 1];
    fresh_[group.FreshEnd - 1]->Next = nullptr;
    group.First = fresh_[group.FreshBegin];
  }
  pending_.Release();
  SetGroupCount(ClampToI32(groups_.size()));
  sealed_ = true;
}

// Places the records of one group (entries in arrival order) as inserting them one by one
// would: each record goes in front of the records that order the same as it, except that
// while its kind is the smallest one arrived so far it goes right behind the group's first
// record. So the first of a kind keeps its place until something smaller arrives, and every
// other run of equal records ends up in reverse arrival order.
void TFPSorted::ArrangeGroup(std::vector<TEntry>& entries, size_t begin, size_t end, TFileInfos** out) {
  const auto first = entries.begin() + static_cast<ptrdiff_t>(begin);
  const auto last = entries.begin() + static_cast<ptrdiff_t>(end);
  if (secondary_.Empty()) {
    *out++ = first->Record;
    for (auto it = last; it != first + 1;) *out++ = (--it)->Record;
    return;
  }
  std::stable_sort(first, last, [this](const TEntry& a, const TEntry& b) {
    return secondary_.Compare(*a.Record, *b.Record, cmOrder) < 0;
  });
  uint32_t smallerArrived = std::numeric_limits<uint32_t>::max();
  for (auto kind = first; kind != last;) {
    auto kindEnd = kind + 1;
    while (kindEnd != last && secondary_.Compare(*kind->Record, *kindEnd->Record, cmOrder) == 0) ++kindEnd;
    // Members of a kind stay in arrival order after the stable sort. Those that arrived
    // after something smaller than them went in front of their kind.
    auto later = kind;
    if (kind->Arrival < smallerArrived) {
      later = std::find_if(kind + 1, kindEnd, [&](const TEntry& e) { return e.Arrival > smallerArrived; });
    }
    for (auto it = kindEnd; it != later;) *out++ = (--it)->Record;
    if (later != kind) {
      *out++ = kind->Record;
      for (auto it = later; it != kind + 1;) *out++ = (--it)->Record;
    }
    smallerArrived = std::min(smallerArrived, kind->Arrival);
    kind = kindEnd;
  }
}

void TFPSorted::IndexBuckets() {
  std::vector<uint32_t> start(bucketCount_ + 1, 0);
  for (const TGroup& group : groups_) ++start[group.Bucket + 1];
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
  const auto end = groups_.end();
  TFileInfos* partner = nullptr;
  if (!tolerant_) {
    if (bucketStart_[bucket] == bucketStart_[bucket + 1]) return nullptr;
    const auto first = groups_.begin() + bucketStart_[bucket];
    const auto last = groups_.begin() + bucketStart_[bucket + 1];
    const auto group = std::partition_point(first, last, [&](const TGroup& g) {
      return primary_.Compare(record, *g.First, cmOrder) > 0;
    });
    if (group == last || primary_.Compare(record, *group->First, cmMatch) != 0) return nullptr;
    return TryGroup(*group, record, partner) == TWalk::Inserted ? partner : nullptr;
  }
  // Groups lie in increasing key order across buckets, so those too far below the record
  // to match form a prefix that can be skipped by halves.
  const auto start = groups_.begin() + static_cast<ptrdiff_t>(FirstGroupToTry(record, bucket));
  auto group = std::partition_point(start, end, [&](const TGroup& g) {
    return primary_.Compare(record, *g.First, cmMatch) > 0;
  });
  for (; group != end; ++group) {
    const int c = primary_.Compare(record, *group->First, cmMatch);
    if (c < 0) return nullptr;
    if (c > 0) continue;
    switch (TryGroup(*group, record, partner)) {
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
    if (filled < 0) return groups_.size();
  }
  const size_t start = bucketStart_[static_cast<size_t>(filled)];
  const int32_t below = prevFilled_[static_cast<size_t>(filled)];
  if (below >= 0 && primary_.Compare(record, *groups_[start].First, cmOrder) < 0) {
    return bucketStart_[static_cast<size_t>(below) + 1] - 1;  // last group of that bucket
  }
  return start;
}

// Walks the group's fresh records as the secondary chain matches them against the record:
// the first match is the partner, a record beyond which nothing can match ends the search.
TFPSorted::TWalk TFPSorted::TryGroup(const TGroup& group, TFileInfos& record, TFileInfos*& partner) {
  TFileInfos** const begin = fresh_.data() + group.FreshBegin;
  TFileInfos** const end = fresh_.data() + group.FreshEnd;
  if (secondary_.Empty()) {
    partner = *begin;
    return TWalk::Inserted;
  }
  // The fresh records are ordered by the first slot, so those it puts below the record form
  // a prefix; so does the whole chain's when only its last slot may be tolerant.
  const TComparator& first = secondary_.Slot(0);
  TFileInfos** it = std::partition_point(begin, end, [&](TFileInfos* f) {
    return first.Compare(record, *f, cmMatch) > 0;
  });
  if (first.MatchesAsOrdered() || !secondary_.Slot(1)) {
    it = std::partition_point(it, end, [&](TFileInfos* f) {
      return secondary_.Compare(record, *f, cmMatch) > 0;
    });
  }
  for (; it != end; ++it) {
    const int c = secondary_.Compare(record, **it, cmMatch);
    if (c < 0) return TWalk::Stop;
    if (c == 0) {
      partner = *it;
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
}

void TFPSorted::FinishExact() {
  for (TGroup& group : groups_) {
    if (CheckStop()) return;  // what is left goes with the pool
    TFileInfos* chain = std::exchange(group.First, nullptr);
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
  for (TGroup& group : groups_) {
    TFileInfos* chain = std::exchange(group.First, nullptr);
    if (chain == nullptr) continue;
    if (tail == nullptr) {
      head = chain;
    } else {
      tail->Next = chain;
    }
    tail = fresh_[group.FreshEnd - 1];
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
  for (const TGroup& group : groups_) {
    if (group.First == nullptr) continue;
    auto& records = out.emplace_back();
    for (const TFileInfos* r = group.First; r != nullptr; r = r->Next) records.push_back(r);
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
