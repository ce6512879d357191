#pragma once
// Stack traces with function names and source lines, read from the program's own debug
// information by GCC's libbacktrace. Capturing and the *Safe functions are
// async-signal-safe once PrepareStackTraces has run: they neither allocate nor lock.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace tw {

inline constexpr size_t kMaxStackFrames = 64;

struct TStackFrames {
  uintptr_t Pc[kMaxStackFrames] = {};
  size_t Count = 0;
  uint64_t RecordedAt = 0;  // seconds since 1970 (UTC) when the stack was recorded
};

// Creates the reader's state and reads the debug information once, so that a crash
// later needs neither memory nor locks. Call early on the main thread.
void PrepareStackTraces();

// The calling thread's stack, innermost first, leaving out `skip` frames besides this one.
void CaptureStack(TStackFrames& frames, int skip);

// The stack recorded when the exception object at `thrownObject` was thrown on this thread;
// false when this thread's last throw was another object (or nothing was recorded).
bool StackOfThrow(const void* thrownObject, TStackFrames& frames);
// The thrown object of the exception held by an exception_ptr (its storage, as the throw saw it).
const void* ThrownObjectOf(const std::exception_ptr& exception);

// One line per frame: "#1  tw::Foo::Bar() at src/foo.cpp:42 [0x5581c2a3b4c5] in twinsift".
std::vector<std::string> SymbolizeStack(const TStackFrames& frames);

// Writes the frames as SymbolizeStack would, without allocating (C++ names shortened to
// their qualified name when they are simple, else left mangled), to fd1 and fd2 (-1: none).
void WriteStackSafe(int fd1, int fd2, const TStackFrames& frames);

// A readable form of a mangled C++ name; as it is when it is not one.
std::string Demangle(const char* mangled);

}  // namespace tw
