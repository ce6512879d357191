#include "messages/tw_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/delphi_format.h"
#include "platform/file_io.h"
#include "platform/user_interface.h"
#include "platform/win_error.h"

namespace tw {

namespace {

// An open log file; closing is explicit where its result matters, since a failed
// close can be the first sign of a lost write.
class TLogFile {
 public:
  TLogFile() = default;
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;
  ~TLogFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  void Attach(int fd) { fd_ = fd; }
  int Fd() const { return fd_; }

  uint32_t Close(const std::string& path) {
    int fd = std::exchange(fd_, -1);
    if (fd < 0 || ::close(fd) == 0) return ERROR_SUCCESS;
    return WinErrorFromErrnoForPath(errno, path);
  }

 private:
  int fd_ = -1;
};

uint32_t WriteText(const TLogFile& file, std::string_view text, const std::string& path) {
  while (!text.empty()) {
    ssize_t written = ::write(file.Fd(), text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return WinErrorFromErrnoForPath(errno, path);
    }
    if (written == 0) return ERROR_WRITE_FAULT;
    text.remove_prefix(static_cast<size_t>(written));
  }
  return ERROR_SUCCESS;
}

int OpenFd(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_WRONLY | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens for writing, others may read meanwhile. A kept existing file is written at its
// end, after an empty line when `separator` is set.
uint32_t OpenLogFile(const std::string& path, bool separator, bool overwrite, TLogFile& file) {
  if (overwrite) {
    int fd = OpenFd(path, O_CREAT | O_TRUNC);
    if (fd < 0) return WinErrorFromErrnoForPath(errno, path);
    file.Attach(fd);
    return ERROR_SUCCESS;
  }
  int fd = OpenFd(path, O_APPEND);
  bool existed = fd >= 0;
  if (!existed && errno == ENOENT) fd = OpenFd(path, O_APPEND | O_CREAT);
  if (fd < 0) return WinErrorFromErrnoForPath(errno, path);
  file.Attach(fd);
  if (!existed || !separator) return ERROR_SUCCESS;
  return WriteText(file, "\r\n", path);
}

// Writes all of `text` to a file opened as OpenLogFile does, then closes it.
uint32_t WriteWholeFile(const std::string& path, bool overwrite, std::string_view text) {
  TLogFile file;
  uint32_t error = OpenLogFile(path, true, overwrite, file);
  if (error == ERROR_SUCCESS) error = WriteText(file, text, path);
  uint32_t closeError = file.Close(path);
  return error != ERROR_SUCCESS ? error : closeError;
}

// A saved log replaces or extends its file as a whole, through a temporary file renamed into
// place, so that a full volume or a killed program leaves the earlier file as it was. A
// name that stands for a device or a pipe (/dev/stdout) takes the text as it comes.
uint32_t SaveWholeFile(const std::string& path, bool overwrite, std::string_view text) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return WriteWholeFile(path, overwrite, text);
  std::string target = path;
  // Saving through a link replaces the file it leads to, never the link.
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    target = resolved;
    std::free(resolved);
  }
  std::string content;
  if (!overwrite && ::stat(target.c_str(), &st) == 0) {
    // A kept file that cannot be read can still be appended to without risk to what it holds.
    if (ReadWholeFile(target, content) != ERROR_SUCCESS) return WriteWholeFile(path, overwrite, text);
    content += "\r\n";
  }
  content.append(text);
  return WriteFileAtomically(target, content);
}

uint32_t AppendLine(const std::string& path, const std::string& line) {
  TLogFile file;
  uint32_t error = OpenLogFile(path, false, false, file);
  if (error == ERROR_SUCCESS) error = WriteText(file, line + "\r\n", path);
  uint32_t closeError = file.Close(path);
  return error != ERROR_SUCCESS ? error : closeError;
}

std::string TrimSystemMessage(std::string text) {
  while (!text.empty()) {
    char c = text.back();
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '.') break;
    text.pop_back();
  }
  return text;
}

}  // namespace

void TTwLogBasicDetails::ShowDetails(TUserInterface& owner, const std::string& entryText) const {
  uint32_t style = static_cast<uint32_t>(iconClass_ & 0xF) << 4;  // OK button, class icon
  owner.MessageBox(entryText + "\r\n\r\n" + GetDetailText(), IconClassCaption(iconClass_), style,
                   0);
}

std::string TTwLogNoDetails::GetDetailText() const { return Str(strNoDetails); }

std::string TTwLogErrorDetails::GetDetailText() const {
  return Str(strWindowsMessage) + "\r\n\"" + TrimSystemMessage(SysErrorMessage(errorCode_)) +
         ".\"";
}

