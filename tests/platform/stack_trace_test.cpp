// Naming a crashed program's frames in a child process: the names when the child manages,
// the bare addresses (with module and offset) when it hangs or gives up, and never a child
// left behind.
#include "platform/stack_trace.h"

#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace tw {
namespace {

// Where the test's stack is recorded; named so the output can be searched for it.
__attribute__((noinline)) void RecordStackForNaming(TStackFrames& frames) {
  CaptureStack(frames, 0);
  asm volatile("");  // keeps the call above from becoming a tail call
}

// An output the test can read back, as the crash report's file would be.
class TMemoryOutput {
 public:
  TMemoryOutput() : fd_(::memfd_create("stack", MFD_CLOEXEC)) {}
  ~TMemoryOutput() {
    if (fd_ >= 0) ::close(fd_);
  }
  TMemoryOutput(const TMemoryOutput&) = delete;
  TMemoryOutput& operator=(const TMemoryOutput&) = delete;

  int Fd() const { return fd_; }
  std::string Text() const {
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
      if (n <= 0) return text;
      text.append(buffer, static_cast<size_t>(n));
      at += n;
    }
  }

 private:
  int fd_;
};

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line a frame gets without its name: its address, and where addr2line finds it.
std::string RawLine(size_t index, uintptr_t pc) {
  char line[160];
  std::snprintf(line, sizeof line, "#%zu  ?? [0x%016llx]", index, static_cast<unsigned long long>(pc));
  std::string expected = line;
  Dl_info module{};
  if (::dladdr(reinterpret_cast<void*>(pc), &module) != 0 && module.dli_fname != nullptr) {
    const std::string path = module.dli_fname;
    std::snprintf(line, sizeof line, "+0x%llx",
                  static_cast<unsigned long long>(pc - reinterpret_cast<uintptr_t>(module.dli_fbase)));
    expected += " in " + path.substr(path.rfind('/') + 1) + line;
  }
  return expected;
}

bool ReadAt(int fd, uint64_t at, void* out, size_t size) {
  return ::pread(fd, out, size, static_cast<off_t>(at)) == static_cast<ssize_t>(size);
}

// Whether this test program carries DWARF line tables, read from its section headers: the
// names of frames come from them, and a build (or a strip) without them has none to give.
bool HasLineTables() {
  const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  Elf64_Ehdr header{};
  Elf64_Shdr namesSection{};
  std::string names;
  const bool readable = ReadAt(fd, 0, &header, sizeof header) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
                        header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_shentsize == sizeof(Elf64_Shdr) &&
                        header.e_shstrndx < header.e_shnum &&
                        ReadAt(fd, header.e_shoff + header.e_shstrndx * sizeof(Elf64_Shdr), &namesSection,
                               sizeof namesSection) &&
                        namesSection.sh_size < (1u << 20);
  if (readable) {
    names.resize(namesSection.sh_size);
    if (!ReadAt(fd, namesSection.sh_offset, names.data(), names.size())) names.clear();
  }
  bool found = false;
  for (uint16_t i = 0; readable && !names.empty() && !found && i < header.e_shnum; ++i) {
    Elf64_Shdr section{};
    found = ReadAt(fd, header.e_shoff + i * sizeof(Elf64_Shdr), &section, sizeof section) &&
            section.sh_name < names.size() && std::strcmp(names.c_str() + section.sh_name, ".debug_line") == 0;
  }
  ::close(fd);
  return found;
}

bool ChildLeftBehind() {
  int status = 0;
  return !(::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD);
}

class NamedStackTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ::unsetenv("TW_STACK_CHILD_TEST");
    PrepareStackTraces();
  }

  // Records a stack here and has it named into two outputs, which must agree line for line.
  void NameStack(int timeoutMs) {
    PrepareStackTraces();
    RecordStackForNaming(frames_);
    ASSERT_GT(frames_.Count, 2u);
    TMemoryOutput first;
    TMemoryOutput second;
    WriteNamedStackSafe(first.Fd(), second.Fd(), frames_, timeoutMs);
    text_ = first.Text();
    EXPECT_EQ(text_, second.Text());
    lines_ = LinesOf(text_);
    ASSERT_EQ(lines_.size(), frames_.Count) << text_;
  }

  TStackFrames frames_;
  std::string text_;
  std::vector<std::string> lines_;
};

TEST_F(NamedStackTest, ChildNamesEveryFrameOnBothOutputs) {
  if (!HasLineTables()) GTEST_SKIP() << "this test program has no .debug_line section (built without -g or stripped)";
  // The limit is only reached by a child that hangs, which this one must not.
  ASSERT_NO_FATAL_FAILURE(NameStack(120000));
  EXPECT_TRUE(lines_[0].starts_with("#0  RecordStackForNaming at ")) << text_;
  EXPECT_NE(lines_[0].find("stack_trace_test.cpp:"), std::string::npos) << text_;
  for (size_t i = 0; i < lines_.size(); ++i) {
    EXPECT_TRUE(lines_[i].starts_with("#" + std::to_string(i) + "  ")) << lines_[i];
    char address[32];
    std::snprintf(address, sizeof address, "[0x%016llx]", static_cast<unsigned long long>(frames_.Pc[i]));
    EXPECT_NE(lines_[i].find(address), std::string::npos) << lines_[i];
  }
  EXPECT_FALSE(ChildLeftBehind());
}

TEST_F(NamedStackTest, ChildThatFailsLeavesTheAddressesWithModuleAndOffset) {
  struct Case {
    const char* Hook;
    int TimeoutMs;
  };
  // A hanging child is only ended by the limit, so it is short here; one that exits early
  // must not have to wait for it.
  const Case cases[] = {{"hang", 300}, {"exit", 120000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Hook);
    ::setenv("TW_STACK_CHILD_TEST", c.Hook, 1);
    ASSERT_NO_FATAL_FAILURE(NameStack(c.TimeoutMs));
    for (size_t i = 0; i < lines_.size(); ++i) EXPECT_EQ(lines_[i], RawLine(i, frames_.Pc[i]));
    // The frame in this test's own program is found in it, not just an address.
    EXPECT_NE(lines_[0].find(" in test_platform+0x"), std::string::npos) << text_;
    EXPECT_FALSE(ChildLeftBehind());
  }
}

}  // namespace
}  // namespace tw
