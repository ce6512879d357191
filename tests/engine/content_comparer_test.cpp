#include "engine/content_comparer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "common/fake_status_window.h"
#include "common/temp_folder.h"
#include "common/test_main_loop.h"
#include "engine/content_read_ahead.h"
#include "engine/crc32.h"
#include "engine/suspd_safe_thread.h"
#include "engine/tw_status_server.h"
#include "messages/message_catalogue.h"
#include "messages/tw_log.h"
#include "platform/main_loop.h"
#include "platform/win_error.h"

namespace tw {
namespace {

// Keeps every set it is handed, so a test can look at the sets, their order and the
// samples and CRCs the comparer left in the records.
class TRecordingReceiver : public TResultManager {
 public:
  void AddSet(TFileInfos* chain) override { Sets.emplace_back(chain); }

  std::vector<std::vector<std::string>> Names() const {
    std::vector<std::vector<std::string>> out;
    for (const auto& set : Sets) {
      out.emplace_back();
      for (const TFileInfos* p = set.Head(); p != nullptr; p = p->Next) out.back().push_back(p->Name);
    }
    return out;
  }

  std::vector<TFileChain> Sets;
};

class TIdleThread : public TSuspdSafeThread {
 public:
  TIdleThread() : TSuspdSafeThread("idle") {}

 protected:
  void Execute() override {}
};

class ContentComparerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Ok());
    dir_ = temp_.Folder();
    logStart_ = TTwLog::Instance().Count();
  }

  std::string Write(const std::string& name, const std::string& content) {
    std::ofstream out(dir_ + name, std::ios::binary);
    out << content;
    out.close();
    EXPECT_TRUE(out) << name;
    return name;
  }

  // A record as the enumeration makes it for a file of this folder.
  TFileInfosPtr Record(const std::string& name, uint8_t flags = 0) {
    TFileInfosPtr rec = NewFileInfos();
    rec->Name = name;
    rec->Path = dir_;
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(dir_ + name, ec);
    rec->Size = ec ? 0 : size;
    rec->Flags = flags;
    return rec;
  }

  // An archive entry: stored CRC of the whole file, no sample, never on disk.
  static TFileInfosPtr ZipEntry(const std::string& name, const std::string& content) {
    TFileInfosPtr rec = NewFileInfos();
    rec->Name = name;
    rec->Path = "/nowhere/box.zip>/inner/";
    rec->Size = content.size();
    rec->Crc = Crc32(content.data(), content.size());
    rec->Flags = fiCrcKnown | fiVirtual | fiInZip;
    return rec;
  }

  static TFileInfos* Chain(std::vector<TFileInfosPtr> records) {
    TFileChain chain;
    for (auto& r : records) chain.Append(std::move(r));
    return chain.Release();
  }

  std::vector<std::string> NewLogLines() const {
    std::vector<std::string> lines = TTwLog::Instance().Lines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(logStart_), lines.end()};
  }

  uint32_t LoggedCode(size_t newIndex) const {
    auto* details = dynamic_cast<const TTwLogErrorDetails*>(TTwLog::Instance().Details(logStart_ + newIndex));
    return details == nullptr ? 0 : details->ErrorCode();
  }

  static TContentWork Work(uint8_t methods, uint8_t range = crComplete, uint64_t n1 = 0, uint64_t n2 = 0) {
    TContentWork w;
    w.Methods = methods;
    w.Range = range;
    w.N1 = n1;
    w.N2 = n2;
    return w;
  }

  std::vector<std::vector<std::string>> Split(const TContentWork& work, std::vector<TFileInfosPtr> records) {
    TContentComparer comparer(receiver_, nullptr, work, nullptr);
    comparer.AddSet(Chain(std::move(records)));
    return receiver_.Names();
  }

  using Sets = std::vector<std::vector<std::string>>;

  testing::TTempFolder temp_{"tw-content"};
  std::string dir_;
  size_t logStart_ = 0;
  TRecordingReceiver receiver_;
};

std::string RandomText(size_t n, uint32_t seed) {
  std::mt19937_64 rng(seed);
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i += 8) {
    uint64_t v = rng();
    std::memcpy(s.data() + i, &v, std::min<size_t>(8, n - i));
  }
  return s;
}

