#include "messages/tw_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "messages/log_text.h"
#include "messages/message_catalogue.h"
#include "platform/delphi_format.h"
#include "platform/file_io.h"
#include "platform/user_interface.h"
#include "platform/win_error.h"

namespace tw {

namespace {

// Opens for writing, others may read meanwhile; a pipe nobody reads, a socket or a block
// device is refused at once rather than waited for. A kept existing file is written at its
// end, after an empty line when `separator` is set.
uint32_t OpenLogFile(const std::string& path, bool separator, bool overwrite, TFileHandle& file) {
  if (overwrite) return OpenForWriteNoWait(path, O_TRUNC, file);
  struct stat st {};
  const bool existed = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (const uint32_t error = OpenForWriteNoWait(path, O_APPEND, file); error != ERROR_SUCCESS) return error;
  if (!existed || !separator) return ERROR_SUCCESS;
  return WriteAllTo(file.Fd(), "\r\n");
}

bool IsRegularFile(const TFileHandle& file) {
  struct stat st {};
  return ::fstat(file.Fd(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes all of `text` to a file opened as OpenLogFile does, then closes it.
uint32_t WriteWholeFile(const std::string& path, bool overwrite, std::string_view text) {
  TFileHandle file;
  uint32_t error = OpenLogFile(path, true, overwrite, file);
  if (error == ERROR_SUCCESS) error = WriteAllTo(file.Fd(), text);
  const uint32_t closeError = file.Close();
  return error != ERROR_SUCCESS ? error : closeError;
}

// A saved log replaces or extends its file as a whole, through a temporary file renamed into
// place, so that a full volume or a killed program leaves the earlier file as it was. A
// name that stands for a character device or a pipe (/dev/stdout) takes the text as it
// comes. Saving through a link replaces the file it leads to, never the link.
uint32_t SaveWholeFile(const std::string& path, bool overwrite, std::string_view text) {
  std::string target;
  if (const uint32_t error = ResolveWriteTarget(path, target); error != ERROR_SUCCESS) return error;
  if (IsSpecialWriteTarget(target)) return WriteWholeFile(target, overwrite, text);
  std::string content;
  struct stat st {};
  if (!overwrite && ::stat(target.c_str(), &st) == 0) {
    // A kept file that cannot be read can still be appended to without risk to what it holds.
    if (ReadWholeFile(target, content) != ERROR_SUCCESS) return WriteWholeFile(target, overwrite, text);
    content += "\r\n";
  }
  content.append(text);
  return WriteFileAtomically(target, content);
}

// A line goes whole or not at all: when the volume fills in the middle of it, the part that
// went is cut off again, so the file ends with the last whole line. A device or pipe cannot
// take anything back.
uint32_t AppendWholeLine(const TFileHandle& file, std::string_view text) {
  struct stat st {};
  const bool regular = ::fstat(file.Fd(), &st) == 0 && S_ISREG(st.st_mode);
  const uint32_t error = WriteAllTo(file.Fd(), text);
  if (error != ERROR_SUCCESS && regular && ::ftruncate(file.Fd(), st.st_size) != 0) {
    // Nothing more to do: the write's own failure is what gets reported.
  }
  return error;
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

uint32_t TTwLog::MirrorLine(const std::string& line) {
  const std::string text = line + "\r\n";
  if (heldFile_.IsOpen()) return AppendWholeLine(heldFile_, text);
  // A regular file is opened for each line, so that a file moved away or deleted meanwhile
  // is noticed rather than written unseen.
  TFileHandle file;
  uint32_t error = OpenLogFile(logFileName_, false, false, file);
  if (error == ERROR_SUCCESS) error = AppendWholeLine(file, text);
  const uint32_t closeError = file.Close();
  return error != ERROR_SUCCESS ? error : closeError;
}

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
      failure = MirrorLine(entries_.back().Line);
      if (failure != ERROR_SUCCESS) {
        failedPath = std::exchange(logFileName_, std::string());
        // The write has already failed and is reported below; a close failing as well
        // adds nothing the reader must know.
        static_cast<void>(heldFile_.Close());
        if (!firstFailure_) firstFailure_ = TTwLogFailure{failedPath, failure};
        linesLost_ = true;
      }
    }
    if (linesLost_ && lostLineSink_) lostLineSink_(entries_.back().Line);
  }
  Notify(index);
  if (failure != ERROR_SUCCESS) ReportMirrorFailure(failedPath, failure);
}

void TTwLog::ReportMirrorFailure(const std::string& path, uint32_t error) {
  // The live file is gone for good, so the failure can only be told in the log itself.
  uint32_t style = 0;
  const std::string text = WriteFailureText(msgSaveLogFailed, path, error, &style);
  const int iconClass = static_cast<int>((style >> 4) & 0xF);
  Add(BuildLogLine(style, text), std::make_unique<TTwLogErrorDetails>(iconClass, error));
}

bool TTwLog::SetLogfile(const std::string& path, bool overwrite, TReporter& reporter, uint32_t* error) {
  std::string previous;
  uint32_t closeError = ERROR_SUCCESS;
  uint32_t result = ERROR_SUCCESS;
  {
    std::lock_guard lock(mutex_);
    // Only a pipe or device is still open: a failed close may have lost what it last took.
    if (heldFile_.IsOpen()) {
      previous = logFileName_;
      closeError = heldFile_.Close();
    }
    logFileName_ = path;
    TFileHandle file;
    result = OpenLogFile(path, true, overwrite, file);
    if (result == ERROR_SUCCESS) {
      if (IsRegularFile(file)) {
        result = file.Close();
      } else {
        heldFile_ = std::move(file);
      }
    }
    if (result == ERROR_SUCCESS) {
      linesLost_ = false;
    } else {
      logFileName_.clear();
    }
  }
  // Told outside the lock: the message may itself become a line of this log.
  if (closeError != ERROR_SUCCESS) {
    reporter.Show(TNotice(msgCloseLogFailed, {previous, static_cast<int64_t>(closeError)}));
  }
  if (error) *error = result;
  return result == ERROR_SUCCESS;
}

std::string TTwLog::LogFileName() const {
  std::lock_guard lock(mutex_);
  return logFileName_;
}

std::optional<TTwLogFailure> TTwLog::FirstFailure() const {
  std::lock_guard lock(mutex_);
  return firstFailure_;
}

void TTwLog::SetLostLineSink(TLostLineSink sink) {
  std::lock_guard lock(mutex_);
  lostLineSink_ = std::move(sink);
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

bool TTwLog::SaveLog(const std::string& path, bool overwrite, TReporter& reporter) {
  if (Count() == 0) return true;
  // Taken as a whole first: the failure message below may itself add an entry, which
  // must not happen while the log's lock is held.
  std::string text = SaveText();
  uint32_t error = SaveWholeFile(path, overwrite, text);
  if (error == ERROR_SUCCESS) return true;
  reporter.Show(WriteFailureNotice(msgSaveLogFailed, path, error));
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
