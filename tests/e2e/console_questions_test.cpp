// The console program asking its questions: each question's own default when there is no
// terminal, in every exec mode; Ctrl-C as the Cancel button of a scan, with no terminal and
// on a pseudo-terminal; and a scan started by an on-error command.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_folder.h"
#include "e2e/process_files.h"

namespace {

namespace fs = std::filesystem;
using tw::testing::Quote;
using tw::testing::ReadAll;
using tw::testing::WriteAll;

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::string kNoCriterion = "继续吗? [是]";           // askNoCriterionSelected, answered by default
const std::string kAbortQuestion = "真的要中止当前的操作吗?";  // askReallyAbort
const std::string kStart = "开始扫描";                     // logStartScan
const std::string kCanceled = "当前操作被用户中止";           // logCanceledByUser
const std::string kFinished = "扫描完成";                  // logScanFinished

class ConsoleQuestionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = tw::testing::TwinsiftProgram();
    ASSERT_TRUE(fs::exists(program_)) << "twinsift not built at " << program_;
    ASSERT_TRUE(temp_.Ok());
    dir_ = temp_.Path();
    // The program keeps its settings, trash and language choice per user: each test has its own.
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    ::unsetenv("LC_ALL");
    ::setenv("LC_MESSAGES", "zh_CN.UTF-8", 1);
    WriteAll(dir_ / "tree/a/one.bin", "duplicate content");
    WriteAll(dir_ / "tree/b/two.bin", "duplicate content");
    WriteAll(dir_ / "tree/b/odd.bin", "something else!!!");
  }

  std::string Path(const char* name) const { return (dir_ / name).string(); }

  // argv after the program; stdin from /dev/null, or a pseudo-terminal when master is given.
  pid_t Spawn(const std::vector<std::string>& args, int* master = nullptr) {
    std::vector<std::string> all{program_.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string out = Path("stdout");
    const pid_t pid = master != nullptr ? ::forkpty(master, nullptr, nullptr, nullptr) : ::fork();
    if (pid == 0) {
      if (master == nullptr) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
      }
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }

  // What the program wrote to its terminal so far (kept, so that it never blocks on it).
  void Drain(int master) {
    if (master < 0) return;
    pollfd entry{master, POLLIN, 0};
    char chunk[4096];
    while (::poll(&entry, 1, 0) > 0) {
      const ssize_t got = ::read(master, chunk, sizeof chunk);
      if (got <= 0) return;
      terminal_.append(chunk, static_cast<size_t>(got));
    }
  }

  // Until the condition holds (true), or the child has ended or a minute went by (false).
  template <typename F>
  bool WaitFor(pid_t pid, int master, F condition) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < giveUp) {
      Drain(master);
      if (condition()) return true;
      if (::waitpid(pid, &status_, WNOHANG) == pid) {
        ended_ = true;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Finish, except that a program still running after a minute is killed: false then.
  bool EndsInTime(pid_t pid, int master) {
    if (!ended_) WaitFor(pid, master, [] { return false; });
    const bool ended = ended_;
    if (!ended) ::kill(pid, SIGKILL);
    Finish(pid, master);
    return ended;
  }

  size_t FilesLeft() const {
    size_t left = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "tree")) left += entry.is_regular_file() ? 1 : 0;
    return left;
  }

  int Finish(pid_t pid, int master) {
    if (!ended_) {
      while (::waitpid(pid, &status_, WNOHANG) == 0) {
        Drain(master);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    Drain(master);
    return status_;
  }

  fs::path program_;
  tw::testing::TTempFolder temp_{"tw_questions"};
  fs::path dir_;
  std::string terminal_;
  int status_ = 0;
  bool ended_ = false;
};

TEST_F(ConsoleQuestionsTest, WithoutATerminalEveryExecModeTakesEachQuestionsDefault) {
  struct TCase {
    const char* Mode;
    std::vector<std::string> Commands;
    size_t Rows;           // lines of the exported list
    size_t Left;           // files left in the tree
    std::string Answered;  // in the log
  };
  const std::vector<TCase> cases = {
      // No criterion: askNoCriterionSelected defaults to Yes, every file a set of its own.
      {"d", {"-setcompare", "-run"}, 3, 3, kNoCriterion},
      {"i", {"-setcompare", "-run"}, 3, 3, kNoCriterion},
      {"p", {"-setcompare", "-run"}, 3, 3, kNoCriterion},
      // The delete question, with its countdown or without, takes Yes; then the tidy-up
      // question takes Yes and the list is empty.
      {"i", {"-setcompare", "s", "c", "-run", "-checkfirst", "-deletechecked", "c"}, 0, 2, "[是]"},
      {"d", {"-setcompare", "s", "c", "-run", "-checkfirst", "-deletechecked", "i"}, 0, 2, "[是]"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Mode) + " " + c.Commands.back());
    fs::remove_all(dir_ / "tree");
    fs::remove(dir_ / "out.txt");
    WriteAll(dir_ / "tree/a/one.bin", "duplicate content");
    WriteAll(dir_ / "tree/b/two.bin", "duplicate content");
    WriteAll(dir_ / "tree/b/odd.bin", "something else!!!");
    std::vector<std::string> args{"-execmode", c.Mode, "-addfolder", Path("tree")};
    args.insert(args.end(), c.Commands.begin(), c.Commands.end());
    for (const char* tail : {"-exportresults", "t", "-showlog"}) args.emplace_back(tail);
    args.insert(args.end() - 1, Path("out.txt"));
    ended_ = false;
    const int status = Finish(Spawn(args), -1);
    const std::string out = ReadAll(dir_ / "stdout");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << out;
    EXPECT_EQ(Lines(ReadAll(dir_ / "out.txt")), c.Rows) << out;
    size_t left = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "tree")) left += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(left, c.Left);
    EXPECT_TRUE(Has(out, c.Answered)) << out;
  }
}