TEST(ContentRange, OffsetsAndLengthsOfEveryRange) {
  struct Case {
    uint8_t range;
    uint64_t n1, n2, size;
    bool fits;
    uint64_t offset, length;
  };
  const std::vector<Case> cases = {
      {crComplete, 0, 0, 1000, true, 0, 1000},
      {crComplete, 0, 0, 0, true, 0, 0},
      {crNToN, 10, 19, 1000, true, 10, 10},
      {crNToN, 0, 3072, 3073, true, 0, 3073},
      {crNToN, 0, 3072, 3072, false, 0, 0},
      {crNToNFromEnd, 0, 0, 1000, true, 999, 1},
      {crNToNFromEnd, 10, 19, 1000, true, 980, 10},
      {crNToNFromEnd, 10, 1000, 1000, false, 0, 0},  // would start before the file
      {crFirstBytes, 20, 0, 1000, true, 0, 20},
      {crFirstBytes, 1001, 0, 1000, false, 0, 0},
      {crLastBytes, 20, 0, 1000, true, 980, 20},
      {crLastBytes, 1000, 0, 1000, true, 0, 1000},
      {crLastBytes, 1001, 0, 1000, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "range " << int(c.range) << " n1 " << c.n1 << " n2 " << c.n2
                                    << " size " << c.size);
    TContentWork w;
    w.Range = c.range;
    w.N1 = c.n1;
    w.N2 = c.n2;
    TContentRange r;
    ASSERT_EQ(ContentRangeOf(w, c.size, r), c.fits);
    if (!c.fits) continue;
    EXPECT_EQ(r.Offset, c.offset);
    EXPECT_EQ(r.Length, c.length);
  }
}

TEST(ContentRange, MiddleSampleSitsAroundTheMiddleOrCoversShortRanges) {
  EXPECT_EQ(MiddleSamplePlace({100, 10}).Offset, 103u);
  EXPECT_EQ(MiddleSamplePlace({100, 10}).Count, 4u);
  EXPECT_EQ(MiddleSamplePlace({0, 5}).Offset, 0u);
  EXPECT_EQ(MiddleSamplePlace({7, 4}).Offset, 7u);
  EXPECT_EQ(MiddleSamplePlace({7, 4}).Count, 4u);
  EXPECT_EQ(MiddleSamplePlace({7, 3}).Count, 3u);
  const uint64_t huge = 6ull << 30;  // 6 GiB: no 32-bit truncation
  EXPECT_EQ(MiddleSamplePlace({0, huge}).Offset, (3ull << 30) - 2);

  const uint8_t bytes[4] = {0x11, 0x22, 0x33, 0x44};
  EXPECT_EQ(SampleFromBytes(bytes, 4), 0x44332211u);
  EXPECT_EQ(SampleFromBytes(bytes, 3), 0x00332211u);
  EXPECT_EQ(SampleFromBytes(bytes, 0), 0u);
}

TEST_F(ContentComparerTest, IdenticalFilesFormOneSetWithTheirCrcAndSample) {
  const std::string content = RandomText(10000, 1);
  Write("a", content);
  Write("b", content);
  TContentComparer comparer(receiver_, nullptr, Work(cmFingerprint), nullptr);
  std::vector<TFileInfosPtr> records;
  records.push_back(Record("a"));
  records.push_back(Record("b"));
  comparer.AddSet(Chain(std::move(records)));

  ASSERT_EQ(receiver_.Names(), (Sets{{"a", "b"}}));
  const uint32_t crc = Crc32(content.data(), content.size());
  uint32_t sample = SampleFromBytes(reinterpret_cast<const uint8_t*>(content.data()) + 4998, 4);
  for (const TFileInfos* p = receiver_.Sets[0].Head(); p != nullptr; p = p->Next) {
    EXPECT_EQ(p->Flags & (fiCrcKnown | fiSampleKnown | fiIoError), fiCrcKnown | fiSampleKnown);
    EXPECT_EQ(p->Crc, crc);
    EXPECT_EQ(p->MiddleSample, sample);
  }
  EXPECT_TRUE(NewLogLines().empty());
}

// Where a single byte differs decides which methods notice it: the sample only sees
// its own four bytes around the middle.
TEST_F(ContentComparerTest, SingleByteDifferenceUnderEachMethod) {
  const size_t size = 10000;  // sample bytes 4998..5001
  struct Where {
    const char* name;
    size_t at;
  };
  const std::vector<Where> places = {{"first", 0}, {"sample", 5000}, {"last", size - 1}};
  const std::vector<uint8_t> methods = {0, cmFingerprint, cmByteByByte, cmFingerprint | cmByteByByte};
  for (const Where& where : places) {
    for (uint8_t m : methods) {
      SCOPED_TRACE(::testing::Message() << where.name << " byte, methods " << int(m));
      std::string base = RandomText(size, 9);
      std::string changed = base;
      changed[where.at] = static_cast<char>(changed[where.at] ^ 0x5A);
      Write("x", base);
      Write("y", changed);
      TRecordingReceiver receiver;
      TContentComparer comparer(receiver, nullptr, Work(m), nullptr);
      std::vector<TFileInfosPtr> records;
      records.push_back(Record("x"));
      records.push_back(Record("y"));
      comparer.AddSet(Chain(std::move(records)));
      const bool sampleAlone = m == 0 && where.at != 5000;
      EXPECT_EQ(receiver.Sets.size(), sampleAlone ? 1u : 0u);
    }
  }
}

