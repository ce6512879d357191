#include "engine/content_read_ahead.h"

#include <fcntl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/content_range.h"
#include "engine/crc32.h"
#include "engine/suspd_safe_thread.h"
#include "platform/file_io.h"
#include "platform/win_error.h"

namespace tw {

namespace {

// Slots a thread takes at a time: few enough that the threads end a batch together.
constexpr size_t kChunk = 4;
constexpr size_t kBufferSize = std::max<size_t>(TContentReadAhead::kWholeRead, kContentCrcBlock);

uint8_t* ThreadBuffer() {
  thread_local std::unique_ptr<uint8_t[]> buffer;
  if (!buffer) buffer = std::make_unique_for_overwrite<uint8_t[]>(kBufferSize);
  return buffer.get();
}

bool Eligible(const TFileInfos& rec) {
  // Records that carry values, or that the comparison decides without reading, are left alone.
  return rec.Size != 0 && (rec.Flags & (fiVirtual | fiIoError | fiCrcKnown | fiSampleKnown)) == 0;
}

// The same outcome the comparison's own read would have: a short read is the end of file.
uint32_t ReadExactly(const TFileHandle& file, uint8_t* buffer, size_t count, uint64_t at) {
  size_t got = 0;
  const uint32_t error = ReadAt(file, buffer, count, at, got);
  if (error != ERROR_SUCCESS) return error;
  return got < count ? kErrorHandleEof : ERROR_SUCCESS;
}

}  // namespace

TContentReadAhead::TContentReadAhead(const TContentWork& criterion, unsigned threads)
    : criterion_(criterion), wholeRead_(WholeReadOf(criterion)), threads_(std::max(threads, 1u)) {}

bool TContentReadAhead::WholeReadOf(const TContentWork& criterion) {
  return (criterion.Methods & cmFingerprint) != 0 && (criterion.Methods & cmByteByByte) == 0;
}

TContentReadAhead::~TContentReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void TContentReadAhead::Clear() {
  records_.clear();
  results_.clear();
  slotOf_.clear();
}

const TReadAheadResult* TContentReadAhead::Find(const TFileInfos* record) const {
  const auto found = slotOf_.find(record);
  return found == slotOf_.end() ? nullptr : &results_[found->second];
}

void TContentReadAhead::Read(const std::vector<TFileInfos*>& sets, const TSuspdSafeThread* thread) {
  Clear();
  std::vector<size_t> unread;
  for (TFileInfos* head : sets) {
    for (TFileInfos* rec = head; rec != nullptr; rec = rec->Next) {
      TReadAheadResult early;
      const bool known = TakeEarly(*rec, early);
      if (!Eligible(*rec)) continue;
      if (!known) unread.push_back(records_.size());
      slotOf_.emplace(rec, records_.size());
      records_.push_back(rec);
      results_.push_back(early);
    }
  }
  RunEverywhere(unread.size(), [this, &unread](size_t k) { ReadSample(unread[k]); }, thread);
  if (!wholeRead_) return;
  const std::vector<size_t> crcSlots = SlotsNeedingCrc(sets);
  RunEverywhere(crcSlots.size(), [this, &crcSlots](size_t k) { ReadCrc(crcSlots[k]); }, thread);
}

void TContentReadAhead::ReadEarly(const TContentWork& criterion, TFileInfos& record) {
  if (!Eligible(record) || (record.Flags & (fiLibrary | fiEarly)) != 0) return;
  // The fields are borrowed while the flag is set; they must hold nothing of their own.
  if (record.Crc != 0 || record.MiddleSample != 0) return;
  TReadAheadResult out;
  try {
    ReadFirstLook(criterion, record, out);
  } catch (...) {
    return;  // left to the comparison, which reports what happens
  }
  if (out.State != TReadAheadResult::rsSampled) return;
  record.MiddleSample = out.Sample;
  if (out.CrcDone) record.Crc = out.Crc;
  record.Flags |= fiEarly;
}

void TContentReadAhead::ForgetEarly(TFileInfos* chain) {
  for (TFileInfos* rec = chain; rec != nullptr; rec = rec->Next) {
    if ((rec->Flags & fiEarly) == 0) continue;
    rec->Flags &= static_cast<uint8_t>(~fiEarly);
    rec->MiddleSample = 0;
    rec->Crc = 0;
  }
}

bool TContentReadAhead::TakeEarly(TFileInfos& rec, TReadAheadResult& out) const {
  if ((rec.Flags & fiEarly) == 0) return false;
  out = TReadAheadResult{};
  out.State = TReadAheadResult::rsSampled;
  out.Sample = rec.MiddleSample;
  TContentRange range;
  // The same rule ReadFirstLook read by: a range read whole brought its CRC along.
  if (wholeRead_ && ContentRangeOf(criterion_, rec.Size, range) && range.Length <= kWholeRead) {
    out.Crc = rec.Crc;
    out.CrcDone = true;
  }
  rec.Flags &= static_cast<uint8_t>(~fiEarly);
  rec.MiddleSample = 0;
  rec.Crc = 0;
  return true;
}

void TContentReadAhead::ReadSample(size_t slot) { ReadFirstLook(criterion_, *records_[slot], results_[slot]); }

void TContentReadAhead::ReadFirstLook(const TContentWork& criterion, const TFileInfos& rec, TReadAheadResult& out) {
  TFileHandle file;
  if (const uint32_t error = OpenListedFileForRead(rec.Path + rec.Name, file)) {
    out.State = TReadAheadResult::rsOpenFailed;
    out.Error = error;
    return;
  }
  TContentRange range;
  if (!ContentRangeOf(criterion, rec.Size, range)) {
    out.State = TReadAheadResult::rsTooSmall;
    return;
  }
  const TSamplePlace place = MiddleSamplePlace(range);
  if (WholeReadOf(criterion) && range.Length <= kWholeRead) {
    uint8_t* buffer = ThreadBuffer();
    const size_t length = static_cast<size_t>(range.Length);
    // A failure here leaves the slot empty: the comparison then meets it in its own reads,
    // at the place (sample or CRC) where it would have met it anyway.
    if (ReadExactly(file, buffer, length, range.Offset) != ERROR_SUCCESS) return;
    out.Sample = SampleFromBytes(buffer + (place.Offset - range.Offset), place.Count);
    out.Crc = ~Crc32Update(kCrc32Preset, buffer, length);
    out.CrcDone = true;
    out.State = TReadAheadResult::rsSampled;
    return;
  }
  uint8_t bytes[4] = {};
  if (const uint32_t error = ReadExactly(file, bytes, place.Count, place.Offset)) {
    out.State = TReadAheadResult::rsSampleFailed;
    out.Error = error;
    return;
  }
  out.Sample = SampleFromBytes(bytes, place.Count);
  out.State = TReadAheadResult::rsSampled;
}

void TContentReadAhead::ReadCrc(size_t slot) {
  const TFileInfos& rec = *records_[slot];
  TReadAheadResult& out = results_[slot];
  TFileHandle file;
  // A file that no longer opens is left to the comparison, which then reports it.
  if (OpenListedFileForRead(rec.Path + rec.Name, file) != ERROR_SUCCESS) return;
  TContentRange range;
  if (!ContentRangeOf(criterion_, rec.Size, range)) return;
  // The whole range is read once, front to back: let the kernel read ahead generously.
  (void)posix_fadvise(file.Fd(), static_cast<off_t>(range.Offset), static_cast<off_t>(range.Length),
                      POSIX_FADV_SEQUENTIAL);
  uint8_t* buffer = ThreadBuffer();
  uint32_t reg = kCrc32Preset;
  for (uint64_t done = 0; done < range.Length;) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(kContentCrcBlock, range.Length - done));
    if (const uint32_t error = ReadExactly(file, buffer, count, range.Offset + done)) {
      out.CrcError = error;
      out.CrcDone = true;
      return;
    }
    reg = Crc32Update(reg, buffer, count);
    done += count;
  }
  out.Crc = ~reg;
  out.CrcDone = true;
}

