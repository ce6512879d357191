#pragma once
// Where the readers of catalogues and archives take their bytes from: a file on disk or a
// buffer in memory (tests and fuzzing), read through one buffered cursor that knows how
// much is left, so no length read from a file is trusted before it is checked.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_io.h"

namespace tw {

class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // Size when opened; the readers never look beyond it.
  virtual uint64_t Size() const = 0;
  // Reads up to count bytes at offset (Windows error number, 0 = success); got is short
  // only at the end of the data.
  [[nodiscard]] virtual uint32_t ReadAt(void* buffer, size_t count, uint64_t offset, size_t& got) = 0;
};

class TFileSource final : public TByteSource {
 public:
  // Regular files only; the result is a Windows error number.
  [[nodiscard]] static uint32_t Open(const std::string& path, std::unique_ptr<TByteSource>& out);

  uint64_t Size() const override { return size_; }
  [[nodiscard]] uint32_t ReadAt(void* buffer, size_t count, uint64_t offset, size_t& got) override;

 private:
  TFileSource(TFileHandle file, uint64_t size) : file_(std::move(file)), size_(size) {}

  TFileHandle file_;
  uint64_t size_ = 0;
};

class TMemorySource final : public TByteSource {
 public:
  explicit TMemorySource(std::string data) : data_(std::move(data)) {}

  uint64_t Size() const override { return data_.size(); }
  [[nodiscard]] uint32_t ReadAt(void* buffer, size_t count, uint64_t offset, size_t& got) override;

 private:
  std::string data_;
};

// A forward cursor over a source with a read-ahead buffer; Seek moves it anywhere.
class TByteReader {
 public:
  static constexpr size_t kDefaultBuffer = 64 * 1024;

  explicit TByteReader(TByteSource& source, size_t bufferSize = kDefaultBuffer);

  void Seek(uint64_t position) { position_ = position; }
  uint64_t Position() const { return position_; }
  uint64_t Remaining() const;

  // Exactly count bytes, or false: fewer remain (the cursor then stands at the end) or a
  // read failed (LastError says which).
  [[nodiscard]] bool Read(void* dest, size_t count);
  // As Read; the length is checked against what is left before anything is allocated.
  [[nodiscard]] bool ReadString(std::string& dest, size_t count);
  // Up to count bytes; the number that arrived.
  size_t ReadSome(void* dest, size_t count);
  // False when the skip would pass the end.
  [[nodiscard]] bool Skip(uint64_t count);

  // Windows error number of the last failed read, 0 when none failed.
  uint32_t LastError() const { return lastError_; }

 private:
  [[nodiscard]] bool Fill();

  TByteSource& source_;
  std::vector<uint8_t> buffer_;
  uint64_t bufferStart_ = 0;
  size_t bufferLength_ = 0;
  uint64_t position_ = 0;
  uint32_t lastError_ = 0;
};

}  // namespace tw
