#include "script/tw_scr_parent.h"

#include <sys/stat.h>

#include <cctype>

#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "script/tw_scr_commands.h"

namespace tw {

namespace {

constexpr std::string_view kOnError = "onerror ";
constexpr std::string_view kLang = "lang";

bool IsSwitchChar(char c) { return c == '-' || c == '/'; }

std::string_view FirstWord(std::string_view text) { return text.substr(0, text.find(' ')); }

std::string NameOf(const TTwScrObject& item) {
  const auto* command = dynamic_cast<const TTwScrCommand*>(&item);
  return command != nullptr ? command->GetName() : "CommandLine";
}

void LogEscapedException(const TTwScrObject& item, const std::exception_ptr& error) noexcept {
  try {
    tw::LogEscapedException(error, NameOf(item));
  } catch (...) {
    // Not even the name could be had; the command still fails.
  }
}

}  // namespace

// ------------------------------------------------------------------ scanner

size_t NextSwitch(std::string& text, size_t pos) {
  const size_t n = text.size();
  while (pos < n) {
    const char c = text[pos];
    if (c == ' ' && pos + 1 < n && IsSwitchChar(text[pos + 1])) return pos + 1;
    if (c == '"') {
      const size_t close = text.find('"', pos + 1);
      if (close == std::string::npos) {
        ShowMsg(msgParseMissingQuoteC);
        return n + 1;
      }
      pos = close + 1;
      continue;
    }
    if (c >= 'A' && c <= 'Z') text[pos] = static_cast<char>(c - 'A' + 'a');
    ++pos;
  }
  return n;
}

bool YesNoValue(char first, bool& value) {
  switch (first) {
    case '1': case 'c': case 't': case 'y': value = true; return true;
    case '0': case 'f': case 'n': case 'u': value = false; return true;
    default: return false;
  }
}

bool ParseParams(TTwScrCommand& command, std::string_view text, size_t first, size_t end) {
  end = std::min(end, text.size());
  bool failed = false;
  size_t i = first;
  while (!failed && i < end) {
    while (i < end && text[i] == ' ') ++i;
    if (i >= end) break;
    if (text[i] == '"') {
      const size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos || close >= end) break;  // the rest is skipped
      command.SetString(text.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    size_t wordEnd = text.find(' ', i);
    if (wordEnd == std::string_view::npos || wordEnd > end) wordEnd = end;
    const std::string_view word = text.substr(i, wordEnd - i);
    if (!command.SetOption(word)) {
      bool value = false;
      failed = !YesNoValue(word.front(), value) || !command.SetSwitch(value);
    }
    i = wordEnd;
  }
  return !failed && !(command.Required && !command.HasParam);
}

// ------------------------------------------------------------------ queue and executor

TTwScrParent::TTwScrParent(TTwScriptHost* host) : host_(host) {}

TTwScrParent::~TTwScrParent() { Clear(); }

bool TTwScrParent::ParseCommandLine(std::string text) {
  const size_t n = text.size();
  size_t pos = NextSwitch(text, 0);
  // An unclosed quote before the first switch has swallowed the switches: nothing may run.
  if (pos > n) return false;
  ++pos;
  bool good = true;
  while (good && pos < n) {
    const size_t next = NextSwitch(text, pos);
    if (next > n) return false;
    good = ParseSwitch(std::string_view(text).substr(pos, next - pos));
    pos = next + 1;
  }
  return good;
}

bool TTwScrParent::ParseSwitch(std::string_view text) {
  bool ok = false;
  size_t nameLength = 0;
  if (std::unique_ptr<TTwScrCommand> command = CreateScriptCommand(text, nameLength, host_)) {
    command->SetVariant(text, nameLength);
    ok = ParseParams(*command, text, nameLength + 1, text.size());
    if (ok) {
      Append(std::move(command));
    } else if (command->Required && !command->HasParam) {
      ShowMsgFmt(msgParseMissingParam, {text});
    } else {
      ShowMsgFmt(msgParseError, {text});
    }
  } else if (text.starts_with(kOnError)) {
    if (!onError_) onError_ = std::make_unique<TTwCommandLine>(host_);
    ok = onError_->ParseSwitch(text.substr(kOnError.size()));
  } else if (text.starts_with(kLang) && (text.size() == kLang.size() || text[kLang.size()] == ' ')) {
    ok = true;  // read when the program starts
  } else {
    ShowMsgFmt(msgParseUnknownCommandC, {FirstWord(text)});
  }
  if (!ok && onError_ && onError_->Execute() == srWaitAgain) onErrorRunning_ = true;
  return ok;
}

void TTwScrParent::Append(std::unique_ptr<TTwScrObject> item) {
  if (!item) return;
  TTwScrObject* raw = item.get();
  raw->Next.reset();
  if (tail_ == nullptr) {
    head_ = std::move(item);
  } else {
    tail_->Next = std::move(item);
  }
  tail_ = raw;
}

std::unique_ptr<TTwScrObject> TTwScrParent::Pop() {
  if (!head_) return nullptr;
  std::unique_ptr<TTwScrObject> item = std::move(head_);
  head_ = std::move(item->Next);
  if (!head_) tail_ = nullptr;
  return item;
}

void TTwScrParent::PushFront(std::unique_ptr<TTwScrObject> item) {
  if (!head_) tail_ = item.get();
  item->Next = std::move(head_);
  head_ = std::move(item);
}

size_t TTwScrParent::QueuedCount() const {
  size_t count = 0;
  for (const TTwScrObject* item = head_.get(); item != nullptr; item = item->Next.get()) ++count;
  return count;
}

int TTwScrParent::Execute() {
  SetActive(true);
  const uint64_t epoch = clearCount_;
  ++depth_;
  int result = onErrorRunning_ ? RunOnError() : RunQueue(epoch);
  --depth_;
  if (clearCount_ != epoch) {
    // Dropped while an item ran: nothing of this list may run any more.
    result = srFailed;
    if (depth_ == 0) onError_.reset();
  }
  SetActive(result == srWaitAgain);
  return result;
}

int TTwScrParent::RunQueue(uint64_t epoch) {
  int result = srDone;
  std::unique_ptr<TTwScrObject> item = Pop();
  while (item && result == srDone) {
    const int itemResult = ExecuteItem(*item);
    if (clearCount_ != epoch) return srFailed;
    switch (itemResult) {
      case srDone:
        item = Pop();
        break;
      case srDoneWait:
        item.reset();
        result = srWaitAgain;
        break;
      case srWaitAgain:
        PushFront(std::move(item));
        result = srWaitAgain;
        break;
      default:
        return Fail(std::move(item));
    }
  }
  return result;
}

// An exception escaping a command fails that command like any failure: the script goes on
// with its on-error list, and running_ never outlives the item it points at.
int TTwScrParent::ExecuteItem(TTwScrObject& item) {
  running_ = &item;
  int result = srFailed;
  try {
    result = item.Execute();
  } catch (...) {
    running_ = nullptr;
    LogEscapedException(item, std::current_exception());
    return srFailed;
  }
  running_ = nullptr;
  return result;
}

int TTwScrParent::Fail(std::unique_ptr<TTwScrObject> item) {
  if (const auto* command = dynamic_cast<const TTwScrCommand*>(item.get())) {
    ShowMsgFmt(msgScriptExecutionFailed, {command->GetName()});
  }
  item.reset();
  // The script ends here; only the on-error commands still run.
  while (Pop()) {
  }
  if (!onError_) return srFailed;
  onErrorRunning_ = true;
  return RunOnError();
}

// An on-error command may start a scan: this list then waits for it like any run.
int TTwScrParent::RunOnError() {
  const int result = ExecuteItem(*onError_);
  if (result == srWaitAgain && onErrorRunning_) return srWaitAgain;
  onErrorRunning_ = false;
  return srFailed;
}

void TTwScrParent::Clear() {
  ++clearCount_;
  SetActive(false);
  // Unlinked one by one: a long queue must not recurse through its Next pointers.
  while (Pop()) {
  }
  if (auto* parent = dynamic_cast<TTwScrParent*>(running_)) parent->Clear();
  onErrorRunning_ = false;
  // A running on-error list is still on the stack; Execute releases it on the way out.
  if (depth_ == 0) onError_.reset();
}

void TTwScrParent::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  if (onActiveChange_) onActiveChange_(active);
}

// ------------------------------------------------------------------ process command line

namespace {

bool IsPlainWord(std::string_view arg) {
  if (arg.empty()) return false;
  for (char c : arg) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && u < 0x80) return false;
  }
  return true;
}