TEST_F(ContentComparerTest, ShortFilesAreDecidedByTheirSample) {
  Write("a", "xyz");
  Write("b", "xyz");
  Write("c", "xyw");
  std::vector<TFileInfosPtr> records;
  for (const char* n : {"a", "b", "c"}) records.push_back(Record(n));
  EXPECT_EQ(Split(Work(0), std::move(records)), (Sets{{"a", "b"}}));
  EXPECT_EQ(receiver_.Sets[0].Head()->MiddleSample, 0x007A7978u);
}

// Same bytes in the range, different bytes everywhere else: duplicates by that range.
TEST_F(ContentComparerTest, PartialRangesCompareOnlyTheirBytes) {
  struct Case {
    const char* name;
    uint8_t range;
    uint64_t n1, n2;
    size_t from, to;  // the range in a 200-byte file, half-open
  };
  const std::vector<Case> cases = {
      {"bytes 10..59", crNToN, 10, 59, 10, 60},
      {"bytes 10..59 from the end", crNToNFromEnd, 10, 59, 140, 190},
      {"first 50", crFirstBytes, 50, 0, 0, 50},
      {"last 50", crLastBytes, 50, 0, 150, 200},
  };
  for (const Case& c : cases) {
    for (uint8_t m : {uint8_t(cmFingerprint), uint8_t(cmByteByByte)}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", methods " << int(m));
      std::string a = RandomText(200, 1);
      std::string b = RandomText(200, 2);
      std::copy(a.begin() + c.from, a.begin() + c.to, b.begin() + c.from);
      std::string inside = a;
      inside[c.from] = static_cast<char>(inside[c.from] ^ 1);  // differs at the range's first byte
      Write("a", a);
      Write("b", b);
      Write("inside", inside);
      TRecordingReceiver receiver;
      TContentComparer comparer(receiver, nullptr, Work(m, c.range, c.n1, c.n2), nullptr);
      std::vector<TFileInfosPtr> records;
      for (const char* n : {"a", "inside", "b"}) records.push_back(Record(n));
      comparer.AddSet(Chain(std::move(records)));
      ASSERT_EQ(receiver.Names(), (Sets{{"a", "b"}}));
      if (m == cmFingerprint) {
        const TFileInfos* head = receiver.Sets[0].Head();
        EXPECT_EQ(head->Crc, Crc32(a.data() + c.from, c.to - c.from));
      }
    }
  }
}

TEST_F(ContentComparerTest, GroupsLeaveInTheOrderOfTheirFirstRecords) {
  const std::string A = RandomText(3000, 1), B = RandomText(3000, 2);
  const std::string C = RandomText(3000, 3), D = RandomText(3000, 4);
  Write("a1", A), Write("b1", B), Write("a2", A), Write("c", C), Write("b2", B), Write("a3", A),
      Write("d", D);
  testing::TQueueMainLoop loop;
  testing::TFakeStatusWindow window;
  TTwStatusServer status(loop, window);
  status.SetRange(7);
  TContentComparer comparer(receiver_, nullptr, Work(cmFingerprint), &status);
  std::vector<TFileInfosPtr> records;
  for (const char* n : {"a1", "b1", "a2", "c", "b2", "a3", "d"}) records.push_back(Record(n));
  comparer.AddSet(Chain(std::move(records)));

  EXPECT_EQ(receiver_.Names(), (Sets{{"a1", "a2", "a3"}, {"b1", "b2"}}));
  EXPECT_EQ(status.Position(), 7);  // every record counted once
}

