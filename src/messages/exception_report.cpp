/*
 * Builds the text of a report on an exception that escaped. MakeExceptionReport rethrows a stored
 * exception to learn its class and message, and takes the code address and symbolized frames
 * recorded at its throw. The constructor takes the system lines at that moment. Lines puts
 * heading, message, optional state, system lines and stack in a fixed order, and Text joins them
 * with CR LF. The display line is a mutex-guarded value that SetReportDisplay replaces and
 * SystemStateLines reads, so a report made on any thread sees one whole string.
 */
#include "messages/exception_report.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cstdio>
#include <mutex>
#include <typeinfo>
#include <utility>

#include "platform/file_time.h"
#include "platform/locale_info.h"
#include "platform/stack_trace.h"

namespace tw {

namespace {

// Shared by SetReportDisplay and every report's constructor; the mutex keeps a reader from seeing
// a half-assigned string.
struct TDisplay {
  std::mutex Mutex;
  std::string Text = "none (console)";
};

TDisplay& Display() {
  // A function-local static, so it is built on first use, whatever order static objects are
  // initialized in.
  static TDisplay display;
  return display;
}

std::string HexAddress(uintptr_t address) {
  char text[32];
  // Sixteen zero-padded lowercase hex digits, so 0x4012ab shows as 00000000004012ab; 32 bytes
  // leave room for the widest 64-bit value and the terminator.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(address));
  return text;
}

}  // namespace

TExceptionReport::TExceptionReport(std::string className, std::string message, std::string state,
                                   std::exception_ptr exception, uintptr_t address,
                                   std::vector<std::string> stackTrace)
    : className_(std::move(className)),
      message_(std::move(message)),
      state_(std::move(state)),
      exception_(std::move(exception)),
      address_(address),
      stackTrace_(std::move(stackTrace)),
      systemLines_(SystemStateLines()) {}

std::string TExceptionReport::MessageLine() const {
  // "disk full" gives "disk full.", while "done." is kept as it is.
  if (!message_.empty() && message_.back() == '.') return message_;
  return message_ + ".";
}

std::vector<std::string> TExceptionReport::Lines() const {
  std::vector<std::string> lines;
  lines.push_back("Exception of class " + className_ + " at [" + HexAddress(address_) + "]:");
  lines.push_back(MessageLine());
  // Blank lines separate the sections; the state line and its blank line appear only when a state
  // was given.
  lines.emplace_back();
  if (!state_.empty()) {
    lines.push_back("State: " + state_);
    lines.emplace_back();
  }
  lines.insert(lines.end(), systemLines_.begin(), systemLines_.end());
  lines.emplace_back();
  lines.insert(lines.end(), stackTrace_.begin(), stackTrace_.end());
  return lines;
}

std::string TExceptionReport::Text() const {
  std::string text;
  for (const std::string& line : Lines()) {
    text += line;
    // Every line gets CR LF, the last one included.
    text += "\r\n";
  }
  return text;
}

std::string ExceptionClassName(const std::exception_ptr& exception) {
  if (!exception) return "unknown";
  try {
    // Rethrowing is how the held object is reached; the catch-all swallows foreign types, so a
    // non-std exception gives "unknown" instead of escaping.
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    // typeid on a reference to a polymorphic object gives its dynamic type, so a derived class is
    // named rather than std::exception.
    return Demangle(typeid(e).name());
  } catch (...) {
  }
  return "unknown";
}

std::unique_ptr<TExceptionReport> MakeExceptionReport(const std::exception_ptr& exception,
                                                      std::string state) {
  std::string message;
  if (exception) {
    try {
      std::rethrow_exception(exception);
    } catch (const std::exception& e) {
      message = e.what();
    } catch (...) {
    }
  }
  uintptr_t address = 0;
  std::vector<std::string> trace;
  TStackFrames frames;
  // The stack is looked up only for a non-null exception. No recorded stack, or zero frames,
  // leaves address 0 and an empty trace, so Lines shows 0000000000000000 and no stack lines.
  if (exception && StackOfThrow(ThrownObjectOf(exception), frames) && frames.Count > 0) {
    address = frames.Pc[0];
    trace.push_back(StackTraceHeading(frames.RecordedAt));
    for (std::string& line : SymbolizeStack(frames)) trace.push_back(std::move(line));
  }
  return std::make_unique<TExceptionReport>(ExceptionClassName(exception), std::move(message),
                                            std::move(state), exception, address, std::move(trace));
}

std::vector<std::string> SystemStateLines() {
  std::vector<std::string> lines;
  utsname names{};
  if (::uname(&names) == 0) {
    lines.push_back(std::string("System: ") + names.sysname + " " + names.release + " " + names.version + ", " +
                    names.machine);
  } else {
    lines.emplace_back("System: unknown");
  }
  struct sysinfo info {};
  if (::sysinfo(&info) == 0) {
    // sysinfo counts in units of mem_unit bytes, multiplied in unsigned long long before dividing;
    // totalram 2097152 with unit 4096 gives 8388608 kiB.
    const auto unit = static_cast<unsigned long long>(info.mem_unit);
    char text[160];
    std::snprintf(text, sizeof text, "Free Memory: %llu of %llu kiB; Swapfile: %llu of %llu MiB",
                  info.freeram * unit / 1024, info.totalram * unit / 1024, info.freeswap * unit / 1048576,
                  info.totalswap * unit / 1048576);
    // When sysinfo fails, the memory line is left out rather than shown as unknown.
    lines.emplace_back(text);
  }
  std::lock_guard lock(Display().Mutex);
  lines.push_back("Display: " + Display().Text);
  return lines;
}

void SetReportDisplay(std::string display) {
  std::lock_guard lock(Display().Mutex);
  Display().Text = std::move(display);
}

std::string StackTraceHeading(uint64_t unixSeconds) {
  // The seconds become a file time, then local time, so the heading shows the user's local date
  // and time of recording.
  const uint64_t local = FileTimeToLocalFileTime(FileTimeFromUnix(static_cast<int64_t>(unixSeconds), 0));
  return "Stack trace, generated " + FormatShortDate(local) + " " + FormatLongTime(local);
}

}  // namespace tw
