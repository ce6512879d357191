#include "platform/stack_trace.h"

#include <backtrace.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/safe_writer.h"

namespace tw {

namespace {

void IgnoreError(void*, const char*, int) {}

backtrace_state* State() {
  // Threaded: several threads may crash or throw at once.
  static backtrace_state* const state = backtrace_create_state(nullptr, 1, IgnoreError, nullptr);
  return state;
}

int CollectPc(void* data, uintptr_t pc) {
  auto* frames = static_cast<TStackFrames*>(data);
  if (frames->Count >= kMaxStackFrames) return 1;
  if (pc == UINTPTR_MAX) return 0;  // the unwinder's end mark, not a frame
  frames->Pc[frames->Count++] = pc;
  return 0;
}

thread_local TStackFrames tLastThrow;
thread_local const void* tLastThrown = nullptr;

struct TFrameInfo {
  const char* Function = nullptr;
  const char* File = nullptr;
  int Line = 0;
  const char* Symbol = nullptr;
  uintptr_t SymbolStart = 0;
};

// libbacktrace calls back once per inlined level, innermost first: the first call names
// the code at pc, which is what a reader of a crash wants.
int TakeFirstFrame(void* data, uintptr_t, const char* file, int line, const char* function) {
  auto* info = static_cast<TFrameInfo*>(data);
  if (info->Function == nullptr && function != nullptr) {
    info->Function = function;
    info->File = file;
    info->Line = line;
  }
  return 1;
}

void TakeSymbol(void* data, uintptr_t, const char* name, uintptr_t start, uintptr_t) {
  auto* info = static_cast<TFrameInfo*>(data);
  info->Symbol = name;
  info->SymbolStart = start;
}

TFrameInfo Describe(uintptr_t pc) {
  TFrameInfo info;
  backtrace_pcinfo(State(), pc, TakeFirstFrame, IgnoreError, &info);
  if (info.Function == nullptr) backtrace_syminfo(State(), pc, TakeSymbol, IgnoreError, &info);
  return info;
}

const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? path : slash + 1;
}

// ---- allocation-free shortening of Itanium C++ names, for the signal handler

struct TNameCursor {
  const char* p;
};

// <source-name> ::= <length> <identifier>; false when the text is not one.
bool SourceName(TNameCursor& c, const char*& name, size_t& length) {
  if (*c.p < '1' || *c.p > '9') return false;
  size_t n = 0;
  while (*c.p >= '0' && *c.p <= '9') n = n * 10 + static_cast<size_t>(*c.p++ - '0');
  if (n > std::strlen(c.p)) return false;
  name = c.p;
  length = n;
  c.p += n;
  return true;
}

void PutName(TSafeWriter& out, const char* name, size_t length) {
  static constexpr char kAnonymous[] = "_GLOBAL__N_1";
  if (length == sizeof(kAnonymous) - 1 && std::strncmp(name, kAnonymous, length) == 0) {
    out.Text("(anonymous namespace)");
  } else {
    out.Text(name, length);
  }
}

// "_ZN2tw3FooEv" -> "tw::Foo()". Templates, operators and the like are left to the
// caller's fallback (the mangled name), since reading them needs a real demangler.
bool WriteShortName(TSafeWriter& out, const char* mangled) {
  if (std::strncmp(mangled, "_Z", 2) != 0) return false;
  TNameCursor c{mangled + 2};
  if (*c.p == 'L') ++c.p;
  const char* name = nullptr;
  size_t length = 0;
  if (*c.p != 'N') {
    if (!SourceName(c, name, length)) return false;
    PutName(out, name, length);
    out.Text("()");
    return true;
  }
  ++c.p;
  while (*c.p == 'r' || *c.p == 'V' || *c.p == 'K' || *c.p == 'R' || *c.p == 'O') ++c.p;
  // Validate first, write second: a half-written name helps nobody.
  TNameCursor check = c;
  int parts = 0;
  while (*check.p != 'E') {
    if (std::strncmp(check.p, "St", 2) == 0 && parts == 0) {
      check.p += 2;
      continue;
    }
    if ((check.p[0] == 'C' || check.p[0] == 'D') && check.p[1] >= '0' && check.p[1] <= '4' && parts > 0) {
      check.p += 2;
      ++parts;
      continue;
    }
    if (!SourceName(check, name, length)) return false;
    ++parts;
  }
  if (parts == 0) return false;
  const char* last = nullptr;
  size_t lastLength = 0;
  bool first = true;
  if (std::strncmp(c.p, "St", 2) == 0) {
    out.Text("std");
    c.p += 2;
    first = false;
  }
  while (*c.p != 'E') {
    if (!first) out.Text("::");
    first = false;
    if (c.p[0] == 'C' || c.p[0] == 'D') {
      if (c.p[0] == 'D') out.Char('~');
      out.Text(last, lastLength);
      c.p += 2;
      continue;
    }
    SourceName(c, name, length);
    PutName(out, name, length);
    last = name;
    lastLength = length;
  }
  out.Text("()");
  return true;
}

void WriteNamedFrame(TSafeWriter& out, size_t index, uintptr_t pc) {
  const TFrameInfo info = Describe(pc);
  out.Char('#').Dec(index).Text("  ");
  const char* name = info.Function != nullptr ? info.Function : info.Symbol;
  if (name == nullptr) {
    out.Text("??");
  } else if (!WriteShortName(out, name)) {
    out.Text(name);
  }
  if (info.Function != nullptr && info.File != nullptr) out.Text(" at ").Text(info.File).Char(':').Dec(static_cast<uint64_t>(info.Line));
  if (info.Function == nullptr && info.Symbol != nullptr) out.Text(" + ").Dec(pc - info.SymbolStart);
  out.Text(" [0x").Hex(pc, 16).Text("]\n");
}

// ---- where the modules lie, noted at start, for frames written without names

struct TModule {
  uintptr_t Start = 0;
  uintptr_t End = 0;
  uintptr_t Bias = 0;  // what addr2line wants subtracted
  char Name[64] = {};
};

constexpr size_t kMaxModules = 256;
// Written by PrepareStackTraces before the crash handlers exist; read by them. Modules
// loaded later (plug-ins) are not in it: their frames then carry the address alone.
TModule gModules[kMaxModules];
std::atomic<size_t> gModuleCount{0};

int NoteModule(dl_phdr_info* info, size_t, void* data) {
  size_t& count = *static_cast<size_t*>(data);
  if (count >= kMaxModules) return 1;
  TModule& module = gModules[count];
  module.Start = UINTPTR_MAX;
  module.End = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD) continue;
    const uintptr_t start = info->dlpi_addr + header.p_vaddr;
    if (start < module.Start) module.Start = start;
    if (start + header.p_memsz > module.End) module.End = start + header.p_memsz;
  }
  if (module.End == 0) return 0;
  module.Bias = info->dlpi_addr;
  // The program itself comes without a name.
  const char* path = info->dlpi_name != nullptr && info->dlpi_name[0] != '\0' ? info->dlpi_name : program_invocation_name;
  const char* name = BaseName(path != nullptr ? path : "?");
  const size_t length = std::min(std::strlen(name), sizeof module.Name - 1);
  std::memcpy(module.Name, name, length);
  module.Name[length] = '\0';
  ++count;
  return 0;
}

