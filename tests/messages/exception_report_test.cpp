/*
 * Tests for building exception reports. MakeExceptionReport takes a caught exception_ptr and a
 * state string and returns a report whose Lines run: header with class and address, message,
 * blank, state, blank, system block, blank, then the stack. Caught turns any throwing callable
 * into an exception_ptr, so each report is made after the catch has finished. The tests check that
 * a stack is attached only for the latest throw on the same thread, that the message gets exactly
 * one full stop, and how class names come out for the program's own exceptions, foreign thrown
 * values and null.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "messages/exception_report.h"
#include "platform/delphi_format.h"

namespace tw {
namespace {

// Runs the callable and returns what it threw, or a null exception_ptr if it returned normally.
// Taking current_exception inside the catch keeps the exception alive after the handler ends.
std::exception_ptr Caught(auto thrower) {
  try {
    thrower();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// noinline keeps this function as a frame of its own, so its name can be searched for in the
// recorded stack.
__attribute__((noinline)) void ThrowDiskGoneForReportTest() { throw std::runtime_error("disk gone"); }

// True when any line holds the part as a substring. An empty vector gives false.
bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(ExceptionReportTest, RendersClassAddressMessageStateSystemAndStack) {
  auto report = MakeExceptionReport(Caught([] { ThrowDiskGoneForReportTest(); }), "thr 2, prgr 3:5/10, ver 1a0, set f");
  EXPECT_EQ(report->ClassName(), "std::runtime_error");
  const std::vector<std::string> lines = report->Lines();
  ASSERT_GE(lines.size(), 10u);
  // rfind with a start of 0 can only match at position 0, so this is a starts-with check. The same
  // idiom is used for the other prefixes below.
  EXPECT_EQ(lines[0].rfind("Exception of class std::runtime_error at [", 0), 0u) << lines[0];
  EXPECT_NE(report->Address(), 0u);
  EXPECT_EQ(lines[1], "disk gone.");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "State: thr 2, prgr 3:5/10, ver 1a0, set f");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5].rfind("System: Linux", 0), 0u) << lines[5];
  EXPECT_EQ(lines[6].rfind("Free Memory: ", 0), 0u) << lines[6];
  EXPECT_EQ(lines[7].rfind("Display: ", 0), 0u) << lines[7];
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(lines[9].rfind("Stack trace, generated ", 0), 0u) << lines[9];
  // The stack is the one of the throw, not of the catch.
  EXPECT_TRUE(Contains(report->StackTrace(), "ThrowDiskGoneForReportTest")) << report->Text();
  // Text joins the lines with CRLF, so the first CRLF comes right after the header line.
  EXPECT_EQ(report->Text().find("\r\n"), lines[0].size());
}

TEST(ExceptionReportTest, StackOfAThrowInAnotherThreadOrOfAnotherExceptionIsNotTaken) {
  std::exception_ptr elsewhere;
  std::thread([&] { elsewhere = Caught([] { ThrowDiskGoneForReportTest(); }); }).join();
  // The throw happened on another thread, so this thread has no stack recorded for it.
  EXPECT_TRUE(MakeExceptionReport(elsewhere, "")->StackTrace().empty());
  const std::exception_ptr first = Caught([] { throw std::logic_error("first"); });
  Caught([] { throw std::logic_error("second"); });
  // A later throw on the same thread replaces the recorded stack, so the earlier exception gets
  // none.
  EXPECT_TRUE(MakeExceptionReport(first, "")->StackTrace().empty());
}

TEST(ExceptionReportTest, MessageEndsInExactlyOneFullStop) {
  const std::pair<const char*, const char*> cases[] = {
      {"done.", "done."}, {"", "."}, {"no stop", "no stop."}};
  for (const auto& [message, line] : cases) {
    TExceptionReport report("E", message, "");
    EXPECT_EQ(report.MessageLine(), line);
  }
}

TEST(ExceptionReportTest, WithoutStateThereIsNoStateBlock) {
  TExceptionReport report("E", "m", "");
  const std::vector<std::string> lines = report.Lines();
  ASSERT_GE(lines.size(), 4u);
  // An exception built directly from its parts has no address, shown as sixteen zero hex digits.
  EXPECT_EQ(lines[0], "Exception of class E at [0000000000000000]:");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3].rfind("System: ", 0), 0u);
  EXPECT_EQ(lines.back(), "");  // no stack recorded
}

TEST(ExceptionReportTest, NamesOwnAndForeignExceptions) {
  EXPECT_EQ(ExceptionClassName(Caught([] { throw EFormatError("x"); })), "tw::EFormatError");
  // A thrown int is not a std::exception, and null has no type at all, so both are named
  // "unknown".
  EXPECT_EQ(ExceptionClassName(Caught([] { throw 42; })), "unknown");
  EXPECT_EQ(ExceptionClassName(nullptr), "unknown");
  auto report = MakeExceptionReport(Caught([] { throw 42; }), "main");
  EXPECT_EQ(report->Message(), "");
  EXPECT_TRUE(report->Exception() != nullptr);  // kept alive with the report
}

}  // namespace
}  // namespace tw
