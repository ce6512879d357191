#include "messages/crash_handler.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <mutex>

#include "platform/file_io.h"
#include "platform/safe_writer.h"
#include "platform/stack_trace.h"

namespace tw {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// How long the process naming the frames may take; it reads the debug information of
// every module first. Past this it is taken to wait on a lock the crash left held.
constexpr int kNamingTimeoutMs = 5000;
// The handler's stack when the thread's own has overflowed. Naming the frames happens on
// it too, in the child, and libbacktrace's first read needs room.
constexpr size_t kAlternateStackSize = 256 * 1024;

// Filled once at installation; the signal handler only reads them.
char gFolder[4096];
char gDisplay[256];
std::atomic<bool> gReporting{false};
std::mutex gWriteMutex;

// The current time as "YYYY-MM-DD HH:MM:SS UTC", by arithmetic only.
void WriteUtcTime(TSafeWriter& out, uint64_t seconds) {
  const uint64_t days = seconds / 86400;
  const uint64_t rest = seconds % 86400;
  // Civil date from days since 1970-01-01 (proleptic Gregorian).
  const int64_t z = static_cast<int64_t>(days) + 719468;
  const int64_t era = z / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  auto two = [&](uint64_t v) { out.Char(static_cast<char>('0' + v / 10)).Char(static_cast<char>('0' + v % 10)); };
  out.Dec(static_cast<uint64_t>(year)).Char('-');
  two(static_cast<uint64_t>(month));
  out.Char('-');
  two(static_cast<uint64_t>(day));
  out.Char(' ');
  two(rest / 3600);
  out.Char(':');
  two(rest / 60 % 60);
  out.Char(':');
  two(rest % 60);
  out.Text(" UTC");
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

void WriteSignalMessage(TSafeWriter& out, int signal, const siginfo_t* info) {
  switch (signal) {
    case SIGSEGV:
    case SIGBUS:
      out.Text(signal == SIGSEGV ? "Invalid memory access" : "Bus error").Text(" at address 0x");
      out.Hex(reinterpret_cast<uintptr_t>(info != nullptr ? info->si_addr : nullptr), 1);
      break;
    case SIGFPE: out.Text("Arithmetic error (division by zero or overflow)"); break;
    case SIGILL: out.Text("Illegal instruction"); break;
    case SIGABRT: out.Text("The program was aborted"); break;
    default: out.Text("Fatal signal"); break;
  }
  out.Text(" (signal ").Dec(static_cast<uint64_t>(signal)).Text(").\n");
}

uintptr_t FaultingPc(const void* context) {
#if defined(__x86_64__)
  if (context != nullptr) return static_cast<uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  if (context != nullptr) return static_cast<uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.pc);
#endif
  return 0;
}

// The frames from the faulting instruction outwards; the handler's own frames go.
void DropHandlerFrames(TStackFrames& frames, uintptr_t pc) {
  size_t first = 0;
  while (first < frames.Count && frames.Pc[first] != pc) ++first;
  if (first == frames.Count) first = frames.Count > 1 ? 1 : 0;
  for (size_t i = first; i < frames.Count; ++i) frames.Pc[i - first] = frames.Pc[i];
  frames.Count -= first;
}

void WriteSystemLines(TSafeWriter& out) {
  utsname names{};
  if (::uname(&names) == 0) {
    out.Text("System: ").Text(names.sysname).Char(' ').Text(names.release).Char(' ').Text(names.version);
    out.Text(", ").Text(names.machine).Char('\n');
  }
  struct sysinfo info {};
  if (::sysinfo(&info) == 0) {
    const uint64_t unit = info.mem_unit;
    out.Text("Free Memory: ").Dec(info.freeram * unit / 1024).Text(" of ").Dec(info.totalram * unit / 1024);
    out.Text(" kiB; Swapfile: ").Dec(info.freeswap * unit / 1048576).Text(" of ").Dec(info.totalswap * unit / 1048576);
    out.Text(" MiB\n");
  }
  out.Text("Display: ").Text(gDisplay).Char('\n');
}

// Creates the report folder and opens "<folder>twinsift-crash-<time>-<pid>.txt.part";
// the name without ".part" is left in finalPath. -1 when that fails.
int OpenReportFile(char* partPath, char* finalPath, size_t size, uint64_t now) {
  if (gFolder[0] == '\0') return -1;
  // mkdir -p, one level at a time, on a copy of the folder.
  char folder[sizeof gFolder];
  std::memcpy(folder, gFolder, sizeof folder);
  for (char* p = folder + 1; *p != '\0'; ++p) {
    if (*p != '/') continue;
    *p = '\0';
    ::mkdir(folder, 0700);
    *p = '/';
  }
  // A name built by hand: snprintf is not on the list of async-signal-safe functions.
  size_t n = 0;
  auto put = [&](const char* text) {
    while (*text != '\0' && n + 6 < size) finalPath[n++] = *text++;
  };
  auto putNumber = [&](uint64_t value) {
    char digits[24];
    size_t d = 0;
    do {
      digits[d++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (d > 0 && n + 6 < size) finalPath[n++] = digits[--d];
  };
  put(gFolder);
  put("twinsift-crash-");
  putNumber(now);
  put("-");
  putNumber(static_cast<uint64_t>(::getpid()));
  put(".txt");
  finalPath[n] = '\0';
  std::memcpy(partPath, finalPath, n);
  std::memcpy(partPath + n, ".part", 6);
  return ::open(partPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
  if (gReporting.exchange(true)) {
    // Another thread is writing its report and will end the program.
    for (;;) ::pause();
  }
  TStackFrames frames;
  CaptureStack(frames, 0);
  const uintptr_t pc = FaultingPc(context);
  DropHandlerFrames(frames, pc);

  char partPath[sizeof gFolder + 64];
  char finalPath[sizeof gFolder + 64];
  const int file = OpenReportFile(partPath, finalPath, sizeof finalPath, frames.RecordedAt);
  {
    TSafeWriter out(STDERR_FILENO, file);
    out.Text("\nException of class ").Text(SignalName(signal)).Text(" at [").Hex(pc, 16).Text("]:\n");
    WriteSignalMessage(out, signal, info);
    out.Char('\n');
    WriteSystemLines(out);
    out.Text("\nStack trace, generated ");
    WriteUtcTime(out, frames.RecordedAt);
    out.Char('\n');
  }
  WriteNamedStackSafe(STDERR_FILENO, file, frames, kNamingTimeoutMs);
  if (file >= 0) {
    ::fsync(file);
    ::close(file);
    if (::rename(partPath, finalPath) == 0) {
      TSafeWriter out(STDERR_FILENO);
      out.Text("twinsift: this report was saved to ").Text(finalPath).Char('\n');
    }
  }
  ::_exit(1);
}

void OnTerminate() {
  if (gReporting.exchange(true)) {
    for (;;) ::pause();
  }
  std::exception_ptr exception = std::current_exception();
  try {
    if (exception) {
      WriteCrashReport(*MakeExceptionReport(exception, ""));
    } else {
      TStackFrames frames;
      CaptureStack(frames, 0);
      std::vector<std::string> trace{StackTraceHeading(frames.RecordedAt)};
      for (std::string& line : SymbolizeStack(frames)) trace.push_back(std::move(line));
      WriteCrashReport(TExceptionReport("std::terminate", "The program was terminated without an exception", "",
                                        nullptr, frames.Count > 0 ? frames.Pc[0] : 0, std::move(trace)));
    }
  } catch (...) {
    // Nothing left to report with.
  }
  ::_exit(1);
}

void InstallAlternateStack() {
  // A stack overflow leaves no stack for the handler; it runs on this one instead. It lives
  // until the program ends, as the handler may need it at any moment. Pages are committed
  // only when touched, so its size costs nothing until a crash; the lowest page is left
  // unmapped to stop an overflow of this stack too.
  static void* const stack = [] {
    void* mapped = ::mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapped == MAP_FAILED) return static_cast<void*>(nullptr);
    ::mprotect(mapped, static_cast<size_t>(::sysconf(_SC_PAGESIZE)), PROT_NONE);
    return mapped;
  }();
  if (stack == nullptr) return;
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = kAlternateStackSize;
  ::sigaltstack(&alternate, nullptr);
}

}  // namespace

std::string DefaultCrashReportFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string folder;
  if (state != nullptr && state[0] == '/') {
    folder = state;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home != nullptr ? home : "/tmp") + "/.local/state";
  }
  if (folder.back() != '/') folder += '/';
  return folder + "twinsift-pro/";
}

