#pragma once
// Puts the message state back to a known start for every test: the fake person, exec
// mode 'd', no script, built-in texts. Log entries are read from where the test began.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "common/fake_user_interface.h"
#include "common/rules_reporter.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "messages/tw_log.h"

namespace tw {

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTwCatalogue::Instance().ResetToBuiltIn();
    TTwMessages::Instance().SetUserInterface(&ui_);
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeDefault);
    TTwMessages::Instance().SetScriptActive(false);
    logStart_ = TTwLog::Instance().Count();
  }

  void TearDown() override {
    TTwMessages::Instance().SetUserInterface(nullptr);
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeDefault);
    TTwMessages::Instance().SetScriptActive(false);
    TTwCatalogue::Instance().ResetToBuiltIn();
  }

  // Lines added to the program's log since the test began.
  std::vector<std::string> NewLogLines() const {
    std::vector<std::string> lines = TTwLog::Instance().Lines();
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(logStart_),
                                    lines.end());
  }

  const TTwLogDetails* NewDetails(std::size_t i) const {
    return TTwLog::Instance().Details(logStart_ + i);
  }

  static const std::string& MsgText(int key) { return TTwCatalogue::Instance().Msg(key).Text; }

  TFakeUserInterface ui_;
  // The window model's reporter, for the operations that report through one.
  testing::TRulesReporter reporter_;
  std::size_t logStart_ = 0;
};

// "<sign> <time> <text>": the time is the clock's, so only its place is checked.
inline ::testing::AssertionResult IsLogLine(const std::string& line, char sign,
                                            const std::string& text) {
  std::string head = std::string(1, sign) + " ";
  std::string tail = " " + text;
  if (line.size() < head.size() + tail.size() + 1 || line.compare(0, 2, head) != 0 ||
      line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
    return ::testing::AssertionFailure() << "line \"" << line << "\" is not \"" << head
                                         << "<time>" << tail << "\"";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tw
