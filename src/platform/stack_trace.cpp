#include "platform/stack_trace.h"

#include <backtrace.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <time.h>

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

}  // namespace

void PrepareStackTraces() {
  // Reading the debug information of every loaded module happens on first use; do it now,
  // while allocating and locking are still allowed.
  TStackFrames frames;
  CaptureStack(frames, 0);
  for (size_t i = 0; i < frames.Count; ++i) Describe(frames.Pc[i]);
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
  for (size_t i = 0; i < frames.Count; ++i) {
    const uintptr_t pc = frames.Pc[i];
    const TFrameInfo info = Describe(pc);
    out.Char('#').Dec(i).Text("  ");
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
