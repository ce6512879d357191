/*
 * Tests TTwCatfile, the catalogue writer and reader. The checks cover the writer's exact bytes,
 * round trips through NextEntry, OpenRead's status for damaged headers, how the reader's callback
 * is offered and declined each part of an entry, stopping at a cut-short entry, name conversion by
 * code page, and the writer's refusals and write errors. The helpers build TCatEntry values, write
 * them through the real writer, and collect what ReadEntry's callback or NextEntry yields.
 */
#include "catalogue/tw_catfile.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "catalogue/little_endian.h"
#include "common/file_contents.h"
#include "common/temp_folder.h"
#include "platform/file_time.h"
#include "platform/win_error.h"

namespace tw {
namespace {

using testing::TTempFolder;

// The array's size gives the length, so embedded zero bytes are kept and only the literal's
// terminating zero is dropped: B("\x00\x00") is two bytes, where std::string("\x00\x00") would be
// empty.
template <size_t N>
std::string B(const char (&s)[N]) {
  return std::string(s, N - 1);
}

// The default attributes 0x10 carry the bit that the SkippedEntries callback uses to tell
// directories apart, and that EncodeCatEntry refuses on a file.
TCatEntry Dir(int32_t id, int32_t parent, std::string name, uint32_t attributes = 0x10, uint64_t time = 0) {
  TCatEntry e;
  e.Kind = ckDirEntry;
  e.Id = id;
  e.DirId = parent;
  e.Name = std::move(name);
  e.Attributes = attributes;
  e.Time = time;
  return e;
}

// The attributes are always 0x20, and Id keeps its default, since file entries here are found only
// through DirId.
TCatEntry File(int32_t dir, std::string name, uint64_t size = 0, uint8_t flags = 0) {
  TCatEntry e;
  e.Kind = ckFileEntry;
  e.DirId = dir;
  e.Name = std::move(name);
  e.Size = size;
  e.Attributes = 0x20;
  e.Flags = flags;
  return e;
}

// EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions returning
// void.
std::string Encoded(const TCatEntry& entry) {
  std::string bytes;
  EXPECT_TRUE(EncodeCatEntry(entry, bytes));
  return bytes;
}

// A catalogue written by the writer: a code-page block and the given entries.
std::string WriteCatalogue(const TTempFolder& folder, const std::vector<TCatEntry>& entries,
                           const std::string& name = "c.twc") {
  // OpenNew with true replaces an existing file, so calls that reuse a name overwrite the earlier
  // catalogue.
  const std::string path = folder.File(name);
  TTwCatfile cat;
  EXPECT_TRUE(cat.OpenNew(path, true));
  EXPECT_TRUE(cat.AddCodePageBlock());
  for (const TCatEntry& e : entries) EXPECT_TRUE(cat.AppendEntry(Encoded(e)));
  // Close returns 0 on success and the Windows error otherwise, as
  // WriteFailuresAreReportedAndStopTheWriter shows.
  EXPECT_EQ(cat.Close(), 0u);
  return path;
}

// One callback call: the entry number, the kind of part offered, and that part's bytes.
struct TSeen {
  uint32_t Number;
  int Kind;
  std::string Bytes;
  bool operator==(const TSeen&) const = default;
};

// Calls ReadEntry until it returns false and logs every callback call; answer supplies the
// callback's return value, which per the tests below decides whether the rest of that part is
// offered.
std::vector<TSeen> ReadLog(TTwCatfile& cat, const std::function<bool(int, const std::string&)>& answer) {
  std::vector<TSeen> seen;
  const TTwCatfile::TCallback callback = [&](uint32_t n, int kind, const uint8_t* bytes, size_t length) {
    // The bytes are copied into the log first, so answer and the later checks work on the stored
    // copy.
    seen.push_back({n, kind, std::string(reinterpret_cast<const char*>(bytes), length)});
    return answer(kind, seen.back().Bytes);
  };
  while (cat.ReadEntry(callback)) {
  }
  return seen;
}

// NextEntry decodes whole entries; the same TCatEntry is reused and copied out each time.
std::vector<TCatEntry> ReadEntries(TTwCatfile& cat) {
  std::vector<TCatEntry> out;
  TCatEntry e;
  while (cat.NextEntry(e)) out.push_back(e);
  return out;
}

// A finished writer's header: only Close stamps the write time.
constexpr uint64_t kWritten = 0x01D4F54CF65A0000ULL;

// A zero write time becomes kWritten, because a header whose eight write-time bytes are zero is
// rejected as never finished (see OpenReadStatusCodes).
std::string HeaderBytes(TCatHeader header) {
  if (header.WriteTime == 0) header.WriteTime = kWritten;
  std::string bytes;
  EncodeCatHeader(header, bytes);
  return bytes;
}

// The write time changes from run to run, so it is checked against the clock read before and after
// writing, then masked before the whole file is compared.
TEST(TwCatfile, WritesTheBytesOfTheFormat) {
  TTempFolder folder;
  const std::string path = folder.File("one.twc");
  const uint64_t before = CurrentFileTime();
  TTwCatfile cat;
  ASSERT_TRUE(cat.OpenNew(path, false));
  cat.Header().WriterMark = 1;
  cat.Header().Flags = cfDirAttributes | cfChecksums;
  ASSERT_TRUE(cat.AddCodePageBlock());
  ASSERT_TRUE(cat.AppendEntry(Encoded(Dir(1, 0, "data"))));
  ASSERT_TRUE(cat.AppendEntry(Encoded(Dir(2, 1, "a", 0x11, 0x0102030405060708ULL))));
  TCatEntry file = File(2, "b.txt", 3, 0x03);
  file.Time = 0x0877665544332211ULL;
  file.Crc = 0xAABBCCDD;
  file.MiddleSample = 0x00636261;
  ASSERT_TRUE(cat.AppendEntry(Encoded(file)));
  ASSERT_EQ(cat.Close(), 0u);
  const uint64_t after = CurrentFileTime();

  // The eight '?' stand where the write time goes, which lets the masked file be compared byte for
  // byte.
  const std::string expected =
      B("TwCatF") + B("\x00\x00") + B("\x03\x00") + std::string(8, '?') + B("\x01\x00") +
      B("\x01\x00\x00\x00") + B("\x02\x00\x00\x00") + B("\x00\x00\x00\x00") + std::string(8, '\0') +
      B("\x00\x00\x00\x00") + std::string(4, '\0') +
      B("\x01\x04\x00\x00\x00\xE9\xFD\x00\x00\x00") +
      B("\x10\x00\x00\x00\x00\x00\x00\x00\x04\x00\x01\x00\x00\x00") + std::string(8, '\0') + B("data\x00") +
      B("\x11\x00\x00\x00\x01\x00\x00\x00\x01\x00\x02\x00\x00\x00\x08\x07\x06\x05\x04\x03\x02\x01") + B("a\x00") +
      B("\x20\x00\x00\x00\x02\x00\x00\x00\x05\x00") + B("\x03\x00\x00\x00\x00\x00\x00\x00") +
      B("\x11\x22\x33\x44\x55\x66\x77\x08") + B("\xDD\xCC\xBB\xAA") + B("abc\x00") + B("\x03") + B("b.txt\x00");
  std::string actual = testing::ReadAll(path);
  ASSERT_EQ(actual.size(), expected.size());
  const uint64_t written = GetU64(BytesOf(actual, 10));
  EXPECT_GE(written, before);
  EXPECT_LE(written, after);
  actual.replace(10, 8, std::string(8, '?'));
  EXPECT_EQ(actual, expected);
}

// The 5'000'000'000 size needs more than 32 bits, so the round trip covers 64-bit sizes; the
// writer counts files and directories from the entries it appended.
TEST(TwCatfile, ReadsBackWhatWasWritten) {
  TTempFolder folder;
  const std::vector<TCatEntry> written = {Dir(1, 0, "photos"), Dir(2, 1, "2004", 0x13, 77),
                                          File(2, "march.jpg", 5'000'000'000ULL, 0x01), File(1, "index.txt", 0)};
  const std::string path = WriteCatalogue(folder, written);
  TTwCatfile cat;
  ASSERT_EQ(cat.OpenRead(path), csReady);
  EXPECT_EQ(cat.CodePage(), 65001u);
  EXPECT_EQ(cat.Header().FileCount, 2);
  EXPECT_EQ(cat.Header().DirCount, 2);
  EXPECT_EQ(cat.DirectorySlotCount(), 3u);
  const std::vector<TCatEntry> read = ReadEntries(cat);
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].Kind, written[i].Kind);
    EXPECT_EQ(read[i].Name, written[i].Name);
    EXPECT_EQ(read[i].DirId, written[i].DirId);
    EXPECT_EQ(read[i].Id, written[i].Id);
    EXPECT_EQ(read[i].Size, written[i].Size);
    EXPECT_EQ(read[i].Time, written[i].Time);
    EXPECT_EQ(read[i].Flags, written[i].Flags);
    EXPECT_EQ(read[i].Attributes, written[i].Attributes);
  }
  EXPECT_FALSE(cat.Truncated());
  // Four entries were written, so EntriesRead reports all four once NextEntry has consumed them.
  EXPECT_EQ(cat.EntriesRead(), 4u);
}

// With no code-page block and no entries, the file is the header plus the zero byte that ends its
// block list; a bare 48-byte header without that byte is a format error below.
TEST(TwCatfile, EmptyCatalogueIsHeaderAndOneZeroByte) {
  TTempFolder folder;
  const std::string path = folder.File("empty.twc");
  {
    TTwCatfile cat;
    ASSERT_TRUE(cat.OpenNew(path, false));
    EXPECT_EQ(cat.Close(), 0u);
  }
  const std::string bytes = testing::ReadAll(path);
  ASSERT_EQ(bytes.size(), kCatHeaderSize + 1);
  EXPECT_EQ(bytes.substr(0, 6), "TwCatF");
  EXPECT_EQ(bytes.back(), '\0');
  TTwCatfile cat;
  ASSERT_EQ(cat.OpenRead(path), csReady);
  // An empty catalogue gives no entry and is not marked truncated, so it does not count as cut
  // short.
  EXPECT_FALSE(cat.ReadEntry(nullptr));
  EXPECT_FALSE(cat.Truncated());
}

TEST(TwCatfile, OpenReadStatusCodes) {
  TTempFolder folder;
  TCatHeader valid;
  const std::string good = HeaderBytes(valid) + B("\x00");
  // A valid header-only file with one byte replaced, to probe which header bytes OpenRead checks.
  auto withByte = [&](size_t at, char value) {
    std::string b = good;
    b[at] = value;
    return b;
  };
  // Each case pairs a file's bytes with the status OpenRead must return; a changed mark byte or a
  // short header gives csInvalidHeader, bytes 6 and 7 give csNotSupported, and damaged counts or
  // blocks give csFormatError.
  const std::vector<std::pair<std::string, int>> cases = {
      {"", csEmpty},
      {good.substr(0, 20), csInvalidHeader},
      {good.substr(0, 47), csInvalidHeader},
      {withByte(5, 'X'), csInvalidHeader},
      {withByte(6, 1), csNotSupported},
      {withByte(7, 1), csNotSupported},
      {withByte(19, 1), csFormatError},
      {good.substr(0, 10) + std::string(8, '\0') + good.substr(18), csInvalidHeader},  // never finished
      {good.substr(0, 48), csFormatError},                                // block list never ended
      {HeaderBytes(valid) + B("\x05\x64\x00\x00\x00xy"), csFormatError},  // block longer than the file
      {HeaderBytes(valid) + B("\x05\x02\x00"), csFormatError},            // block length cut short
      {withByte(23, '\x80'), csFormatError},                              // negative file count
      {withByte(43, '\xFF'), csFormatError},                              // negative extra slots
      {withByte(18, 7), csReady},                                         // byte 18 is not checked
      {HeaderBytes(valid) + B("\x05\x02\x00\x00\x00xy\x00"), csReady},
      {good, csReady},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    TTwCatfile cat;
    EXPECT_EQ(cat.OpenRead(folder.Write("s.twc", cases[i].first)), cases[i].second);
    // IsOpen is true only for csReady, so every failed open leaves the reader closed.
    EXPECT_EQ(cat.IsOpen(), cases[i].second == csReady);
  }
  TTwCatfile cat;
  // An open that fails keeps the Windows error, so LastError reports ERROR_FILE_NOT_FOUND for a
  // missing file and ERROR_ACCESS_DENIED for an empty name.
  EXPECT_EQ(cat.OpenRead(folder.File("missing.twc")), csCannotOpen);
  EXPECT_EQ(cat.LastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(cat.OpenRead(folder.File("")), csCannotOpen);
  EXPECT_EQ(cat.LastError(), ERROR_ACCESS_DENIED);
}

// Expected order: the entry whose DirId is kCatSkippedId gets no callback at all, yet it keeps its
// number 1 and is counted in EntriesRead; the declined directory is offered only its fixed part.
TEST(TwCatfile, SkippedEntriesAreLeftOutButCounted) {
  TTempFolder folder;
  TCatEntry hidden = File(static_cast<int32_t>(kCatSkippedId), "gone.txt");
  const std::string path =
      WriteCatalogue(folder, {Dir(1, 0, "d"), hidden, File(1, "kept.txt"), Dir(2, 1, "declined"), File(1, "x")});
  TTwCatfile cat;
  ASSERT_EQ(cat.OpenRead(path), csReady);
  // Declines the directory named "declined" at its fixed part, which the callback sees
  // only through its attribute bit and entry number.
  const std::vector<TSeen> seen = ReadLog(cat, [](int kind, const std::string& bytes) {
    // The second check tells "declined" apart from "d", the other directory, so only that one
    // directory is declined.
    return !(kind == ckFixedPart && (bytes[0] & 0x10) && GetI32(BytesOf(bytes, 4)) == 1);
  });
  std::vector<std::pair<uint32_t, int>> order;
  for (const TSeen& s : seen) order.emplace_back(s.Number, s.Kind);
  const std::vector<std::pair<uint32_t, int>> expected = {
      {0, ckFixedPart}, {0, ckDirEntry}, {2, ckFixedPart}, {2, ckFileEntry}, {3, ckFixedPart},
      {4, ckFixedPart}, {4, ckFileEntry}};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(cat.EntriesRead(), 5u);

  // Opening again restarts reading from the first entry, and without a declining callback
  // "declined" comes back; the skipped entry is still left out.
  ASSERT_EQ(cat.OpenRead(path), csReady);
  std::vector<std::string> names;
  for (const TCatEntry& e : ReadEntries(cat)) names.push_back(e.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"d", "kept.txt", "declined", "x"}));
}

