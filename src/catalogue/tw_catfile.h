#pragma once
// The catalogue file (.twc): names, sizes, dates, attributes and checksums of a folder tree,
// so that later scans can compare against the tree without its medium.
//
// Layout, all numbers little-endian: a 48-byte header, a block list, then entries until the
// end of the file, each followed by its own block list. A block is a kind byte (not 0), a u32
// length and that many bytes; a kind byte 0 ends the list.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/byte_source.h"

namespace tw {

inline constexpr size_t kCatHeaderSize = 48;
inline constexpr size_t kCatFixedPartSize = 10;  // attributes, id field, name length
inline constexpr size_t kCatDirFixedSize = 22;
inline constexpr size_t kCatFileFixedSize = 35;
inline constexpr uint32_t kCatDirectoryAttribute = 0x10;
// An entry whose id field holds this value is left out by every reader.
inline constexpr uint32_t kCatSkippedId = 0x00FFFFFF;
inline constexpr uint8_t kCatBlockCodePage = 1;

// Header flags.
inline constexpr uint16_t cfDirAttributes = 0x0001;
inline constexpr uint16_t cfChecksums = 0x0002;

// Results of OpenRead; the user sees them as the import failure texts.
enum TCatOpenStatus : int {
  csCannotOpen = 0,
  csEmpty = 1,
  csInvalidHeader = 2,
  csNotSupported = 3,
  csFormatError = 4,
  csReady = 5,
};

// What a ReadEntry callback is handed.
enum TCatCallbackKind : int {
  ckFixedPart = 0,  // the first 10 bytes of an entry; answer: take it
  ckFileEntry = 1,  // the whole file entry, fixed part and name
  ckDirEntry = 2,   // the whole directory entry
  ckBlockKind = 3,  // one byte, the kind of a block after the entry; answer: read its data
  ckBlockData = 4,  // the data of a block the callback asked for
};

struct TCatHeader {
  uint16_t Version = 0;
  uint16_t Flags = 0;       // cfDirAttributes, cfChecksums
  uint64_t WriteTime = 0;   // UTC FILETIME of the last write
  uint8_t WriterMark = 0;   // byte 18, written as 1
  uint8_t Reserved = 0;     // byte 19, must be 0
  int32_t FileCount = 0;
  int32_t DirCount = 0;
  uint32_t BaseId = 0;      // directories with an id up to this stand for the catalogue itself
  int32_t ExtraSlots = 0;
};

void EncodeCatHeader(const TCatHeader& header, std::string& out);
// bytes holds kCatHeaderSize bytes; the magic is not looked at.
TCatHeader DecodeCatHeader(const uint8_t* bytes);

// One entry, file or directory, in decoded form.
struct TCatEntry {
  int Kind = ckFileEntry;      // ckFileEntry or ckDirEntry
  uint32_t Attributes = 0;     // a directory always has kCatDirectoryAttribute
  int32_t DirId = 0;           // file: the directory holding it; directory: its parent (0 at the top)
  int32_t Id = 0;              // directory: its own id
  uint64_t Size = 0;           // file only
  uint64_t Time = 0;           // file: last write; directory: creation (UTC FILETIMEs)
  uint32_t Crc = 0;            // file only
  uint32_t MiddleSample = 0;   // file only
  uint8_t Flags = 0;           // file only: fiCrcKnown, fiSampleKnown
  std::string Name;
};

// The bytes AppendEntry takes: fixed part, name and the 0 byte of an empty block list.
// False for a name longer than 65,535 bytes or a file entry with the directory attribute.
[[nodiscard]] bool EncodeCatEntry(const TCatEntry& entry, std::string& out);
// Bytes as handed with ckFileEntry or ckDirEntry; the name stays as stored.
[[nodiscard]] bool DecodeCatEntry(const uint8_t* bytes, size_t length, TCatEntry& entry);

class TTwCatfile {
 public:
  // (entry number from 0, kind, bytes, length); the answer counts for ckFixedPart and ckBlockKind.
  using TCallback = std::function<bool(uint32_t entryNumber, int kind, const uint8_t* bytes, size_t length)>;

