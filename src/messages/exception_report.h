#pragma once
// What is known about an exception that escaped the program's own handling. A worker
// thread attaches one to its log entry so that the report is saved with the log; the
// exception dialog shows the same text.
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace tw {

class TExceptionReport {
 public:
  TExceptionReport(std::string className, std::string message, std::string threadName,
                   std::exception_ptr exception = nullptr);

  const std::string& ClassName() const { return className_; }
  const std::string& Message() const { return message_; }
  const std::string& ThreadName() const { return threadName_; }
  const std::exception_ptr& Exception() const { return exception_; }

  // The message as the report shows it: ending in one full stop ("." when empty).
  std::string MessageLine() const;
  // The report's lines in the order they are shown and saved.
  std::vector<std::string> Lines() const;
  // The lines, each ended by CR LF.
  std::string Text() const;

 private:
  std::string className_;
  std::string message_;
  std::string threadName_;
  std::exception_ptr exception_;  // kept alive as long as the report
};

using TTwExceptInfo = TExceptionReport;

// The readable class name of the exception held by `exception` ("std::runtime_error",
// "tw::EFormatError"); "unknown" when it is not derived from std::exception or is null.
std::string ExceptionClassName(const std::exception_ptr& exception);

// A report of the exception being handled (or any stored one). Never throws for a
// foreign exception type: its class is "unknown" and its message empty.
std::unique_ptr<TExceptionReport> MakeExceptionReport(const std::exception_ptr& exception,
                                                      std::string threadName);

}  // namespace tw
