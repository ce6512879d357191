/*
 * Every port call is first recorded under one mutex, each kind in its own list. A box or countdown
 * is then answered by the test's handler if one is set, else by the front of its queue, else by
 * the fixed answer; folder and file dialogs take the front of their queue or nothing. A handler is
 * copied out under the lock and called after the lock is released, so a handler that calls back
 * into the double does not block on the non-recursive mutex. Readers return copies taken under the
 * same lock, and ClearCalls empties the records while keeping queued answers, fixed answers and
 * handlers.
 */
#pragma once
// A stand-in for the person at the desk: records every call made through the
// user-interface port and answers boxes, countdowns and dialogs as the test tells it.
// Calls may come from several threads at once.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "messages/exception_report.h"
#include "platform/user_interface.h"

namespace tw {

// The arguments of one MessageBox call, as they were passed.
struct TBoxCall {
  std::string Text;
  std::string Caption;
  uint32_t Style = 0;
  uint16_t OwnIcon = 0;
};

// The arguments of one CountdownDialog call; Labels is kept as its own vector in the record.
struct TCountdownCall {
  std::string Text;
  std::string Caption;
  int IconClass = 0;
  int DefaultIndex = 0;
  std::vector<std::string> Labels;
  int Seconds = 0;
};

class TFakeUserInterface : public TUserInterface {
 public:
  // Answers: queued ones first, then the fixed one.
  void QueueBoxAnswer(int answer) { Locked([&] { boxAnswers_.push_back(answer); }); }
  // Used only once the queue is empty, and never used up: after QueueBoxAnswer(idNo) and
  // SetBoxAnswer(idYes), calls answer idNo, then idYes, idYes, and so on.
  void SetBoxAnswer(int answer) { Locked([&] { boxAnswer_ = answer; }); }
  // Taken in the order queued, ahead of the fixed index.
  void QueueCountdownIndex(int index) { Locked([&] { countdownAnswers_.push_back(index); }); }
  // A negative index stands for a dialog that could not be made.
  void SetCountdownIndex(int index) { Locked([&] { countdownAnswer_ = index; }); }
  // When set, the handler answers instead of the queue and the fixed answer; it runs
  // outside the double's lock, so it may look at the program's state or call back in.
  void SetBoxHandler(std::function<int(const TBoxCall&)> handler) {
    // Passing an empty function brings back the queue and the fixed answer, since MessageBox
    // checks only whether the handler is set.
    Locked([&] { boxHandler_ = std::move(handler); });
  }
  void SetCountdownHandler(std::function<int(const TCountdownCall&)> handler) {
    Locked([&] { countdownHandler_ = std::move(handler); });
  }
  // std::nullopt plays a cancelled dialog.
  void QueueFolder(std::optional<std::string> folder) {
    // Each entry answers one ChooseFolder call; with the queue empty the dialog answers
    // std::nullopt.
    Locked([&] { folders_.push_back(std::move(folder)); });
  }
  void QueueOpenFile(std::optional<std::string> path) {
    Locked([&] { openFiles_.push_back(std::move(path)); });
  }
  void QueueSaveFile(std::optional<std::string> path) {
    Locked([&] { saveFiles_.push_back(std::move(path)); });
  }

  // False plays the console with no terminal: nobody can answer.
  void SetCanAsk(bool canAsk) { canAsk_.store(canAsk); }
  // Read without the mutex; the atomic makes a SetCanAsk from another thread visible. MessageBox
  // and CountdownDialog answer whatever this says, so checking it is up to the caller.
  bool CanAsk() const override { return canAsk_.load(); }

  int MessageBox(const std::string& text, const std::string& caption, uint32_t style,
                 uint16_t ownIcon) override {
    // Recorded before answering, so a handler that reads Boxes() already sees this call.
    TBoxCall call{text, caption, style, ownIcon};
    std::function<int(const TBoxCall&)> handler;
    {
      std::lock_guard lock(mutex_);
      boxes_.push_back(call);
      // Next pops the queue while the lock is still held, so two threads never take the same
      // queued answer.
      if (!boxHandler_) return Next(boxAnswers_, boxAnswer_);
      // A copy, so a handler that replaces itself, or is replaced by another thread, is not
      // destroyed while it runs.
      handler = boxHandler_;
    }
    return handler(call);
  }

  int CountdownDialog(const std::string& text, const std::string& caption, int iconClass,
                      int defaultIndex, const std::vector<std::string>& labels,
                      int seconds) override {
    TCountdownCall call{text, caption, iconClass, defaultIndex, labels, seconds};
    std::function<int(const TCountdownCall&)> handler;
    {
      std::lock_guard lock(mutex_);
      countdowns_.push_back(call);
      // Same order as MessageBox: handler, then queue, then the fixed index.
      if (!countdownHandler_) return Next(countdownAnswers_, countdownAnswer_);
      handler = countdownHandler_;
    }
    return handler(call);
  }