TEST_F(ConsoleQuestionsTest, RunAmongTheOnErrorCommandsIsWaitedFor) {
  ended_ = false;
  const int status = Finish(Spawn({"-execmode", "p", "-addfolder", Path("tree"), "-setcompare", "s", "c", "-onerror",
                                   "run", "-onerror", "exportresults", "t", Path("after.txt"), "-importresults",
                                   Path("missing.twr")}),
                            -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;  // the script still failed
  EXPECT_EQ(Lines(ReadAll(dir_ / "after.txt")), 2u) << ReadAll(dir_ / "stdout");
}

TEST_F(ConsoleQuestionsTest, CtrlCAtAQuestionWithNothingToCancelEndsTheProgram) {
  int master = -1;
  const pid_t pid = Spawn({"-execmode", "i", "-addfolder", Path("tree"), "-setcompare", "-run", "-exportresults", "t",
                           Path("out.txt")},
                          &master);
  ASSERT_TRUE(WaitFor(pid, master, [&] { return Has(terminal_, "[Y "); })) << terminal_;  // askNoCriterionSelected
  ::kill(pid, SIGINT);
  const int status = Finish(pid, master);
  ::close(master);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status << terminal_;
  EXPECT_FALSE(fs::exists(dir_ / "out.txt"));
}

// One second of the count is made short for these runs, so a count of 30 runs out in a moment.
class ConsoleTerminalTest : public ConsoleQuestionsTest {
 protected:
  void SetUp() override {
    ConsoleQuestionsTest::SetUp();
    ::setenv("TWINSIFT_COUNTDOWN_TICK_MS", "20", 1);
  }
  void TearDown() override {
    ::unsetenv("TWINSIFT_COUNTDOWN_TICK_MS");
    // A run that a failed assertion left waiting is not left behind.
    if (child_ > 0 && !ended_ && ::waitpid(child_, &status_, WNOHANG) == 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, &status_, 0);
    }
  }
  pid_t Start(const std::vector<std::string>& args, int* master = nullptr) {
    ended_ = false;
    child_ = Spawn(args, master);
    return child_;
  }
  pid_t child_ = -1;
};