// A file's CRC is worth reading ahead when another record of its set may share its
// sample: one with the same sample, or one whose sample is not known yet or not stored
// (an archive entry). Reading one more CRC than the comparison needs costs time only:
// the comparison takes a CRC from its slot only where it would have read it itself.
std::vector<size_t> TContentReadAhead::SlotsNeedingCrc(const std::vector<TFileInfos*>& sets) const {
  std::vector<size_t> out;
  std::unordered_map<uint32_t, unsigned> samples;
  for (TFileInfos* head : sets) {
    samples.clear();
    bool unknown = false;
    for (const TFileInfos* rec = head; rec != nullptr; rec = rec->Next) {
      if (rec->Flags & fiIoError) continue;
      if (rec->Flags & fiSampleKnown) {
        ++samples[rec->MiddleSample];
        continue;
      }
      const TReadAheadResult* ahead = Find(rec);
      if (ahead == nullptr || ahead->State == TReadAheadResult::rsNone) {
        unknown = true;
      } else if (ahead->State == TReadAheadResult::rsSampled) {
        ++samples[ahead->Sample];
      }
    }
    for (const TFileInfos* rec = head; rec != nullptr; rec = rec->Next) {
      const auto found = slotOf_.find(rec);
      if (found == slotOf_.end()) continue;
      const TReadAheadResult& ahead = results_[found->second];
      if (ahead.State != TReadAheadResult::rsSampled || ahead.CrcDone) continue;
      if (unknown || samples[ahead.Sample] >= 2) out.push_back(found->second);
    }
  }
  return out;
}

void TContentReadAhead::RunEverywhere(size_t count, const std::function<void(size_t)>& job,
                                      const TSuspdSafeThread* thread) {
  if (count == 0) return;
  {
    std::lock_guard lock(mutex_);
    if (threads_ > 1 && helpers_.empty() && count > kChunk) {
      // A helper starts waiting for the generation after this one: the job set up next.
      for (unsigned i = 1; i < threads_; ++i) helpers_.emplace_back([this, seen = generation_] { HelperLoop(seen); });
    }
    job_ = &job;
    jobThread_ = thread;
    jobCount_ = count;
    next_.store(0, std::memory_order_relaxed);
    busy_ = static_cast<unsigned>(helpers_.size());
    ++generation_;
  }
  wake_.notify_all();
  Work();
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return busy_ == 0; });
  job_ = nullptr;
}

void TContentReadAhead::Work() {
  for (;;) {
    if (jobThread_ != nullptr && jobThread_->CancelRequested()) return;
    const size_t from = next_.fetch_add(kChunk, std::memory_order_relaxed);
    if (from >= jobCount_) return;
    const size_t to = std::min(from + kChunk, jobCount_);
    for (size_t i = from; i < to; ++i) {
      // A slot whose reading failed in an unforeseen way stays empty: the comparison then
      // reads that file itself and reports what happens.
      try {
        (*job_)(i);
      } catch (...) {
      }
    }
  }
}

void TContentReadAhead::HelperLoop(uint64_t seen) {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
    if (stop_) return;
    seen = generation_;
    lock.unlock();
    Work();
    lock.lock();
    if (--busy_ == 0) done_.notify_one();
  }
}

}  // namespace tw
