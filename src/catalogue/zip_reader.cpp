/*
 * Lists a ZIP archive's central directory without touching member data. Open scans the file's tail
 * backwards for an end record, follows a ZIP64 locator where one precedes it, and accepts a
 * candidate only if its directory offset holds a directory signature. It then sets a TByteReader
 * at that offset and remembers where the end records begin. ReadEntry decodes one record per call
 * and stops at that limit, at any other signature, or at a damaged record. The finished, damaged,
 * error and count state is reset by Close, and Fail keeps only the error.
 */
#include "catalogue/zip_reader.h"

#include <algorithm>
#include <vector>

#include "catalogue/little_endian.h"
#include "platform/code_page.h"
#include "platform/file_time.h"

namespace tw {

namespace {

constexpr uint64_t kEndRecordSize = 22;
constexpr uint64_t kMaxComment = 0xFFFF;
// A ZIP64 locator is 20 bytes and sits directly before the end record; the ZIP64 end record's
// fixed part is 56 bytes.
constexpr uint64_t kLocatorSize = 20;
constexpr uint64_t kZip64EndSize = 56;
// A directory record is 46 bytes; this is what follows its 4-byte signature.
constexpr size_t kDirRecordRest = 42;
constexpr uint32_t kDosReadOnly = 0x01;
constexpr uint32_t kDosHidden = 0x02;
constexpr uint32_t kDosSystem = 0x04;
constexpr uint32_t kDosDirectory = 0x10;
constexpr uint32_t kDosArchive = 0x20;
constexpr uint16_t kHostUnix = 3;
constexpr uint16_t kHostMacOs = 19;
// File-type mask and bits of a Unix file mode, written in octal.
constexpr uint32_t kModeTypeMask = 0170000;
constexpr uint32_t kModeDirectory = 0040000;
constexpr uint32_t kModeRegular = 0100000;
constexpr uint32_t kModeOwnerWrite = 0200;

// The 64-bit values replace only the fields the record marks as saturated, in this order.
bool ApplyZip64Extra(std::string_view extra, TZipEntry& entry) {
  const bool needUncompressed = entry.UncompressedSize == 0xFFFFFFFFu;
  const bool needCompressed = entry.CompressedSize == 0xFFFFFFFFu;
  const bool needOffset = entry.LocalHeaderOffset == 0xFFFFFFFFu;
  const bool needDisk = entry.DiskStart == 0xFFFFu;
  // With no field saturated the extra field is never parsed, so a malformed one does no harm.
  if (!needUncompressed && !needCompressed && !needOffset && !needDisk) return true;

  const auto* p = reinterpret_cast<const uint8_t*>(extra.data());
  size_t at = 0;
  // Each block is a 2-byte id and a 2-byte length followed by that many bytes.
  while (at + 4 <= extra.size()) {
    const uint16_t id = GetU16(p + at);
    const size_t length = GetU16(p + at + 2);
    at += 4;
    if (length > extra.size() - at) return false;
    if (id != kZip64ExtraId) {
      at += length;
      continue;
    }
    const uint8_t* field = p + at;
    size_t left = length;
    auto take64 = [&](uint64_t& value) {
      if (left < 8) return false;
      value = GetU64(field);
      field += 8;
      left -= 8;
      return true;
    };
    // For example, with only the offset saturated, the block's first 8 bytes are the offset.
    if (needUncompressed && !take64(entry.UncompressedSize)) return false;
    if (needCompressed && !take64(entry.CompressedSize)) return false;
    if (needOffset && !take64(entry.LocalHeaderOffset)) return false;
    if (needDisk) {
      if (left < 4) return false;
      // The disk number is 4 bytes in the ZIP64 block, unlike the 2-byte field it replaces.
      entry.DiskStart = GetU32(field);
    }
    return true;
  }
  // A saturated field without a ZIP64 block cannot be resolved, so the record is damaged.
  return false;
}

// Offsets are counted from the end of the signature; the name, extra and comment lengths at 24, 26
// and 28 are read by ReadEntry.
void DecodeHeader(TZipEntry& entry) {
  const uint8_t* h = entry.Header.data();
  entry.VersionMadeBy = GetU16(h + 0);
  entry.VersionNeeded = GetU16(h + 2);
  entry.GeneralFlags = GetU16(h + 4);
  entry.Method = GetU16(h + 6);
  entry.DosTime = GetU16(h + 8);
  entry.DosDate = GetU16(h + 10);
  entry.Crc = GetU32(h + 12);
  entry.CompressedSize = GetU32(h + 16);
  entry.UncompressedSize = GetU32(h + 20);
  entry.DiskStart = GetU16(h + 30);
  entry.InternalAttributes = GetU16(h + 32);
  entry.ExternalAttributes = GetU32(h + 34);
  entry.LocalHeaderOffset = GetU32(h + 38);
}

}  // namespace

struct TZipReader::TEndRecord {
  uint32_t ThisDisk = 0;
  uint32_t DirectoryDisk = 0;
  uint64_t TotalEntries = 0;
  uint64_t DirectoryOffset = 0;
  uint64_t DirectoryLimit = 0;  // where the end records begin: no record reaches beyond it
};

bool TZipEntry::IsDirectory() const {
  // Either a trailing slash or the MS-DOS directory bit marks a folder.
  return (!Name.empty() && Name.back() == '/') || (ExternalAttributes & kDosDirectory) != 0;
}

uint32_t TZipEntry::FileAttributes() const {
  // The high byte of VersionMadeBy names the host system; a Unix mode sits in the upper 16 bits of
  // ExternalAttributes.
  const uint16_t host = VersionMadeBy >> 8;
  const uint32_t mode = ExternalAttributes >> 16;
  // Other hosts, or a Unix entry with no mode, keep the stored attributes unchanged.
  if ((host != kHostUnix && host != kHostMacOs) || mode == 0) return ExternalAttributes;
  uint32_t attributes = 0;
  const uint32_t type = mode & kModeTypeMask;
  if (type == kModeDirectory || IsDirectory()) {
    attributes |= kDosDirectory;
  } else if (type == kModeRegular) {
    attributes |= kDosArchive;
  } else {
    // Anything that is neither a folder nor a regular file, such as a symbolic link, is marked
    // System.
    attributes |= kDosSystem;
  }
  if ((mode & kModeOwnerWrite) == 0) attributes |= kDosReadOnly;
  std::string_view name = Name;
  // A trailing slash is dropped first, so a folder ".git/" still counts as hidden. For example,
  // ".bashrc" with mode 0100644 gives Archive | Hidden.
  if (name.ends_with('/')) name.remove_suffix(1);
  if (const size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (name.starts_with('.')) attributes |= kDosHidden;
  return attributes;
}

bool TZipEntry::LocalFileTime(uint64_t& fileTime) const {
  return DosDateTimeToFileTime(DosDate, DosTime, fileTime);
}

std::string_view TZipEntry::InnerFolder() const {
  const size_t slash = Name.rfind('/');
  // For example, "a/b/c.txt" gives "a/b/" and "c.txt" gives "".
  return slash == std::string::npos ? std::string_view() : std::string_view(Name).substr(0, slash + 1);
}

std::string_view TZipEntry::FileName() const {
  const size_t slash = Name.rfind('/');
  return slash == std::string::npos ? std::string_view(Name) : std::string_view(Name).substr(slash + 1);
}

std::string ZipNameToUtf8(std::string_view raw, uint16_t generalFlags) {
  if ((generalFlags & kZipFlagUtf8) != 0 && IsValidUtf8(raw)) return std::string(raw);
  return TextFromOutside(raw);
}

bool TZipReader::Open(const std::string& path) {
  // Close runs first, so a failed open never leaves the previous archive open.
  Close();
  std::unique_ptr<TByteSource> source;
  if (uint32_t err = TFileSource::Open(path, source); err != 0) {
    lastError_ = err;
    return false;
  }
  return Open(std::move(source));
}

bool TZipReader::Open(std::unique_ptr<TByteSource> source) {
  Close();
  // A null source fails with LastError 0.
  if (source == nullptr) return false;
  source_ = std::move(source);
  if (!FindDirectory()) return Fail();
  return true;
}

void TZipReader::Close() {
  reader_.reset();
  source_.reset();
  finished_ = false;
  damaged_ = false;
  zip64_ = false;
  lastError_ = 0;
  declaredEntries_ = 0;
  directoryLimit_ = 0;
  entriesRead_ = 0;
}

bool TZipReader::Fail() {
  // Close clears lastError_, so the error is kept across it.
  const uint32_t err = lastError_;
  Close();
  lastError_ = err;
  return false;
}

// The end record sits in the last 22 + 65,535 bytes (a maximal comment); the nearest
// candidate whose directory checks out wins, so a signature inside a comment cannot
// hide the real record.
bool TZipReader::FindDirectory() {
  const uint64_t size = source_->Size();
  if (size < kEndRecordSize) return false;
  // Room for the end record, a maximal comment and a locator before it. A 1000-byte file is read
  // whole; a 1 MiB file gives its last 65577 bytes.
  const uint64_t tailLength = std::min<uint64_t>(size, kEndRecordSize + kMaxComment + kLocatorSize);
  const uint64_t tailStart = size - tailLength;
  std::vector<uint8_t> tail(static_cast<size_t>(tailLength));
  size_t got = 0;
  if (uint32_t err = source_->ReadAt(tail.data(), tail.size(), tailStart, got); err != 0) {
    lastError_ = err;
    return false;
  }
  if (got != tail.size()) return false;

  const uint64_t highest = size - kEndRecordSize;
  // For example, a 100-byte file gives highest 78 and lowest 0.
  const uint64_t lowest = highest - std::min(highest, kMaxComment);
  // The post-decrement test visits highest down to lowest inclusive, even when lowest is 0,
  // without wrapping the unsigned position.
  for (uint64_t position = highest + 1; position-- > lowest;) {
    const uint8_t* record = tail.data() + (position - tailStart);
    if (GetU32(record) != kZipEndSignature) continue;
    // A locator is looked at only if its 20 bytes fit inside the tail before the record.
    const uint8_t* locator = position >= tailStart + kLocatorSize ? record - kLocatorSize : nullptr;
    if (TryEndRecord(position, record, locator)) return true;
    // A read error ends the search; a candidate that merely does not check out lets the next one
    // be tried.
    if (lastError_ != 0) return false;
  }
  return false;
}

bool TZipReader::ReadZip64End(const uint8_t* locator, uint64_t locatorPosition, TEndRecord& end) {
  const uint64_t offset = GetU64(locator + 8);
  // The ZIP64 end record must lie wholly before the locator: offset + 56 <= locatorPosition.
  if (offset > locatorPosition || locatorPosition - offset < kZip64EndSize) return false;
  uint8_t record[kZip64EndSize];
  size_t got = 0;
  if (uint32_t err = source_->ReadAt(record, sizeof record, offset, got); err != 0) {
    lastError_ = err;
    return false;
  }
  if (got != sizeof record || GetU32(record) != kZip64EndSignature) return false;
  end.ThisDisk = GetU32(record + 16);
  end.DirectoryDisk = GetU32(record + 20);
  end.TotalEntries = GetU64(record + 32);
  end.DirectoryOffset = GetU64(record + 48);
  // Directory records must end before the ZIP64 end record.
  end.DirectoryLimit = offset;
  return true;
}

bool TZipReader::TryEndRecord(uint64_t position, const uint8_t* record, const uint8_t* locator) {
  TEndRecord end;
  // The 16- and 32-bit fields stay in use whenever there is no locator or its ZIP64 end record
  // does not check out.
  end.ThisDisk = GetU16(record + 4);
  end.DirectoryDisk = GetU16(record + 6);
  end.TotalEntries = GetU16(record + 10);
  end.DirectoryOffset = GetU32(record + 16);
  end.DirectoryLimit = position;
  bool zip64 = false;
  if (locator != nullptr && GetU32(locator) == kZip64LocatorSignature) {
    zip64 = ReadZip64End(locator, position - kLocatorSize, end);
    if (!zip64 && lastError_ != 0) return false;
  }
  // A later part of a split archive: its directory is elsewhere.
  if (end.ThisDisk > end.DirectoryDisk) return false;

  const uint64_t size = source_->Size();
  bool atDirectory = false;
  // The directory must start before the end record that points to it.
  if (end.DirectoryOffset < position && size - end.DirectoryOffset >= 4) {
    uint8_t signature[4];
    size_t got = 0;
    if (uint32_t err = source_->ReadAt(signature, 4, end.DirectoryOffset, got); err != 0) {
      lastError_ = err;
      return false;
    }
    atDirectory = got == 4 && GetU32(signature) == kZipDirSignature;
  }
  // An archive without entries has nothing at its directory offset worth checking.
  if (!atDirectory && end.TotalEntries != 0) return false;

  zip64_ = zip64;
  declaredEntries_ = end.TotalEntries;
  directoryLimit_ = end.DirectoryLimit;
  // reader_ reads from *source_, which stays owned by this object; Close resets reader_ before
  // source_.
  reader_ = std::make_unique<TByteReader>(*source_);
  reader_->Seek(end.DirectoryOffset);
  // An empty archive opens with nothing to read: ReadEntry returns false at once and Damaged stays
  // false.
  finished_ = !atDirectory;
  return true;
}

bool TZipReader::StopDamaged() {
  finished_ = true;
  damaged_ = true;
  if (reader_->LastError() != 0) lastError_ = reader_->LastError();
  return false;
}

// Archivers that knew no ZIP64 wrote the count of a larger archive cut to 16 bits, or
// held it at 0xFFFF; either still tells a directory that lost records.
bool TZipReader::AllAnnouncedRead() const {
  // Without ZIP64 only the low 16 bits are compared. For example, 70000 records with a declared
  // 70000 & 0xFFFF = 4464 pass, as do 65535 or more records against a held 0xFFFF.
  if (zip64_) return entriesRead_ == declaredEntries_;
  if (declaredEntries_ == 0xFFFF && entriesRead_ >= 0xFFFF) return true;
  return (entriesRead_ & 0xFFFF) == declaredEntries_;
}

bool TZipReader::EndOfDirectory() {
  finished_ = true;
  if (!AllAnnouncedRead()) damaged_ = true;
  return false;
}

bool TZipReader::ReadEntry(TZipEntry& entry) {
  if (reader_ == nullptr || finished_) return false;
  // Fewer than 4 bytes before the limit cannot hold another signature.
  if (reader_->Position() >= directoryLimit_ || directoryLimit_ - reader_->Position() < 4) return EndOfDirectory();
  uint8_t signature[4];
  if (reader_->ReadSome(signature, 4) != 4) return StopDamaged();
  // Any other signature ends the directory normally; AllAnnouncedRead then decides whether records
  // were missing.
  if (GetU32(signature) != kZipDirSignature) return EndOfDirectory();
  if (!reader_->Read(entry.Header.data(), kDirRecordRest)) return StopDamaged();
  DecodeHeader(entry);
  const uint8_t* h = entry.Header.data();
  const size_t nameLength = GetU16(h + 24);
  const size_t extraLength = GetU16(h + 26);
  const size_t commentLength = GetU16(h + 28);
  std::string extra;
  if (!reader_->ReadString(entry.RawName, nameLength)) return StopDamaged();
  if (!reader_->ReadString(extra, extraLength)) return StopDamaged();
  if (!reader_->Skip(commentLength)) return StopDamaged();
  // The ZIP64 values are applied only after the name, extra field and comment have been consumed.
  if (!ApplyZip64Extra(extra, entry)) return StopDamaged();
  // A record that runs into the end records was cut short: what it seems to hold is theirs.
  if (reader_->Position() > directoryLimit_) return StopDamaged();
  // Callers have always seen the name as a zero-terminated text.
  if (const size_t zero = entry.RawName.find('\0'); zero != std::string::npos) entry.RawName.resize(zero);
  entry.Name = ZipNameToUtf8(entry.RawName, entry.GeneralFlags);
  ++entriesRead_;
  return true;
}

bool TZipReader::ReadEntry(const TCallback& callback) {
  TZipEntry entry;
  if (!ReadEntry(entry)) return false;
  // An empty callback is allowed; the record still counts as read.
  if (callback) callback(entry);
  return true;
}

}  // namespace tw