TEST_F(ConsoleTerminalTest, CountdownOnATerminalRunsOutToItsDefault) {
  struct TCase {
    const char* Mode;
    const char* Typed;  // while the count runs
  };
  const TCase cases[] = {
      {"p", ""},
      {"d", ""},
      {"p", "\x04"},  // Ctrl-D: the end of input lets the count run out all the same
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Mode) + (*c.Typed != '\0' ? " with Ctrl-D" : ""));
    fs::remove_all(dir_ / "tree");
    WriteAll(dir_ / "tree/a/one.bin", "duplicate content");
    WriteAll(dir_ / "tree/b/two.bin", "duplicate content");
    terminal_.clear();
    ended_ = false;
    int master = -1;
    const pid_t pid = Start({"-nosavereg", "-execmode", c.Mode, "-addfolder", Path("tree"), "-setcompare", "s", "c",
                             "-run", "-checkfirst", "-deletechecked", "c"},
                            &master);
    ASSERT_TRUE(WaitFor(pid, master, [&] { return Has(terminal_, "秒后自动选择默认的选项"); })) << terminal_;
    if (*c.Typed != '\0') {
      ASSERT_EQ(::write(master, c.Typed, 1), 1);
    }
    const bool ended = EndsInTime(pid, master);
    ::close(master);
    ASSERT_TRUE(ended) << "still waiting after a minute:\n" << terminal_;
    EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << status_ << terminal_;
    EXPECT_TRUE(Has(terminal_, "\x1b[1A\r1 秒后自动选择默认的选项")) << terminal_;  // counted down to the end
    EXPECT_EQ(FilesLeft(), 1u);  // Yes, the default, deleted the checked copy
  }
}

TEST_F(ConsoleTerminalTest, ACommandWithoutItsFileNameFailsAtOnceUnattended) {
  const std::string reason = "需要一个文件名";  // msgNoFileNameUnattended
  struct TCase {
    const char* Mode;
    bool Terminal;
  };
  for (const TCase c : {TCase{"p", true}, TCase{"d", true}, TCase{"p", false}, TCase{"i", false}}) {
    SCOPED_TRACE(std::string(c.Mode) + (c.Terminal ? " on a terminal" : " without a terminal"));
    terminal_.clear();
    ended_ = false;
    int master = -1;
    const pid_t pid = Start({"-nosavereg", "-execmode", c.Mode, "-importresults", "-savelog", "o", Path("after.log")},
                            c.Terminal ? &master : nullptr);
    const bool ended = EndsInTime(pid, master);
    if (c.Terminal) ::close(master);
    ASSERT_TRUE(ended) << "still waiting after a minute:\n" << terminal_;
    const std::string told = c.Terminal ? terminal_ : ReadAll(dir_ / "stdout");
    EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 1) << status_ << told;
    EXPECT_TRUE(Has(told, reason)) << told;
    EXPECT_TRUE(Has(told, "\"ImportResults\"")) << told;
    EXPECT_FALSE(fs::exists(dir_ / "after.log"));  // the script stopped there
  }
}

