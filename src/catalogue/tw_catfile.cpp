#include "catalogue/tw_catfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "catalogue/little_endian.h"
#include "platform/code_page.h"
#include "platform/file_io.h"
#include "platform/file_time.h"
#include "platform/win_error.h"

namespace tw {

namespace {

constexpr char kMagic[] = "TwCatF";
constexpr size_t kMagicSize = 6;
constexpr uint32_t kUtf8 = 65001;

size_t FixedSizeOf(uint8_t firstByte) {
  return (firstByte & kCatDirectoryAttribute) != 0 ? kCatDirFixedSize : kCatFileFixedSize;
}

uint32_t ErrorFromErrno(int err) {
  return err != 0 ? WinErrorFromErrno(err) : ERROR_WRITE_FAULT;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Without replacing, a file that appeared meanwhile under the name is never overwritten.
int RenameNoReplace(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag: a hard link refuses an existing name as well.
  if (::link(from, to) != 0) return -1;
  ::unlink(from);
  return 0;
}

uint32_t SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return WinErrorFromErrno(errno);
  uint32_t result = 0;
  // Some file systems cannot sync a folder; the rename is done by then.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) result = WinErrorFromErrno(errno);
  ::close(fd);
  return result;
}

}  // namespace

void EncodeCatHeader(const TCatHeader& header, std::string& out) {
  out.append(kMagic, kMagicSize);
  PutU16(out, header.Version);
  PutU16(out, header.Flags);
  PutU64(out, header.WriteTime);
  PutU8(out, header.WriterMark);
  PutU8(out, header.Reserved);
  PutI32(out, header.FileCount);
  PutI32(out, header.DirCount);
  PutU32(out, header.BaseId);
  PutU64(out, 0);
  PutI32(out, header.ExtraSlots);
  PutU32(out, 0);
}

TCatHeader DecodeCatHeader(const uint8_t* bytes) {
  TCatHeader header;
  header.Version = GetU16(bytes + 6);
  header.Flags = GetU16(bytes + 8);
  header.WriteTime = GetU64(bytes + 10);
  header.WriterMark = bytes[18];
  header.Reserved = bytes[19];
  header.FileCount = GetI32(bytes + 20);
  header.DirCount = GetI32(bytes + 24);
  header.BaseId = GetU32(bytes + 28);
  header.ExtraSlots = GetI32(bytes + 40);
  return header;
}

bool EncodeCatEntry(const TCatEntry& entry, std::string& out) {
  out.clear();
  if (entry.Name.size() > 0xFFFF) return false;
  const bool isDir = entry.Kind == ckDirEntry;
  if (!isDir && entry.Kind != ckFileEntry) return false;
  // Readers tell the two kinds apart by this bit alone.
  if (!isDir && (entry.Attributes & kCatDirectoryAttribute) != 0) return false;
  const auto nameLength = static_cast<uint16_t>(entry.Name.size());
  if (isDir) {
    PutU32(out, entry.Attributes | kCatDirectoryAttribute);
    PutI32(out, entry.DirId);
    PutU16(out, nameLength);
    PutI32(out, entry.Id);
    PutU64(out, entry.Time);
  } else {
    PutU32(out, entry.Attributes);
    PutI32(out, entry.DirId);
    PutU16(out, nameLength);
    PutU64(out, entry.Size);
    PutU64(out, entry.Time);
    PutU32(out, entry.Crc);
    PutU32(out, entry.MiddleSample);
    PutU8(out, entry.Flags);
  }
  out += entry.Name;
  PutU8(out, 0);
  return true;
}

bool DecodeCatEntry(const uint8_t* bytes, size_t length, TCatEntry& entry) {
  if (length < kCatFixedPartSize) return false;
  const size_t fixed = FixedSizeOf(bytes[0]);
  const size_t nameLength = GetU16(bytes + 8);
  if (length != fixed + nameLength) return false;
  entry = TCatEntry();
  entry.Attributes = GetU32(bytes);
  entry.DirId = GetI32(bytes + 4);
  if (fixed == kCatDirFixedSize) {
    entry.Kind = ckDirEntry;
    entry.Id = GetI32(bytes + 10);
    entry.Time = GetU64(bytes + 14);
  } else {
    entry.Kind = ckFileEntry;
    entry.Size = GetU64(bytes + 10);
    entry.Time = GetU64(bytes + 18);
    entry.Crc = GetU32(bytes + 26);
    entry.MiddleSample = GetU32(bytes + 30);
    entry.Flags = bytes[34];
  }
  entry.Name.assign(reinterpret_cast<const char*>(bytes + fixed), nameLength);
  return true;
}

TTwCatfile::~TTwCatfile() {
  // An unfinished write (an exception, a forgotten Close) never takes the catalogue's name.
  if (!tempPath_.empty()) {
    Discard();
    return;
  }
  static_cast<void>(Close());  // nobody is left to tell; a writer that must know closes first
}

// ---- writing ----

bool TTwCatfile::FailWrite() {
  lastError_ = ErrorFromErrno(errno);
  // What reached the file is unknown now; anything appended later could land behind a
  // partial entry and be misread, so the writer takes nothing more.
  writeFailed_ = true;
  return false;
}

bool TTwCatfile::WriteAt(long offset, std::string_view data) {
  errno = 0;
  if (std::fseek(file_.get(), offset, SEEK_SET) != 0) return FailWrite();
  return Write(data);
}

bool TTwCatfile::WriteAtEnd(std::string_view data) {
  errno = 0;
  if (std::fseek(file_.get(), 0, SEEK_END) != 0) return FailWrite();
  return Write(data);
}

bool TTwCatfile::Write(std::string_view data) {
  if (std::fwrite(data.data(), 1, data.size(), file_.get()) != data.size()) return FailWrite();
  return true;
}

uint32_t TTwCatfile::CreateTemporary(const std::string& fileName) {
  TFileHandle temp;
  std::string tempPath;
  if (const uint32_t error = CreateTempFileFor(fileName, O_RDWR, temp, tempPath); error != ERROR_SUCCESS) {
    return error;
  }
  // A replaced catalogue keeps its permissions.
  struct stat existing {};
  if (::stat(fileName.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) ::fchmod(temp.Fd(), existing.st_mode & 07777);
  // The stream owns the descriptor, and with it the lock, from here on.
  file_.reset(::fdopen(temp.Fd(), "w+b"));
  if (file_ == nullptr) {
    const int err = errno;
    static_cast<void>(temp.Close());  // nothing written yet, and the file goes at once
    ::unlink(tempPath.c_str());
    return ErrorFromErrno(err);
  }
  temp.Release();
  tempPath_ = tempPath;
  return ERROR_SUCCESS;
}

bool TTwCatfile::OpenNew(const std::string& fileName, bool replace) {
  // Whatever was open is given up: a writer that must know closes it first.
  static_cast<void>(Close());
  lastError_ = 0;
  struct stat st {};
  const bool exists = ::lstat(fileName.c_str(), &st) == 0;
  if (exists && !replace) {
    lastError_ = ERROR_ALREADY_EXISTS;
    return false;
  }
  // Replacing a link to the catalogue must not turn the link into a file of its own.
  lastError_ = ResolveWriteTarget(fileName, target_);
  if (lastError_ != ERROR_SUCCESS) {
    target_.clear();
    return false;
  }
  replace_ = replace;
  const bool present = ::stat(target_.c_str(), &st) == 0;
  if (present && S_ISDIR(st.st_mode)) {
    lastError_ = WinErrorFromErrnoForPath(EISDIR, fileName);
    target_.clear();
    return false;
  }
  if (present && !S_ISREG(st.st_mode)) {
    // A character device or a pipe with a reader cannot be replaced by a file; it takes the
    // bytes as they come. Anything else is refused rather than waited for.
    TFileHandle direct;
    lastError_ = OpenForWriteNoWait(target_, O_TRUNC, direct);
    if (lastError_ == ERROR_SUCCESS) {
      file_.reset(::fdopen(direct.Fd(), "wb"));
      if (file_ == nullptr) {
        lastError_ = ErrorFromErrno(errno);
      } else {
        direct.Release();
      }
    }
  } else {
    lastError_ = CreateTemporary(target_);
  }
  if (file_ == nullptr) {
    target_.clear();
    return false;
  }
  header_ = TCatHeader();
  std::string bytes;
  EncodeCatHeader(header_, bytes);
  PutU8(bytes, 0);
  if (!WriteAt(0, bytes)) {
    const uint32_t error = lastError_;
    Discard();
    lastError_ = error;
    return false;
  }
  blockListEnd_ = static_cast<long>(bytes.size());
  dirty_ = true;
  return true;
}

bool TTwCatfile::AddHeaderBlock(uint8_t kind, std::string_view data) {
  if (file_ == nullptr || writeFailed_ || kind == 0) return false;
  if (header_.FileCount != 0 || header_.DirCount != 0) return false;
  if (data.size() > UINT32_MAX) return false;
  std::string block;
  PutU8(block, kind);
  PutU32(block, static_cast<uint32_t>(data.size()));
  block += data;
  PutU8(block, 0);
  // Over the old end byte, which the new block list ends with again.
  if (!WriteAt(blockListEnd_ - 1, block)) return false;
  blockListEnd_ += static_cast<long>(block.size()) - 1;
  dirty_ = true;
  return true;
}

bool TTwCatfile::AddCodePageBlock(uint32_t codePage) {
  std::string data;
  PutU32(data, codePage);
  return AddHeaderBlock(kCatBlockCodePage, data);
}

bool TTwCatfile::AppendEntry(std::string_view bytes) {
  if (file_ == nullptr || writeFailed_) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const bool wellFormed = bytes.size() > kCatFixedPartSize &&
                          bytes.size() == FixedSizeOf(p[0]) + GetU16(p + 8) + 1 && bytes.back() == '\0';
  if (!wellFormed) {
    lastError_ = WinErrorFromErrno(EINVAL);
    return false;
  }
  const bool isDir = (p[0] & kCatDirectoryAttribute) != 0;
  int32_t& count = isDir ? header_.DirCount : header_.FileCount;
  if (count == INT32_MAX) {
    lastError_ = WinErrorFromErrno(EOVERFLOW);
    return false;
  }
  if (!WriteAtEnd(bytes)) return false;
  ++count;
  dirty_ = true;
  return true;
}

// ---- reading ----

int TTwCatfile::RejectRead(int status) {
  reader_.reset();
  source_.reset();
  return status;
}

int TTwCatfile::OpenRead(const std::string& fileName) {
  // Whatever was open is given up: a writer that must know closes it first.
  static_cast<void>(Close());
  lastError_ = 0;
  std::unique_ptr<TByteSource> source;
  if (uint32_t err = TFileSource::Open(fileName, source); err != 0) {
    lastError_ = err;
    return csCannotOpen;
  }
  return OpenRead(std::move(source));
}

int TTwCatfile::OpenRead(std::unique_ptr<TByteSource> source) {
  // Whatever was open is given up: a writer that must know closes it first.
  static_cast<void>(Close());
  lastError_ = 0;
  if (source == nullptr) return csCannotOpen;
  source_ = std::move(source);
  reader_ = std::make_unique<TByteReader>(*source_);
  header_ = TCatHeader();
  uint8_t bytes[kCatHeaderSize];
  const size_t got = reader_->ReadSome(bytes, sizeof bytes);
  if (reader_->LastError() != 0) {
    lastError_ = reader_->LastError();
    return RejectRead(csCannotOpen);
  }
  if (got == 0) return RejectRead(csEmpty);
  if (got < kCatHeaderSize || std::memcmp(bytes, kMagic, kMagicSize) != 0) return RejectRead(csInvalidHeader);
  header_ = DecodeCatHeader(bytes);
  if (header_.Version != 0) return RejectRead(csNotSupported);
  // The writer stamps the time with the final header; a header without it belongs to a
  // write that never finished, whose counts and entries cannot be trusted.
  if (header_.WriteTime == 0) return RejectRead(csInvalidHeader);
  if (header_.Reserved != 0) return RejectRead(csFormatError);
  // Negative counts would size a directory table from nonsense.
  if (header_.FileCount < 0 || header_.DirCount < 0 || header_.ExtraSlots < 0) return RejectRead(csFormatError);
  if (!SkipHeaderBlocks()) {
    if (reader_->LastError() == 0) return RejectRead(csFormatError);
    lastError_ = reader_->LastError();
    return RejectRead(csCannotOpen);
  }
  return csReady;
}

bool TTwCatfile::SkipHeaderBlocks() {
  for (;;) {
    uint8_t kind = 0;
    if (!reader_->Read(&kind, 1)) return false;
    if (kind == 0) return true;
    uint8_t lengthBytes[4];
    if (!reader_->Read(lengthBytes, 4)) return false;
    const uint32_t length = GetU32(lengthBytes);
    if (kind == kCatBlockCodePage && length == 4) {
      uint8_t value[4];
      if (!reader_->Read(value, 4)) return false;
      codePage_ = GetU32(value);
      continue;
    }
    if (!reader_->Skip(length)) return false;
  }
}

bool TTwCatfile::Cut() {
  truncated_ = true;
  if (reader_->LastError() != 0) lastError_ = reader_->LastError();
  return false;
}

bool TTwCatfile::WalkBlocks(const TCallback& callback, uint32_t entryNumber, bool offer) {
  for (;;) {
    uint8_t kind = 0;
    if (!reader_->Read(&kind, 1)) return false;
    if (kind == 0) return true;
    uint8_t lengthBytes[4];
    if (!reader_->Read(lengthBytes, 4)) return false;
    const uint32_t length = GetU32(lengthBytes);
    const bool wanted = offer && callback && callback(entryNumber, ckBlockKind, &kind, 1);
    if (!wanted) {
      if (!reader_->Skip(length)) return false;
      continue;
    }
    std::string data;
    if (!reader_->ReadString(data, length)) return false;
    callback(entryNumber, ckBlockData, reinterpret_cast<const uint8_t*>(data.data()), data.size());
  }
}

bool TTwCatfile::ReadEntry(const TCallback& callback) {
  if (reader_ == nullptr || truncated_) return false;
  uint8_t fixed[kCatFixedPartSize];
  const size_t got = reader_->ReadSome(fixed, sizeof fixed);
  if (got < sizeof fixed) {
    // Nothing at all is the clean end; a few bytes are an entry cut short.
    if (got != 0 || reader_->LastError() != 0) return Cut();
    return false;
  }
  const size_t rest = FixedSizeOf(fixed[0]) + GetU16(fixed + 8) - kCatFixedPartSize;
  const uint32_t number = entriesRead_;
  const bool take = GetU32(fixed + 4) != kCatSkippedId &&
                    (!callback || callback(number, ckFixedPart, fixed, sizeof fixed));
  if (!take) {
    if (!reader_->Skip(rest) || !WalkBlocks(callback, number, false)) return Cut();
    ++entriesRead_;
    return true;
  }
  if (rest > reader_->Remaining()) return Cut();
  entry_.assign(reinterpret_cast<const char*>(fixed), sizeof fixed);
  entry_.resize(sizeof fixed + rest);
  if (!reader_->Read(entry_.data() + sizeof fixed, rest)) return Cut();
  const int kind = (fixed[0] & kCatDirectoryAttribute) != 0 ? ckDirEntry : ckFileEntry;
  if (callback) callback(number, kind, reinterpret_cast<const uint8_t*>(entry_.data()), entry_.size());
  if (!WalkBlocks(callback, number, true)) return Cut();
  ++entriesRead_;
  return true;
}

bool TTwCatfile::NextEntry(TCatEntry& entry) {
  bool delivered = false;
  const TCallback take = [&](uint32_t, int kind, const uint8_t* bytes, size_t length) {
    if (kind == ckFileEntry || kind == ckDirEntry) delivered = DecodeCatEntry(bytes, length, entry);
    return kind == ckFixedPart;
  };
  while (!delivered) {
    if (!ReadEntry(take)) return false;
  }
  entry.Name = NameToUtf8(entry.Name);
  return true;
}

std::string TTwCatfile::NameToUtf8(std::string_view raw) const {
  if (codePage_ == kUtf8 && IsValidUtf8(raw)) return std::string(raw);
  if (codePage_ != 0 && codePage_ != kUtf8) {
    std::string out;
    if (ConvertToUtf8(raw, codePage_, out)) return out;
  }
  return TextFromOutside(raw);
}

size_t TTwCatfile::DirectorySlotCount() const {
  const uint64_t wanted = static_cast<uint64_t>(std::max(header_.DirCount, 0)) +
                          static_cast<uint64_t>(std::max(header_.ExtraSlots, 0)) + 1;
  const uint64_t size = source_ != nullptr ? source_->Size() : 0;
  // Every directory entry takes at least its fixed part and the end of its block list.
  const uint64_t possible = size / (kCatDirFixedSize + 1) + 1;
  return static_cast<size_t>(std::min(wanted, possible));
}

uint32_t TTwCatfile::FinishWrite() {
  uint32_t result = 0;
  if (dirty_) {
    header_.WriteTime = CurrentFileTime();
    std::string bytes;
    EncodeCatHeader(header_, bytes);
    if (!WriteAt(0, bytes)) result = lastError_;
  }
  errno = 0;
  if (std::fflush(file_.get()) != 0 && result == 0) result = ErrorFromErrno(errno);
  // On disk before it takes the name: a crash must not leave a named file of zeros.
  if (!tempPath_.empty() && result == 0 && ::fsync(::fileno(file_.get())) != 0) result = ErrorFromErrno(errno);
  errno = 0;
  if (std::fclose(file_.release()) != 0 && result == 0) result = ErrorFromErrno(errno);
  if (tempPath_.empty() || result != 0) return result;
  const int moved = replace_ ? std::rename(tempPath_.c_str(), target_.c_str())
                             : RenameNoReplace(tempPath_.c_str(), target_.c_str());
  if (moved != 0) return WinErrorFromErrnoForPath(errno, target_);
  tempPath_.clear();
  return SyncFolder(FolderOf(target_));
}

uint32_t TTwCatfile::Close() {
  uint32_t result = 0;
  if (file_ != nullptr) {
    // What reached the file after a failed write is unknown: it never takes the name.
    result = writeFailed_ ? (lastError_ != 0 ? lastError_ : ERROR_WRITE_FAULT) : FinishWrite();
    if (result != 0) lastError_ = result;
  }
  Discard();
  return result;
}

void TTwCatfile::Discard() {
  if (file_ != nullptr) std::fclose(file_.release());
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  ResetState();
}

void TTwCatfile::ResetState() {
  tempPath_.clear();
  target_.clear();
  replace_ = false;
  reader_.reset();
  source_.reset();
  dirty_ = false;
  writeFailed_ = false;
  truncated_ = false;
  entriesRead_ = 0;
  codePage_ = 0;
  blockListEnd_ = 0;
}

}  // namespace tw