  TTwCatfile() = default;
  ~TTwCatfile();
  TTwCatfile(const TTwCatfile&) = delete;
  TTwCatfile& operator=(const TTwCatfile&) = delete;

  // Writing. OpenNew fails on an existing file unless replace is set (LastError says why).
  // The catalogue is written to a temporary file in the same folder and takes the name only
  // when Close has completed and flushed it, so a failed or killed write leaves an older
  // file of that name as it was. A name that stands for a device or a pipe is written to
  // directly.
  [[nodiscard]] bool OpenNew(const std::string& fileName, bool replace);
  // Only before the first entry.
  [[nodiscard]] bool AddHeaderBlock(uint8_t kind, std::string_view data);
  // The code page the names are written in: ours are UTF-8.
  [[nodiscard]] bool AddCodePageBlock(uint32_t codePage = 65001);
  // bytes as made by EncodeCatEntry; malformed bytes are refused, so a catalogue never
  // holds an entry its readers would misread. After a failed write nothing more is taken.
  [[nodiscard]] bool AppendEntry(std::string_view bytes);

  // Reading: a TCatOpenStatus.
  int OpenRead(const std::string& fileName);
  int OpenRead(std::unique_ptr<TByteSource> source);
  // True while entries remain (also for an entry that was skipped); false at the end or
  // when an entry or its block list is cut short or cannot be read (see Truncated, LastError).
  bool ReadEntry(const TCallback& callback);
  // The next entry not marked as skipped, its name in UTF-8.
  bool NextEntry(TCatEntry& entry);
  // Stored name bytes to UTF-8 by the code page the catalogue names.
  std::string NameToUtf8(std::string_view raw) const;

  // Writes the header back when the catalogue was written to and puts the file in place; the
  // Windows error of the final writes, 0 when all went well. A writer that failed earlier
  // puts nothing in place and gives that failure.
  [[nodiscard]] uint32_t Close();
  // Ends a write without putting anything in place; also what freeing an open writer does.
  void Discard();

  bool IsOpen() const { return file_ != nullptr || source_ != nullptr; }
  TCatHeader& Header() { return header_; }
  const TCatHeader& Header() const { return header_; }
  // The code page the header block names, 0 when there is none.
  uint32_t CodePage() const { return codePage_; }
  uint32_t EntriesRead() const { return entriesRead_; }
  // Windows error of the last failed file operation, 0 when none failed.
  uint32_t LastError() const { return lastError_; }
  bool Truncated() const { return truncated_; }
  // Slots of a table of directory paths (directory entries + extra slots + 1), capped by
  // what the file could hold; ids read from the file must still be checked against it.
  size_t DirectorySlotCount() const;

 private:
  struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  [[nodiscard]] uint32_t CreateTemporary(const std::string& fileName);
  [[nodiscard]] uint32_t FinishWrite();
  void ResetState();
  [[nodiscard]] bool WriteAt(long offset, std::string_view data);
  [[nodiscard]] bool WriteAtEnd(std::string_view data);
  [[nodiscard]] bool Write(std::string_view data);
  [[nodiscard]] bool FailWrite();
  int RejectRead(int status);
  [[nodiscard]] bool SkipHeaderBlocks();
  bool WalkBlocks(const TCallback& callback, uint32_t entryNumber, bool offer);
  [[nodiscard]] bool Cut();

  std::unique_ptr<std::FILE, TFileCloser> file_;
  std::string target_;    // the name the catalogue takes when complete
  std::string tempPath_;  // empty when writing straight to the target
  bool replace_ = false;
  std::unique_ptr<TByteSource> source_;
  std::unique_ptr<TByteReader> reader_;
  TCatHeader header_;
  std::string entry_;
  long blockListEnd_ = 0;  // just behind the 0 byte of the header's block list
  uint32_t codePage_ = 0;
  uint32_t entriesRead_ = 0;
  uint32_t lastError_ = 0;
  bool dirty_ = false;
  bool writeFailed_ = false;
  bool truncated_ = false;
};

}  // namespace tw
