#pragma once
// The scan log: one list of timestamped lines for the whole run of the program, each with
// an optional details object, mirrored to a live log file when one is set and saved whole
// on request. Lines are built by AddLogEntry (messages.h).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "messages/exception_report.h"
#include "messages/report.h"
#include "platform/file_io.h"

namespace tw {

class TUserInterface;

// What a log line can show beyond its text.
class TTwLogDetails {
 public:
  virtual ~TTwLogDetails() = default;
  // 1 error, 2 question, 3 warning, 4 information.
  virtual int GetIconClass() const = 0;
  // Shows the details to the person; entryText is the row as the log window shows it.
  virtual void ShowDetails(TUserInterface& owner, const std::string& entryText) const = 0;
  // Text saved after the plain lines; empty for everything but exception reports.
  virtual std::string GetReportText() const { return {}; }
};

// Details shown in a plain OK box: the entry text, a blank line, then GetDetailText.
class TTwLogBasicDetails : public TTwLogDetails {
 public:
  explicit TTwLogBasicDetails(int iconClass) : iconClass_(iconClass) {}
  int GetIconClass() const override { return iconClass_; }
  void ShowDetails(TUserInterface& owner, const std::string& entryText) const override;
  virtual std::string GetDetailText() const = 0;

 private:
  int iconClass_;
};

class TTwLogNoDetails : public TTwLogBasicDetails {
 public:
  using TTwLogBasicDetails::TTwLogBasicDetails;
  std::string GetDetailText() const override;
};

class TTwLogErrorDetails : public TTwLogBasicDetails {
 public:
  TTwLogErrorDetails(int iconClass, uint32_t errorCode)
      : TTwLogBasicDetails(iconClass), errorCode_(errorCode) {}
  uint32_t ErrorCode() const { return errorCode_; }
  // strWindowsMessage, CR LF, then the system's text for the code in double quotes,
  // ending in exactly one full stop.
  std::string GetDetailText() const override;

 private:
  uint32_t errorCode_;
};

class TTwLogExceptDetails : public TTwLogDetails {
 public:
  explicit TTwLogExceptDetails(std::unique_ptr<TExceptionReport> report)
      : report_(std::move(report)) {}
  int GetIconClass() const override { return 1; }
  void ShowDetails(TUserInterface& owner, const std::string& entryText) const override;
  std::string GetReportText() const override;
  const TExceptionReport* Report() const { return report_.get(); }

 private:
  std::unique_ptr<TExceptionReport> report_;
};

using TLogDetails = TTwLogDetails;
using TLogNoDetails = TTwLogNoDetails;
using TLogErrorDetails = TTwLogErrorDetails;
using TLogExceptionDetails = TTwLogExceptDetails;

// A live log file that stopped taking lines: its name and the system error of the first
// write it refused.
struct TTwLogFailure {
  std::string Path;
  uint32_t Error = 0;
};

// Entries may be added from any thread at once; every operation takes the log's lock.
// Entries are never removed, so a Details pointer stays valid as long as the log.
class TTwLog {
 public:
  // Told the index of every new entry, on the thread that added it. An observer must not
  // block on the main thread (post, don't send) and must not add or remove observers.
  using TObserver = std::function<void(std::size_t index)>;

  static TTwLog& Instance();

  TTwLog() = default;
  TTwLog(const TTwLog&) = delete;
  TTwLog& operator=(const TTwLog&) = delete;

  // Appends the entry and mirrors the line to the live log file. When the file cannot be
  // opened or written, mirroring stops and the failure is added as an error entry; a line
  // the file took only in part is cut back off it where the file allows, so the file ends
  // with whole lines.
  void Add(std::string line, std::unique_ptr<TTwLogDetails> details);
  // An empty line without details, added only when the log already holds an entry.
  void AddSeparator();

  // Sets the live log file; only lines added afterwards reach it. An existing file kept
  // (no overwrite) gets an empty line first. On failure the live file is unset, false is
  // returned and *error (when given) receives the system error code. A previous live pipe
  // or device that cannot be closed is told to reporter (msgCloseLogFailed).
  [[nodiscard]] bool SetLogfile(const std::string& path, bool overwrite, TReporter& reporter,
                                uint32_t* error = nullptr);
  std::string LogFileName() const;
  // The first failure of a live log file in this run, kept when another file is set later.
  std::optional<TTwLogFailure> FirstFailure() const;
  // Told every line that a live log file failed to take, from the failing one on, until a
  // new live file is set: the record that would otherwise be lost. Called under the log's
  // lock, in the order of the entries; it must not use the log.
  using TLostLineSink = std::function<void(const std::string& line)>;
  void SetLostLineSink(TLostLineSink sink);

  // Writes every line, then one block per entry with a report. An empty log succeeds
  // without touching the file. A failure is told to reporter (msgSaveLogFailed) and
  // returns false.
  [[nodiscard]] bool SaveLog(const std::string& path, bool overwrite, TReporter& reporter);

  std::size_t Count() const;
  std::string Line(std::size_t index) const;              // empty for a bad index
  const TTwLogDetails* Details(std::size_t index) const;  // null for none or a bad index
  std::vector<std::string> Lines() const;

  int AddObserver(TObserver observer);
  void RemoveObserver(int id);

 private:
  struct TEntry {
    std::string Line;
    std::unique_ptr<TTwLogDetails> Details;
  };
  struct TObserverSlot {
    int Id;
    TObserver Call;
  };

  void AddEntry(std::string line, std::unique_ptr<TTwLogDetails> details, bool onlyAfterOthers);
  std::string SaveText() const;
  void Notify(std::size_t index);
  void ReportMirrorFailure(const std::string& path, uint32_t error);

  uint32_t MirrorLine(const std::string& line);

  mutable std::mutex mutex_;
  std::vector<TEntry> entries_;
  std::string logFileName_;
  // A pipe or device stays open between lines: closing would tell its reader the log ended.
  TFileHandle heldFile_;
  std::optional<TTwLogFailure> firstFailure_;
  bool linesLost_ = false;
  TLostLineSink lostLineSink_;

  std::recursive_mutex observerMutex_;
  std::vector<TObserverSlot> observers_;
  int nextObserverId_ = 1;
};

}  // namespace tw