TEST_F(ConsoleTerminalTest, AttendedOnATerminalTheFileNameIsAskedForInTheUsersLanguage) {
  // A result list to import, made by an unattended run.
  ended_ = false;
  ASSERT_EQ(Finish(Start({"-nosavereg", "-execmode", "p", "-addfolder", Path("tree"), "-setcompare", "s", "c",
                          "-run", "-exportresults", "b", Path("list.twr")}),
                   -1),
            0)
      << ReadAll(dir_ / "stdout");
  struct TCase {
    const char* Lang;
    const char* Title;
  };
  for (const TCase c : {TCase{"zh", "导入结果列表: "}, TCase{"en", "Import result list: "}}) {
    SCOPED_TRACE(c.Lang);
    fs::remove(dir_ / "out.txt");
    terminal_.clear();
    ended_ = false;
    int master = -1;
    const pid_t pid = Start({"-nosavereg", "-lang", c.Lang, "-execmode", "i", "-importresults", "-exportresults", "t",
                             Path("out.txt")},
                            &master);
    ASSERT_TRUE(WaitFor(pid, master, [&] { return Has(terminal_, c.Title); })) << terminal_;
    const std::string answer = Path("list.twr") + "\n";
    ASSERT_EQ(::write(master, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    const bool ended = EndsInTime(pid, master);
    ::close(master);
    ASSERT_TRUE(ended) << terminal_;
    EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << status_ << terminal_;
    EXPECT_EQ(Lines(ReadAll(dir_ / "out.txt")), 2u);
  }
}

// A tree whose scan takes a while: large sparse files of one size are read through for
// their CRC, yet take no room on disk.
class ConsoleInterruptTest : public ConsoleQuestionsTest {
 protected:
  static constexpr int kFiles = 32;

  void SetUp() override {
    ConsoleQuestionsTest::SetUp();
    if (IsSkipped()) return;
    fs::create_directories(dir_ / "big");
    for (int i = 0; i < kFiles; ++i) {
      const fs::path file = dir_ / "big" / ("f" + std::to_string(i));
      std::ofstream(file).close();
      fs::resize_file(file, 32u << 20);
    }
  }

  std::vector<std::string> ScanArgs() {
    return {"-execmode", "p", "-logfile", Path("live.log"), "-addfolder", Path("big"), "-setcompare", "s", "c",
            "-run",      "-exportresults", "t", Path("out.txt")};
  }

  // Ctrl-C once the scan runs. The child is held still meanwhile, so the press finds the
  // scan running however busy the machine is; false when the scan ended before it could
  // be held.
  bool InterruptTheScan(pid_t pid, int master) {
    if (!WaitFor(pid, master, [&] { return Has(ReadAll(dir_ / "live.log"), kStart); })) return false;
    ::kill(pid, SIGSTOP);
    if (Has(ReadAll(dir_ / "live.log"), kFinished)) {
      ::kill(pid, SIGCONT);
      return false;
    }
    ::kill(pid, SIGINT);
    ::kill(pid, SIGCONT);
    return true;
  }
};

TEST_F(ConsoleInterruptTest, WithoutATerminalCtrlCCancelsTheScanAndDropsTheScript) {
  const pid_t pid = Spawn(ScanArgs());
  if (!InterruptTheScan(pid, -1)) {
    Finish(pid, -1);
    GTEST_SKIP() << "the scan ended before it could be interrupted";
  }
  const int status = Finish(pid, -1);
  const std::string log = ReadAll(dir_ / "live.log");
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);  // the script did not run to its end
  EXPECT_FALSE(fs::exists(dir_ / "out.txt"));
  // The question's default was taken and logged, then the cancel path ran to its end.
  const size_t asked = log.find(kAbortQuestion + " [是]");
  const size_t canceled = log.find(kCanceled);
  ASSERT_NE(asked, std::string::npos) << log;
  ASSERT_NE(canceled, std::string::npos) << log;
  EXPECT_LT(asked, canceled);
  EXPECT_LT(canceled, log.find(kFinished)) << log;
  EXPECT_EQ(log.back(), '\n');  // no line cut off
}

TEST_F(ConsoleInterruptTest, OnATerminalCtrlCAsksNoGoesOnAndASecondPressEndsTheProgram) {
  struct TCase {
    const char* Name;
    bool PressAgain;  // else answer No
  };
  for (const TCase c : {TCase{"answered No", false}, TCase{"pressed again", true}}) {
    SCOPED_TRACE(c.Name);
    fs::remove(dir_ / "live.log");
    fs::remove(dir_ / "out.txt");
    terminal_.clear();
    ended_ = false;
    int master = -1;
    const pid_t pid = Spawn(ScanArgs(), &master);
    if (!InterruptTheScan(pid, master)) {
      Finish(pid, master);
      ::close(master);
      GTEST_SKIP() << "the scan ended before it could be interrupted";
    }
    ASSERT_TRUE(WaitFor(pid, master, [&] { return Has(terminal_, kAbortQuestion); })) << terminal_;
    if (c.PressAgain) {
      ::kill(pid, SIGINT);
    } else {
      ASSERT_EQ(::write(master, "n\n", 2), 2);
    }
    const int status = Finish(pid, master);
    ::close(master);
    const std::string log = ReadAll(dir_ / "live.log");
    EXPECT_FALSE(Has(log, kCanceled)) << log;
    if (c.PressAgain) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
      EXPECT_FALSE(fs::exists(dir_ / "out.txt"));
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 0) << terminal_;
      EXPECT_EQ(Lines(ReadAll(dir_ / "out.txt")), static_cast<size_t>(kFiles));  // the scan went on to its end
    }
  }
}

}  // namespace