void NoteModules() {
  gModuleCount.store(0, std::memory_order_release);
  size_t count = 0;
  ::dl_iterate_phdr(NoteModule, &count);
  gModuleCount.store(count, std::memory_order_release);
}

const TModule* ModuleAt(uintptr_t pc) {
  const size_t count = gModuleCount.load(std::memory_order_acquire);
  for (size_t i = 0; i < count; ++i) {
    if (pc >= gModules[i].Start && pc < gModules[i].End) return &gModules[i];
  }
  return nullptr;
}

void WriteRawFrame(TSafeWriter& out, size_t index, uintptr_t pc) {
  out.Char('#').Dec(index).Text("  ?? [0x").Hex(pc, 16).Char(']');
  if (const TModule* module = ModuleAt(pc); module != nullptr) {
    out.Text(" in ").Text(module->Name).Text("+0x").Hex(pc - module->Bias, 1);
  }
  out.Char('\n');
}

// ---- naming the frames in a child process

// Lets tests make the child fail: TW_STACK_CHILD_TEST=hang or =exit. Read at preparation,
// since the environment is not safe to read in a signal handler.
enum EChildTestHook : int { hkNone, hkHang, hkExit };
std::atomic<int> gChildTestHook{hkNone};

int ReadChildTestHook() {
  const char* hook = std::getenv("TW_STACK_CHILD_TEST");
  if (hook == nullptr) return hkNone;
  if (std::strcmp(hook, "hang") == 0) return hkHang;
  if (std::strcmp(hook, "exit") == 0) return hkExit;
  return hkNone;
}

