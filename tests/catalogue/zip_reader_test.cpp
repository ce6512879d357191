/*
 * Checks TZipReader, which opens an archive from a path or a TByteSource, finds its end record
 * and, when present, the ZIP64 end records, then walks the central directory one record per
 * ReadEntry call. Archives come from TZipBuilder and are patched at fixed byte offsets with
 * PokeU16 and PokeU32 to make malformed fields. Open must come first; ReadEntry returns false once
 * the walk ends, after a failed Open and after Close. Broken archives either fail to open or open
 * and set Damaged when a record goes bad mid-walk. TSparseSource fakes an archive of several GiB.
 */
#include "catalogue/zip_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "catalogue/zip_builder.h"
#include "common/file_times.h"
#include "common/temp_folder.h"
#include "platform/file_time.h"
#include "platform/win_error.h"

namespace tw {
namespace {

using testing::FileTimeOf;
using testing::TTempFolder;
using testing::TZipBuilder;
using testing::TZipItem;

// DOS date packs year minus 1980 into bits 9 to 15, month into 5 to 8 and day into 0 to 4: (24 <<
// 9) | (3 << 5) | 15 = 12399. DOS time keeps hours in bits 11 to 15, minutes in 5 to 10 and
// seconds halved in 0 to 4, so 30 seconds is stored as 15.
constexpr uint16_t kDate20040315 = ((2004 - 1980) << 9) | (3 << 5) | 15;
constexpr uint16_t kTime134530 = (13 << 11) | (45 << 5) | (30 / 2);

// Stops at the first false, whether the directory ended or a record was damaged; callers tell
// these apart with Damaged.
std::vector<TZipEntry> ReadAll(TZipReader& reader) {
  std::vector<TZipEntry> entries;
  TZipEntry entry;
  while (reader.ReadEntry(entry)) entries.push_back(entry);
  return entries;
}

bool OpenBytes(TZipReader& reader, std::string bytes) {
  return reader.Open(std::make_unique<TMemorySource>(std::move(bytes)));
}

// Offset of the n-th (from 0) central-directory record.
size_t RecordOffset(const std::string& zip, int n) {
  // Scans for the signature from the start, so it only works where names and data do not contain
  // it; each further search starts 4 bytes past the last match. Gives npos if there are fewer
  // records.
  const std::string signature("PK\1\2", 4);
  size_t at = zip.find(signature);
  for (int i = 0; i < n && at != std::string::npos; ++i) at = zip.find(signature, at + 4);
  return at;
}

// Little-endian writes with no bounds check; callers pass offsets inside the bytes.
void PokeU16(std::string& bytes, size_t at, uint16_t v) {
  bytes[at] = static_cast<char>(v & 0xFF);
  bytes[at + 1] = static_cast<char>(v >> 8);
}

void PokeU32(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Returns the builder rather than bytes so tests pick the comment and ZIP64 end, or add items.
// UncompressedSize stays 0, so the builder writes each Data size.
TZipBuilder TwoFileArchive() {
  TZipBuilder zip;
  TZipItem a;
  a.Name = "docs/readme.txt";
  a.Data = "hello";
  a.Crc = 0x3610A686;
  zip.Add(a);
  TZipItem b;
  b.Name = "b.bin";
  b.Data = "xyz";
  b.Crc = 0x12345678;
  zip.Add(b);
  return zip;
}

TEST(ZipReader, ListsStoredDeflatedAndFolderEntriesFromDisk) {
  TZipBuilder zip;
  TZipItem folder;
  folder.Name = "docs/";
  // 0x10 is the DOS folder attribute; the folder has no data.
  folder.ExternalAttributes = 0x10;
  zip.Add(folder);
  TZipItem stored;
  stored.Name = "docs/readme.txt";
  stored.Data = "hello";
  stored.Crc = 0x3610A686;
  stored.DosDate = kDate20040315;
  stored.DosTime = kTime134530;
  stored.ExternalAttributes = 0x21;  // archive, read-only
  zip.Add(stored);
  TZipItem deflated;
  deflated.Name = "top.dat";
  deflated.Method = 8;
  deflated.Data = std::string(7, '\x5a');  // never inflated
  deflated.UncompressedSize = 1000;
  deflated.Crc = 0xCAFEBABE;
  deflated.ExternalAttributes = 0x81A40000;  // made on Unix, mode 0644
  deflated.MadeBy = 0x0314;
  zip.Add(deflated);

  TTempFolder folderOnDisk;
  const std::string path = folderOnDisk.Write("a.zip", zip.Build());
  TZipReader reader;
  ASSERT_TRUE(reader.Open(path));
  const std::vector<TZipEntry> entries = ReadAll(reader);
  EXPECT_FALSE(reader.Damaged());
  EXPECT_EQ(reader.LastError(), 0u);
  EXPECT_FALSE(reader.IsZip64());
  EXPECT_EQ(reader.DeclaredEntries(), 3u);
  ASSERT_EQ(entries.size(), 3u);

  EXPECT_TRUE(entries[0].IsDirectory());
  // A name ending in a slash is a folder: InnerFolder is the whole name and FileName is empty.
  EXPECT_EQ(entries[0].InnerFolder(), "docs/");
  EXPECT_EQ(entries[0].FileName(), "");

  const TZipEntry& e = entries[1];
  EXPECT_FALSE(e.IsDirectory());
  EXPECT_EQ(e.Name, "docs/readme.txt");
  EXPECT_EQ(e.InnerFolder(), "docs/");
  EXPECT_EQ(e.FileName(), "readme.txt");
  EXPECT_EQ(e.Method, 0);
  EXPECT_EQ(e.UncompressedSize, 5u);
  EXPECT_EQ(e.CompressedSize, 5u);
  EXPECT_EQ(e.Crc, 0x3610A686u);
  EXPECT_EQ(e.ExternalAttributes, 0x21u);
  EXPECT_EQ(e.LocalHeaderOffset, 30u + 5u);  // behind the folder's local header
  uint64_t ft = 0;
  // LocalFileTime turns the packed DOS date and time into the FileTimeOf value for the same
  // moment.
  ASSERT_TRUE(e.LocalFileTime(ft));
  EXPECT_EQ(ft, FileTimeOf(2004, 3, 15, 13, 45, 30));

  const TZipEntry& d = entries[2];
  EXPECT_EQ(d.Name, "top.dat");
  EXPECT_EQ(d.InnerFolder(), "");
  EXPECT_EQ(d.FileName(), "top.dat");
  EXPECT_EQ(d.Method, 8);
  EXPECT_EQ(d.CompressedSize, 7u);
  EXPECT_EQ(d.UncompressedSize, 1000u);
  EXPECT_EQ(d.Crc, 0xCAFEBABEu);
  EXPECT_EQ(d.ExternalAttributes, 0x81A40000u);
  EXPECT_EQ(d.VersionMadeBy, 0x0314);
  EXPECT_FALSE(d.IsDirectory());

  TZipEntry more;
  EXPECT_FALSE(reader.ReadEntry(more));
}

TEST(ZipReader, CallbackSeesTheRecordAsStored) {
  const std::string bytes = TwoFileArchive().Build();
  TZipReader reader;
  ASSERT_TRUE(OpenBytes(reader, bytes));
  std::vector<std::string> names;
  std::vector<std::string> headers;
  // The callback overload hands over each entry; the loop body is empty.
  while (reader.ReadEntry([&](const TZipEntry& e) {
    names.push_back(e.Name);
    headers.emplace_back(reinterpret_cast<const char*>(e.Header.data()), e.Header.size());
  })) {
  }
  ASSERT_EQ(names, (std::vector<std::string>{"docs/readme.txt", "b.bin"}));
  // Header must be the 42 bytes after the 4-byte signature, exactly as stored.
  EXPECT_EQ(headers[0], bytes.substr(RecordOffset(bytes, 0) + 4, 42));
  EXPECT_EQ(headers[1], bytes.substr(RecordOffset(bytes, 1) + 4, 42));
}

struct TNameCase {
  const char* Label;
  std::string Raw;
  uint16_t Flags;
  std::string Expected;
};

// Flagged names and valid UTF-8 come through unchanged, other bytes without the flag are
// converted, and a zero byte ends the name.
TEST(ZipReader, NamesBecomeUtf8) {
  const std::vector<TNameCase> cases = {
      {"utf8 flag", "\xE7\x9B\xAE\xE5\xBD\x95/\xE6\x96\x87\xE4\xBB\xB6.txt", kZipFlagUtf8,
       "\xE7\x9B\xAE\xE5\xBD\x95/\xE6\x96\x87\xE4\xBB\xB6.txt"},
      {"valid utf8 without flag", "caf\xC3\xA9.txt", 0, "caf\xC3\xA9.txt"},
      {"gbk without flag", "\xD6\xD0\xCE\xC4/\xD6\xD0\xCE\xC4.txt", 0,
       "\xE4\xB8\xAD\xE6\x96\x87/\xE4\xB8\xAD\xE6\x96\x87.txt"},
      {"plain ascii", "a/b/c.txt", 0, "a/b/c.txt"},
      {"cut at a zero byte", std::string("abc\0def", 7), 0, "abc"},
  };
  for (const TNameCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TZipBuilder zip;
    TZipItem item;
    item.Name = c.Raw;
    item.Flags = c.Flags;
    zip.Add(item);
    TZipReader reader;
    ASSERT_TRUE(OpenBytes(reader, zip.Build()));
    TZipEntry entry;
    ASSERT_TRUE(reader.ReadEntry(entry));
    EXPECT_EQ(entry.Name, c.Expected);
  }
}

TEST(ZipReader, FindsTheEndRecordBehindCommentsOfAnyLength) {
  // With the 22-byte end record, a 65513-byte comment makes record and comment exactly 65535 bytes
  // and 65514 one more, so the two straddle that size; 65535 is the most a 16-bit length allows.
  for (size_t length : {size_t{0}, size_t{1}, size_t{2}, size_t{40000}, size_t{65513}, size_t{65514}, size_t{65535}}) {
    SCOPED_TRACE(length);
    TZipReader reader;
    ASSERT_TRUE(OpenBytes(reader, TwoFileArchive().Build(std::string(length, 'c'))));
    EXPECT_EQ(ReadAll(reader).size(), 2u);
    EXPECT_FALSE(reader.Damaged());
  }
}

TEST(ZipReader, EndSignatureInsideTheCommentDoesNotHideTheRealOne) {
  // A complete end record inside the comment, pointing nowhere useful.
  std::string fake;
  // A whole end record claiming one entry at an offset far past the archive; a scan from the end
  // meets it first, and two entries are still expected.
  TZipBuilder::AppendEnd(fake, 1, 46, 0x7FFFFFF0, "", false);
  TZipReader reader;
  ASSERT_TRUE(OpenBytes(reader, TwoFileArchive().Build(fake + "tail")));
  EXPECT_EQ(ReadAll(reader).size(), 2u);
}

TEST(ZipReader, CommentLengthThatLiesIsNotNeeded) {
  // The comment's length field sits in the 2 bytes before the 3-byte comment; 60000 promises more
  // bytes than follow.
  std::string bytes = TwoFileArchive().Build("abc");
  PokeU16(bytes, bytes.size() - 3 - 2, 60000);
  TZipReader reader;
  ASSERT_TRUE(OpenBytes(reader, bytes));
  EXPECT_EQ(ReadAll(reader).size(), 2u);
}

TEST(ZipReader, ArchiveWithoutEntriesOpensAndListsNothing) {
  // Each archive is a bare end record plus comment.
  for (const std::string comment : {"", "a comment"}) {
    SCOPED_TRACE(comment);
    TZipReader reader;
    ASSERT_TRUE(OpenBytes(reader, TZipBuilder().Build(comment)));
    TZipEntry entry;
    EXPECT_FALSE(reader.ReadEntry(entry));
    EXPECT_FALSE(reader.Damaged());
    EXPECT_EQ(reader.EntriesRead(), 0u);
  }
}

TEST(ZipReader, WalkEndsCleanlyAtARecordThatFollowsTheDirectory) {
  std::string bytes = TwoFileArchive().Build();
  const size_t end = bytes.rfind(std::string("PK\5\6", 4));
  // The ZIP digital-signature record: its signature, a 2-byte size of 3, then 3 bytes. The walk
  // must stop there without calling it damage.
  std::string signature("PK\5\5", 4);
  signature += std::string("\x03\x00sig", 5);
  bytes.insert(end, signature);  // the end record's offsets stay right: it lies behind
  TZipReader reader;
  ASSERT_TRUE(OpenBytes(reader, bytes));
  EXPECT_EQ(ReadAll(reader).size(), 2u);
  EXPECT_FALSE(reader.Damaged());
}

TEST(ZipReader, Zip64ExtraFieldsAndEndRecords) {
  // big writes 0xFFFFFFFF for its sizes and offset and the real values into a 24-byte ZIP64 extra
  // field. Build with true adds the ZIP64 end record and locator.
  TZipBuilder zip;
  TZipItem big;
  big.Name = "big.iso";
  big.Data = "data";
  big.Crc = 0x01020304;
  big.Zip64 = true;
  big.Zip64Uncompressed = 6'000'000'000ULL;
  big.Zip64Compressed = 5'000'000'000ULL;
  zip.Add(big);
  TZipItem small;
  small.Name = "small.txt";
  small.Data = "x";
  zip.Add(small);
  TZipReader reader;
  ASSERT_TRUE(OpenBytes(reader, zip.Build("", true)));
  EXPECT_TRUE(reader.IsZip64());
  EXPECT_EQ(reader.DeclaredEntries(), 2u);
  const std::vector<TZipEntry> entries = ReadAll(reader);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_FALSE(reader.Damaged());
  EXPECT_EQ(entries[0].UncompressedSize, 6'000'000'000ULL);
  EXPECT_EQ(entries[0].CompressedSize, 5'000'000'000ULL);
  EXPECT_EQ(entries[0].LocalHeaderOffset, 0u);
  EXPECT_EQ(entries[0].Crc, 0x01020304u);
  EXPECT_EQ(entries[1].UncompressedSize, 1u);
  // big's local header is 30 fixed bytes, 7 for "big.iso" and 4 for "data".
  EXPECT_EQ(entries[1].LocalHeaderOffset, 30u + 7u + 4u);
}

// Zeros everywhere but a head and a tail: an archive of several GiB without the disk space.
class TSparseSource : public TByteSource {
 public:
  // Head sits at offset 0 and tail at tailStart; everything between reads as zeros without being
  // stored.
  TSparseSource(std::string head, uint64_t tailStart, std::string tail)
      : head_(std::move(head)), tail_(std::move(tail)), tailStart_(tailStart) {}
  uint64_t Size() const override { return tailStart_ + tail_.size(); }
  uint32_t ReadAt(void* buffer, size_t count, uint64_t offset, size_t& got) override {
    got = 0;
    if (offset >= Size()) return 0;
    // Reads are clipped to the end; at or past the end got is 0 and 0 is still returned.
    got = static_cast<size_t>(std::min<uint64_t>(count, Size() - offset));
    auto* out = static_cast<char*>(buffer);
    std::memset(out, 0, got);
    // Zeros first, then each part overlaid where it meets the window.
    Copy(out, got, offset, head_, 0);
    Copy(out, got, offset, tail_, tailStart_);
    return 0;
  }

 private:
  static void Copy(char* out, size_t count, uint64_t offset, const std::string& part, uint64_t partStart) {
    // Copies the overlap of the read window and the part. Offset 10, count 8, part at 14 with 100
    // bytes: from 14, to 18, 4 bytes into out + 4 from the part's first byte.
    const uint64_t from = std::max(offset, partStart);
    const uint64_t to = std::min(offset + count, partStart + part.size());
    if (from < to) std::memcpy(out + (from - offset), part.data() + (from - partStart), to - from);
  }

  std::string head_;
  std::string tail_;
  uint64_t tailStart_;
};

TEST(ZipReader, ArchiveLargerThan4GiBWithItsDirectoryBeyondIt) {
  constexpr uint64_t kHuge = 5ULL << 30;
  std::string head;
  // Only the signature and name of each local header are written; the rest of its 30 fixed bytes
  // stay zero.
  PutU32(head, kZipLocalSignature);
  head.append(26, '\0');
  head += "huge.bin";
  // The huge member's data is 5 GiB of zeros after its 30-byte header and 8-byte name. The
  // directory starts after the second 30-byte header, the 9-byte "after.txt" and its 1-byte "!".
  const uint64_t secondLocal = 30 + 8 + kHuge;
  const uint64_t directoryOffset = secondLocal + 30 + 9 + 1;

  TZipItem huge;
  huge.Name = "huge.bin";
  huge.Zip64 = true;
  huge.Zip64Uncompressed = kHuge;
  huge.Zip64Compressed = kHuge;
  TZipItem after;
  after.Name = "after.txt";
  after.Zip64 = true;
  after.Zip64Uncompressed = 1;
  after.Zip64Compressed = 1;
  after.Crc = 0xDEADBEEF;
  std::string tail;
  PutU32(tail, kZipLocalSignature);
  tail.append(26, '\0');
  tail += "after.txt";
  tail += "!";
  std::string directory;
  // Records are written directly so offsets above 32 bits land in ZIP64 extra fields.
  TZipBuilder::AppendRecord(directory, huge, 0);
  TZipBuilder::AppendRecord(directory, after, secondLocal);
  tail += directory;
  // The tail lies at secondLocal in the source, so base adds it to the locator's record offset.
  TZipBuilder::AppendEnd(tail, 2, directory.size(), directoryOffset, "", true, secondLocal);

  TZipReader reader;
  ASSERT_TRUE(reader.Open(std::make_unique<TSparseSource>(head, secondLocal, tail)));
  const std::vector<TZipEntry> entries = ReadAll(reader);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].UncompressedSize, kHuge);
  EXPECT_EQ(entries[1].Name, "after.txt");
  EXPECT_EQ(entries[1].LocalHeaderOffset, secondLocal);
  EXPECT_EQ(entries[1].Crc, 0xDEADBEEFu);
  EXPECT_FALSE(reader.Damaged());
}

TEST(ZipReader, MoreThan65535Entries) {
  // 70000 needs 17 bits; 70000 & 0xFFFF is 4464.
  constexpr int kCount = 70000;
  TZipBuilder zip;
  for (int i = 0; i < kCount; ++i) {
    TZipItem item;
    item.Name = "f" + std::to_string(i);
    zip.Add(item);
  }
  // Without ZIP64 the count is cut to 16 bits, or held at 0xFFFF by some archivers.
  for (const int variant : {0, 1, 2}) {
    // 0 has ZIP64 end records with the full count, 1 only the classic record cut to 4464, 2 that
    // record with both counts patched to 0xFFFF. Its count fields sit 8 and 10 bytes into the last
    // 22 bytes, as there is no comment.
    const bool zip64End = variant == 0;
    SCOPED_TRACE(variant);
    std::string bytes = zip.Build("", zip64End);
    if (variant == 2) {
      PokeU16(bytes, bytes.size() - 22 + 8, 0xFFFF);
      PokeU16(bytes, bytes.size() - 22 + 10, 0xFFFF);
    }
    TZipReader reader;
    ASSERT_TRUE(OpenBytes(reader, bytes));
    const uint64_t declared[] = {kCount, kCount & 0xFFFF, 0xFFFF};
    EXPECT_EQ(reader.DeclaredEntries(), declared[variant]);
    TZipEntry entry;
    std::string last;
    while (reader.ReadEntry(entry)) last = entry.Name;
    // Every variant must walk all 70000 records, whatever count is declared.
    EXPECT_EQ(reader.EntriesRead(), uint64_t{kCount});
    EXPECT_EQ(last, "f69999");
    EXPECT_FALSE(reader.Damaged());
  }
}

struct TBrokenArchive {
  const char* Label;
  std::function<std::string()> Make;
};

TEST(ZipReader, MalformedArchivesFailToOpen) {
  // With no comment the end record is the last 22 bytes. The 20-byte ZIP64 locator precedes it,
  // and the 56-byte ZIP64 end record precedes the locator.
  const std::string good = TwoFileArchive().Build();
  const size_t end = good.size() - 22;
  const std::string good64 = TwoFileArchive().Build("", true);
  const size_t locator = good64.size() - 22 - 20;
  // End record offsets: 4 is the disk number and 16 the directory offset. Locator offset 8 holds
  // the 64-bit ZIP64 record offset, here set to 0xFF_FFFFFFF0.
  const std::vector<TBrokenArchive> cases = {
      {"0 bytes", [] { return std::string(); }},
      {"21 bytes", [&] { return good.substr(good.size() - 21); }},
      {"not a zip", [] { return std::string(5000, 'q'); }},
      {"end record cut short", [&] { return good.substr(0, good.size() - 10); }},
      {"first half only", [&] { return good.substr(0, good.size() / 2); }},
      {"directory offset past the end",
       [&] { std::string b = good; PokeU32(b, end + 16, 0x7FFFFFFF); return b; }},
      {"directory offset at the end record's last bytes",
       [&] { std::string b = good; PokeU32(b, end + 16, static_cast<uint32_t>(b.size() - 2)); return b; }},
      {"directory offset at a local header",
       [&] { std::string b = good; PokeU32(b, end + 16, 0); return b; }},
      {"second part of a split archive",
       [&] { std::string b = good; PokeU16(b, end + 4, 1); return b; }},
      {"end record alone announcing entries",
       [] { std::string b; TZipBuilder::AppendEnd(b, 3, 0, 0, "", false); return b; }},
      {"zip64 locator pointing past the end",
       [&] { std::string b = good64; PokeU32(b, locator + 8, 0xFFFFFFF0); PokeU32(b, locator + 12, 0xFF); return b; }},
      {"zip64 end record without its signature",
       [&] { std::string b = good64; b[locator - 56] = 'X'; return b; }},
  };
  for (const TBrokenArchive& c : cases) {
    SCOPED_TRACE(c.Label);
    TZipReader reader;
    // A failed Open leaves the reader closed, and ReadEntry keeps returning false.
    EXPECT_FALSE(OpenBytes(reader, c.Make()));
    EXPECT_FALSE(reader.IsOpen());
    TZipEntry entry;
    EXPECT_FALSE(reader.ReadEntry(entry));
  }
}

TEST(ZipReader, DamagedRecordEndsTheWalkAfterTheGoodOnes) {
  const std::string good = TwoFileArchive().Build();
  // Record offsets: 20 compressed size, 24 uncompressed size, 28 name length, 30 extra length, 32
  // comment length.
  const size_t second = RecordOffset(good, 1);
  const size_t end = good.size() - 22;
  const std::vector<TBrokenArchive> cases = {
      {"directory ends before the records its end record announces",
       [&] { std::string b = good; PokeU16(b, end + 8, 3); PokeU16(b, end + 10, 3); return b; }},
      {"record running into the end record", [] {
         // A comment behind the end record gives the cut record bytes enough to seem whole.
         std::string b = TwoFileArchive().Build(std::string(1000, '\0'));
         // Keeps 10 bytes of the second record and drops everything up to the end record, which is
         // left unchanged.
         const size_t cut = RecordOffset(b, 1) + 10;
         b.erase(cut, b.rfind(std::string("PK\5\6", 4)) - cut);
         return b;
       }},
      {"name length past the end", [&] { std::string b = good; PokeU16(b, second + 28, 0xFFFF); return b; }},
      {"extra length past the end", [&] { std::string b = good; PokeU16(b, second + 30, 0xFFFF); return b; }},
      {"comment length past the end", [&] { std::string b = good; PokeU16(b, second + 32, 0xFFFF); return b; }},
      {"zip64 sizes without their extra field",
       [&] { std::string b = good; PokeU32(b, second + 24, 0xFFFFFFFF); return b; }},
      {"zip64 extra field too short", [] {
         // Both sizes saturated, but the ZIP64 field holds only one of them.
         TZipBuilder broken = TwoFileArchive();
         TZipItem item;
         item.Name = "short";
         std::string extra;
         PutU16(extra, 1);
         PutU16(extra, 8);
         PutU64(extra, 7);
         item.Extra = extra;
         broken.Add(item);
         std::string out = broken.Build();
         const size_t third = RecordOffset(out, 2);
         PokeU32(out, third + 20, 0xFFFFFFFF);  // compressed size saturated too
         PokeU32(out, third + 24, 0xFFFFFFFF);
         return out;
       }},
      {"extra sub-block longer than the extra field", [] {
         TZipBuilder broken = TwoFileArchive();
         TZipItem item;
         item.Name = "odd";
         std::string extra;
         PutU16(extra, 1);
         PutU16(extra, 200);
         PutU64(extra, 7);
         item.Extra = extra;
         broken.Add(item);
         std::string out = broken.Build();
         // Only the uncompressed size is saturated, while the extra sub-block claims 200 bytes of
         // which 8 follow.
         PokeU32(out, RecordOffset(out, 2) + 24, 0xFFFFFFFF);
         return out;
       }},
  };
  for (const TBrokenArchive& c : cases) {
    SCOPED_TRACE(c.Label);
    TZipReader reader;
    ASSERT_TRUE(OpenBytes(reader, c.Make()));
    const std::vector<TZipEntry> entries = ReadAll(reader);
    // The intact first record must still come out before the walk stops.
    ASSERT_GE(entries.size(), 1u);
    EXPECT_EQ(entries[0].Name, "docs/readme.txt");
    EXPECT_TRUE(reader.Damaged());
    TZipEntry entry;
    EXPECT_FALSE(reader.ReadEntry(entry));
  }
}

// LastError holds the system error for file failures. A file that opens but is no ZIP fails with
// 0.
TEST(ZipReader, FileSystemFailuresAreReported) {
  TTempFolder folder;
  TZipReader reader;
  EXPECT_FALSE(reader.Open(folder.File("missing.zip")));
  EXPECT_EQ(reader.LastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(reader.Open(folder.File("")));
  EXPECT_EQ(reader.LastError(), ERROR_ACCESS_DENIED);
  const std::string notZip = folder.Write("text.zip", "just text");
  EXPECT_FALSE(reader.Open(notZip));
  EXPECT_EQ(reader.LastError(), 0u);
}

TEST(ZipReader, ReadOnlyArchiveOpens) {
  TTempFolder folder;
  const std::string path = folder.Write("ro.zip", TwoFileArchive().Build());
  // The reader must open the archive without write access.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  TZipReader reader;
  ASSERT_TRUE(reader.Open(path));
  EXPECT_EQ(ReadAll(reader).size(), 2u);
}

TEST(ZipReader, CloseAndReopen) {
  TZipReader reader;
  ASSERT_TRUE(OpenBytes(reader, TwoFileArchive().Build()));
  // Close ends the walk; reopening the same reader starts over.
  reader.Close();
  EXPECT_FALSE(reader.IsOpen());
  TZipEntry entry;
  EXPECT_FALSE(reader.ReadEntry(entry));
  ASSERT_TRUE(OpenBytes(reader, TwoFileArchive().Build()));
  EXPECT_EQ(ReadAll(reader).size(), 2u);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

struct TAttributeCase {
  const char* Name;
  uint16_t MadeBy;
  uint32_t External;
  uint32_t Expected;
};

// MadeBy's high byte names the host and decides how External is read. FileAttributes gives Windows
// attribute bits, while ExternalAttributes stays as stored.
TEST(ZipReader, AttributesInTheWindowsLayout) {
  const std::vector<TAttributeCase> cases = {
      {"dos.txt", 0x0014, 0x00000021, 0x21},         // MS-DOS: as stored
      {"ntfs.txt", 0x0A3F, 0x00000027, 0x27},        // NTFS: as stored
      {"unix.txt", 0x031E, 0x81A40000, 0x20},        // regular file, 0644
      {"ro.txt", 0x031E, 0x81240001, 0x21},          // regular file, 0444
      {"dir/", 0x031E, 0x41ED0010, 0x10},            // folder, 0755
      {"a/.hidden/", 0x031E, 0x41ED0010, 0x12},      // hidden folder
      {"a/.profile", 0x031E, 0x81A40000, 0x22},      // hidden file
      {"link", 0x031E, 0xA1FF0000, 0x04},            // symbolic link
      {"no-mode.txt", 0x031E, 0x00000020, 0x20},     // Unix host without a mode
      {"mac.txt", 0x1314, 0x81A40000, 0x20},         // macOS host
  };
  TZipBuilder zip;
  for (const TAttributeCase& c : cases) {
    TZipItem item;
    item.Name = c.Name;
    item.MadeBy = c.MadeBy;
    item.ExternalAttributes = c.External;
    zip.Add(item);
  }
  TZipReader reader;
  ASSERT_TRUE(OpenBytes(reader, zip.Build()));
  const std::vector<TZipEntry> entries = ReadAll(reader);
  ASSERT_EQ(entries.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Name);
    EXPECT_EQ(entries[i].ExternalAttributes, cases[i].External);
    EXPECT_EQ(entries[i].FileAttributes(), cases[i].Expected);
  }
}

}  // namespace
}  // namespace tw
