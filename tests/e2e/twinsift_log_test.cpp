// The console program's record of what it did, and the files it writes for the user, when
// their targets fail or cannot take a file: a full log device, a pipe nobody reads, a
// character device standing for an export.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "e2e/process_files.h"

namespace {

namespace fs = std::filesystem;
using tw::testing::Quote;
using tw::testing::ReadAll;
using tw::testing::WriteAll;

class TwinsiftLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = tw::testing::TwinsiftProgram();
    ASSERT_TRUE(fs::exists(program_)) << "twinsift not built at " << program_;
    ASSERT_TRUE(temp_.Ok());
    dir_ = temp_.Path();
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    WriteAll(dir_ / "tree/a/one.bin", "duplicate content");
    WriteAll(dir_ / "tree/b/two.bin", "duplicate content");
  }

  // Runs the program unattended; a program that waits for ever on a target is stopped by
  // timeout(1), which shows as status 124.
  int Run(const std::vector<std::string>& script) {
    std::string command = "env -u LC_ALL LC_MESSAGES=zh_CN.UTF-8 timeout 300 " + Quote(program_.string());
    command += " -nosavereg -execmode p -addfolder " + Quote((dir_ / "tree").string()) + " -setcompare s c";
    for (const std::string& arg : script) command += " " + Quote(arg);
    command += " </dev/null >" + Quote((dir_ / "stdout").string()) + " 2>" + Quote((dir_ / "stderr").string());
    const int status = std::system(command.c_str());
    err_ = ReadAll(dir_ / "stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int FilesLeft() const {
    return static_cast<int>(fs::exists(dir_ / "tree/a/one.bin")) + static_cast<int>(fs::exists(dir_ / "tree/b/two.bin"));
  }
  std::string P(const char* name) const { return (dir_ / name).string(); }

  fs::path program_;
  tw::testing::TTempFolder temp_{"tw_e2e_log"};
  fs::path dir_;
  std::string err_;
};

// The delete goes ahead (the files are the user's choice), but its record must not vanish:
// what the log file did not take is on standard error with the failure, and the run fails.
TEST_F(TwinsiftLogTest, AFailingLogFileDuringADeleteIsReportedAndTheRunFails) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(Run({"-logfile", "o", "/dev/full", "-run", "-checkfirst", "-deletechecked", "p"}), 1) << err_;
  EXPECT_EQ(FilesLeft(), 1) << "the delete itself ran";
  EXPECT_NE(err_.find("不能保存扫描日志 \"/dev/full\" (发生 I/O-错误 112)"), std::string::npos) << err_;
  EXPECT_NE(err_.find("正在删除勾选的文件..."), std::string::npos) << "the delete's own lines: " << err_;
}

struct TTargetCase {
  const char* Name;
  std::vector<std::string> Script;  // "@" stands for the target's path
  bool MakeCharDevice;              // else a pipe nobody reads
  int Status;
  const char* Stderr;               // a text standard error must hold, "@" for the path
};

class WriteTargetTest : public TwinsiftLogTest, public ::testing::WithParamInterface<TTargetCase> {};

// A pipe nobody reads is refused at once (before, the run waited for ever, unattended too);
// a character device takes the bytes under its own name, without an extension added.
TEST_P(WriteTargetTest, PipesWithoutAReaderAreRefusedAndDevicesWrittenAsNamed) {
  const TTargetCase& c = GetParam();
  const std::string target = P("target");
  if (c.MakeCharDevice) {
    if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
    ASSERT_EQ(::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);  // /dev/null's numbers
  } else {
    ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
  }
  std::vector<std::string> script;
  for (const std::string& arg : c.Script) script.push_back(arg == "@" ? target : arg);
  EXPECT_EQ(Run(script), c.Status) << err_;
  std::string expected = c.Stderr;
  if (const size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, target);
  EXPECT_NE(err_.find(expected), std::string::npos) << err_;
  const std::vector<std::string> names = {"target", "stdout", "stderr", "tree"};
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_NE(std::find(names.begin(), names.end(), entry.path().filename().string()), names.end())
        << "nothing made beside the target: " << entry.path();
  }
  EXPECT_EQ(FilesLeft(), 2);
}

constexpr const char* kNotAFile = "不能写入 \"@\": 它不是普通文件";

INSTANTIATE_TEST_SUITE_P(
    Targets, WriteTargetTest,
    ::testing::Values(TTargetCase{"LogFileOnAPipe", {"-logfile", "o", "@", "-run"}, false, 1, kNotAFile},
                      TTargetCase{"SavedLogOnAPipe", {"-run", "-savelog", "o", "@"}, false, 1, kNotAFile},
                      TTargetCase{"ExportOnAPipe", {"-run", "-exportresults", "t", "@"}, false, 1, kNotAFile},
                      TTargetCase{"CatalogueOnAPipe", {"-run", "-createcatfile", "a", "f", "l", "@"}, false, 1,
                                  kNotAFile},
                      TTargetCase{"ExportOnACharacterDevice", {"-run", "-exportresults", "t", "@"}, true, 0, ""},
                      TTargetCase{"LogFileOnACharacterDevice", {"-logfile", "o", "@", "-run"}, true, 0, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
