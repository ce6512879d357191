#pragma once
// Lines typed at the terminal, read with a time limit so that a question can count down
// while it waits, and given up when Ctrl-C is pressed during the question.
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace tw {

enum class TInputEvent { Line, Timeout, End, Interrupted };

class TTerminalInput {
 public:
  virtual ~TTerminalInput() = default;
  // One whole line without its line break. timeout std::nullopt waits as long as it takes.
  virtual TInputEvent ReadLine(std::string& line, std::optional<std::chrono::milliseconds> timeout) = 0;
  // Drops what was typed but not yet read (a question that ended without its answer must
  // not hand a half-typed line to the next one).
  virtual void DiscardPending() {}
};

// A stream that has its lines ready (tests, or input that is not a terminal): never times out.
class TStreamInput : public TTerminalInput {
 public:
  explicit TStreamInput(std::istream& in) : in_(in) {}
  TInputEvent ReadLine(std::string& line, std::optional<std::chrono::milliseconds> timeout) override;

 private:
  std::istream& in_;
};

// A file descriptor (standard input, a pseudo-terminal in tests), read with poll.
class TFdInput : public TTerminalInput {
 public:
  // interrupts: a counter of Ctrl-C presses; a press during a wait gives it up with
  // Interrupted. May be empty.
  explicit TFdInput(int fd, std::function<uint64_t()> interrupts = {});
  TInputEvent ReadLine(std::string& line, std::optional<std::chrono::milliseconds> timeout) override;
  void DiscardPending() override;

 private:
  bool TakeLine(std::string& line);
  const int fd_;
  std::function<uint64_t()> interrupts_;
  std::string buffer_;
  bool ended_ = false;
};

}  // namespace tw
