// The grouping thread on real threads: job queue in, sets out, with content comparison on
// files on disk, pause, resume and cancel at random moments, and the crash path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/fake_status_window.h"
#include "common/temp_folder.h"
#include "common/test_main_loop.h"
#include "engine/crc32.h"
#include "engine/grouping_helpers.h"
#include "engine/job_queue.h"
#include "engine/thread_find_dupes.h"
#include "engine/tw_status_server.h"
#include "engine/tw_thread_manager.h"
#include "messages/message_catalogue.h"
#include "messages/tw_log.h"

namespace tw {
namespace {

using testing::MakeLibrary;
using testing::MakeRecord;
using testing::TSetCollector;
using testing::TSets;
using testing::TTestMainLoop;

// Grouping scans run with the content criterion alone.
struct TGroupingWindow : testing::TFakeStatusWindow {
  // The crash hook sets the criteria letter in every crash state the fake window fills, so crash
  // reports from these scans carry the content criterion's letter whatever criteria a test
  // actually sets.
  TGroupingWindow() {
    FillCrash = [](TCrashState& state) { state.CriteriaLetter = "e"; };
  }
};

// The main window's part of a scan: status server, manager, queue, and the end notice.
struct TGroupingScan {
  // Loop is declared first because Server and Manager take it by reference in their member
  // initializers; reordering these fields would hand them an unconstructed loop.
  TTestMainLoop Loop;
  TGroupingWindow Window;
  TTwStatusServer Server{Loop, Window};
  TTwThreadManager Manager{Loop};
  // Shared with the scan thread and, in the random-control test, with the producer thread, so the
  // queue outlives whichever side lets go last.
  std::shared_ptr<TJobQueue> Queue = std::make_shared<TJobQueue>();
  // Set only by the terminate callback, which runs through the main loop, so Finished reads it on
  // the test's own thread.
  bool Ended = false;

  // The terminate callback is installed before Attach and Run so it is in place before the thread
  // can end; it marks the end and acknowledges it to the manager, which then drops the
  // self-freeing thread.
  void Start(TResultManager& sink, TFindDupesCriteria criteria) {
    auto thread = std::make_unique<TThreadFindDupes>(Queue, sink, std::move(criteria), Server, &Manager);
    thread->SetOnTerminate([this] {
      Ended = true;
      Manager.AcknowledgeEnd();
    });
    thread->SetFreeOnTerminate(true);
    Manager.Attach(std::move(thread));
    Manager.Run();
  }
  // Both halves are needed: Ended alone turns true before the manager has let go of the thread, so
  // tests could otherwise inspect the manager while it still holds one.
  bool Finished() const { return Ended && !Manager.HasThread(); }
  bool WaitForEnd() {
    // Pumps the test main loop, where the thread's notices and callbacks are delivered, until
    // Finished holds; every test asserts the result before checking any output.
    return Loop.PumpUntil([this] { return Finished(); });
  }
  // Records are moved out of the caller's vector one by one; no end marker is pushed here, so a
  // test can leave the enumeration looking unfinished, as the cancel test does.
  void Push(std::vector<TFileInfosPtr>& records) {
    for (auto& r : records) Queue->Push(std::move(r));
  }
};

// The start is clamped to the log's length, so asking from 5 in a 3-line log gives begin+3 and an
// empty vector rather than an iterator past the end.
std::vector<std::string> LogLinesFrom(size_t start) {
  const std::vector<std::string> lines = TTwLog::Instance().Lines();
  return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(start, lines.size())), lines.end()};
}

