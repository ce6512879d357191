/*
 * Proves a ZIP member's bytes by reading them, not by trusting the directory. ProveZipMember walks
 * the central directory with a TZipReader that borrows the same open source. Each record that
 * matches the name and size and is not a folder goes to ProveEntry. ProveEntry refuses encrypted
 * members and methods other than stored and deflated, and requires the local header to agree with
 * the record. It then works out the CRC32 of the unpacked data, read plainly or through zlib's raw
 * inflate, and compares it with the expected one.
 */
#include "catalogue/zip_member_proof.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

#include "catalogue/little_endian.h"
#include "catalogue/zip_reader.h"

namespace tw {

namespace {

// Fixed part of a local header; the name starts right after it at offset 30, followed by the extra
// field.
constexpr size_t kLocalHeaderSize = 30;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
// 64 KiB, the size of each read and inflate buffer.
constexpr size_t kBlock = size_t{1} << 16;

// Lets the directory reader walk the archive while the proof reads member data from the
// same open file.
class TBorrowedSource final : public TByteSource {
 public:
  // TZipReader::Open takes ownership of its source; this wrapper only forwards calls, so the
  // reader never closes the archive the proof reads.
  explicit TBorrowedSource(TByteSource& inner) : inner_(inner) {}
  uint64_t Size() const override { return inner_.Size(); }
  uint32_t ReadAt(void* buffer, size_t count, uint64_t offset, size_t& got) override {
    return inner_.ReadAt(buffer, count, offset, got);
  }

