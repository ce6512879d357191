#pragma once
// Stack traces with function names and source lines, read from the program's own debug
// information by GCC's libbacktrace. Once PrepareStackTraces has run, CaptureStack,
// WriteRawStackSafe and WriteNamedStackSafe are async-signal-safe: they neither allocate
// nor lock. Reading the debug information (first name wanted) allocates and takes the
// loader's lock, so a signal handler leaves it to a child process.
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

// Creates the reader's state, runs the unwinder once and notes where each loaded module
// lies, so that capturing a stack later needs neither memory nor locks. Reads no debug
// information. Call early on the main thread; cheap.
void PrepareStackTraces();

// The calling thread's stack, innermost first, leaving out `skip` frames besides this one.
void CaptureStack(TStackFrames& frames, int skip);

// The stack recorded when the exception object at `thrownObject` was thrown on this thread;
// false when this thread's last throw was another object (or nothing was recorded).
bool StackOfThrow(const void* thrownObject, TStackFrames& frames);
// The thrown object of the exception held by an exception_ptr (its storage, as the throw saw it).
const void* ThrownObjectOf(const std::exception_ptr& exception);

// One line per frame: "#1  tw::Foo::Bar() at src/foo.cpp:42 [0x5581c2a3b4c5] in twinsift".
// The first call reads the debug information; not for signal handlers.
std::vector<std::string> SymbolizeStack(const TStackFrames& frames);

// Writes the frames as SymbolizeStack would, without malloc (C++ names shortened to their
// qualified name when they are simple, else left mangled), to fd1 and fd2 (-1: none).
// The first call reads the debug information (memory from mmap, the loader's lock): safe
// only where no other thread can hold that lock, as in a freshly forked child.
void WriteStackSafe(int fd1, int fd2, const TStackFrames& frames);

// The frames from `first` on without names: "#3  ?? [0x000055d0c0a3b4c5] in twinsift+0x3b4c5"
// (the module and the offset for addr2line when the module was loaded before
// PrepareStackTraces last ran).
void WriteRawStackSafe(int fd1, int fd2, const TStackFrames& frames, size_t first = 0);

// Writes the frames as WriteStackSafe would, named by a child process so that this one takes
// no lock; what the child has not named within timeoutMs (it may wait for ever on a lock a
// crashed thread held) is written raw. The child is ended and reaped before this returns.
// For a signal handler: one call at a time.
void WriteNamedStackSafe(int fd1, int fd2, const TStackFrames& frames, int timeoutMs);

// A readable form of a mangled C++ name; as it is when it is not one.
std::string Demangle(const char* mangled);

}  // namespace tw