  std::optional<std::string> ChooseFolder(const std::string& title,
                                          const std::string& initialFolder) override {
    std::lock_guard lock(mutex_);
    folderDialogs_.push_back({title, initialFolder});
    // An empty optional as the fixed answer makes an empty queue play a cancelled dialog.
    return Next(folders_, std::optional<std::string>());
  }

  std::optional<std::string> OpenFileDialog(const TFileDialogOptions& options) override {
    std::lock_guard lock(mutex_);
    // The options are kept whole, so a test can check what the dialog was asked to show.
    openDialogs_.push_back(options);
    return Next(openFiles_, std::optional<std::string>());
  }

  std::optional<std::string> SaveFileDialog(const TFileDialogOptions& options) override {
    std::lock_guard lock(mutex_);
    saveDialogs_.push_back(options);
    return Next(saveFiles_, std::optional<std::string>());
  }

  void ShowScanLog() override { Locked([&] { ++scanLogShown_; }); }
  void ShowExceptionReport(const TExceptionReport& report) override {
    Locked([&] { exceptionReports_.push_back(report.Text()); });
  }
  void PointAtEntry(int index) override { Locked([&] { pointedAt_.push_back(index); }); }
  // Every change is kept in order, so a test can check that a busy cursor was turned off again.
  void SetBusyCursor(bool busy) override { Locked([&] { busyCursor_.push_back(busy); }); }
  void ProcessMessages() override { Locked([&] { ++processMessages_; }); }
  void SetClipboardText(const std::string& text) override {
    Locked([&] { clipboard_ = text; });
  }
  void ShowStatus(const std::string& text) override {
    Locked([&] { statusTexts_.push_back(text); });
  }

  // Copies, so that a test may read while other threads still call.
  std::vector<TBoxCall> Boxes() const { return Copy(boxes_); }
  std::vector<TCountdownCall> Countdowns() const { return Copy(countdowns_); }
  std::vector<std::pair<std::string, std::string>> FolderDialogs() const {
    return Copy(folderDialogs_);
  }
  std::vector<TFileDialogOptions> OpenDialogs() const { return Copy(openDialogs_); }
  std::vector<TFileDialogOptions> SaveDialogs() const { return Copy(saveDialogs_); }
  int ScanLogShown() const { return Copy(scanLogShown_); }
  std::vector<std::string> ExceptionReports() const { return Copy(exceptionReports_); }
  std::vector<int> PointedAt() const { return Copy(pointedAt_); }
  std::vector<bool> BusyCursor() const { return Copy(busyCursor_); }
  int ProcessMessagesCalls() const { return Copy(processMessages_); }
  std::string Clipboard() const { return Copy(clipboard_); }
  std::vector<std::string> StatusTexts() const { return Copy(statusTexts_); }

  // Only the records go; answers, handlers and CanAsk stay as the test set them.
  void ClearCalls() {
    std::lock_guard lock(mutex_);
    boxes_.clear();
    countdowns_.clear();
    folderDialogs_.clear();
    openDialogs_.clear();
    saveDialogs_.clear();
    scanLogShown_ = 0;
    exceptionReports_.clear();
    pointedAt_.clear();
    busyCursor_.clear();
    processMessages_ = 0;
    clipboard_.clear();
    statusTexts_.clear();
  }

 private:
  std::atomic<bool> canAsk_{true};
  // The queued value is moved out and popped; fixed is a copy, so it is returned on every call
  // with an empty queue.
  template <typename T>
  static T Next(std::deque<T>& queue, T fixed) {
    if (queue.empty()) return fixed;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
  }

  template <typename F>
  void Locked(F&& f) {
    std::lock_guard lock(mutex_);
    f();
  }

  template <typename T>
  T Copy(const T& value) const {
    std::lock_guard lock(mutex_);
    return value;
  }

  // Mutable so that the const readers can lock it.
  mutable std::mutex mutex_;
  std::deque<int> boxAnswers_;
  // Boxes answer idOK until the test says otherwise.
  int boxAnswer_ = idOK;
  std::deque<int> countdownAnswers_;
  // Countdowns answer index 0 until the test says otherwise.
  int countdownAnswer_ = 0;
  std::function<int(const TBoxCall&)> boxHandler_;
  std::function<int(const TCountdownCall&)> countdownHandler_;
  std::deque<std::optional<std::string>> folders_;
  std::deque<std::optional<std::string>> openFiles_;
  std::deque<std::optional<std::string>> saveFiles_;

  std::vector<TBoxCall> boxes_;
  std::vector<TCountdownCall> countdowns_;
  std::vector<std::pair<std::string, std::string>> folderDialogs_;
  std::vector<TFileDialogOptions> openDialogs_;
  std::vector<TFileDialogOptions> saveDialogs_;
  int scanLogShown_ = 0;
  std::vector<std::string> exceptionReports_;
  std::vector<int> pointedAt_;
  std::vector<bool> busyCursor_;
  int processMessages_ = 0;
  std::string clipboard_;
  std::vector<std::string> statusTexts_;
};

}  // namespace tw