 private:
  TByteSource& inner_;
};

// The fields of a local header the proof relies on.
struct TLocalHeader {
  uint16_t Flags = 0;
  uint16_t Method = 0;
  std::string Name;
  uint64_t DataOffset = 0;
};

// A short read counts as a failure just like an error code.
bool ReadExactly(TByteSource& source, void* buffer, size_t count, uint64_t offset) {
  size_t got = 0;
  return source.ReadAt(buffer, count, offset, got) == 0 && got == count;
}

bool ReadLocalHeader(TByteSource& source, uint64_t offset, TLocalHeader& out) {
  std::array<uint8_t, kLocalHeaderSize> h{};
  // A header that runs past the end of the file fails here as a short read.
  if (offset > source.Size() || !ReadExactly(source, h.data(), h.size(), offset)) return false;
  if (GetU32(h.data()) != kZipLocalSignature) return false;
  out.Flags = GetU16(h.data() + 6);
  out.Method = GetU16(h.data() + 8);
  // The local header's own extra length places the data, since it can differ from the directory
  // record's.
  const size_t nameLength = GetU16(h.data() + 26);
  const size_t extraLength = GetU16(h.data() + 28);
  out.Name.resize(nameLength);
  if (nameLength != 0 && !ReadExactly(source, out.Name.data(), nameLength, offset + kLocalHeaderSize)) return false;
  // Cut at the first zero byte the same way TZipReader cuts RawName, so the two names compare
  // alike.
  if (const size_t zero = out.Name.find('\0'); zero != std::string::npos) out.Name.resize(zero);
  // For example, a header at 100 with an 8-byte name and a 20-byte extra field puts the data at
  // 100 + 30 + 8 + 20 = 158.
  out.DataOffset = offset + kLocalHeaderSize + nameLength + extraLength;
  return true;
}

// Hands the member's stored bytes to sink block by block; false when a read fails or
// sink wants no more.
template <typename Sink>
bool ReadStored(TByteSource& source, uint64_t offset, uint64_t length, std::vector<uint8_t>& buffer, Sink&& sink) {
  // Chunks are at most buffer.size() bytes, so a length of 150000 with a 65536-byte buffer reads
  // 65536, 65536, then 18928; the buffer must not be empty.
  for (uint64_t done = 0; done < length;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(length - done, buffer.size()));
    if (!ReadExactly(source, buffer.data(), want, offset + done)) return false;
    if (!sink(buffer.data(), want)) return false;
    done += want;
  }
  return true;
}

class TInflater {
 public:
  // Negative window bits select raw deflate, with no zlib header or trailer, which is how ZIP
  // members store it.
  TInflater() { ok_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
  ~TInflater() {
    if (ok_) inflateEnd(&stream_);
  }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  bool Ok() const { return ok_; }
  z_stream& Stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

// The unpacked data's CRC32, counting its bytes; false when it is not exactly size bytes
// of one whole deflate stream within the member's compressed bytes.
bool InflateCrc(TByteSource& source, uint64_t offset, uint64_t compressed, uint64_t size, uint32_t& crc) {
  // Data that inflates past the expected size fails at once. Bytes after the end of the deflate
  // stream are never fed to zlib.
  TInflater inflater;
  if (!inflater.Ok()) return false;
  z_stream& z = inflater.Stream();
  std::vector<uint8_t> in(kBlock);
  std::vector<uint8_t> out(kBlock);
  uint64_t produced = 0;
  bool ended = false;
  // crc32 with a null buffer returns its starting value.
  crc = static_cast<uint32_t>(::crc32(0L, Z_NULL, 0));
  const auto feed = [&](const uint8_t* data, size_t length) {
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(length);
    // The loop stops once the stream has ended, so any compressed bytes left after it are ignored.
    while (z.avail_in != 0 && !ended) {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      const int status = inflate(&z, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END) return false;
      const size_t got = out.size() - z.avail_out;
      produced += got;
      // Decoding stops as soon as the output exceeds size, so the work is bounded by the expected
      // size.
      if (produced > size) return false;
      crc = static_cast<uint32_t>(::crc32(crc, out.data(), static_cast<uInt>(got)));
      ended = status == Z_STREAM_END;
    }
    return true;
  };
  // Also false when feed refused a block.
  if (!ReadStored(source, offset, compressed, in, feed)) return false;
  // Output zlib holds back until it has room.
  while (!ended) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) return false;
    const size_t got = out.size() - z.avail_out;
    // No output and no stream end means the compressed bytes ran out before the stream finished.
    if (got == 0 && status != Z_STREAM_END) return false;
    produced += got;
    if (produced > size) return false;
    crc = static_cast<uint32_t>(::crc32(crc, out.data(), static_cast<uInt>(got)));
    ended = status == Z_STREAM_END;
  }
  // A stream that ended short of size bytes fails here.
  return produced == size;
}

bool StoredCrc(TByteSource& source, uint64_t offset, uint64_t size, uint32_t& crc) {
  // The buffer holds min(max(size, 1), 64 KiB) bytes: 1 byte for an empty member (the loop then
  // never runs), 100 for a 100-byte member, 65536 for anything larger.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(size, 1), kBlock)));
  crc = static_cast<uint32_t>(::crc32(0L, Z_NULL, 0));
  return ReadStored(source, offset, size, buffer, [&crc](const uint8_t* data, size_t length) {
    crc = static_cast<uint32_t>(::crc32(crc, data, static_cast<uInt>(length)));
    return true;
  });
}

// Encryption is checked in both the directory record and the local header, since either may carry
// the flag.
TZipProof ProveEntry(TByteSource& source, const TZipEntry& entry, uint32_t crc) {
  if ((entry.GeneralFlags & kFlagEncrypted) != 0) return TZipProof::Encrypted;
  if (entry.Method != kMethodStored && entry.Method != kMethodDeflated) return TZipProof::UnsupportedMethod;
  TLocalHeader local;
  if (!ReadLocalHeader(source, entry.LocalHeaderOffset, local)) return TZipProof::Damaged;
  if ((local.Flags & kFlagEncrypted) != 0) return TZipProof::Encrypted;
  // The directory and the local header must describe one member.
  if (local.Method != entry.Method || local.Name != entry.RawName) return TZipProof::Damaged;
  const uint64_t end = source.Size();
  // Written as a subtraction so that DataOffset + CompressedSize cannot overflow.
  if (local.DataOffset > end || entry.CompressedSize > end - local.DataOffset) return TZipProof::Damaged;
  uint32_t got = 0;
  if (entry.Method == kMethodStored) {
    // Stored data is its own unpacked form, so the two sizes must match.
    if (entry.CompressedSize != entry.UncompressedSize) return TZipProof::Damaged;
    if (!StoredCrc(source, local.DataOffset, entry.UncompressedSize, got)) return TZipProof::Damaged;
  } else if (!InflateCrc(source, local.DataOffset, entry.CompressedSize, entry.UncompressedSize, got)) {
    return TZipProof::Damaged;
  }
  return got == crc ? TZipProof::Proved : TZipProof::CrcDiffers;
}

}  // namespace

// A file that cannot be opened gives Unreadable, the same as a file that is no archive.
TZipProof ProveZipMember(const std::string& archivePath, std::string_view memberName, uint64_t size, uint32_t crc) {
  std::unique_ptr<TByteSource> source;
  if (TFileSource::Open(archivePath, source) != 0) return TZipProof::Unreadable;
  return ProveZipMember(std::move(source), memberName, size, crc);
}

TZipProof ProveZipMember(std::unique_ptr<TByteSource> archive, std::string_view memberName, uint64_t size,
                         uint32_t crc) {
  if (archive == nullptr) return TZipProof::Unreadable;
  TZipReader reader;
  // reader is declared after archive, so it is destroyed first and never outlives the source it
  // forwards to.
  if (!reader.Open(std::make_unique<TBorrowedSource>(*archive))) return TZipProof::Unreadable;
  TZipProof answer = TZipProof::NoSuchMember;
  TZipEntry entry;
  while (reader.ReadEntry(entry)) {
    // entry.Name is the UTF-8 form, the same form memberName uses; folders are never proved.
    if (entry.Name != memberName || entry.UncompressedSize != size || entry.IsDirectory()) continue;
    answer = ProveEntry(*archive, entry, crc);
    // Any other answer is kept and the next matching record is tried, so the last one tried wins.
    if (answer == TZipProof::Proved) return answer;
  }
  return answer;
}

}  // namespace tw
