#include "engine/content_comparer.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <utility>

#include "engine/content_read_ahead.h"
#include "engine/crc32.h"
#include "engine/suspd_safe_thread.h"
#include "engine/tw_status_server.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/win_error.h"

namespace tw {

namespace {

// The byte-by-byte pass of old compared the last stretch in 2,048-byte pieces and kept
// both fingerprints when only that final piece differed; the same boundary is kept so
// that the CRCs stored in the records do not depend on our block sizes.
constexpr uint64_t kFinalPiece = 2048;
static_assert(TContentComparer::kCompareBlock % kFinalPiece == 0);
constexpr size_t kCompareSlice = 128u << 10;
static_assert(kCompareSlice % kFinalPiece == 0);

bool IsVirtual(const TFileInfos& rec) { return (rec.Flags & fiVirtual) != 0; }
bool HasCrc(const TFileInfos& rec) { return (rec.Flags & fiCrcKnown) != 0; }
bool HasSample(const TFileInfos& rec) { return (rec.Flags & fiSampleKnown) != 0; }

// Fresh records move in front of the library records, both keeping their order.
// False when there is no fresh record at all.
bool MoveFreshToFront(TFileChain& list) {
  TFileChain fresh;
  TFileChain library;
  while (TFileInfosPtr rec = list.PopFront()) {
    if (rec->Flags & fiLibrary) {
      library.Append(std::move(rec));
    } else {
      fresh.Append(std::move(rec));
    }
  }
  bool any = !fresh.Empty();
  fresh.Splice(library);
  list = std::move(fresh);
  return any;
}

}  // namespace

TContentComparer::TContentComparer(TResultManager& receiver, TSuspdSafeThread* thread,
                                   const TContentWork& criterion, TTwStatusServer* status)
    : receiver_(receiver), thread_(thread), criterion_(criterion), status_(status), readers_(DefaultReaders()) {}

TContentComparer::~TContentComparer() = default;

unsigned TContentComparer::DefaultReaders() {
  // Beyond a few threads the reads wait on one another (one disk, one page cache).
  return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

void TContentComparer::SetReaders(unsigned readers) {
  readers_ = readers;
  readAhead_.reset();
}

bool TContentComparer::CheckStop() { return thread_ != nullptr && thread_->CheckStop(); }

void TContentComparer::Advance(int32_t n) {
  if (status_ != nullptr) status_->Advance(n);
}

void TContentComparer::PostStatus(int index, TSide* side) {
  if (status_ == nullptr || status_->Reduced()) return;
  // One text per file would cost the main loop a wake-up per file and show nothing.
  const auto now = std::chrono::steady_clock::now();
  if (now - lastStatus_ < kStatusInterval) return;
  lastStatus_ = now;
  if (side == nullptr) {
    status_->PostStatus(index);
  } else {
    status_->PostStatus(index, side->FullPath());
  }
}

void TContentComparer::AddSet(TFileInfos* chain) {
  Queue(chain);
  Flush();
}

void TContentComparer::Queue(TFileInfos* chain) {
  queued_.emplace_back(chain);
  queuedFiles_ += queued_.back().Count();
  if (queuedFiles_ >= kBatchFiles) Flush();
}

void TContentComparer::Flush() {
  std::vector<TFileChain> batch = std::move(queued_);
  queued_.clear();
  queuedFiles_ = 0;
  if (readers_ > 0 && !batch.empty()) {
    if (!readAhead_) readAhead_ = std::make_unique<TContentReadAhead>(criterion_, readers_);
    std::vector<TFileInfos*> heads;
    heads.reserve(batch.size());
    for (const TFileChain& set : batch) heads.push_back(set.Head());
    readAhead_->Read(heads, thread_);
  } else {
    for (const TFileChain& set : batch) TContentReadAhead::ForgetEarly(set.Head());
  }
  for (TFileChain& set : batch) {
    if (thread_ != nullptr && thread_->CancelRequested()) break;  // the rest is freed with the batch
    Split(std::move(set));
  }
  if (readAhead_) readAhead_->Clear();
}

void TContentComparer::Split(TFileChain rest) {
  if (readers_ == 0 || rest.Count() < kIndexedSplitFiles) {
    SplitPairwise(std::move(rest));
  } else {
    SplitIndexed(std::move(rest));
  }
}

void TContentComparer::SplitPairwise(TFileChain rest) {
  while (!rest.Empty()) {
    if (thread_ != nullptr && thread_->CancelRequested()) return;
    if ((rest.Head()->Flags & fiLibrary) && !MoveFreshToFront(rest)) {
      // Library files only ever join a fresh file.
      Advance(static_cast<int32_t>(rest.Count()));
      return;
    }
    TFileInfosPtr head = rest.PopFront();
    TFileChain group;
    TFileChain stay;
    while (TFileInfosPtr rec = rest.PopFront()) {
      if (CheckStop()) return;  // records not handed on are freed with the chains
      if (Compare(*head, *rec)) {
        group.Append(std::move(rec));
        Advance(1);
      } else {
        stay.Append(std::move(rec));
      }
    }
    if (!group.Empty()) {
      group.Prepend(std::move(head));
      receiver_.AddSet(group.Release());
    }
    Advance(1);
    rest = std::move(stay);
  }
}

bool TContentComparer::NeverMatches(const TFileInfos& rec) const {
  return rec.Size != 0 && ((rec.Flags & fiIoError) || (IsVirtual(rec) && !StoredValuesUsable(rec)));
}

namespace {

// The records still waiting in a set being split, by what a head can tell about them
// without reading anything. Compare decides a record that never matches, or one whose
// known sample differs from the head's, before it touches a file, a record or the log;
// so a head whose own sample is known need only be compared with the records of its
// sample and those not yet sampled, and skipping the others changes nothing anyone sees.
struct TWaitingIndex {
  std::unordered_map<uint32_t, std::vector<size_t>> BySample;  // ascending positions
  std::vector<size_t> Unsampled;                               // ascending positions
};

}  // namespace

void TContentComparer::SplitIndexed(TFileChain chain) {
  std::vector<TFileInfosPtr> order;  // in chain order; empty once handed on or done with
  order.reserve(chain.Count());
  while (TFileInfosPtr rec = chain.PopFront()) order.push_back(std::move(rec));

  // Known sample, non-zero size and still able to match: such a record is compared only
  // with heads of its own sample.
  auto keyed = [this](const TFileInfos& rec) { return rec.Size != 0 && HasSample(rec) && !NeverMatches(rec); };
  TWaitingIndex index;
  size_t first = 0;
  auto rebuild = [&] {
    index = TWaitingIndex{};
    for (size_t pos = first; pos < order.size(); ++pos) {
      const TFileInfos* rec = order[pos].get();
      if (rec == nullptr || NeverMatches(*rec)) continue;
      if (keyed(*rec)) {
        index.BySample[rec->MiddleSample].push_back(pos);
      } else {
        index.Unsampled.push_back(pos);
      }
    }
  };
  rebuild();

  std::vector<size_t> candidates;
  while (true) {
    while (first < order.size() && !order[first]) ++first;
    if (first == order.size()) return;
    if (thread_ != nullptr && thread_->CancelRequested()) return;
    if (order[first]->Flags & fiLibrary) {
      // Fresh records move in front of the library records, both keeping their order.
      std::vector<TFileInfosPtr> fresh;
      std::vector<TFileInfosPtr> library;
      for (size_t pos = first; pos < order.size(); ++pos) {
        if (!order[pos]) continue;
        ((order[pos]->Flags & fiLibrary) ? library : fresh).push_back(std::move(order[pos]));
      }
      if (fresh.empty()) {
        // Library files only ever join a fresh file.
        Advance(static_cast<int32_t>(library.size()));
        return;
      }
      for (TFileInfosPtr& rec : library) fresh.push_back(std::move(rec));
      order = std::move(fresh);
      first = 0;
      rebuild();
      continue;
    }

    TFileInfosPtr head = std::move(order[first]);
    const bool headKeyed = keyed(*head);
    candidates.clear();
    if (headKeyed) {
      // Both lists merged by position; the sample's list drops what has left or can no
      // longer match as it goes.
      std::vector<size_t>& same = index.BySample[head->MiddleSample];
      size_t kept = 0;
      size_t u = 0;
      const std::vector<size_t>& unsampled = index.Unsampled;
      for (size_t pos : same) {
        if (!order[pos] || NeverMatches(*order[pos])) continue;
        same[kept++] = pos;
        for (; u < unsampled.size() && unsampled[u] < pos; ++u) {
          if (order[unsampled[u]]) candidates.push_back(unsampled[u]);
        }
        candidates.push_back(pos);
      }
      same.resize(kept);
      for (; u < unsampled.size(); ++u) {
        if (order[unsampled[u]]) candidates.push_back(unsampled[u]);
      }
    } else if (!NeverMatches(*head)) {
      for (size_t pos = first + 1; pos < order.size(); ++pos) {
        if (order[pos]) candidates.push_back(pos);
      }
    }

    TFileChain group;
    for (size_t pos : candidates) {
      if (CheckStop()) return;  // records not handed on are freed with the order
      if (Compare(*head, *order[pos])) {
        group.Append(std::move(order[pos]));
        Advance(1);
      }
    }
    if (!group.Empty()) {
      group.Prepend(std::move(head));
      receiver_.AddSet(group.Release());
    }
    Advance(1);

    if (!headKeyed) {
      if (!candidates.empty()) rebuild();
      continue;
    }
    // Only the unsampled records can have changed their place in the index.
    std::vector<size_t> still;
    std::vector<uint32_t> grown;
    for (size_t pos : index.Unsampled) {
      const TFileInfos* rec = order[pos].get();
      if (rec == nullptr || NeverMatches(*rec)) continue;
      if (keyed(*rec)) {
        index.BySample[rec->MiddleSample].push_back(pos);
        grown.push_back(rec->MiddleSample);
      } else {
        still.push_back(pos);
      }
    }
    index.Unsampled = std::move(still);
    for (uint32_t sample : grown) {
      std::vector<size_t>& list = index.BySample[sample];
      if (!std::is_sorted(list.begin(), list.end())) std::sort(list.begin(), list.end());
    }
  }
}

bool TContentComparer::StoredValuesUsable(const TFileInfos& rec) const {
  if (!HasCrc(rec) && !HasSample(rec)) return false;
  TContentRange range;
  return ContentRangeOf(criterion_, rec.Size, range) && range.Offset == 0 &&
         range.Length == rec.Size;
}

TContentRange TContentComparer::RangeOfRecord(const TFileInfos& rec) const {
  TContentRange range;
  if (IsVirtual(rec) || !ContentRangeOf(criterion_, rec.Size, range)) return {0, rec.Size};
  return range;
}

bool TContentComparer::Compare(TFileInfos& ra, TFileInfos& rb) {
  if (ra.Size == 0 && rb.Size == 0) {
    for (TFileInfos* rec : {&ra, &rb}) {
      rec->Crc = 0;
      rec->MiddleSample = 0;
      rec->Flags |= fiCrcKnown | fiSampleKnown;
    }
    return true;
  }
  if ((ra.Flags | rb.Flags) & fiIoError) return false;
  const bool virtualPair = IsVirtual(ra) || IsVirtual(rb);
  if (IsVirtual(ra) && !StoredValuesUsable(ra)) return false;
  if (IsVirtual(rb) && !StoredValuesUsable(rb)) return false;

  // Two known samples that differ decide at once; nothing below would read a file first.
  if (HasSample(ra) && HasSample(rb)) {
    if (ra.MiddleSample != rb.MiddleSample) return false;
    // Equal samples and both CRCs known: with the fingerprint alone the CRCs decide, as
    // they would below, and a set of many files of one size is mostly such pairs.
    const bool fingerprintOnly = (criterion_.Methods & (cmFingerprint | cmByteByByte)) == cmFingerprint;
    if (fingerprintOnly && HasCrc(ra) && HasCrc(rb)) {
      return RangeOfRecord(ra).Length == RangeOfRecord(rb).Length && ra.Crc == rb.Crc;
    }
  }

  // Handles live for this one comparison only.
  TSide a(&ra, RangeOfRecord(ra));
  TSide b(&rb, RangeOfRecord(rb));
  for (TSide* side : {&a, &b}) {
    if (HasCrc(*side->Rec) || HasSample(*side->Rec)) continue;
    if (!Open(*side) || !ReadSample(*side)) return false;
  }
  const bool sampled = HasSample(ra) && HasSample(rb);
  if (sampled && ra.MiddleSample != rb.MiddleSample) return false;
  if (a.Range.Length != b.Range.Length) return false;

  const bool fingerprint = (criterion_.Methods & cmFingerprint) != 0;
  const bool byteByByte = (criterion_.Methods & cmByteByByte) != 0;
  // A sample of a range this short is the whole range.
  if (sampled && a.Range.Length <= 4 && !fingerprint) return true;
  // An entry of a catalogue or archive cannot be read; its stored CRC stands in for it.
  if (byteByByte && !virtualPair) return CompareBytes(a, b);
  if (!fingerprint && !byteByByte && sampled) return true;
  return CompareFingerprints(a, b);
}

bool TContentComparer::Open(TSide& side) {
  if (side.File.IsOpen() || side.AheadOpen) return true;
  TFileInfos& rec = *side.Rec;
  if ((rec.Flags & fiIoError) || IsVirtual(rec)) return false;
  if (readAhead_ && !side.AheadLooked) {
    side.Ahead = readAhead_->Find(&rec);
    side.AheadLooked = true;
  }
  if (side.Ahead != nullptr && side.Ahead->State != TReadAheadResult::rsNone) return ReplayOpen(side);
  return OpenFile(side);
}

// What the read-ahead met when it opened the file, reported as the open here would have.
bool TContentComparer::ReplayOpen(TSide& side) {
  TFileInfos& rec = *side.Rec;
  switch (side.Ahead->State) {
    case TReadAheadResult::rsOpenFailed:
      LogMsgFmt(logIOErrorOnOpen, {side.Ahead->Error, side.FullPath()}, side.Ahead->Error);
      rec.Flags |= fiIoError;
      return false;
    case TReadAheadResult::rsTooSmall:
      FailRead(side, kErrorHandleEof);
      return false;
    default:
      // The read-ahead found the file big enough for its range (rsTooSmall otherwise).
      static_cast<void>(ContentRangeOf(criterion_, rec.Size, side.Range));
      side.AheadOpen = true;
      return true;
  }
}

bool TContentComparer::OpenFile(TSide& side) {
  if (side.File.IsOpen()) return true;
  TFileInfos& rec = *side.Rec;
  if ((rec.Flags & fiIoError) || IsVirtual(rec)) return false;
  // The walk found it to be a regular file; the handle is still checked before any read.
  const uint32_t error = OpenListedFileForRead(side.FullPath(), side.File);
  if (error != ERROR_SUCCESS) {
    LogMsgFmt(logIOErrorOnOpen, {error, side.FullPath()}, error);
    rec.Flags |= fiIoError;
    return false;
  }
  if (!ContentRangeOf(criterion_, rec.Size, side.Range)) {
    // Too small for the range: reading it would run past its end.
    FailRead(side, kErrorHandleEof);
    return false;
  }
  return true;
}

void TContentComparer::FailRead(TSide& side, uint32_t error) {
  LogMsgFmt(logIOErrorOnRead, {error, side.FullPath()}, error);
  side.Rec->Flags |= fiIoError;
}

bool TContentComparer::ReadRange(TSide& side, uint8_t* buffer, size_t count, uint64_t at) {
  size_t got = 0;
  uint32_t error = ReadAt(side.File, buffer, count, side.Range.Offset + at, got);
  if (error == ERROR_SUCCESS && got < count) error = kErrorHandleEof;  // the file shrank
  if (error != ERROR_SUCCESS) {
    FailRead(side, error);
    return false;
  }
  return true;
}

bool TContentComparer::ReadSample(TSide& side) {
  PostStatus(strPiM, &side);
  if (side.AheadOpen) {
    if (side.Ahead->State == TReadAheadResult::rsSampleFailed) {
      FailRead(side, side.Ahead->Error);
      return false;
    }
    side.Rec->MiddleSample = side.Ahead->Sample;
    side.Rec->Flags |= fiSampleKnown;
    return true;
  }
  const TSamplePlace place = MiddleSamplePlace(side.Range);
  uint8_t bytes[4] = {};
  if (!ReadRange(side, bytes, place.Count, place.Offset - side.Range.Offset)) return false;
  side.Rec->MiddleSample = SampleFromBytes(bytes, place.Count);
  side.Rec->Flags |= fiSampleKnown;
  return true;
}

bool TContentComparer::ComputeCrc(TSide& side) {
  if (!Open(side)) return false;
  PostStatus(strCalcCRC32, &side);
  if (side.AheadOpen && side.Ahead->CrcDone) {
    if (side.Ahead->CrcError != ERROR_SUCCESS) {
      FailRead(side, side.Ahead->CrcError);  // no CRC for a partial pass
      return false;
    }
    side.Rec->Crc = side.Ahead->Crc;
    side.Rec->Flags |= fiCrcKnown;
    return true;
  }
  if (!OpenFile(side)) return false;
  uint8_t* buffer = CrcBuffer();
  uint32_t reg = kCrc32Preset;
  const uint64_t length = side.Range.Length;
  for (uint64_t done = 0; done < length;) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(kCrcBlock, length - done));
    if (!ReadRange(side, buffer, count, done)) return false;  // no CRC for a partial pass
    reg = Crc32Update(reg, buffer, count);
    done += count;
  }
  side.Rec->Crc = ~reg;
  side.Rec->Flags |= fiCrcKnown;
  return true;
}