// Dropping the entry's final zero lets two blocks follow it before a new zero ends the list; the
// answer takes only block 7's data, so block 9's data is skipped unseen.
TEST(TwCatfile, BlocksAfterEntriesAreOfferedAndSkipped) {
  TTempFolder folder;
  std::string first = Encoded(File(0, "f"));
  first.pop_back();  // reopen its block list
  const std::string bytes = HeaderBytes(TCatHeader()) + B("\x00") + first + B("\x07\x03\x00\x00\x00xyz") +
                            B("\x09\x02\x00\x00\x00pq") + B("\x00") + Encoded(File(0, "g"));
  TTwCatfile cat;
  ASSERT_EQ(cat.OpenRead(folder.Write("b.twc", bytes)), csReady);
  const std::vector<TSeen> seen = ReadLog(cat, [](int kind, const std::string& b) {
    return kind == ckFixedPart || (kind == ckBlockKind && b == "\x07");
  });
  // Seven calls: f's fixed part and entry, block 7's kind and data, block 9's kind only, then g's
  // fixed part and entry, with g numbered 1.
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen[2], (TSeen{0, ckBlockKind, "\x07"}));
  EXPECT_EQ(seen[3], (TSeen{0, ckBlockData, "xyz"}));
  EXPECT_EQ(seen[4], (TSeen{0, ckBlockKind, "\x09"}));
  EXPECT_EQ(seen[5].Kind, ckFixedPart);
  EXPECT_EQ(seen[6].Number, 1u);
  EXPECT_EQ(seen[6].Kind, ckFileEntry);
  EXPECT_FALSE(cat.Truncated());
}