void InstallCrashHandlers(const std::string& folder) {
  PrepareStackTraces();
  std::string withSlash = folder;
  if (!withSlash.empty() && withSlash.back() != '/') withSlash += '/';
  if (withSlash.size() < sizeof gFolder) std::memcpy(gFolder, withSlash.c_str(), withSlash.size() + 1);
  for (const std::string& line : SystemStateLines()) {
    if (line.starts_with("Display: ") && line.size() - 9 < sizeof gDisplay) {
      std::memcpy(gDisplay, line.c_str() + 9, line.size() - 8);
    }
  }
  InstallAlternateStack();
  std::set_terminate(OnTerminate);
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : kFatalSignals) ::sigaction(signal, &action, nullptr);
}

std::string WriteCrashReport(const TExceptionReport& report) {
  std::string text;
  for (const std::string& line : report.Lines()) text += line + "\n";
  std::lock_guard lock(gWriteMutex);
  std::cerr << "\n" << text << std::flush;
  std::string folder = gFolder[0] != '\0' ? std::string(gFolder) : DefaultCrashReportFolder();
  for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    ::mkdir(folder.substr(0, slash).c_str(), 0700);
  }
  const std::string path = folder + "twinsift-crash-" + std::to_string(std::time(nullptr)) + "-" +
                           std::to_string(::getpid()) + ".txt";
  if (WriteFileAtomically(path, text) != 0) {
    std::cerr << "twinsift: the report could not be saved to " << path << "\n" << std::flush;
    return {};
  }
  std::cerr << "twinsift: this report was saved to " << path << "\n" << std::flush;
  return path;
}

int ReportFatalException(const std::exception_ptr& exception) {
  WriteCrashReport(*MakeExceptionReport(exception, ""));
  return 1;
}

}  // namespace tw