// Counts matching lines, not occurrences: a line naming the text twice adds one.
size_t CountContaining(const std::vector<std::string>& lines, const std::string& text) {
  size_t n = 0;
  for (const auto& line : lines) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

class GroupingThreadFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Ok());
    dir_ = temp_.Folder();
    // Remembering the log length lets each test read only the lines its own scan wrote, since the
    // log instance is shared by all tests.
    logStart_ = TTwLog::Instance().Count();
  }

  void Write(const std::string& name, const std::string& content) {
    // The stream is a temporary closed at the end of the statement, so the content is on disk
    // before File reads its size.
    std::ofstream(dir_ + name, std::ios::binary) << content;
  }
  // A record as the enumeration makes it for a file of the folder.
  TFileInfosPtr FileOfSize(const std::string& name, uint64_t size, uint8_t flags = 0) {
    // The size is taken as given, not read from disk, which lets records exist for files that are
    // missing or not regular.
    return MakeRecord(dir_, size, 0, name, flags);
  }
  TFileInfosPtr File(const std::string& name, uint8_t flags = 0) {
    // std::filesystem::file_size throws if the file is absent, so only files written beforehand
    // can go through here.
    return FileOfSize(name, std::filesystem::file_size(dir_ + name), flags);
  }
  // An archive entry: stored CRC of the whole file, no sample.
  static TFileInfosPtr ZipEntry(const std::string& name, const std::string& content, uint8_t flags = 0) {
    // The path is never opened; the in-zip, virtual and CRC-known flags make the thread rely on
    // the stored CRC of the whole content.
    TFileInfosPtr r = MakeRecord("/nowhere/box.zip>/", content.size(), 0, name,
                                 static_cast<uint8_t>(flags | fiCrcKnown | fiVirtual | fiInZip));
    r->Crc = Crc32(content.data(), content.size());
    return r;
  }

  testing::TTempFolder temp_{"tw-grouping"};
  std::string dir_;
  size_t logStart_ = 0;
};