TEST_F(ContentComparerTest, LibraryFilesOnlyJoinAFreshFile) {
  const std::string same = RandomText(500, 5);
  for (const char* n : {"lib1", "fresh1", "lib2", "fresh2"}) Write(n, same);
  Write("fresh3", RandomText(500, 6));
  Write("lib3", RandomText(500, 7));
  Write("lib4", RandomText(500, 7));

  std::vector<TFileInfosPtr> records;
  records.push_back(Record("lib1", fiLibrary));
  records.push_back(Record("fresh1"));
  records.push_back(Record("lib2", fiLibrary));
  records.push_back(Record("fresh2"));
  EXPECT_EQ(Split(Work(cmFingerprint), std::move(records)), (Sets{{"fresh1", "fresh2", "lib1", "lib2"}}));

  // Two equal library files and no fresh partner: nothing is listed, all is freed.
  TRecordingReceiver receiver;
  testing::TQueueMainLoop loop;
  testing::TFakeStatusWindow window;
  TTwStatusServer status(loop, window);
  TContentComparer comparer(receiver, nullptr, Work(cmFingerprint), &status);
  records.clear();
  records.push_back(Record("lib3", fiLibrary));
  records.push_back(Record("lib4", fiLibrary));
  records.push_back(Record("fresh3"));
  comparer.AddSet(Chain(std::move(records)));
  EXPECT_TRUE(receiver.Sets.empty());
  EXPECT_EQ(status.Position(), 3);
}

TEST_F(ContentComparerTest, EmptyFilesAreEqualWithoutBeingOpened) {
  // Neither file exists: opening either would log a failure.
  TFileInfosPtr a = Record("gone-a");
  TFileInfosPtr b = Record("gone-b");
  a->Crc = b->Crc = 0xDEADBEEF;
  a->MiddleSample = b->MiddleSample = 0xDEADBEEF;
  std::vector<TFileInfosPtr> records;
  records.push_back(std::move(a));
  records.push_back(std::move(b));
  EXPECT_EQ(Split(Work(cmFingerprint | cmByteByByte), std::move(records)), (Sets{{"gone-a", "gone-b"}}));
  for (const TFileInfos* p = receiver_.Sets[0].Head(); p != nullptr; p = p->Next) {
    EXPECT_EQ(p->Crc, 0u);
    EXPECT_EQ(p->MiddleSample, 0u);
    EXPECT_EQ(p->Flags & (fiCrcKnown | fiSampleKnown), fiCrcKnown | fiSampleKnown);
  }
  EXPECT_TRUE(NewLogLines().empty());
}

// A file that vanished after the walk, and a FIFO (reading it would block): each is
// logged once, marked, and never listed; the others still pair up.
TEST_F(ContentComparerTest, UnopenableFilesAreLoggedOnceAndNeverMatch) {
  const std::string content = RandomText(4096, 3);
  Write("gone", content);
  Write("b", content);
  Write("c", content);
  ASSERT_EQ(mkfifo((dir_ + "fifo").c_str(), 0600), 0);
  TFileInfosPtr gone = Record("gone");
  ASSERT_EQ(unlink((dir_ + "gone").c_str()), 0);
  TFileInfosPtr fifo = Record("fifo");
  fifo->Size = content.size();

  std::vector<TFileInfosPtr> records;
  records.push_back(std::move(gone));
  records.push_back(std::move(fifo));
  records.push_back(Record("b"));
  records.push_back(Record("c"));
  EXPECT_EQ(Split(Work(cmFingerprint | cmByteByByte), std::move(records)), (Sets{{"b", "c"}}));

  const auto lines = NewLogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\"" + dir_ + "gone\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("不能打开"), std::string::npos) << lines[0];
  EXPECT_EQ(LoggedCode(0), ERROR_FILE_NOT_FOUND);
  EXPECT_NE(lines[1].find("\"" + dir_ + "fifo\""), std::string::npos) << lines[1];
  EXPECT_EQ(LoggedCode(1), ERROR_ACCESS_DENIED);
}

TEST_F(ContentComparerTest, FileShorterThanItsRecordIsAReadError) {
  const std::string content = RandomText(100, 3);
  Write("a", content);
  Write("b", content);
  TFileInfosPtr a = Record("a");
  TFileInfosPtr b = Record("b");
  a->Size = b->Size = 1000;  // both shrank after the walk; the sample lies beyond the end
  std::vector<TFileInfosPtr> records;
  records.push_back(std::move(a));
  records.push_back(std::move(b));
  EXPECT_TRUE(Split(Work(0), std::move(records)).empty());
  const auto lines = NewLogLines();
  ASSERT_EQ(lines.size(), 1u);  // a is never read again after its failure
  EXPECT_NE(lines[0].find("不能读取"), std::string::npos) << lines[0];
  EXPECT_EQ(LoggedCode(0), kErrorHandleEof);
}

