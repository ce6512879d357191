#pragma once
// The command-line script: a queue of parsed commands and the executor that runs them one
// after the other, waits for a scan a command started and carries on when it ends.
//
// Everything here runs on the main thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "script/tw_scr_object.h"

namespace tw {

class TTwScriptHost;
class TTwCommandLine;

class TTwScrParent : public TTwScrObject {
 public:
  // host: what the commands act on; may be null for parsing alone.
  explicit TTwScrParent(TTwScriptHost* host = nullptr);
  ~TTwScrParent() override;
  TTwScrParent(const TTwScrParent&) = delete;
  TTwScrParent& operator=(const TTwScrParent&) = delete;

  // The whole text of a command line, program path included. Letters outside quotes are
  // folded before matching. False at the first switch that cannot be parsed.
  bool ParseCommandLine(std::string text);
  // One switch: the text after its switch character up to its last character.
  bool ParseSwitch(std::string_view text);

  void Append(std::unique_ptr<TTwScrObject> item);
  std::unique_ptr<TTwScrObject> Pop();
  // srFailed, srDone or srWaitAgain. After a failure the on-error list runs; when it
  // waits for a scan, this list waits with it and its next Execute goes on with the
  // on-error commands, ending in srFailed.
  int Execute() override;
  // Drops every queued item and the on-error list; Active becomes false. Safe while an
  // item runs (a confirmed cancel): that item's list stops when the item returns.
  void Clear();
  // A parse failure ran the on-error list and one of its commands started a scan.
  bool WaitingOnError() const { return onErrorRunning_; }
  // The root holds a list that is already waiting (WaitingOnError): wait with it.
  void HoldWaiting() { SetActive(true); }

  bool Active() const { return active_; }
  TTwScrObject* Head() const { return head_.get(); }
  TTwScrObject* Tail() const { return tail_; }
  TTwCommandLine* OnError() const { return onError_.get(); }
  size_t QueuedCount() const;
  TTwScriptHost* Host() const { return host_; }

  // Told every change of Active; the script root publishes it to the unattended rule.
  void SetOnActiveChange(std::function<void(bool)> notice) { onActiveChange_ = std::move(notice); }

 private:
  void SetActive(bool active);
  void PushFront(std::unique_ptr<TTwScrObject> item);
  int RunQueue(uint64_t epoch);
  int ExecuteItem(TTwScrObject& item);
  int Fail(std::unique_ptr<TTwScrObject> item);
  int RunOnError();

  TTwScriptHost* host_;
  std::unique_ptr<TTwScrObject> head_;
  TTwScrObject* tail_ = nullptr;
  std::unique_ptr<TTwCommandLine> onError_;
  bool active_ = false;
  std::function<void(bool)> onActiveChange_;
  bool onErrorRunning_ = false;    // the on-error list waits for a scan it started
  TTwScrObject* running_ = nullptr;  // the item whose Execute is on the stack
  int depth_ = 0;                   // nested Execute calls of this list
  uint64_t clearCount_ = 0;         // Clear calls so far: a change stops a running Execute
};

// One parsed command line; an item that can itself wait in another queue.
class TTwCommandLine : public TTwScrParent {
 public:
  using TTwScrParent::TTwScrParent;
};

// The scanner of the grammar: from pos, the position of the next switch character (a "-"
// or "/" after a space outside quotes), text.size() at the end, or text.size() + 1 after
// an unclosed quote (which shows its message). Folds A-Z outside quotes on the way.
size_t NextSwitch(std::string& text, size_t pos);

// Parses the words and quoted texts of text[first, end) into the command's setters.
bool ParseParams(TTwScrCommand& command, std::string_view text, size_t first, size_t end);

// A yes/no word: "1", "c", "t", "y" yes; "0", "f", "n", "u" no. False for any other.
bool YesNoValue(char first, bool& value);

// The process's command line rebuilt from argv, so the script grammar sees switches as a
// shell user typed them: switches and plain words stay, word=value quotes its value,
// anything else is quoted whole. An addfolder switch given only plain words has the word
// meant as its folder quoted ("-addfolder photos").
std::string CommandLineFromArgs(int argc, const char* const* argv);

}  // namespace tw