// word=value, where the word is a plain word (the criteria of checkbycriteria, the base
// path option of createcatfile).
bool IsWordAssignment(std::string_view arg, size_t& equals) {
  equals = arg.find('=');
  return equals != std::string_view::npos && IsPlainWord(arg.substr(0, equals));
}

bool IsAddFolderSwitch(std::string_view arg) {
  constexpr std::string_view kName = "-addfolder";
  if (arg.size() != kName.size()) return false;
  for (size_t i = 0; i < arg.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(arg[i])) != kName[i]) return false;
  }
  return true;
}

bool IsAddFolderOption(std::string_view word) {
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(word.front())));
  return std::string_view("flsrexi").find(letter) != std::string_view::npos;
}

bool NamesFolder(std::string_view word) {
  struct stat st {};
  return ::stat(std::string(word).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The argument of an addfolder switch (first to end) that a shell user meant as the folder
// when every argument is a plain word, so that none would be read as the path: "photos" in
// "-addfolder photos". Only such a switch is touched, and it could not run as it stands.
// The last word that is no option letter; failing that, the last word naming a folder in
// the working folder; -1 when there is none.
int PlainFolderArgument(const char* const* argv, int first, int end) {
  int path = -1;
  for (int i = first; i < end; ++i) {
    const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
    if (!IsPlainWord(arg)) return -1;
    if (!IsAddFolderOption(arg)) path = i;
  }
  if (path >= 0) return path;
  for (int i = end - 1; i >= first; --i) {
    if (NamesFolder(argv[i])) return i;
  }
  return -1;
}

int SwitchEnd(int argc, const char* const* argv, int first) {
  int end = first;
  while (end < argc && !(argv[end] != nullptr && std::string_view(argv[end]).starts_with('-'))) ++end;
  return end;
}

}  // namespace

std::string CommandLineFromArgs(int argc, const char* const* argv) {
  std::string line;
  int folderArgument = -1;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
    if (i > 0) line += ' ';
    if (i > 0 && IsAddFolderSwitch(arg)) folderArgument = PlainFolderArgument(argv, i + 1, SwitchEnd(argc, argv, i + 1));
    size_t equals = 0;
    if (i == folderArgument) {
      line.append("\"").append(arg).append("\"");
    } else if (i > 0 && (arg.starts_with('-') || arg.find('"') != std::string_view::npos || IsPlainWord(arg))) {
      line += arg;
    } else if (i > 0 && IsWordAssignment(arg, equals)) {
      line.append(arg.substr(0, equals + 1)).append("\"").append(arg.substr(equals + 1)).append("\"");
    } else {
      line.append("\"").append(arg).append("\"");
    }
  }
  return line;
}

}  // namespace tw
