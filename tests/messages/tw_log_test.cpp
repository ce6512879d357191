/*
 * Exercises TTwLog, which keeps log lines with optional detail objects in memory, saves them to a
 * file in one go and can mirror each new line into a live file. Each LogFileTest gets a fresh log
 * and its own temporary folder on top of MessagesTest, whose fake UI records the boxes shown and
 * whose helpers read the lines logged. Failures are checked against the catalogue message
 * formatted with the path and an error code from platform/win_error.h, so the expectations follow
 * the catalogue's wording. Live-file tests reach real failures through FIFOs, /dev/full,
 * /dev/null, a removed folder and a small scratch mount.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/file_contents.h"
#include "common/scratch_mount.h"
#include "common/temp_folder.h"
#include "messages_fixture.h"
#include "platform/delphi_format.h"
#include "platform/win_error.h"

namespace tw {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace fs = std::filesystem;

// temp_ is declared before log_, so log_ is destroyed first and the folder goes after it; dir_ is
// only filled in SetUp.
class LogFileTest : public MessagesTest {
 protected:
  void SetUp() override {
    MessagesTest::SetUp();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an empty dir_
    // and writes relative to the working folder.
    ASSERT_TRUE(temp_.Ok());
    dir_ = temp_.Path();
  }
  void TearDown() override { MessagesTest::TearDown(); }

  // Joins a name to the test folder; a name with a slash, such as "missing/log.txt", points into a
  // folder the test never creates.
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  static std::string Read(const std::string& path) { return testing::ReadAll(path); }
  static void Write(const std::string& path, const std::string& text) { testing::WriteAll(path, text); }

  // The box SaveLog shows for a failure with that code.
  std::string SaveFailedText(const std::string& path, uint32_t code) const {
    // Builds the expected box text the way the log must: the catalogue template for
    // msgSaveLogFailed formatted with the path and the code, for example the path of
    // missing/log.txt with ERROR_PATH_NOT_FOUND.
    return Format(MsgText(msgSaveLogFailed), {path, code});
  }

  testing::TTempFolder temp_{"twlog"};
  fs::path dir_;
  TTwLog log_;
};

TEST_F(LogFileTest, SavingAnEmptyLogSucceedsWithoutAFile) {
  // An empty log has nothing to save: SaveLog reports success and creates no file, even when asked
  // to overwrite.
  EXPECT_TRUE(log_.SaveLog(PathOf("log.txt"), true, reporter_));
  EXPECT_FALSE(fs::exists(PathOf("log.txt")));
}

TEST_F(LogFileTest, SaveWithOverwriteReplacesTheFile) {
  // The old content is longer than what is saved, so a write in place without truncation would
  // leave its tail behind and break the exact comparison below.
  Write(PathOf("log.txt"), "old content that is longer\r\n");
  log_.Add("i 10:00:00 one", nullptr);
  // Error details add nothing to the saved file: only the entry's line appears, each line ended
  // with CR LF.
  log_.Add("X 10:00:01 two", std::make_unique<TTwLogErrorDetails>(1, 5));
  ASSERT_TRUE(log_.SaveLog(PathOf("log.txt"), true, reporter_));
  EXPECT_EQ(Read(PathOf("log.txt")), "i 10:00:00 one\r\nX 10:00:01 two\r\n");
}

TEST_F(LogFileTest, SaveWithoutOverwriteAppendsAfterAnEmptyLine) {
  Write(PathOf("log.txt"), "earlier\r\n");
  log_.Add("i 10:00:00 one", nullptr);
  // Appending to a file that already has text puts one empty line between the old text and the new
  // lines.
  ASSERT_TRUE(log_.SaveLog(PathOf("log.txt"), false, reporter_));
  EXPECT_EQ(Read(PathOf("log.txt")), "earlier\r\n\r\ni 10:00:00 one\r\n");
}

TEST_F(LogFileTest, SaveWithoutOverwriteToANewFileHasNoEmptyLine) {
  log_.Add("i 10:00:00 one", nullptr);
  // The separating empty line is written only when the file already had something; a file created
  // by this save starts with the first line.
  ASSERT_TRUE(log_.SaveLog(PathOf("new.txt"), false, reporter_));
  EXPECT_EQ(Read(PathOf("new.txt")), "i 10:00:00 one\r\n");
}

TEST_F(LogFileTest, SaveWritesSeparatorsAndThenOneBlockPerReport) {
  log_.AddSeparator();  // nothing to separate yet
  log_.Add("i 10:00:00 start", std::make_unique<TTwLogNoDetails>(4));
  // A separator after an entry is kept and saved as an empty line.
  log_.AddSeparator();
  // Exception details hold a report built from a class name, a message and a state; the expected
  // text below rebuilds the same report to compare with.
  log_.Add("X 10:00:01 crash", std::make_unique<TTwLogExceptDetails>(
                                   std::make_unique<TExceptionReport>("E", "bad", "browse")));
  log_.Add("X 10:00:02 io", std::make_unique<TTwLogErrorDetails>(1, 5));
  ASSERT_TRUE(log_.SaveLog(PathOf("log.txt"), true, reporter_));
  const std::string report = TExceptionReport("E", "bad", "browse").Text();
  // The report reads the free memory when it is written, which moves between two reports.
  const auto steadyMemory = [](std::string text) {
    // Both the file and the expected text go through the same replacement, so only the digits
    // after "Free Memory: " may differ.
    return std::regex_replace(text, std::regex("Free Memory: [0-9]+"), "Free Memory: N");
  };
  // Saved layout: every line first, the separator as an empty line, then one block per entry whose
  // details have a report, made of an empty line, ">> " with the entry's line, and the report
  // text. The TTwLogNoDetails and TTwLogErrorDetails entries add no block.
  EXPECT_EQ(steadyMemory(Read(PathOf("log.txt"))),
            steadyMemory("i 10:00:00 start\r\n"
                         "\r\n"
                         "X 10:00:01 crash\r\n"
                         "X 10:00:02 io\r\n"
                         "\r\n>> X 10:00:01 crash\r\n" + report));
  // Pins the head of the report itself, so the comparison above checks the report's own layout and
  // not only that both sides match.
  EXPECT_TRUE(report.starts_with("Exception of class E at [0000000000000000]:\r\nbad.\r\n\r\nState: browse\r\n\r\n"));
}

TEST_F(LogFileTest, SaveIntoAMissingFolderShowsTheFailureWithItsCode) {
  log_.Add("i 10:00:00 one", nullptr);
  std::string path = PathOf("missing/log.txt");
  // The folder is missing, so SaveLog fails and shows exactly one box naming the path and
  // ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(log_.SaveLog(path, true, reporter_));
  ASSERT_THAT(ui_.Boxes(), SizeIs(1));
  EXPECT_EQ(ui_.Boxes()[0].Text, SaveFailedText(path, ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(ui_.Boxes()[0].Style, 0x10u);
}

TEST_F(LogFileTest, SaveFailureIsLoggedWhenUnattended) {
  // While a script runs the same failure goes into the log as an 'X' line, and no box is shown.
  TTwMessages::Instance().SetScriptActive(true);
  log_.Add("i 10:00:00 one", nullptr);
  std::string path = PathOf("missing/log.txt");
  EXPECT_FALSE(log_.SaveLog(path, true, reporter_));
  EXPECT_THAT(ui_.Boxes(), IsEmpty());
  ASSERT_THAT(NewLogLines(), SizeIs(1));
  EXPECT_TRUE(IsLogLine(NewLogLines()[0], 'X', SaveFailedText(path, ERROR_PATH_NOT_FOUND)));
}

TEST_F(LogFileTest, SaveOnAFullDeviceReportsTheIncompleteWrite) {
  // The test needs a device whose writes fail; where /dev/full cannot be opened for writing it is
  // skipped.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  log_.Add("i 10:00:00 one", nullptr);
  // Opening /dev/full succeeds and every write to it fails with ENOSPC, which SaveLog must report
  // as ERROR_DISK_FULL.
  EXPECT_FALSE(log_.SaveLog("/dev/full", true, reporter_));
  ASSERT_THAT(ui_.Boxes(), SizeIs(1));
  EXPECT_EQ(ui_.Boxes()[0].Text, SaveFailedText("/dev/full", ERROR_DISK_FULL));
}

TEST_F(LogFileTest, LiveFileGetsOnlyLinesAddedAfterwards) {
  // Lines already in memory when the live file is set are not copied into it.
  log_.Add("i 10:00:00 before", nullptr);
  ASSERT_TRUE(log_.SetLogfile(PathOf("live.txt"), true, reporter_));
  EXPECT_EQ(log_.LogFileName(), PathOf("live.txt"));
  log_.Add("i 10:00:01 after", nullptr);
  // A separator between entries reaches the live file as an empty line, as it does in a saved
  // file.
  log_.AddSeparator();
  log_.Add("i 10:00:02 later", nullptr);
  EXPECT_EQ(Read(PathOf("live.txt")), "i 10:00:01 after\r\n\r\ni 10:00:02 later\r\n");
}

TEST_F(LogFileTest, LiveFileAppendsAfterAnEmptyLineOrOverwrites) {
  Write(PathOf("kept.txt"), "earlier\r\n");
  Write(PathOf("new.txt"), "earlier\r\n");
  // kept.txt is opened in append mode, so it gets an empty line after its old text before the
  // first line.
  ASSERT_TRUE(log_.SetLogfile(PathOf("kept.txt"), false, reporter_));
  log_.Add("i 10:00:00 one", nullptr);
  // Setting a second live file moves the mirroring: new.txt is overwritten and gets only the line
  // added afterwards, while kept.txt keeps what it had.
  ASSERT_TRUE(log_.SetLogfile(PathOf("new.txt"), true, reporter_));
  log_.Add("i 10:00:01 two", nullptr);
  EXPECT_EQ(Read(PathOf("kept.txt")), "earlier\r\n\r\ni 10:00:00 one\r\n");
  EXPECT_EQ(Read(PathOf("new.txt")), "i 10:00:01 two\r\n");
}

TEST_F(LogFileTest, LiveFileInAMissingFolderFailsAndLinesStayInMemory) {
  uint32_t error = 0;
  // The optional last argument receives the error code; on failure no live file is set, lines go
  // on into memory only, and the missing folder is not created.
  EXPECT_FALSE(log_.SetLogfile(PathOf("missing/live.txt"), false, reporter_, &error));
  EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(log_.LogFileName(), "");
  log_.Add("i 10:00:00 one", nullptr);
  EXPECT_THAT(log_.Lines(), ElementsAre("i 10:00:00 one"));
  EXPECT_FALSE(fs::exists(PathOf("missing")));
}

TEST_F(LogFileTest, LostLiveFileStopsMirroringAndIsLogged) {
  fs::create_directory(PathOf("sub"));
  std::string path = PathOf("sub/live.txt");
  ASSERT_TRUE(log_.SetLogfile(path, true, reporter_));
  // The live file is open when its whole folder is removed behind the log's back.
  fs::remove_all(PathOf("sub"));

  log_.Add("i 10:00:00 one", nullptr);
  log_.Add("i 10:00:01 two", nullptr);

  // Losing the file ends the mirroring: the failed line stays at index 0, the failure follows as
  // an 'X' entry whose error details carry the code, and the next line is kept in memory only. No
  // box is shown and the file is not made again.
  EXPECT_EQ(log_.LogFileName(), "");
  ASSERT_EQ(log_.Count(), 3u);
  EXPECT_EQ(log_.Line(0), "i 10:00:00 one");
  EXPECT_TRUE(IsLogLine(log_.Line(1), 'X', SaveFailedText(path, ERROR_PATH_NOT_FOUND)));
  const auto* details = dynamic_cast<const TTwLogErrorDetails*>(log_.Details(1));
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->ErrorCode(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(log_.Line(2), "i 10:00:01 two");
  EXPECT_FALSE(fs::exists(path));
  EXPECT_THAT(ui_.Boxes(), IsEmpty());
}

// One target for a live file: Make builds it under the test folder and returns its path, and
// Expected is the code SetLogfile must report, ERROR_SUCCESS meaning the target is taken.
struct TLiveTargetCase {
  const char* Name;
  std::function<std::string(const fs::path& dir)> Make;
  uint32_t Expected;
};

class LiveLogTargetTest : public LogFileTest, public ::testing::WithParamInterface<TLiveTargetCase> {};

// A pipe nobody reads would hold the run for ever; it is refused at once, as is anything
// else no line can go to. A device takes the lines as they come.
TEST_P(LiveLogTargetTest, WhatCannotTakeLinesIsRefusedWithoutWaiting) {
  const TLiveTargetCase& c = GetParam();
  const std::string path = c.Make(dir_);
  // Starts at a value no case expects, so a call that never writes the code fails the check even
  // in the success case.
  uint32_t error = 0xFFFF;
  // SetLogfile returns true exactly when the case expects success, and only then does LogFileName
  // report the path.
  EXPECT_EQ(log_.SetLogfile(path, false, reporter_, &error), c.Expected == ERROR_SUCCESS);
  EXPECT_EQ(error, c.Expected);
  EXPECT_EQ(log_.LogFileName(), c.Expected == ERROR_SUCCESS ? path : "");
}

// A FIFO without a reader and a folder are refused with ERROR_BAD_FILE_TYPE, while /dev/null is
// taken; each test is named after its case's Name.
INSTANTIATE_TEST_SUITE_P(
    Targets, LiveLogTargetTest,
    ::testing::Values(
        TLiveTargetCase{"PipeWithoutAReader",
                        [](const fs::path& dir) {
                          // A FIFO with nobody holding its read end; opening it for writing must
                          // not wait for a reader.
                          const std::string path = (dir / "fifo").string();
                          ::mkfifo(path.c_str(), 0600);
                          return path;
                        },
                        ERROR_BAD_FILE_TYPE},
        TLiveTargetCase{"Folder", [](const fs::path& dir) { return dir.string(); }, ERROR_BAD_FILE_TYPE},
        TLiveTargetCase{"CharacterDevice", [](const fs::path&) { return std::string("/dev/null"); }, ERROR_SUCCESS}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LogFileTest, LiveLogPipeWithAReaderGetsEveryLine) {
  // The reader is opened first and non-blocking, so the open returns at once and the log finds a
  // reader when it opens the FIFO for writing.
  const std::string path = PathOf("fifo");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(log_.SetLogfile(path, false, reporter_));
  log_.Add("i 10:00:00 one", nullptr);
  log_.Add("i 10:00:01 two", nullptr);
  // One read is enough: both lines, 16 bytes each with CR LF and 32 in all, are in the pipe once
  // the two Add calls have returned, and the buffer holds 256.
  char buffer[256];
  const ssize_t got = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  ASSERT_GT(got, 0);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(got)), "i 10:00:00 one\r\ni 10:00:01 two\r\n");
  EXPECT_FALSE(log_.FirstFailure().has_value());
}

// The log's own writing end of a pipe: the test's reading end is open too, read-only.
int HeldWriteEnd(const std::string& fifo) {
  // Scans this process's open descriptors for one on the same device and inode as the FIFO whose
  // access mode is not read-only, which rules out the test's own reader; returns -1 when none
  // matches or the FIFO cannot be stat'ed.
  struct stat named {};
  if (::stat(fifo.c_str(), &named) != 0) return -1;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    // Each entry name in /proc/self/fd is a descriptor number; the iterator's own descriptor is a
    // directory and never matches the FIFO.
    const int fd = std::atoi(entry.path().filename().c_str());
    struct stat open {};
    if (::fstat(fd, &open) != 0 || open.st_dev != named.st_dev || open.st_ino != named.st_ino) continue;
    const int flags = ::fcntl(fd, F_GETFL);
    // O_ACCMODE isolates the access mode from the other status flags.
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) return fd;
  }
  return -1;
}

// A live pipe that cannot be closed may have lost what it took last: setting the next
// file says so, and the next file is set all the same.
TEST_F(LogFileTest, APipeThatCannotBeClosedIsToldWhenTheNextFileIsSet) {
  const std::string fifo = PathOf("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(log_.SetLogfile(fifo, false, reporter_));
  // Closed behind the log's back, so that its own close fails.
  const int held = HeldWriteEnd(fifo);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::close(held), 0);
  ::close(reader);

  // Setting the next file still succeeds; the failed close of the FIFO shows one box with
  // msgCloseLogFailed, the FIFO path and the code mapped from EBADF.
  EXPECT_TRUE(log_.SetLogfile(PathOf("next.txt"), true, reporter_));
  ASSERT_THAT(ui_.Boxes(), SizeIs(1));
  EXPECT_EQ(ui_.Boxes()[0].Text, Format(MsgText(msgCloseLogFailed), {fifo, WinErrorFromErrno(EBADF)}));
  EXPECT_EQ(log_.LogFileName(), PathOf("next.txt"));
  log_.Add("i 10:00:00 one", nullptr);
  EXPECT_EQ(Read(PathOf("next.txt")), "i 10:00:00 one\r\n");
}

// The record of an unattended run must not vanish: the first failure is kept for the end
// of the run, and every line the file did not take goes to the sink, the failure among them.
TEST_F(LogFileTest, LinesAFullLiveFileDidNotTakeGoToTheSinkAndTheFailureIsKept) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  std::vector<std::string> lost;
  // The sink receives each line meant for the live file that did not reach it.
  log_.SetLostLineSink([&lost](const std::string& line) { lost.push_back(line); });
  // Added before the live file is set, so it is never one the file failed to take and never
  // reaches the sink.
  log_.Add("i 10:00:00 before", nullptr);
  ASSERT_TRUE(log_.SetLogfile("/dev/full", true, reporter_));
  log_.Add("i 10:00:01 deleted /data/a.jpg", nullptr);
  log_.Add("i 10:00:02 deleted /data/b.jpg", nullptr);

  // FirstFailure holds the path and code of the first failed write.
  const std::optional<TTwLogFailure> failure = log_.FirstFailure();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->Path, "/dev/full");
  EXPECT_EQ(failure->Error, ERROR_DISK_FULL);
  // Three lost lines: the line whose write failed, the 'X' entry telling of the failure, which
  // could not go to the file either, and the line added after it.
  ASSERT_THAT(lost, SizeIs(3));
  EXPECT_EQ(lost[0], "i 10:00:01 deleted /data/a.jpg");
  EXPECT_TRUE(IsLogLine(lost[1], 'X', SaveFailedText("/dev/full", ERROR_DISK_FULL)));
  EXPECT_EQ(lost[2], "i 10:00:02 deleted /data/b.jpg");

  // A new live file takes the record on; the first failure stays known.
  ASSERT_TRUE(log_.SetLogfile(PathOf("live.txt"), true, reporter_));
  log_.Add("i 10:00:03 later", nullptr);
  // Once a working live file is set, nothing more reaches the sink.
  EXPECT_THAT(lost, SizeIs(3));
  EXPECT_EQ(Read(PathOf("live.txt")), "i 10:00:03 later\r\n");
  EXPECT_EQ(log_.FirstFailure()->Path, "/dev/full");
}

// A volume that fills in the middle of a line: the file ends with the last whole line, and
// the line that did not fit is one of those handed on.
TEST_F(LogFileTest, AVolumeFillingMidLineLeavesOnlyWholeLines) {
  // A scratch volume mounted with a 16k size limit fills partway through a file; where it cannot
  // be mounted the test is skipped with the reason.
  testing::TScratchMount volume("size=16k");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  std::vector<std::string> lost;
  log_.SetLostLineSink([&lost](const std::string& line) { lost.push_back(line); });
  const std::string path = volume / "live.txt";
  ASSERT_TRUE(log_.SetLogfile(path, true, reporter_));
  // The prefix is 11 characters, so each line holds 1,000 and each written line takes 1,002 bytes.
  const std::string line = "i 10:00:00 " + std::string(989, 'x');  // 1,002 bytes with CR LF
  int added = 0;
  // Adds until the first failure is recorded; the cap of 1,000 lines ends the loop if the volume
  // never fills.
  while (!log_.FirstFailure().has_value() && added < 1000) {
    log_.Add(line, nullptr);
    ++added;
  }
  ASSERT_TRUE(log_.FirstFailure().has_value());
  EXPECT_EQ(log_.FirstFailure()->Error, ERROR_DISK_FULL);
  const std::string text = Read(path);
  ASSERT_FALSE(text.empty());
  // With 1,002 bytes per line, a size that is a multiple of 1,002 means the file stops at a line
  // boundary.
  EXPECT_EQ(text.size() % (line.size() + 2), 0u) << "no line cut off in the middle";
  // Exactly added - 1 whole lines are in the file: every line before the last one was written in
  // full, and no part of the last one was kept.
  EXPECT_EQ(text.size() / (line.size() + 2), static_cast<size_t>(added - 1));
  ASSERT_FALSE(lost.empty());
  // The sink gets the line as it was added, without CR LF.
  EXPECT_EQ(lost[0], line);
}

TEST_F(LogFileTest, SaveToWhatCannotTakeAFileSaysSo) {
  log_.Add("i 10:00:00 one", nullptr);
  const std::string fifo = PathOf("fifo");
  // A FIFO and a link pointing to itself: neither can be saved to, and each gets its own message
  // naming only the path, shown in the order of the calls.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string loop = PathOf("loop");
  // The link's target is its own relative name, so resolving it loops.
  ASSERT_EQ(::symlink("loop", loop.c_str()), 0);
  EXPECT_FALSE(log_.SaveLog(fifo, true, reporter_));
  EXPECT_FALSE(log_.SaveLog(loop, true, reporter_));
  ASSERT_THAT(ui_.Boxes(), SizeIs(2));
  EXPECT_EQ(ui_.Boxes()[0].Text, Format(MsgText(msgNotAFileTarget), {fifo}));
  EXPECT_EQ(ui_.Boxes()[1].Text, Format(MsgText(msgLinkLoop), {loop}));
}

TEST_F(LogFileTest, SaveThroughALinkReplacesTheFileItLeadsTo) {
  log_.Add("i 10:00:00 one", nullptr);
  Write(PathOf("real.txt"), "earlier\r\n");
  ASSERT_EQ(::symlink("real.txt", PathOf("link.txt").c_str()), 0);
  // Saving without overwrite through a link appends to the file it leads to and leaves the link in
  // place.
  ASSERT_TRUE(log_.SaveLog(PathOf("link.txt"), false, reporter_));
  EXPECT_TRUE(fs::is_symlink(PathOf("link.txt")));
  EXPECT_EQ(Read(PathOf("real.txt")), "earlier\r\n\r\ni 10:00:00 one\r\n");
}

TEST_F(LogFileTest, ConcurrentAddsKeepEveryLineWholeInMemoryAndFile) {
  // Four threads each add 300 lines, 1,200 in all, while the live file is set.
  constexpr int kThreads = 4;
  constexpr int kPerThread = 300;
  ASSERT_TRUE(log_.SetLogfile(PathOf("live.txt"), true, reporter_));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < kPerThread; ++i) {
        std::string line = "i 10:00:00 thread " + std::to_string(t) + " line " + std::to_string(i);
        log_.Add(line, std::make_unique<TTwLogNoDetails>(4));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::vector<std::string> inMemory = log_.Lines();
  ASSERT_THAT(inMemory, SizeIs(kThreads * kPerThread));
  std::vector<std::string> inFile;
  std::istringstream file(Read(PathOf("live.txt")));
  // getline splits on LF and leaves the CR of each CR LF, which is checked and removed; an empty
  // line here would mean a torn or extra line.
  for (std::string line; std::getline(file, line);) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    inFile.push_back(line);
  }
  EXPECT_EQ(inFile, inMemory);  // same lines, same order
  // Each thread's numbers must come as 0, 1, 2 and so on: a missing map entry starts at 0, and
  // each match moves it on by one.
  std::map<int, int> nextOfThread;
  for (const std::string& line : inMemory) {
    int t = 0, i = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "i 10:00:00 thread %d line %d", &t, &i), 2) << line;
    EXPECT_EQ(i, nextOfThread[t]++) << "thread " << t;
  }
}

TEST_F(LogFileTest, ObserversHearOfEveryEntryUntilRemoved) {
  std::vector<std::size_t> heard;
  // AddObserver returns the id RemoveObserver takes; each observer is called with the index of
  // every new entry.
  int id = log_.AddObserver([&heard](std::size_t index) { heard.push_back(index); });
  log_.AddSeparator();  // not added to an empty log
  log_.Add("i 10:00:00 one", nullptr);
  log_.AddSeparator();
  log_.RemoveObserver(id);
  log_.Add("i 10:00:01 two", nullptr);
  // The separator on the empty log adds nothing, so the observer hears 0 for "one" and 1 for the
  // separator; "two" comes after removal and is not heard.
  EXPECT_THAT(heard, ElementsAre(0u, 1u));
}

TEST_F(LogFileTest, BadIndexesReadAsNothing) {
  log_.Add("i 10:00:00 one", nullptr);
  // An index past the end reads as an empty line, and Details gives null both for it and for an
  // entry added without details.
  EXPECT_EQ(log_.Line(5), "");
  EXPECT_EQ(log_.Details(0), nullptr);
  EXPECT_EQ(log_.Details(5), nullptr);
}

class LogDetailsTest : public MessagesTest {};

// For each of three codes the detail text must be the strWindowsMessage heading, CR LF and the
// system text in double quotes ending in exactly one full stop: the character before the closing
// full stop and quote may be neither a second full stop nor a space.
TEST_F(LogDetailsTest, ErrorDetailsQuoteTheSystemTextWithOneFullStop) {
  for (uint32_t code : {ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND, 0x12345678u}) {
    std::string text = TTwLogErrorDetails(1, code).GetDetailText();
    std::string expectedHead = Str(strWindowsMessage) + "\r\n\"";
    ASSERT_EQ(text.compare(0, expectedHead.size(), expectedHead), 0) << text;
    std::string quoted = text.substr(expectedHead.size());
    ASSERT_GE(quoted.size(), 3u);
    EXPECT_EQ(quoted.substr(quoted.size() - 2), ".\"");
    EXPECT_NE(quoted[quoted.size() - 3], '.') << text;
    EXPECT_NE(quoted[quoted.size() - 3], ' ') << text;
  }
  // Pins the whole text for one code under the catalogue the fixture has loaded, with
  // SysErrorMessage giving the system text.
  EXPECT_EQ(TTwLogErrorDetails(1, ERROR_ACCESS_DENIED).GetDetailText(),
            "Windows 错误信息:\r\n\"" + SysErrorMessage(ERROR_ACCESS_DENIED) + ".\"");
}

TEST_F(LogDetailsTest, DetailsBoxShowsTheEntryABlankLineAndTheDetails) {
  // ShowDetails shows the entry text, an empty line and the detail text; error details use the
  // strWarning caption and one style, no-details entries strInformation and another.
  TTwLogErrorDetails error(3, ERROR_ACCESS_DENIED);
  TTwLogNoDetails none(4);
  error.ShowDetails(ui_, "cannot open a.txt");
  none.ShowDetails(ui_, "scan finished");
  std::vector<TBoxCall> boxes = ui_.Boxes();
  ASSERT_THAT(boxes, SizeIs(2));
  EXPECT_EQ(boxes[0].Text, "cannot open a.txt\r\n\r\n" + error.GetDetailText());
  EXPECT_EQ(boxes[0].Caption, Str(strWarning));
  EXPECT_EQ(boxes[0].Style, 0x30u);
  EXPECT_EQ(boxes[1].Text, "scan finished\r\n\r\n无可用的详细信息.");
  EXPECT_EQ(boxes[1].Caption, Str(strInformation));
  EXPECT_EQ(boxes[1].Style, 0x40u);
  // TTwLogNoDetails has no report text, which is why such entries get no block in a saved log.
  EXPECT_EQ(none.GetReportText(), "");
}

}  // namespace
}  // namespace tw
