// The console program speaks its user's language: the system's, the stored setting's or
// the one asked for with -lang; it prints its usage when asked for help; and a crash ends
// in the exception report on standard error and in a file, with exit status 1.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "e2e/process_files.h"

namespace {

namespace fs = std::filesystem;
using tw::testing::Quote;
using tw::testing::ReadAll;
using tw::testing::WriteAll;

class ConsoleLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = tw::testing::TwinsiftProgram();
    ASSERT_TRUE(fs::exists(program_)) << "twinsift not built at " << program_;
    ASSERT_TRUE(temp_.Ok());
    dir_ = temp_.Path();
    fs::create_directories(dir_ / "config");
  }

  // Runs the program with only the given locale variables set and its settings, state and
  // home in the test's folder.
  int Run(const std::string& environment, const std::vector<std::string>& args) {
    std::string command = "env -u LC_ALL -u LC_MESSAGES -u LANG -u LANGUAGE -u TWINSIFT_CRASH_TEST HOME=" +
                          Quote(dir_.string()) + " XDG_CONFIG_HOME=" + Quote((dir_ / "config").string()) +
                          " XDG_STATE_HOME=" + Quote((dir_ / "state").string()) + " " + environment + " " +
                          Quote(program_.string());
    for (const std::string& arg : args) command += " " + Quote(arg);
    command += " </dev/null >" + Quote((dir_ / "stdout").string()) + " 2>" + Quote((dir_ / "stderr").string());
    const int status = std::system(command.c_str());
    out_ = ReadAll(dir_ / "stdout");
    err_ = ReadAll(dir_ / "stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path program_;
  tw::testing::TTempFolder temp_{"tw_e2e_lang"};
  fs::path dir_;
  std::string out_;
  std::string err_;
};

constexpr const char* kEnglishUsage = "Usage: twinsift";
constexpr const char* kChineseUsage = "用法: twinsift";

TEST_F(ConsoleLanguageTest, HelpIsPrintedInTheLanguageChosen) {
  struct Case {
    const char* Environment;
    std::vector<std::string> Args;
    const char* Usage;
  };
  const Case cases[] = {
      {"LANG=en_US.UTF-8", {"--help"}, kEnglishUsage},
      {"LANG=en_GB.UTF-8", {"-h"}, kEnglishUsage},
      {"LANG=C", {"-?"}, kEnglishUsage},
      {"LANG=zh_CN.UTF-8", {"--help"}, kChineseUsage},
      {"LANG=zh_CN.UTF-8", {"help"}, kChineseUsage},
      {"LANG=zh_CN.UTF-8", {}, kChineseUsage},
      {"LANG=en_US.UTF-8 LC_ALL=zh_CN.UTF-8", {"-h"}, kChineseUsage},
      {"LANG=en_US.UTF-8 LC_MESSAGES=zh_TW.UTF-8", {"-h"}, kChineseUsage},  // no file: built-in
      {"LANG=de_DE.UTF-8", {"-h"}, kChineseUsage},                           // no German file
      {"LANG=zh_CN.UTF-8", {"-lang", "en", "-h"}, kEnglishUsage},
      {"LANG=zh_CN.UTF-8", {"-lang", "\"en\"", "-h"}, kEnglishUsage},
      {"LANG=en_US.UTF-8", {"-lang", "zh", "--help"}, kChineseUsage},
      {"LANG=en_US.UTF-8", {"-lang", "\"zh\"", "--help"}, kChineseUsage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Environment + std::string(" ") + (c.Args.empty() ? "" : c.Args.front()));
    EXPECT_EQ(Run(c.Environment, c.Args), 0) << err_;
    EXPECT_EQ(out_.rfind(c.Usage, 0), 0u) << out_;
    EXPECT_EQ(out_.find('\r'), std::string::npos);
    EXPECT_EQ(err_, "");
  }
}

TEST_F(ConsoleLanguageTest, ErrorsAreInTheUsersLanguage) {
  // The message box goes where the console shows boxes; the closing line to standard error.
  EXPECT_EQ(Run("LANG=en_US.UTF-8", {"-bogus"}), 1);
  EXPECT_NE((out_ + err_).find("Error: Unknown command: \"bogus\""), std::string::npos) << out_ << err_;
  EXPECT_NE(err_.find("twinsift: the script stopped"), std::string::npos) << err_;
  // The run before saved its language, which would win over LANG.
  fs::remove_all(dir_ / "config");
  EXPECT_EQ(Run("LANG=zh_CN.UTF-8", {"-bogus"}), 1);
  EXPECT_NE((out_ + err_).find("错误: 未知命令行命令: \"bogus\""), std::string::npos) << out_ << err_;
}

TEST_F(ConsoleLanguageTest, StoredSettingComesBeforeTheSystemLanguage) {
  std::ofstream(dir_ / "config/twinsift-pro/user.reg", std::ios::binary);
  fs::create_directories(dir_ / "config/twinsift-pro");
  std::ofstream(dir_ / "config/twinsift-pro/user.reg", std::ios::binary)
      << "Windows Registry Editor Version 5.00\r\n\r\n"
         "[HKEY_CURRENT_USER\\Software\\Quillmoor\\Twinsift Pro]\r\n"
         "\"Comm_Language\"=dword:00000409\r\n";
  EXPECT_EQ(Run("LANG=zh_CN.UTF-8", {"-h"}), 0);
  EXPECT_EQ(out_.rfind(kEnglishUsage, 0), 0u) << out_;
  EXPECT_EQ(Run("LANG=en_US.UTF-8", {"-lang", "zh", "-h"}), 0);
  EXPECT_EQ(out_.rfind(kChineseUsage, 0), 0u) << out_;
}

TEST_F(ConsoleLanguageTest, CrashInAWorkerThreadEndsInTheReport) {
  const std::pair<const char*, const char*> cases[] = {
      {"segv", "Exception of class SIGSEGV"},
      {"throw", "Exception of class std::logic_error"},
      {"abort", "Exception of class SIGABRT"},
  };
  for (const auto& [kind, heading] : cases) {
    SCOPED_TRACE(kind);
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps memory faults to itself and reports them its own way.
    if (std::string(kind) == "segv") continue;
#endif
    fs::remove_all(dir_ / "state");
    EXPECT_EQ(Run(std::string("LANG=en_US.UTF-8 TWINSIFT_CRASH_TEST=") + kind, {"-execmode", "p"}), 1);
    EXPECT_NE(err_.find(heading), std::string::npos) << err_;
    EXPECT_NE(err_.find("CrashTestWorkerFault"), std::string::npos) << err_;
    std::string saved;
    for (const auto& entry : fs::directory_iterator(dir_ / "state/twinsift-pro")) saved += ReadAll(entry.path());
    EXPECT_NE(saved.find(heading), std::string::npos) << saved;
    EXPECT_NE(saved.find("CrashTestWorkerFault"), std::string::npos) << saved;
  }
}

}  // namespace