TEST(TwCatfile, ReadingStopsAtAnEntryCutShort) {
  TTempFolder folder;
  const std::string path = WriteCatalogue(folder, {File(0, "first.txt"), File(0, "second.txt")});
  const std::string whole = testing::ReadAll(path);
  // The offset where the second entry starts: its encoding is the fixed part, the ten bytes of
  // "second.txt" and one more byte.
  const size_t second = whole.size() - (kCatFileFixedSize + 10 + 1);
  std::string longBlock = whole;
  // The final zero becomes block kind 5, followed by a length that runs far beyond the end of the
  // file.
  longBlock.back() = '\x05';
  longBlock += B("\xFF\xFF\x00\x00");
  // A skipped entry missing its last byte: even an entry that is never offered must be complete,
  // or reading stops there.
  std::string skippedTooLong = whole.substr(0, second) + Encoded(File(static_cast<int32_t>(kCatSkippedId), "s"));
  skippedTooLong.pop_back();
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"inside the fixed part", whole.substr(0, second + 4)},
      {"inside the name", whole.substr(0, whole.size() - 5)},
      {"block list without its end", whole.substr(0, whole.size() - 1)},
      {"block longer than the file", longBlock},
      {"skipped entry without its block list", skippedTooLong},
  };
  for (const auto& [label, bytes] : cases) {
    SCOPED_TRACE(label);
    TTwCatfile cat;
    ASSERT_EQ(cat.OpenRead(folder.Write("cut.twc", bytes)), csReady);
    const std::vector<TCatEntry> read = ReadEntries(cat);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Name, "first.txt");
    // After a cut-short entry the reader is marked truncated and ReadEntry stays false; the first
    // entry has still been returned.
    EXPECT_TRUE(cat.Truncated());
    EXPECT_FALSE(cat.ReadEntry(nullptr));
  }
  TTwCatfile cat;
  ASSERT_EQ(cat.OpenRead(folder.Write("whole.twc", whole)), csReady);
  EXPECT_EQ(ReadEntries(cat).size(), 2u);
  EXPECT_FALSE(cat.Truncated());
}