// The child is a single-threaded copy of the crashed process: whatever locks other threads
// held stay held, but nothing else competes for memory or the reader's state.
[[noreturn]] void NameFramesInChild(int out, pid_t parent, const TStackFrames& frames) {
  // A fault while reading the debug information ends the child at once; the crash
  // handler it inherited would wait for ever, as a report is already being written.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE}) ::sigaction(signal, &fallback, nullptr);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(2);
  switch (gChildTestHook.load(std::memory_order_relaxed)) {
    case hkHang:
      for (;;) ::pause();
    case hkExit: ::_exit(0);
    default: break;
  }
  for (size_t i = 0; i < frames.Count; ++i) {
    // One write per line: what reached the parent is whole even if a later frame hangs.
    TSafeWriter line(out);
    WriteNamedFrame(line, i, frames.Pc[i]);
  }
  ::_exit(0);
}

int64_t MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Passes the child's text on line by line as it arrives. One crash is reported at a time,
// so one buffer serves.
class TLineRelay {
 public:
  TLineRelay(int fd1, int fd2) : fd1_(fd1), fd2_(fd2) {}

  // Reads `from` until its end (true) or until the deadline or an error (false).
  bool RelayUntilEnd(int from, int64_t deadlineMs) {
    for (;;) {
      const int64_t left = deadlineMs - MonotonicMs();
      if (left <= 0) return false;
      pollfd wanted{from, POLLIN, 0};
      const int ready = ::poll(&wanted, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      if (used_ == sizeof buffer_) PassOn(used_);  // a line longer than the buffer goes in pieces
      const ssize_t n = ::read(from, buffer_ + used_, sizeof buffer_ - used_);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      used_ += static_cast<size_t>(n);
      size_t whole = used_;
      while (whole > 0 && buffer_[whole - 1] != '\n') --whole;
      PassOn(whole);
    }
  }

  size_t Lines() const { return lines_; }
  // True when a line was passed on in part and never finished.
  bool MidLine() const { return midLine_; }

 private:
  void PassOn(size_t length) {
    if (length == 0) return;
    {
      TSafeWriter out(fd1_, fd2_);
      out.Text(buffer_, length);
    }
    for (size_t i = 0; i < length; ++i) lines_ += buffer_[i] == '\n' ? 1 : 0;
    midLine_ = buffer_[length - 1] != '\n';
    std::memmove(buffer_, buffer_ + length, used_ - length);
    used_ -= length;
  }

  int fd1_;
  int fd2_;
  size_t lines_ = 0;
  bool midLine_ = false;
  size_t used_ = 0;
  static char buffer_[16384];
};

char TLineRelay::buffer_[16384];

// Waits for the child to end, killing it first when it has not finished in time.
void EndChild(pid_t child, bool finished) {
  if (!finished) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void PrepareStackTraces() {
  // Only what a crash cannot do safely itself: the reader's state and the unwinder's first
  // run both allocate. The debug information is read when a name is first wanted, which for
  // a fatal signal happens in a child process (WriteNamedStackSafe).
  State();
  TStackFrames frames;
  CaptureStack(frames, 0);
  NoteModules();
  gChildTestHook.store(ReadChildTestHook(), std::memory_order_relaxed);
}

// Not inlined: the frames to skip are counted from here.
__attribute__((noinline)) void CaptureStack(TStackFrames& frames, int skip) {
  frames.Count = 0;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  frames.RecordedAt = static_cast<uint64_t>(now.tv_sec);
  backtrace_simple(State(), skip + 1, CollectPc, IgnoreError, &frames);
}

namespace detail {

// Called by the throw hook below for every exception thrown by this program or its libraries.
__attribute__((noinline)) void RecordThrow(const void* thrownObject) {
  CaptureStack(tLastThrow, 2);
  tLastThrown = thrownObject;
}

}  // namespace detail

bool StackOfThrow(const void* thrownObject, TStackFrames& frames) {
  if (thrownObject == nullptr || thrownObject != tLastThrown) return false;
  frames = tLastThrow;
  return true;
}

const void* ThrownObjectOf(const std::exception_ptr& exception) {
  // libstdc++ keeps one pointer: the thrown object itself, as __cxa_throw received it.
  static_assert(sizeof(std::exception_ptr) == sizeof(void*));
  const void* object = nullptr;
  std::memcpy(&object, static_cast<const void*>(&exception), sizeof object);
  return object;
}

std::string Demangle(const char* mangled) {
  if (mangled == nullptr) return {};
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                       &std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

std::vector<std::string> SymbolizeStack(const TStackFrames& frames) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < frames.Count; ++i) {
    const uintptr_t pc = frames.Pc[i];
    const TFrameInfo info = Describe(pc);
    char address[32];
    std::snprintf(address, sizeof address, "0x%016llx", static_cast<unsigned long long>(pc));
    std::string line = "#" + std::to_string(i) + "  ";
    if (info.Function != nullptr) {
      line += Demangle(info.Function);
      if (info.File != nullptr) line += " at " + std::string(info.File) + ":" + std::to_string(info.Line);
    } else if (info.Symbol != nullptr) {
      line += Demangle(info.Symbol) + " + " + std::to_string(pc - info.SymbolStart);
    } else {
      line += "??";
    }
    line += " [" + std::string(address) + "]";
    Dl_info module{};
    if (::dladdr(reinterpret_cast<void*>(pc), &module) != 0 && module.dli_fname != nullptr) {
      line += " in " + std::string(BaseName(module.dli_fname));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

void WriteStackSafe(int fd1, int fd2, const TStackFrames& frames) {
  TSafeWriter out(fd1, fd2);
  for (size_t i = 0; i < frames.Count; ++i) WriteNamedFrame(out, i, frames.Pc[i]);
}

void WriteRawStackSafe(int fd1, int fd2, const TStackFrames& frames, size_t first) {
  TSafeWriter out(fd1, fd2);
  for (size_t i = first; i < frames.Count; ++i) WriteRawFrame(out, i, frames.Pc[i]);
}

void WriteNamedStackSafe(int fd1, int fd2, const TStackFrames& frames, int timeoutMs) {
  const int64_t deadline = MonotonicMs() + timeoutMs;
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) {
    WriteRawStackSafe(fd1, fd2, frames, 0);
    return;
  }
  const pid_t parent = ::getpid();
  // Not fork: that runs the atfork handlers, which may lock and allocate.
  const pid_t child = ::_Fork();
  if (child == 0) {
    ::close(pipe[0]);
    NameFramesInChild(pipe[1], parent, frames);
  }
  ::close(pipe[1]);
  TLineRelay relay(fd1, fd2);
  if (child > 0) EndChild(child, relay.RelayUntilEnd(pipe[0], deadline));
  ::close(pipe[0]);
  if (relay.Lines() >= frames.Count) return;
  if (relay.MidLine()) {
    TSafeWriter out(fd1, fd2);
    out.Char('\n');
  }
  WriteRawStackSafe(fd1, fd2, frames, relay.Lines());
}

}  // namespace tw

// Every throw passes here first, so a report made after the exception was caught can still
// show where it was thrown: the stack is recorded, then the runtime's own routine runs.
namespace __cxxabiv1 {
extern "C" void __cxa_throw(void* thrownObject, std::type_info* type, void (*destructor)(void*)) {
  using TThrow = void (*)(void*, std::type_info*, void (*)(void*));
  static const TThrow real = reinterpret_cast<TThrow>(::dlsym(RTLD_NEXT, "__cxa_throw"));
  if (real == nullptr) std::abort();
  tw::detail::RecordThrow(thrownObject);
  real(thrownObject, type, destructor);
  __builtin_unreachable();
}
}  // namespace __cxxabiv1