bool TContentComparer::CompareFingerprints(TSide& a, TSide& b) {
  for (TSide* side : {&a, &b}) {
    if (HasCrc(*side->Rec)) continue;
    if (!ComputeCrc(*side)) return false;
  }
  return a.Rec->Crc == b.Rec->Crc;
}

bool TContentComparer::CompareBytes(TSide& a, TSide& b) {
  const bool fingerprint = (criterion_.Methods & cmFingerprint) != 0;
  if (fingerprint && HasCrc(*a.Rec) && HasCrc(*b.Rec) && a.Rec->Crc != b.Rec->Crc) return false;
  PostStatus(fingerprint ? strCombinedCRCBpB : strBpB, nullptr);
  if (!Open(a) || !Open(b)) return false;
  if (!OpenFile(a) || !OpenFile(b)) return false;

  const bool crcA = fingerprint && !HasCrc(*a.Rec);
  const bool crcB = fingerprint && !HasCrc(*b.Rec);
  uint32_t regA = kCrc32Preset;
  uint32_t regB = kCrc32Preset;
  const uint64_t length = a.Range.Length;
  const uint64_t finalPieceStart = length == 0 ? 0 : length - ((length - 1) % kFinalPiece + 1);
  uint8_t* bufA = CompareBufferA();
  uint8_t* bufB = CompareBufferB();
  bool same = true;
  for (uint64_t done = 0; done < length && same;) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(kCompareBlock, length - done));
    if (!ReadRange(a, bufA, count, done) || !ReadRange(b, bufB, count, done)) return false;
    // Slices small enough to stay in the cache between the comparison and the CRCs.
    for (size_t from = 0; from < count && same; from += kCompareSlice) {
      const size_t n = std::min(kCompareSlice, count - from);
      const uint8_t* pa = bufA + from;
      const uint8_t* pb = bufB + from;
      if (std::memcmp(pa, pb, n) != 0) {
        same = false;
        const size_t at = from + static_cast<size_t>(std::mismatch(pa, pa + n, pb).first - pa);
        // Blocks and slices are whole numbers of final pieces, so a difference in the
        // final piece lies in the last slice and both ranges have been read to their end.
        if (done + at < finalPieceStart) return false;
      }
      if (crcA) regA = Crc32Update(regA, pa, n);
      if (crcB) regB = Crc32Update(regB, pb, n);
    }
    done += count;
  }
  if (crcA) {
    a.Rec->Crc = ~regA;
    a.Rec->Flags |= fiCrcKnown;
  }
  if (crcB) {
    b.Rec->Crc = ~regB;
    b.Rec->Flags |= fiCrcKnown;
  }
  return same;
}

uint8_t* TContentComparer::CrcBuffer() {
  if (blockA_) return blockA_.get();
  if (!crcBuffer_) crcBuffer_ = std::make_unique_for_overwrite<uint8_t[]>(kCrcBlock);
  return crcBuffer_.get();
}

uint8_t* TContentComparer::CompareBufferA() {
  if (!blockA_) blockA_ = std::make_unique_for_overwrite<uint8_t[]>(kCompareBlock);
  return blockA_.get();
}

uint8_t* TContentComparer::CompareBufferB() {
  if (!blockB_) blockB_ = std::make_unique_for_overwrite<uint8_t[]>(kCompareBlock);
  return blockB_.get();
}

}  // namespace tw
