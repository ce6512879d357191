#include "messages/exception_report.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>
#include <utility>

namespace tw {

namespace {

struct TFreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

std::string Demangle(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, TFreeDeleter> readable(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status));
  if (status != 0 || !readable) return mangled;
  return readable.get();
}

}  // namespace

TExceptionReport::TExceptionReport(std::string className, std::string message,
                                   std::string threadName, std::exception_ptr exception)
    : className_(std::move(className)),
      message_(std::move(message)),
      threadName_(std::move(threadName)),
      exception_(std::move(exception)) {}

std::string TExceptionReport::MessageLine() const {
  if (!message_.empty() && message_.back() == '.') return message_;
  return message_ + ".";
}

std::vector<std::string> TExceptionReport::Lines() const {
  std::vector<std::string> lines;
  lines.push_back("Exception of class " + className_ + ":");
  lines.push_back(MessageLine());
  lines.emplace_back();
  if (!threadName_.empty()) {
    lines.push_back("Thread: " + threadName_);
    lines.emplace_back();
  }
  return lines;
}

std::string TExceptionReport::Text() const {
  std::string text;
  for (const std::string& line : Lines()) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string ExceptionClassName(const std::exception_ptr& exception) {
  if (!exception) return "unknown";
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    return Demangle(typeid(e).name());
  } catch (...) {
  }
  return "unknown";
}

std::unique_ptr<TExceptionReport> MakeExceptionReport(const std::exception_ptr& exception,
                                                      std::string threadName) {
  std::string message;
  if (exception) {
    try {
      std::rethrow_exception(exception);
    } catch (const std::exception& e) {
      message = e.what();
    } catch (...) {
    }
  }
  return std::make_unique<TExceptionReport>(ExceptionClassName(exception), std::move(message),
                                            std::move(threadName), exception);
}

}  // namespace tw