TEST_F(ContentComparerTest, FileTooSmallForThePartialRangeIsAReadError) {
  Write("small", RandomText(30, 1));
  Write("big", RandomText(100, 1));
  TContentComparer comparer(receiver_, nullptr, Work(cmFingerprint, crLastBytes, 50), nullptr);
  TFileInfosPtr small = Record("small");
  TFileInfosPtr big = Record("big");
  EXPECT_FALSE(comparer.Compare(*big, *small));
  EXPECT_TRUE(small->Flags & fiIoError);
  EXPECT_FALSE(big->Flags & fiIoError);
  ASSERT_EQ(NewLogLines().size(), 1u);
  EXPECT_EQ(LoggedCode(0), kErrorHandleEof);
}

TEST_F(ContentComparerTest, ArchiveEntryMatchesByItsStoredCrcUnderEveryMethod) {
  const std::string content = RandomText(5000, 4);
  std::string other = content;
  other[10] ^= 1;  // same sample, different CRC
  Write("disk", content);
  for (uint8_t m : {uint8_t(0), uint8_t(cmFingerprint), uint8_t(cmByteByByte),
                    uint8_t(cmFingerprint | cmByteByByte)}) {
    SCOPED_TRACE(::testing::Message() << "methods " << int(m));
    TRecordingReceiver receiver;
    TContentComparer comparer(receiver, nullptr, Work(m), nullptr);
    std::vector<TFileInfosPtr> records;
    records.push_back(ZipEntry("entry", content));
    records.push_back(ZipEntry("wrong", other));
    records.push_back(Record("disk"));
    comparer.AddSet(Chain(std::move(records)));
    ASSERT_EQ(receiver.Names(), (Sets{{"entry", "disk"}}));
    const TFileInfos* disk = receiver.Sets[0].Tail();
    EXPECT_EQ(disk->Crc, Crc32(content.data(), content.size()));
    EXPECT_TRUE(disk->Flags & fiSampleKnown);
    EXPECT_FALSE(disk->Flags & fiIoError);
  }
  EXPECT_TRUE(NewLogLines().empty());  // the entries were never opened
}

TEST_F(ContentComparerTest, CatalogueEntryWithSampleMatchesByTheSampleAlone) {
  const std::string content = RandomText(5000, 4);
  Write("disk", content);
  TFileInfosPtr entry = ZipEntry("entry", content);
  entry->Flags = fiCrcKnown | fiSampleKnown | fiVirtual;
  entry->Crc = 0x12345678;  // would not match: proves the sample alone decided
  entry->MiddleSample = SampleFromBytes(reinterpret_cast<const uint8_t*>(content.data()) + 2498, 4);
  std::vector<TFileInfosPtr> records;
  records.push_back(std::move(entry));
  records.push_back(Record("disk"));
  EXPECT_EQ(Split(Work(0), std::move(records)), (Sets{{"entry", "disk"}}));
  EXPECT_FALSE(receiver_.Sets[0].Tail()->Flags & fiCrcKnown);
}