// NextEntry always yields the utf8 string: names under code page 936, or with no code-page block,
// are converted to UTF-8, and names under a UTF-8 code page are kept as stored.
TEST(TwCatfile, NamesAreReadInTheCataloguesCodePage) {
  const std::string gbk = B("\xD6\xD0\xCE\xC4.txt");
  const std::string utf8 = B("\xE4\xB8\xAD\xE6\x96\x87.txt");
  auto withCodePage = [](const std::string& block) {
    return HeaderBytes(TCatHeader()) + block + B("\x00");
  };
  const std::vector<std::tuple<const char*, std::string, std::string>> cases = {
      {"names code page 936", withCodePage(B("\x01\x04\x00\x00\x00\xA8\x03\x00\x00")), gbk},
      {"names no code page", withCodePage(""), gbk},
      {"names UTF-8", withCodePage(B("\x01\x04\x00\x00\x00\xE9\xFD\x00\x00")), utf8},
  };
  TTempFolder folder;
  for (const auto& [label, head, stored] : cases) {
    SCOPED_TRACE(label);
    TTwCatfile cat;
    ASSERT_EQ(cat.OpenRead(folder.Write("cp.twc", head + Encoded(File(0, stored)))), csReady);
    TCatEntry e;
    ASSERT_TRUE(cat.NextEntry(e));
    EXPECT_EQ(e.Name, utf8);
  }
}