TEST_F(GroupingThreadFiles, CompleteContentUnderEachMethod) {
  // Bytes cycle through a to z, so a and b share every byte, the middle one included, except the
  // hundredth.
  std::string a(100, '\0');
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>('a' + i % 26);
  std::string b = a;
  b.back() = '#';  // differs only in its last byte
  Write("a1", a);
  Write("a2", a);
  Write("a3", a);
  Write("alib", a);
  Write("b1", b);
  Write("e1", "");
  Write("e2", "");
  Write("llone", std::string(77, 'x'));
  // ASSERT_EQ stops the test if the pipe cannot be made, because the expectations below count a
  // log line naming it.
  ASSERT_EQ(mkfifo((dir_ + "fifo").c_str(), 0600), 0);

  struct TCase {
    uint8_t Methods;
    TSets Sets;
  };
  // With no method flag only the middle sample is compared and b1 joins the a-set; fingerprint or
  // byte-by-byte, alone or together, see its last byte and leave it out; llone, with no fresh file
  // of 77 bytes, never appears.
  const TCase cases[] = {
      {0, {{"e1", "e2"}, {"a1", "alib", "zipA", "a3", "a2", "b1"}}},  // the middle sample alone
      {cmFingerprint, {{"e1", "e2"}, {"a1", "alib", "zipA", "a3", "a2"}}},
      {cmByteByByte, {{"e1", "e2"}, {"a1", "alib", "zipA", "a3", "a2"}}},
      {cmFingerprint | cmByteByByte, {{"e1", "e2"}, {"a1", "alib", "zipA", "a3", "a2"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("methods " + std::to_string(c.Methods));
    // Read per case, because the four scans share the log and each case counts only its own lines.
    const size_t logStart = TTwLog::Instance().Count();
    TGroupingScan scan;
    TSetCollector sink(/*byName=*/true);
    TFindDupesCriteria criteria;
    criteria.Content = TContentCriterion{crComplete, c.Methods, 0, 0, 0};
    std::vector<TFileInfosPtr> records;
    for (const char* name : {"a1", "b1", "a2", "e1"}) records.push_back(File(name));
    records.push_back(FileOfSize("gone", 100));  // listed, then deleted before it was compared
    records.push_back(FileOfSize("fifo", 100));  // never read: not a regular file
    for (const char* name : {"a3", "e2"}) records.push_back(File(name));
    records.push_back(ZipEntry("zipA", a));
    records.push_back(File("alib", fiLibrary));
    records.push_back(File("llone", fiLibrary));  // no fresh file of its size
    scan.Start(sink, criteria);
    scan.Push(records);
    scan.Queue->PushEnd();
    ASSERT_TRUE(scan.WaitForEnd());

    EXPECT_EQ(sink.Sets(), c.Sets);
    // Content scans count records: nine fresh and the one library file that found a partner.
    ASSERT_FALSE(scan.Window.Ranges.empty());
    // Fresh records are a1, b1, a2, e1, gone, fifo, a3, e2 and zipA, nine in all; alib makes ten;
    // llone is not counted.
    EXPECT_EQ(scan.Window.Ranges.back(), 10);
    EXPECT_EQ(scan.Server.Position(), scan.Server.Range());
    const std::vector<std::string> lines = LogLinesFrom(logStart);
    // One find-doubles line per scan, and the two unreadable records are each named exactly once.
    EXPECT_EQ(CountContaining(lines, TTwCatalogue::Instance().Msg(logFindDoubles).Text), 1u);
    EXPECT_EQ(CountContaining(lines, dir_ + "gone"), 1u);
    EXPECT_EQ(CountContaining(lines, dir_ + "fifo"), 1u);
    EXPECT_TRUE(scan.Window.Reports.empty());
  }
}

TEST_F(GroupingThreadFiles, PartialContentAloneComparesEverythingAsOneSet) {
  // p3 differs from the others only in the case of its header, so a ten-byte comparison separates
  // it.
  const std::string head = "HEADER0123";
  Write("p1", head + std::string(40, 'a'));
  Write("p2", head + std::string(70, 'b'));
  Write("p3", "header0123" + std::string(40, 'a'));
  Write("plib", head + "zz");
  TGroupingScan scan;
  TSetCollector sink(/*byName=*/true);
  TFindDupesCriteria criteria;
  criteria.Content = TContentCriterion{crFirstBytes, cmFingerprint, 10, 0, 0};
  std::vector<TFileInfosPtr> records;
  records.push_back(File("p1"));
  records.push_back(File("p3"));
  // A catalogue entry of exactly the compared bytes: stored CRC and sample stand for them.
  TFileInfosPtr cat = MakeRecord("/media/disc.twc>/", head.size(), 0, "cat", fiCrcKnown | fiSampleKnown | fiVirtual);
  cat->Crc = Crc32(head.data(), head.size());
  // The stored sample is packed low byte first from header bytes 3 to 6, matching what the thread
  // must compute from the ten compared bytes of the real files.
  cat->MiddleSample = static_cast<uint32_t>(head[3]) | static_cast<uint32_t>(head[4]) << 8 |
                      static_cast<uint32_t>(head[5]) << 16 | static_cast<uint32_t>(head[6]) << 24;
  records.push_back(std::move(cat));
  // An archive entry's CRC covers its whole file, not the first ten bytes: it cannot match.
  records.push_back(ZipEntry("zip", head + std::string(40, 'a')));
  records.push_back(File("p2"));
  records.push_back(File("plib", fiLibrary));
  scan.Start(sink, criteria);
  scan.Push(records);
  scan.Queue->PushEnd();
  ASSERT_TRUE(scan.WaitForEnd());
  // zip and p3 drop out; plib, twelve bytes long, still matches because only the first ten bytes
  // count.
  EXPECT_EQ(sink.Sets(), (TSets{{"p1", "cat", "p2", "plib"}}));
  EXPECT_EQ(scan.Server.Position(), scan.Server.Range());
  // All six records count towards the range, the library one included.
  EXPECT_EQ(scan.Server.Range(), 6);
}

TEST(GroupingThread, ExactSizesAndNamesWithLibraryFilesEndToEnd) {
  TGroupingScan scan;
  TSetCollector sink;
  TFindDupesCriteria criteria;
  criteria.Size = TSizeCriterion{0, 0, 0};
  // The three spellings of x.txt group together, so the last field makes names compare without
  // regard to case.
  criteria.Name = TNameCriterion{nmComplete, 0, 0, 0, 1};
  std::vector<TFileInfosPtr> records;
  records.push_back(MakeRecord("A", 10, 0, "x.txt"));
  records.push_back(MakeRecord("B", 10, 0, "X.TXT"));
  records.push_back(MakeRecord("C", 10, 0, "x.Txt"));
  records.push_back(MakeRecord("D", 10, 0, "y.txt"));
  records.push_back(MakeRecord("E", 99, 0, "y.txt"));
  records.push_back(MakeLibrary("L1", 10, 0, "Y.TXT"));
  records.push_back(MakeLibrary("L2", 99, 0, "z.txt"));
  scan.Start(sink, criteria);
  scan.Push(records);
  scan.Queue->PushEnd();
  ASSERT_TRUE(scan.WaitForEnd());
  // E shares its name with D but not its size, and L2 has no fresh file with its name, so neither
  // appears; a library file only joins a set that holds a fresh file.
  EXPECT_EQ(sink.Sets(), (TSets{{"A", "C", "B"}, {"D", "L1"}}));
  // Without content the progress counts groups: sizes 10 and 99.
  EXPECT_EQ(scan.Window.Ranges, (std::vector<int32_t>{2}));
  EXPECT_EQ(scan.Server.Position(), 2);
}

TEST(GroupingThread, NoCriterionListsEveryFileAsItsOwnSet) {
  const size_t logStart = TTwLog::Instance().Count();
  TGroupingScan scan;
  TSetCollector sink;
  std::vector<TFileInfosPtr> records;
  records.push_back(MakeRecord("f1", 1));
  records.push_back(MakeRecord("f2", 1));
  records.push_back(MakeLibrary("l1", 5));
  // Empty criteria: each record becomes a one-file set and counts one step, with no find-doubles
  // line logged.
  scan.Start(sink, {});
  scan.Push(records);
  scan.Queue->PushEnd();
  ASSERT_TRUE(scan.WaitForEnd());
  EXPECT_EQ(sink.Sets(), (TSets{{"f1"}, {"f2"}, {"l1"}}));
  EXPECT_EQ(scan.Server.Range(), 3);
  EXPECT_EQ(scan.Server.Position(), 3);
  EXPECT_EQ(CountContaining(LogLinesFrom(logStart), TTwCatalogue::Instance().Msg(logFindDoubles).Text), 0u);
}

TEST(GroupingThread, ASingleRecordIsNeitherCutNorLogged) {
  const size_t logStart = TTwLog::Instance().Count();
  TGroupingScan scan;
  TSetCollector sink;
  TFindDupesCriteria criteria;
  criteria.Size = TSizeCriterion{0, 0, 0};
  std::vector<TFileInfosPtr> records;
  records.push_back(MakeRecord("only", 1));
  scan.Start(sink, criteria);
  scan.Push(records);
  scan.Queue->PushEnd();
  ASSERT_TRUE(scan.WaitForEnd());
  // A lone record makes no set, sets no progress range and logs nothing, matching the FileCount
  // above 1 check in GroupDirectly.
  EXPECT_TRUE(sink.Sets().empty());
  EXPECT_TRUE(scan.Window.Ranges.empty());
  EXPECT_EQ(CountContaining(LogLinesFrom(logStart), TTwCatalogue::Instance().Msg(logFindDoubles).Text), 0u);
}

// A receiver that fails: the thread reports the crash and still ends the scan normally.
class TFailingSink : public TResultManager {
 public:
  void AddSet(TFileInfos* chain) override {
    // The chain is placed in a local TFileChain before throwing, so the handed set is held by an
    // object that unwinds with the exception.
    TFileChain owned(chain);
    throw std::runtime_error("result list broke");
  }
};

TEST(GroupingThread, ACrashIsReportedWithItsStageAndTheScanStillEnds) {
  TGroupingScan scan;
  TFailingSink sink;
  TFindDupesCriteria criteria;
  criteria.Size = TSizeCriterion{0, 0, 0};
  std::vector<TFileInfosPtr> records;
  // Sizes run 0, 1, 2, 0, 1, 2: three size groups of two, so the first AddSet already throws.
  for (int i = 0; i < 6; ++i) records.push_back(MakeRecord(std::to_string(i), static_cast<uint64_t>(i % 3)));
  scan.Start(sink, criteria);
  scan.Push(records);
  scan.Queue->PushEnd();
  ASSERT_TRUE(scan.WaitForEnd());
  ASSERT_EQ(scan.Window.Reports.size(), 1u);
  // rfind at position 0 tests that the report starts with the given stage prefix; the manager
  // returning to tmsNone shows the scan ended normally after the crash.
  EXPECT_EQ(scan.Window.Reports[0].rfind("thr 2, prgr 4:", 0), 0u) << scan.Window.Reports[0];
  EXPECT_EQ(scan.Manager.State(), tmsNone);
}

TEST(GroupingThread, CancelWhileWaitingForRecordsEndsAtOnce) {
  TGroupingScan scan;
  TSetCollector sink;
  TFindDupesCriteria criteria;
  criteria.Size = TSizeCriterion{0, 0, 0};
  std::vector<TFileInfosPtr> records;
  records.push_back(MakeRecord("a", 1));
  records.push_back(MakeRecord("b", 1));
  scan.Start(sink, criteria);
  // Without an end marker the thread would wait for more records indefinitely, so only the cancel
  // can end it; no set may come out.
  scan.Push(records);  // and no end marker: the enumeration is still busy
  scan.Manager.Cancel();
  ASSERT_TRUE(scan.WaitForEnd());
  EXPECT_TRUE(sink.Sets().empty());
}

// ------------------------------------------------ pause, resume and cancel at random

struct TControlCase {
  const char* What = "";
  TFindDupesCriteria Criteria;
  // Stored values let the content case run on 7500 records without writing any files.
  bool Virtual = false;  // records carry stored CRCs and samples, for content scans without files
};

std::vector<TFileInfosPtr> RandomRecords(std::mt19937& rng, int count, bool library, bool stored) {
  std::vector<TFileInfosPtr> records;
  const char* names[] = {"a.jpg", "A.JPG", "b.jpg", "ab.png", "x"};
  for (int i = 0; i < count; ++i) {
    // The draw order (size, date, name, then CRC) fixes the records for a seed; both the direct
    // grouping and the threaded scan use the same records, so changing it changes data, not
    // agreement.
    const uint64_t size = rng() % 4000;
    const uint64_t date = 132000000000000000ull + (rng() % 50) * (kTicksPerDay / 2);
    TFileInfosPtr r = MakeRecord((library ? "l" : "f") + std::to_string(i), size, date, names[rng() % 5],
                                 library ? fiLibrary : 0);
    if (stored) {
      r->Flags |= fiVirtual | fiCrcKnown | fiSampleKnown;
      r->Crc = static_cast<uint32_t>(rng() % 3);
      // CRCs fall in 0 to 2 and the sample follows the CRC, so content sets are large and come
      // entirely from the stored values.
      r->MiddleSample = r->Crc * 7;
    }
    records.push_back(std::move(r));
  }
  return records;
}

// Copies let the direct grouping keep the originals intact, because the producer later moves the
// originals into the queue; GroupDirectly therefore has to run before the scan starts.
TFileInfosPtr Copy(const TFileInfos& r) {
  TFileInfosPtr c = MakeRecord(r.Path, r.Size, r.Date, r.Name, r.Flags);
  c->Crc = r.Crc;
  c->MiddleSample = r.MiddleSample;
  return c;
}

TSets GroupDirectly(const TFindDupesCriteria& stored, const std::vector<TFileInfosPtr>& fresh,
                    const std::vector<TFileInfosPtr>& library) {
  // Builds the same working criteria and pool the thread uses, but runs them synchronously on this
  // thread to get the expected sets.
  const TWorkingCriteria work =
      MakeWorkingCriteria(stored.Name ? &*stored.Name : nullptr, stored.Size ? &*stored.Size : nullptr,
                          stored.Date ? &*stored.Date : nullptr, stored.Content ? &*stored.Content : nullptr);
  TSetCollector sink;
  auto pool = MakeFilePool(work, sink, nullptr, nullptr);
  for (const auto& r : fresh) pool->AddFresh(Copy(*r));
  const int32_t count = pool->FileCount();
  for (const auto& r : library) pool->AddLibrary(Copy(*r));
  // The library flag is set only if adding library records raised the file count, as with an empty
  // library list.
  pool->SetHasLibraryFiles(pool->FileCount() > count);
  if (pool->FileCount() > 1) pool->Finish(sink);
  return sink.Sets();
}

void RunWithRandomControl(const TControlCase& c, unsigned seed) {
  SCOPED_TRACE(std::string(c.What) + ", seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::vector<TFileInfosPtr> fresh = RandomRecords(rng, 6000, false, c.Virtual);
  std::vector<TFileInfosPtr> library = RandomRecords(rng, 1500, true, c.Virtual);
  const TSets expected = GroupDirectly(c.Criteria, fresh, library);

  TGroupingScan scan;
  TSetCollector sink;
  scan.Start(sink, c.Criteria);
  // The queue is captured by value, so the producer keeps it alive; fresh and library are captured
  // by reference and moved out as they are pushed.
  std::thread producer([&, queue = scan.Queue] {
    size_t n = 0;
    for (auto* list : {&fresh, &library}) {
      for (auto& r : *list) {
        queue->Push(std::move(r));
        // A short sleep every 256 records lets the queue run empty now and then, so pauses and
        // cancels also land while the thread is waiting for records.
        if (++n % 256 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    queue->PushEnd();
  });
  // Odd seeds may cancel, even seeds must run to completion, so each case checks both outcomes.
  const bool mayCancel = seed % 2 == 1;
  bool cancelled = false;
  while (!scan.Finished()) {
    // Each round delivers pending notices for 0 or 1 ms, then picks pause with chance 1/8, resume
    // with 2/8, and on odd seeds cancel with 1/320.
    scan.Loop.RunPending(std::chrono::milliseconds(rng() % 2));
    switch (rng() % 8) {
      case 0:
        scan.Manager.Pause();
        break;
      case 1:
      case 2:
        scan.Manager.Run();
        break;
      case 3:
        if (mayCancel && rng() % 40 == 0) {
          cancelled = true;
          scan.Manager.Cancel();
        }
        break;
      default:
        break;
    }
  }
  // Joined after the loop so the lambda's references to fresh and library stay valid until the
  // producer stops.
  producer.join();
  const TSets sets = sink.Sets();
  if (!cancelled) {
    EXPECT_EQ(sets, expected);
    return;
  }
  // Sets handed on before the cancel are whole and in order; nothing comes twice.
  ASSERT_LE(sets.size(), expected.size());
  // A cancelled scan must yield a prefix of the expected sets: whole sets in the same order, none
  // repeated.
  for (size_t i = 0; i < sets.size(); ++i) ASSERT_EQ(sets[i], expected[i]) << "set " << i;
}

TEST(GroupingThread, PauseResumeAndCancelNeverLoseOrDuplicateARecord) {
  // Four criteria mixes cover exact and tolerant sizes, dates by tolerance and by parts, names by
  // prefix and in full, and stored content.
  TControlCase cases[4];
  cases[0].What = "exact size, names";
  cases[0].Criteria.Size = TSizeCriterion{0, 0, 0};
  cases[0].Criteria.Name = TNameCriterion{nmFirstChars, 1, 0, 0, 1};
  cases[1].What = "tolerant size and date";
  cases[1].Criteria.Size = TSizeCriterion{1, 3, 0};
  cases[1].Criteria.Date = TDateCriterion{1, 0, 1, 1};
  cases[2].What = "date parts, names";
  cases[2].Criteria.Date = TDateCriterion{0, dpDay | dpMonth, 0, 0};
  cases[2].Criteria.Name = TNameCriterion{nmComplete, 0, 0, 0, 0};
  cases[3].What = "complete content from stored values";
  cases[3].Criteria.Content = TContentCriterion{crComplete, cmFingerprint, 0, 0, 0};
  cases[3].Virtual = true;
  for (const TControlCase& c : cases) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      RunWithRandomControl(c, seed);
      // Returning after the first fatal failure stops the remaining seeds from burying its output.
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace tw
