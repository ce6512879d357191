#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "messages/exception_report.h"
#include "platform/delphi_format.h"

namespace tw {
namespace {

std::exception_ptr Caught(auto thrower) {
  try {
    thrower();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

TEST(ExceptionReportTest, RendersClassMessageAndThread) {
  auto report = MakeExceptionReport(
      Caught([] { throw std::runtime_error("disk gone"); }), "find duplicates");
  EXPECT_EQ(report->ClassName(), "std::runtime_error");
  EXPECT_EQ(report->Text(),
            "Exception of class std::runtime_error:\r\n"
            "disk gone.\r\n"
            "\r\n"
            "Thread: find duplicates\r\n"
            "\r\n");
}

TEST(ExceptionReportTest, MessageEndsInExactlyOneFullStop) {
  const std::pair<const char*, const char*> cases[] = {
      {"done.", "done."}, {"", "."}, {"no stop", "no stop."}};
  for (const auto& [message, line] : cases) {
    TExceptionReport report("E", message, "");
    EXPECT_EQ(report.MessageLine(), line);
  }
}

TEST(ExceptionReportTest, WithoutThreadThereIsNoThreadBlock) {
  TExceptionReport report("E", "m", "");
  EXPECT_EQ(report.Text(), "Exception of class E:\r\nm.\r\n\r\n");
}

TEST(ExceptionReportTest, NamesOwnAndForeignExceptions) {
  EXPECT_EQ(ExceptionClassName(Caught([] { throw EFormatError("x"); })), "tw::EFormatError");
  EXPECT_EQ(ExceptionClassName(Caught([] { throw 42; })), "unknown");
  EXPECT_EQ(ExceptionClassName(nullptr), "unknown");
  auto report = MakeExceptionReport(Caught([] { throw 42; }), "main");
  EXPECT_EQ(report->Message(), "");
  EXPECT_TRUE(report->Exception() != nullptr);  // kept alive with the report
}

}  // namespace
}  // namespace tw
