/*
 * Gives byte access at any offset, from a file or from memory, behind TByteSource's ReadAt, and
 * TByteReader reads one source in sequence through a buffer. The reader keeps its own position and
 * refills the buffer only when that position leaves the buffered window. Read, ReadString and Skip
 * check the remaining length first; on a shortfall they move the position to the end and return
 * false.
 */
#include "catalogue/byte_source.h"

#include <algorithm>
#include <cstring>

namespace tw {

// The source's size is fixed here, at open; out is set only when both calls succeed.
uint32_t TFileSource::Open(const std::string& path, std::unique_ptr<TByteSource>& out) {
  TFileHandle file;
  if (uint32_t err = OpenForRead(path, file); err != 0) return err;
  uint64_t size = 0;
  if (uint32_t err = FileSize(file, size); err != 0) return err;
  out.reset(new TFileSource(std::move(file), size));
  return 0;
}

uint32_t TFileSource::ReadAt(void* buffer, size_t count, uint64_t offset, size_t& got) {
  got = 0;
  // An offset at or past the end gives zero bytes and no error, which ReadSome takes as end of
  // data.
  if (offset >= size_) return 0;
  // Bytes appended after opening are not ours to read.
  count = static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
  return tw::ReadAt(file_, buffer, count, offset, got);
}

uint32_t TMemorySource::ReadAt(void* buffer, size_t count, uint64_t offset, size_t& got) {
  got = 0;
  if (offset >= data_.size()) return 0;
  got = static_cast<size_t>(std::min<uint64_t>(count, data_.size() - offset));
  std::memcpy(buffer, data_.data() + offset, got);
  return 0;
}

TByteReader::TByteReader(TByteSource& source, size_t bufferSize)
    : source_(source), buffer_(std::max<size_t>(bufferSize, 64)) {}

uint64_t TByteReader::Remaining() const {
  const uint64_t size = source_.Size();
  return position_ < size ? size - position_ : 0;
}

bool TByteReader::Fill() {
  size_t got = 0;
  const uint32_t err = source_.ReadAt(buffer_.data(), buffer_.size(), position_, got);
  bufferStart_ = position_;
  // On an error the buffer is emptied so stale bytes are not served again, and lastError_ keeps
  // the code.
  bufferLength_ = err == 0 ? got : 0;
  if (err != 0) lastError_ = err;
  return err == 0;
}

size_t TByteReader::ReadSome(void* dest, size_t count) {
  auto* out = static_cast<uint8_t*>(dest);
  size_t done = 0;
  while (done < count) {
    const bool inBuffer = position_ >= bufferStart_ && position_ < bufferStart_ + bufferLength_;
    if (!inBuffer) {
      // A read error or the end of data stops the copy early, and the caller compares the count
      // returned.
      if (!Fill() || bufferLength_ == 0) break;
    }
    const size_t offset = static_cast<size_t>(position_ - bufferStart_);
    const size_t take = std::min(count - done, bufferLength_ - offset);
    std::memcpy(out + done, buffer_.data() + offset, take);
    done += take;
    position_ += take;
  }
  return done;
}

bool TByteReader::Read(void* dest, size_t count) {
  if (count > Remaining()) {
    // With a size of 100 and position 90, reading 16 fails and moves the position to 100, so later
    // reads fail too.
    position_ = std::max(position_, source_.Size());
    return false;
  }
  return ReadSome(dest, count) == count;
}

bool TByteReader::ReadString(std::string& dest, size_t count) {
  if (count > Remaining()) {
    position_ = std::max(position_, source_.Size());
    return false;
  }
  dest.resize(count);
  return ReadSome(dest.data(), count) == count;
}

bool TByteReader::Skip(uint64_t count) {
  if (count > Remaining()) {
    position_ = std::max(position_, source_.Size());
    return false;
  }
  position_ += count;
  return true;
}

}  // namespace tw