// OpenNew with false fails on an existing file and leaves its contents; with true it replaces the
// file; a missing folder gives ERROR_PATH_NOT_FOUND.
TEST(TwCatfile, OpenNewKeepsOrReplacesAnExistingFile) {
  TTempFolder folder;
  const std::string path = folder.Write("old.twc", "precious");
  TTwCatfile cat;
  EXPECT_FALSE(cat.OpenNew(path, false));
  EXPECT_EQ(cat.LastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(testing::ReadAll(path), "precious");
  ASSERT_TRUE(cat.OpenNew(path, true));
  EXPECT_EQ(cat.Close(), 0u);
  EXPECT_EQ(testing::ReadAll(path).size(), kCatHeaderSize + 1);
  EXPECT_FALSE(cat.OpenNew(folder.File("no/such/folder.twc"), true));
  EXPECT_EQ(cat.LastError(), ERROR_PATH_NOT_FOUND);
}

TEST(TwCatfile, WriterRefusesWhatWouldCorruptTheCatalogue) {
  TTempFolder folder;
  const std::string path = folder.File("w.twc");
  TTwCatfile cat;
  ASSERT_TRUE(cat.OpenNew(path, true));
  ASSERT_TRUE(cat.AddHeaderBlock(5, "abc"));
  ASSERT_TRUE(cat.AddCodePageBlock());
  // A header block of kind 0 is refused, and refused calls do not stop later ones.
  EXPECT_FALSE(cat.AddHeaderBlock(0, "x"));
  const std::string good = Encoded(File(0, "ok"));
  std::string noEnd = good;
  noEnd.back() = '\x01';
  // Entries refused: empty, cut short, missing the last byte, with a byte too many, and with the
  // last byte not zero.
  const std::vector<std::string> bad = {"", good.substr(0, 10), good.substr(0, good.size() - 1), good + B("\x00"),
                                        noEnd};
  for (const std::string& bytes : bad) EXPECT_FALSE(cat.AppendEntry(bytes));
  ASSERT_TRUE(cat.AppendEntry(good));
  // Header blocks are refused once an entry is written, and refused entries are not counted.
  EXPECT_FALSE(cat.AddHeaderBlock(6, "late"));
  EXPECT_EQ(cat.Header().FileCount, 1);
  EXPECT_EQ(cat.Header().DirCount, 0);
  ASSERT_EQ(cat.Close(), 0u);

  TTwCatfile reader;
  ASSERT_EQ(reader.OpenRead(path), csReady);
  EXPECT_EQ(reader.CodePage(), 65001u);
  const std::vector<TCatEntry> read = ReadEntries(reader);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].Name, "ok");

  std::string out;
  // A name of 0xFFFF bytes encodes but 0x10000 does not, and a file entry carrying the 0x10 bit is
  // refused.
  EXPECT_FALSE(EncodeCatEntry(File(0, std::string(0x10000, 'n')), out));
  TCatEntry fileWithDirBit = File(0, "f");
  fileWithDirBit.Attributes = 0x30;
  EXPECT_FALSE(EncodeCatEntry(fileWithDirBit, out));
  EXPECT_TRUE(EncodeCatEntry(File(0, std::string(0xFFFF, 'n')), out));
}

