#pragma once
// What is known about an exception that escaped the program's own handling: its class,
// where it was thrown, its message, the program's state, facts about the system and the
// stack of the throw. A worker thread attaches one to its log entry so that the report is
// saved with the log; the exception dialog and the console show the same text.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace tw {

class TExceptionReport {
 public:
  TExceptionReport(std::string className, std::string message, std::string state,
                   std::exception_ptr exception = nullptr, uintptr_t address = 0,
                   std::vector<std::string> stackTrace = {});

  const std::string& ClassName() const { return className_; }
  const std::string& Message() const { return message_; }
  // The state line ("thr 2, prgr 3:5/10, ver 1a0, set f"); empty when none was given.
  const std::string& State() const { return state_; }
  const std::string& ThreadName() const { return state_; }
  const std::exception_ptr& Exception() const { return exception_; }
  // The code address of the throw; 0 when no stack was recorded.
  uintptr_t Address() const { return address_; }
  // "Stack trace, generated ..." and one line per frame; empty when no stack was recorded.
  const std::vector<std::string>& StackTrace() const { return stackTrace_; }

  // The message as the report shows it: ending in one full stop ("." when empty).
  std::string MessageLine() const;
  // The report's lines in the order they are shown and saved.
  std::vector<std::string> Lines() const;
  // The lines, each ended by CR LF.
  std::string Text() const;

 private:
  std::string className_;
  std::string message_;
  std::string state_;
  std::exception_ptr exception_;  // kept alive as long as the report
  uintptr_t address_ = 0;
  std::vector<std::string> stackTrace_;
  // Taken when the report is made: shown later, it must still tell the state of that moment.
  std::vector<std::string> systemLines_;
};

using TTwExceptInfo = TExceptionReport;

// The readable class name of the exception held by `exception` ("std::runtime_error",
// "tw::EFormatError"); "unknown" when it is not derived from std::exception or is null.
std::string ExceptionClassName(const std::exception_ptr& exception);

// A report of the exception being handled (or any stored one), with the stack recorded
// when it was thrown when this thread threw it. Never throws for a foreign exception type:
// its class is "unknown" and its message empty.
std::unique_ptr<TExceptionReport> MakeExceptionReport(const std::exception_ptr& exception,
                                                      std::string state);

// The system lines of a report: the system, memory and display.
std::vector<std::string> SystemStateLines();
// What the report's display line says; the window sets its screen size, the console leaves
// the default ("none (console)"). Set before any thread runs.
void SetReportDisplay(std::string display);

// The header line of a recorded stack: "Stack trace, generated <date> <time>".
std::string StackTraceHeading(uint64_t unixSeconds);

}  // namespace tw
