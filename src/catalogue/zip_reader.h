#pragma once
// Lists the entries of a ZIP archive from its central directory alone: no file data is
// read, nothing is unpacked, nothing is written. Plain and ZIP64 archives; archives split
// over several volumes are refused.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/byte_source.h"

namespace tw {

inline constexpr uint32_t kZipLocalSignature = 0x04034B50;
inline constexpr uint32_t kZipDirSignature = 0x02014B50;
inline constexpr uint32_t kZipEndSignature = 0x06054B50;
inline constexpr uint32_t kZip64EndSignature = 0x06064B50;
inline constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
inline constexpr uint16_t kZipFlagUtf8 = 0x0800;
inline constexpr uint16_t kZip64ExtraId = 0x0001;

// One central-directory record.
struct TZipEntry {
  std::array<uint8_t, 42> Header{};  // the record as stored, after its signature
  std::string RawName;               // the stored name bytes, up to a first zero byte
  std::string Name;                  // UTF-8, "/" between folders
  uint16_t VersionMadeBy = 0;
  uint16_t VersionNeeded = 0;
  uint16_t GeneralFlags = 0;
  uint16_t Method = 0;
  uint16_t DosTime = 0;
  uint16_t DosDate = 0;
  uint32_t Crc = 0;
  uint64_t CompressedSize = 0;    // from the ZIP64 extra field where the record says so
  uint64_t UncompressedSize = 0;  // likewise
  uint32_t DiskStart = 0;
  uint16_t InternalAttributes = 0;
  uint32_t ExternalAttributes = 0;  // archives made on Windows hold the file attributes in the low byte
  uint64_t LocalHeaderOffset = 0;

  bool IsDirectory() const;
  // Attributes in the Windows bit layout: as stored for archives made on MS-DOS or Windows;
  // for archives made on Unix, where the high half holds the file mode, taken from the mode
  // the way the folder walk takes them from a file on disk.
  uint32_t FileAttributes() const;
  // The MS-DOS date and time are local time already: converted without any zone shift.
  // False for a date MS-DOS cannot hold (such as 0).
  [[nodiscard]] bool LocalFileTime(uint64_t& fileTime) const;
  // Everything up to and including the last "/" ("" when there is none).
  std::string_view InnerFolder() const;
  // The part after the last "/".
  std::string_view FileName() const;
};

// Name bytes as stored to UTF-8: names flagged as UTF-8 (bit 11) and names that are valid
// UTF-8 are kept, others are read in the legacy code page.
std::string ZipNameToUtf8(std::string_view raw, uint16_t generalFlags);

class TZipReader {
 public:
  using TCallback = std::function<void(const TZipEntry&)>;

  TZipReader() = default;
  ~TZipReader() = default;
  TZipReader(const TZipReader&) = delete;
  TZipReader& operator=(const TZipReader&) = delete;

  // True when the central directory was found; the reader then stands at its first record.
  // On failure nothing stays open and LastError tells a file-system error (0 when the
  // content is not a readable archive).
  [[nodiscard]] bool Open(const std::string& path);
  [[nodiscard]] bool Open(std::unique_ptr<TByteSource> source);

  // The next record, or false after the last one or at a damaged record (see Damaged).
  bool ReadEntry(TZipEntry& entry);
  // The same, handing the record to callback.
  bool ReadEntry(const TCallback& callback);

  void Close();

  bool IsOpen() const { return source_ != nullptr; }
  // Windows error of the read that failed last, 0 when none did.
  uint32_t LastError() const { return lastError_; }
  // The walk stopped at a record that was cut short or inconsistent, or the directory
  // ended before the records its end record announces.
  bool Damaged() const { return damaged_; }
  bool IsZip64() const { return zip64_; }
  // Records the end record announces (64-bit from ZIP64); the walk does not rely on it,
  // but a directory that ends before them is damaged.
  uint64_t DeclaredEntries() const { return declaredEntries_; }
  uint64_t EntriesRead() const { return entriesRead_; }

 private:
  struct TEndRecord;

  bool FindDirectory();
  bool TryEndRecord(uint64_t position, const uint8_t* record, const uint8_t* locator);
  bool ReadZip64End(const uint8_t* locator, uint64_t locatorPosition, TEndRecord& end);
  bool Fail();
  bool StopDamaged();
  bool EndOfDirectory();
  bool AllAnnouncedRead() const;

  std::unique_ptr<TByteSource> source_;
  std::unique_ptr<TByteReader> reader_;
  bool finished_ = false;
  bool damaged_ = false;
  bool zip64_ = false;
  uint32_t lastError_ = 0;
  uint64_t declaredEntries_ = 0;
  uint64_t directoryLimit_ = 0;  // the directory's records all end before this offset
  uint64_t entriesRead_ = 0;
};

}  // namespace tw
