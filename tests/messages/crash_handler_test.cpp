// A worker thread that crashes ends the program with the report: its class, the system's
// state and the stack of the failing thread, on standard error and in a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/temp_folder.h"
#include "messages/crash_handler.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// The crashes, each in a function of its own name so the report can be searched for it.
__attribute__((noinline)) void CrashWorkerByBadAddress() {
  volatile uintptr_t nowhere = 16;
  *reinterpret_cast<volatile int*>(nowhere) = 1;
}
__attribute__((noinline)) void CrashWorkerByThrowing() { throw std::runtime_error("nobody catches this"); }
__attribute__((noinline)) void CrashWorkerByAborting() { std::abort(); }

bool RunsUnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#else
  return false;
#endif
}

class CrashHandlerDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test's child runs this again in a process of its own: it takes the
    // parent's folder from the environment.
    if (const char* inherited = std::getenv("TW_CRASH_TEST_DIR"); inherited != nullptr) {
      dir_ = inherited;
      return;
    }
    // The reports go to a folder the handler has to make, inside one of the test's own.
    temp_.emplace("tw_crash");
    ASSERT_TRUE(temp_->Ok());
    dir_ = temp_->File("reports");
    ::setenv("TW_CRASH_TEST_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (temp_) ::unsetenv("TW_CRASH_TEST_DIR");
  }

  std::string SavedReport() const {
    std::string text;
    if (!fs::exists(dir_)) return text;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::ifstream in(entry.path(), std::ios::binary);
      text += std::string((std::istreambuf_iterator<char>(in)), {});
    }
    return text;
  }

  std::optional<testing::TTempFolder> temp_;  // in the parent only
  fs::path dir_;
};

TEST_F(CrashHandlerDeathTest, WorkerThreadCrashEndsInTheReportWithItsFunction) {
  struct Case {
    const char* Name;
    void (*Crash)();
    const char* Class;
    const char* Function;
  };
  const Case cases[] = {
      {"bad address", CrashWorkerByBadAddress, "SIGSEGV", "CrashWorkerByBadAddress"},
      {"uncaught exception", CrashWorkerByThrowing, "std::runtime_error", "CrashWorkerByThrowing"},
      {"abort", CrashWorkerByAborting, "SIGABRT", "CrashWorkerByAborting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The address sanitizer keeps memory faults to itself; its own report is the one then.
    if (RunsUnderAddressSanitizer() && c.Crash == CrashWorkerByBadAddress) continue;
    fs::remove_all(dir_);
    const std::string folder = dir_.string();
    const std::string pattern = std::string("Exception of class ") + c.Class + "(.|\n)*Free Memory: (.|\n)*" + c.Function;
    EXPECT_EXIT(
        {
          InstallCrashHandlers(folder);
          std::thread(c.Crash).join();
        },
        ::testing::ExitedWithCode(1), pattern);
    const std::string saved = SavedReport();
    EXPECT_NE(saved.find(std::string("Exception of class ") + c.Class), std::string::npos) << saved;
    EXPECT_NE(saved.find(c.Function), std::string::npos) << saved;
  }
}

// The frames are named by a child process; when that one gives up, the report still ends
// with every frame's address and the program still ends with exit code 1.
TEST_F(CrashHandlerDeathTest, CrashWhoseNamesCannotBeReadKeepsTheAddresses) {
  const std::string folder = dir_.string();
  fs::remove_all(dir_);
  ::setenv("TW_STACK_CHILD_TEST", "exit", 1);
  EXPECT_EXIT(
      {
        InstallCrashHandlers(folder);
        std::thread(CrashWorkerByAborting).join();
      },
      ::testing::ExitedWithCode(1),
      "Exception of class SIGABRT(.|\n)*Stack trace, generated [^\n]*\n#0  \\?\\? \\[0x[0-9a-f]{16}\\] in [^\n]+\\+0x[0-9a-f]+\n"
      "#1  \\?\\? ");
  ::unsetenv("TW_STACK_CHILD_TEST");
  const std::string saved = SavedReport();
  EXPECT_NE(saved.find("\n#0  ?? [0x"), std::string::npos) << saved;
  EXPECT_NE(saved.find(" in test_messages+0x"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("CrashWorkerByAborting"), std::string::npos) << saved;
}

}  // namespace
}  // namespace tw