TEST(TwCatfile, WriteFailuresAreReportedAndStopTheWriter) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TTwCatfile cat;
  ASSERT_TRUE(cat.OpenNew("/dev/full", true));
  const std::string entry = Encoded(File(0, std::string(1000, 'f')));
  bool failed = false;
  // The first appends may succeed, so up to 100 are tried until one fails.
  for (int i = 0; i < 100 && !failed; ++i) failed = !cat.AppendEntry(entry);
  EXPECT_TRUE(failed);
  EXPECT_EQ(cat.LastError(), ERROR_DISK_FULL);
  EXPECT_FALSE(cat.AppendEntry(Encoded(File(0, "g"))));
  EXPECT_EQ(cat.Close(), ERROR_DISK_FULL);

  // Even with no entries, Close must write to the full device, so it reports ERROR_DISK_FULL.
  ASSERT_TRUE(cat.OpenNew("/dev/full", true));
  EXPECT_EQ(cat.Close(), ERROR_DISK_FULL);
}

// Huge DirCount and ExtraSlots in the header must not size the directory table past what the small
// file could hold; one directory with one extra slot gives three slots.
TEST(TwCatfile, DirectoryTableIsSizedFromTheHeaderButNeverBeyondTheFile) {
  TTempFolder folder;
  TCatHeader hostile;
  hostile.DirCount = INT32_MAX;
  hostile.ExtraSlots = INT32_MAX;
  TTwCatfile cat;
  ASSERT_EQ(cat.OpenRead(folder.Write("h.twc", HeaderBytes(hostile) + B("\x00"))), csReady);
  EXPECT_LE(cat.DirectorySlotCount(), 3u);
  TCatHeader plain;
  plain.DirCount = 1;
  plain.ExtraSlots = 1;
  ASSERT_EQ(cat.OpenRead(folder.Write("p.twc", HeaderBytes(plain) + B("\x00") + Encoded(Dir(1, 0, "d")))), csReady);
  EXPECT_EQ(cat.DirectorySlotCount(), 3u);
}

}  // namespace
}  // namespace tw