// Stored values describe the whole file, so they say nothing about a part of it, even
// when they happen to equal what the part gives.
TEST_F(ContentComparerTest, StoredValuesAreNotUsedForAPartialRange) {
  const std::string content = RandomText(5000, 4);
  Write("disk", content);
  const std::string part = content.substr(0, 100);
  auto entry = [&] {
    TFileInfosPtr rec = ZipEntry("entry", content);
    rec->Flags |= fiSampleKnown;
    rec->Crc = Crc32(part.data(), part.size());
    rec->MiddleSample = SampleFromBytes(reinterpret_cast<const uint8_t*>(part.data()) + 48, 4);
    return rec;
  };
  for (uint8_t m : {uint8_t(0), uint8_t(cmFingerprint)}) {
    SCOPED_TRACE(::testing::Message() << "methods " << int(m));
    TRecordingReceiver receiver;
    TContentComparer comparer(receiver, nullptr, Work(m, crFirstBytes, 100), nullptr);
    std::vector<TFileInfosPtr> records;
    records.push_back(entry());
    records.push_back(Record("disk"));
    comparer.AddSet(Chain(std::move(records)));
    EXPECT_TRUE(receiver.Sets.empty());
  }

  // A "partial" range that is the whole file still lets the stored CRC count.
  TContentComparer comparer(receiver_, nullptr, Work(cmFingerprint, crFirstBytes, 5000), nullptr);
  std::vector<TFileInfosPtr> records;
  records.push_back(ZipEntry("entry", content));
  records.push_back(Record("disk"));
  comparer.AddSet(Chain(std::move(records)));
  EXPECT_EQ(receiver_.Names(), (Sets{{"entry", "disk"}}));
  EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(ContentComparerTest, KnownDifferentCrcsNeedNoReading) {
  // Neither file exists; known values must be enough.
  TFileInfosPtr a = Record("gone-a");
  TFileInfosPtr b = Record("gone-b");
  a->Size = b->Size = 100;
  a->Flags = b->Flags = fiCrcKnown | fiSampleKnown;
  a->MiddleSample = b->MiddleSample = 7;
  a->Crc = 1;
  b->Crc = 2;
  TContentComparer comparer(receiver_, nullptr, Work(cmFingerprint | cmByteByByte), nullptr);
  EXPECT_FALSE(comparer.Compare(*a, *b));
  b->Crc = 1;
  TContentComparer fingerprintOnly(receiver_, nullptr, Work(cmFingerprint), nullptr);
  EXPECT_TRUE(fingerprintOnly.Compare(*a, *b));
  EXPECT_TRUE(NewLogLines().empty());
}

// Fingerprints ride along a byte-by-byte pass only when it reached the end of both
// ranges; a difference in the final 2,048-byte piece still lets it reach the end.
TEST_F(ContentComparerTest, ByteByBytePassStoresCrcsOnlyWhenItReachedTheEnd) {
  struct Case {
    const char* name;
    size_t size;
    size_t diffAt;  // size for none
    bool equal;
    bool crcs;
  };
  const size_t big = TContentComparer::kCompareBlock + 5000;  // two blocks
  const std::vector<Case> cases = {
      {"equal", 5000, 5000, true, true},
      {"last byte", 5000, 4999, false, true},
      {"first byte of the final piece", 5000, 4096, false, true},
      {"byte before the final piece", 5000, 4095, false, false},
      {"first byte", 5000, 0, false, false},
      {"two blocks, equal", big, big, true, true},
      {"two blocks, last byte", big, big - 1, false, true},
      {"two blocks, second block before the final piece", big, TContentComparer::kCompareBlock + 3, false, false},
      {"two blocks, first block", big, 100, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string a = RandomText(c.size, 11);
    std::string b = a;
    if (c.diffAt < c.size) b[c.diffAt] = static_cast<char>(b[c.diffAt] ^ 0x80);
    Write("a", a);
    Write("b", b);
    TContentComparer comparer(receiver_, nullptr, Work(cmFingerprint | cmByteByByte), nullptr);
    TFileInfosPtr ra = Record("a");
    TFileInfosPtr rb = Record("b");
    EXPECT_EQ(comparer.Compare(*ra, *rb), c.equal);
    EXPECT_EQ((ra->Flags & fiCrcKnown) != 0, c.crcs);
    EXPECT_EQ((rb->Flags & fiCrcKnown) != 0, c.crcs);
    if (c.crcs) {
      EXPECT_EQ(ra->Crc, Crc32(a.data(), a.size()));
      EXPECT_EQ(rb->Crc, Crc32(b.data(), b.size()));
    }
  }
}

TEST_F(ContentComparerTest, ByteByByteAloneStoresNoCrc) {
  const std::string content = RandomText(5000, 12);
  Write("a", content);
  Write("b", content);
  TContentComparer comparer(receiver_, nullptr, Work(cmByteByByte), nullptr);
  TFileInfosPtr a = Record("a");
  TFileInfosPtr b = Record("b");
  EXPECT_TRUE(comparer.Compare(*a, *b));
  EXPECT_FALSE(a->Flags & fiCrcKnown);
  EXPECT_FALSE(b->Flags & fiCrcKnown);
}

TEST_F(ContentComparerTest, CancelFreesEverythingNotHandedOn) {
  const std::string content = RandomText(1000, 1);
  for (const char* n : {"a", "b", "c"}) Write(n, content);
  TIdleThread thread;
  thread.RequestCancel();
  TContentComparer comparer(receiver_, &thread, Work(cmFingerprint), nullptr);
  std::vector<TFileInfosPtr> records;
  for (const char* n : {"a", "b", "c"}) records.push_back(Record(n));
  comparer.AddSet(Chain(std::move(records)));  // leak checking tells whether they were freed
  EXPECT_TRUE(receiver_.Sets.empty());
}

TEST_F(ContentComparerTest, StatusTextsNameTheFileUnlessReduced) {
  const std::string content = RandomText(1000, 1);
  Write("a", content);
  Write("b", content);
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced);
    testing::TQueueMainLoop loop;
    testing::TFakeStatusWindow window;
    TTwStatusServer status(loop, window);
    status.SetReduced(reduced);
    TRecordingReceiver receiver;
    TContentComparer comparer(receiver, nullptr, Work(cmFingerprint), &status);
    std::vector<TFileInfosPtr> records;
    records.push_back(Record("a"));
    records.push_back(Record("b"));
    comparer.AddSet(Chain(std::move(records)));
    loop.RunPending(std::chrono::milliseconds(0));
    using Texts = std::vector<std::pair<int, std::string>>;
    if (reduced) {
      EXPECT_EQ(window.Texts, Texts{});
    } else {
      // Texts are spaced out so that a tree of small files does not wake the window for
      // every file: the first is shown, later ones only when enough time has passed, and
      // every one shown names the file being read.
      ASSERT_FALSE(window.Texts.empty());
      EXPECT_EQ(window.Texts.front(), (std::pair<int, std::string>{strPiM, dir_ + "a"}));
      const Texts possible{{strPiM, dir_ + "a"},
                           {strPiM, dir_ + "b"},
                           {strCalcCRC32, dir_ + "a"},
                           {strCalcCRC32, dir_ + "b"}};
      for (const auto& text : window.Texts) {
        EXPECT_NE(std::find(possible.begin(), possible.end(), text), possible.end()) << text.second;
      }
    }
  }
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// One candidate set as the pool hands it on: names of files in the fixture's folder, with
// the library flag, and a size that differs from the file's own when the file "shrank".
struct TPlannedRecord {
  std::string Name;
  uint8_t Flags = 0;
  uint64_t Size = 0;
};
using TPlannedSet = std::vector<TPlannedRecord>;

// Everything a content pass leaves behind that anyone can see.
struct TPassOutcome {
  std::vector<std::vector<std::string>> Sets;
  std::vector<std::string> Values;  // name, flags, sample and CRC of every record handed on
  std::vector<std::string> Log;
  int32_t Progress = 0;
  bool operator==(const TPassOutcome&) const = default;
};

class ContentReadAheadTest : public ContentComparerTest {
 protected:
  // Many files of a few sizes: equal groups, near copies that share the middle sample but
  // differ at the start or the end, files above the size read whole at the first look,
  // library copies, a file that is gone and one that shrank after the walk.
  std::vector<TPlannedSet> MakeTree() {
    std::vector<TPlannedSet> sets;
    const size_t sizes[] = {100, 3000, TContentReadAhead::kWholeRead + 4096};
    for (size_t s = 0; s < std::size(sizes); ++s) {
      const size_t size = sizes[s];
      TPlannedSet set;
      for (int i = 0; i < 60; ++i) {
        std::string content = RandomText(size, static_cast<uint32_t>(s * 100 + i % 7));
        if (i % 5 == 1) content.back() ^= 0x5A;   // same sample, other CRC
        if (i % 11 == 2) content.front() ^= 0x33;
        const std::string name = "s" + std::to_string(s) + "-" + std::to_string(i);
        Write(name, content);
        set.push_back({name, static_cast<uint8_t>(i % 4 == 3 ? fiLibrary : 0), size});
      }
      set.push_back({"gone-" + std::to_string(s), 0, size});
      const std::string shrunk = "shrunk-" + std::to_string(s);
      Write(shrunk, RandomText(size / 3, 9));
      set.push_back({shrunk, 0, size});
      sets.push_back(std::move(set));
    }
    // Small sets, as most of a real tree's sets are.
    for (int i = 0; i < 40; ++i) {
      const std::string content = RandomText(700, static_cast<uint32_t>(1000 + i % 13));
      TPlannedSet set;
      for (const char* suffix : {"x", "y"}) {
        const std::string name = "pair" + std::to_string(i) + suffix;
        Write(name, content);
        set.push_back({name, 0, content.size()});
      }
      sets.push_back(std::move(set));
    }
    return sets;
  }

  // early: every record takes its first look before it is queued, as while the walk runs.
  TPassOutcome Run(const std::vector<TPlannedSet>& plan, uint8_t methods, unsigned readers, bool early = false) {
    const size_t logStart = TTwLog::Instance().Count();
    testing::TQueueMainLoop loop;
    testing::TFakeStatusWindow window;
    TTwStatusServer status(loop, window);
    status.SetReduced(true);
    TRecordingReceiver receiver;
    {
      TContentComparer comparer(receiver, nullptr, Work(methods), &status);
      comparer.SetReaders(readers);
      for (const TPlannedSet& set : plan) {
        std::vector<TFileInfosPtr> records;
        for (const TPlannedRecord& planned : set) {
          TFileInfosPtr rec = Record(planned.Name, planned.Flags);
          rec->Size = planned.Size;
          if (early) TContentReadAhead::ReadEarly(Work(methods), *rec);
          records.push_back(std::move(rec));
        }
        comparer.Queue(Chain(std::move(records)));
      }
      comparer.Flush();
    }
    TPassOutcome out;
    out.Sets = receiver.Names();
    for (const TFileChain& set : receiver.Sets) {
      for (const TFileInfos* p = set.Head(); p != nullptr; p = p->Next) {
        out.Values.push_back(p->Name + " " + std::to_string(p->Flags) + " " + std::to_string(p->MiddleSample) + " " +
                             std::to_string(p->Crc));
      }
    }
    const std::vector<std::string> lines = TTwLog::Instance().Lines();
    // The clock time at the front of a line is the one thing allowed to differ.
    static const std::regex time(R"(\d\d:\d\d:\d\d)");
    for (size_t i = logStart; i < lines.size(); ++i) out.Log.push_back(std::regex_replace(lines[i], time, "T"));
    out.Progress = status.Position();
    return out;
  }
};

// Hundreds of files of one size with few distinct contents, as a tree of many small files
// gives: the split that indexes samples must hand on what the walk over every pair does.
TEST_F(ContentReadAheadTest, CrowdOfOneSizeSplitsAsThePairwiseWalkDoes) {
  constexpr size_t kSize = 2000;
  TPlannedSet crowd;
  for (int i = 0; i < 400; ++i) {
    std::string content = RandomText(kSize, static_cast<uint32_t>(7000 + i % 9));
    if (i % 13 == 4) content.back() ^= 0x21;  // same sample, other CRC
    if (i % 17 == 5) content[kSize / 2] ^= 0x44;  // other sample
    const std::string name = "crowd" + std::to_string(i);
    if (i % 97 == 50) {
      crowd.push_back({name, 0, kSize});  // gone before the comparison
      continue;
    }
    Write(name, i % 61 == 30 ? content.substr(0, kSize / 2) : content);  // some shrank
    crowd.push_back({name, static_cast<uint8_t>(i % 6 == 1 ? fiLibrary : 0), kSize});
  }
  // The first record a library copy: the fresh ones move in front mid-way through the split.
  crowd.front().Flags = fiLibrary;
  for (uint8_t methods : {uint8_t{cmFingerprint}, uint8_t{0}, uint8_t{cmFingerprint | cmByteByByte}}) {
    SCOPED_TRACE(static_cast<int>(methods));
    const TPassOutcome pairwise = Run({crowd}, methods, 0);
    ASSERT_GT(pairwise.Sets.size(), 9u);
    ASSERT_FALSE(pairwise.Log.empty());
    for (unsigned readers : {1u, 2u}) {
      SCOPED_TRACE(readers);
      const TPassOutcome indexed = Run({crowd}, methods, readers);
      EXPECT_EQ(indexed.Sets, pairwise.Sets);
      EXPECT_EQ(indexed.Values, pairwise.Values);
      EXPECT_EQ(indexed.Log, pairwise.Log);
      EXPECT_EQ(indexed.Progress, pairwise.Progress);
    }
  }
}

TEST_F(ContentReadAheadTest, ReadingAheadOnSeveralThreadsGivesWhatOneThreadGives) {
  const std::vector<TPlannedSet> plan = MakeTree();
  for (uint8_t methods : {uint8_t{cmFingerprint}, uint8_t{0}, uint8_t{cmByteByByte},
                          uint8_t{cmFingerprint | cmByteByByte}}) {
    SCOPED_TRACE(static_cast<int>(methods));
    const TPassOutcome alone = Run(plan, methods, 0);
    // The fixture is only worth something if it has sets and failures to get right.
    ASSERT_GT(alone.Sets.size(), 40u);
    ASSERT_FALSE(alone.Log.empty());
    for (unsigned readers : {0u, 1u, 2u, 4u}) {
      for (bool early : {false, true}) {
        if (readers == 0 && !early) continue;
        SCOPED_TRACE(::testing::Message() << readers << (early ? " early" : ""));
        const TPassOutcome ahead = Run(plan, methods, readers, early);
        EXPECT_EQ(ahead.Sets, alone.Sets);
        EXPECT_EQ(ahead.Values, alone.Values);
        EXPECT_EQ(ahead.Log, alone.Log);
        EXPECT_EQ(ahead.Progress, alone.Progress);
      }
    }
  }
}

}  // namespace
}  // namespace tw
