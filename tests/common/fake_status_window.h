#pragma once
// The main window's side of a scan, recording what the status server hands it: every call
// as one line of Events in arrival order, and each kind on its own for tests that want one.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/rules_reporter.h"
#include "engine/tw_status_server.h"
#include "messages/exception_report.h"
#include "platform/main_loop.h"

namespace tw::testing {

class TFakeStatusWindow : public TStatusWindow {
 public:
  TFakeStatusWindow() = default;
  // Notes whether every call arrives on that loop's main thread (AllOnMainThread).
  explicit TFakeStatusWindow(const TMainLoop& loop) : loop_(&loop) {}

  TReporter& Reporter() override { return reporter_; }
  void ShowStatusText(int index, const std::optional<std::string>& path) override {
    Texts.emplace_back(index, path.value_or(""));
    Record("status " + std::to_string(index) + (path ? " " + *path : ""));
  }
  void StartAnimation(int task) override {
    Tasks.push_back(task);
    Record("task " + std::to_string(task));
  }
  void ResetProgress(int32_t range) override {
    Ranges.push_back(range);
    Record("range " + std::to_string(range));
  }
  void FillCrashState(TCrashState& state) override {
    if (FillCrash) FillCrash(state);
    Record("crash state");
  }
  void ShowExceptionReport(const TExceptionReport& report) override {
    Reports.push_back(report.ThreadName());
    Record("report " + report.ClassName() + ": " + report.Message() + " | " + report.ThreadName());
  }

  // What the window adds to the state the server filled in; nothing when unset.
  std::function<void(TCrashState&)> FillCrash;

  std::vector<std::string> Events;
  std::vector<std::pair<int, std::string>> Texts;  // index and path ("" for none)
  std::vector<int> Tasks;
  std::vector<int32_t> Ranges;
  std::vector<std::string> Reports;  // the thread line of each report
  bool AllOnMainThread = true;

 private:
  void Record(std::string event) {
    if (loop_ != nullptr) AllOnMainThread = AllOnMainThread && loop_->IsMainThread();
    Events.push_back(std::move(event));
  }
  const TMainLoop* loop_ = nullptr;
  TRulesReporter reporter_;
};

}  // namespace tw::testing