void TTwLogExceptDetails::ShowDetails(TUserInterface& owner, const std::string&) const {
  if (report_) owner.ShowExceptionReport(*report_);
}

std::string TTwLogExceptDetails::GetReportText() const {
  return report_ ? report_->Text() : std::string();
}

TTwLog& TTwLog::Instance() {
  static TTwLog log;
  return log;
}

void TTwLog::Add(std::string line, std::unique_ptr<TTwLogDetails> details) {
  AddEntry(std::move(line), std::move(details), false);
}

void TTwLog::AddSeparator() { AddEntry(std::string(), nullptr, true); }

void TTwLog::AddEntry(std::string line, std::unique_ptr<TTwLogDetails> details,
                      bool onlyAfterOthers) {
  std::size_t index;
  std::string failedPath;
  uint32_t failure = ERROR_SUCCESS;
  {
    std::lock_guard lock(mutex_);
    if (onlyAfterOthers && entries_.empty()) return;
    entries_.push_back({std::move(line), std::move(details)});
    index = entries_.size() - 1;
    // Written under the lock so that lines from several threads reach the file whole
    // and in the order of the entries.
    if (!logFileName_.empty()) {
      failure = AppendLine(logFileName_, entries_.back().Line);
      if (failure != ERROR_SUCCESS) failedPath = std::exchange(logFileName_, std::string());
    }
  }
  Notify(index);
  if (failure != ERROR_SUCCESS) ReportMirrorFailure(failedPath, failure);
}

void TTwLog::ReportMirrorFailure(const std::string& path, uint32_t error) {
  // The live file is gone for good, so the failure can only be told in the log itself.
  const TMsg& msg = TTwCatalogue::Instance().Msg(msgSaveLogFailed);
  std::string text;
  const TFormatArg args[] = {path, error};
  if (!TryFormat(msg.Text, args, text)) text = msg.Text;
  int iconClass = static_cast<int>((msg.Style >> 4) & 0xF);
  Add(BuildLogLine(msg.Style, text), std::make_unique<TTwLogErrorDetails>(iconClass, error));
}

bool TTwLog::SetLogfile(const std::string& path, bool overwrite, uint32_t* error) {
  std::lock_guard lock(mutex_);
  logFileName_ = path;
  TLogFile file;
  uint32_t result = OpenLogFile(path, true, overwrite, file);
  if (result == ERROR_SUCCESS) result = file.Close(path);
  if (error) *error = result;
  if (result == ERROR_SUCCESS) return true;
  logFileName_.clear();
  return false;
}

std::string TTwLog::LogFileName() const {
  std::lock_guard lock(mutex_);
  return logFileName_;
}

std::string TTwLog::SaveText() const {
  std::lock_guard lock(mutex_);
  std::string text;
  for (const TEntry& entry : entries_) {
    text += entry.Line;
    text += "\r\n";
  }
  for (const TEntry& entry : entries_) {
    if (!entry.Details) continue;
    std::string report = entry.Details->GetReportText();
    if (report.empty()) continue;
    text += "\r\n>> ";
    text += entry.Line;
    text += "\r\n";
    text += report;
  }
  return text;
}

bool TTwLog::SaveLog(const std::string& path, bool overwrite) {
  if (Count() == 0) return true;
  // Taken as a whole first: the failure message below may itself add an entry, which
  // must not happen while the log's lock is held.
  std::string text = SaveText();
  uint32_t error = SaveWholeFile(path, overwrite, text);
  if (error == ERROR_SUCCESS) return true;
  ShowMsgFmt(msgSaveLogFailed, {path, error});
  return false;
}

std::size_t TTwLog::Count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::string TTwLog::Line(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return index < entries_.size() ? entries_[index].Line : std::string();
}

const TTwLogDetails* TTwLog::Details(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return index < entries_.size() ? entries_[index].Details.get() : nullptr;
}

std::vector<std::string> TTwLog::Lines() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> lines;
  lines.reserve(entries_.size());
  for (const TEntry& entry : entries_) lines.push_back(entry.Line);
  return lines;
}

int TTwLog::AddObserver(TObserver observer) {
  std::lock_guard lock(observerMutex_);
  int id = nextObserverId_++;
  observers_.push_back({id, std::move(observer)});
  return id;
}

void TTwLog::RemoveObserver(int id) {
  std::lock_guard lock(observerMutex_);
  std::erase_if(observers_, [id](const TObserverSlot& slot) { return slot.Id == id; });
}

void TTwLog::Notify(std::size_t index) {
  // Held while calling, so that an observer is never called after RemoveObserver returned.
  std::lock_guard lock(observerMutex_);
  for (const TObserverSlot& slot : observers_) slot.Call(index);
}

}  // namespace tw
