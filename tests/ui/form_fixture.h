#pragma once
// A main window on the test's own main loop and a fake person, with a private folder to
// build trees in. Message state is put back to the built-in start for every test.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/fake_user_interface.h"
#include "common/temp_folder.h"
#include "common/test_main_loop.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "messages/tw_log.h"
#include "platform/delphi_format.h"
#include "ui/form1.h"

namespace tw {

class FormTest : public ::testing::Test {
 protected:
  FormTest() {
    TTwCatalogue::Instance().ResetToBuiltIn();
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeDefault);
    TTwMessages::Instance().SetScriptActive(false);
    form_ = std::make_unique<TForm1>(loop_, ui_);
    logStart_ = TTwLog::Instance().Count();
  }

  ~FormTest() override {
    form_.reset();
    TTwMessages::Instance().SetUserInterface(nullptr);
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeDefault);
    TTwMessages::Instance().SetScriptActive(false);
  }

  TForm1& form() { return *form_; }

  std::string Path(const std::string& relative) const { return temp_.File(relative); }

  // Makes the folders on the way.
  std::string MakeFile(const std::string& relative, const std::string& content) const {
    const std::string path = Path(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
  }

  std::string MakeFolder(const std::string& relative) const {
    const std::string path = Path(relative);
    std::filesystem::create_directories(path);
    return path;
  }

  static std::string Fmt(int key, std::initializer_list<TFormatArg> args) {
    return Format(TTwCatalogue::Instance().Msg(key).Text, args);
  }
  static const std::string& MsgText(int key) { return TTwCatalogue::Instance().Msg(key).Text; }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : ui_.Boxes()) texts.push_back(box.Text);
    return texts;
  }

  std::vector<std::string> NewLogLines() const {
    const std::vector<std::string> lines = TTwLog::Instance().Lines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(logStart_), lines.end()};
  }

  // Whether some new log line ends in text.
  bool Logged(const std::string& text) const {
    for (const auto& line : NewLogLines()) {
      if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0) return true;
    }
    return false;
  }

  // Runs a validated scan to its end; false when it did not start.
  bool RunScan() {
    if (!form().StartScan()) return false;
    EXPECT_TRUE(loop_.PumpUntil([&] { return !form().ScanRunning(); }));
    return true;
  }

  // The sets of the result list in order, each as the full names in list order, the
  // temporary folder's path cut off.
  std::vector<std::vector<std::string>> Sets() {
    std::vector<std::vector<std::string>> sets;
    int current = -1;
    const std::string base = Path("");
    for (const TResultEntry* entry : form().ResultList().Items()) {
      if (entry->SetIndex != current || sets.empty()) {
        sets.emplace_back();
        current = entry->SetIndex;
      }
      std::string name = entry->FullName();
      if (name.compare(0, base.size(), base) == 0) name.erase(0, base.size());
      sets.back().push_back(name);
    }
    return sets;
  }

  testing::TTempFolder temp_;
  testing::TTestMainLoop loop_;
  TFakeUserInterface ui_;
  std::unique_ptr<TForm1> form_;
  std::size_t logStart_ = 0;
};

}  // namespace tw
