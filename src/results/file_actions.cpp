#include "results/file_actions.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "catalogue/zip_member_proof.h"
#include "engine/crc32.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "messages/tw_log.h"
#include "platform/copy_check.h"
#include "platform/delphi_format.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "platform/locale_info.h"
#include "platform/path_names.h"
#include "platform/user_interface.h"
#include "platform/win_error.h"
#include "results/tw_touched_directories.h"

namespace tw {

namespace {

constexpr uint32_t kErrorNotReady = 21;
constexpr size_t kMaxCutName = 260;
constexpr size_t kMaxKeptExtension = 5;

struct TActionTexts {
  int NothingChecked;
  int WholeSet;
  int Confirm;
  int Status;
  int Animation;  // -1: none
  int LogStart;
  int LogFailure;
  int LogSysFailure;  // for errors outside the table, with the system's text
  int Closing;
  bool SearchEmptyFolders;
};

constexpr TActionTexts kDeleteTexts{msgNoFilesChecked2Delete, askAllFilesOfPairChecked2Delete, askDeleteFiles,
                                    strDeletingChecked,       aniDeleteFiles,
                                    logDeleteFiles,           logIOErrorOnDelete,
                                    logSysErrorOnDelete,      msgSomeFilesNotDeleted,
                                    true};
constexpr TActionTexts kMoveTexts{msgNoFilesChecked2Move, askAllFilesOfPairChecked2Move, askMoveFiles,
                                  strMovingChecked,       aniCopyFiles,
                                  logMoveFiles,           logIOErrorOnMove,
                                  logSysErrorOnMove,      msgSomeFilesNotMoved,
                                  true};
constexpr TActionTexts kRecycleTexts{msgNoFilesChecked2Recycle, askAllFilesOfPairChecked2Recycle, askRecycleFiles,
                                     strRecyclingChecked,       aniRecycleFile,
                                     logRecycleFiles,           logIOErrorOnRecycle,
                                     logSysErrorOnRecycle,      msgSomeFilesNotRecycled,
                                     true};
constexpr TActionTexts kLinkTexts{msgNoFilesChecked2Link, askAllFilesOfPairChecked2Link, askLinkFiles,
                                  strLinkingChecked,      -1,
                                  logLinkFiles,           logIOErrorOnLink,
                                  logSysErrorOnLink,      msgSomeFilesNotLinked,
                                  false};

TAskWay WayOfMode(int mode) {
  if (mode == famInteractive) return TAskWay::Box;
  if (mode == famCountdown) return TAskWay::Countdown;
  return TAskWay::Default;
}

int AskByMode(TFileActionHost& host, const TNotice& question, int mode, int defaultAnswer) {
  return host.Reporter().Ask(question, defaultAnswer, WayOfMode(mode));
}

TFileExpect ExpectOf(const TResultEntry& entry) { return {entry.Size, entry.Date}; }

// A "." or ".." component would lead a path outside the folders it names.
bool HasDotComponent(std::string_view path) {
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    if (part == "." || part == "..") return true;
    pos = end + 1;
  }
  return false;
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Steps 1 to 3 shared by the four actions: something checked, no set wholly checked (or
// the user wants it so), and the confirmation.
bool Prepare(TFileActionHost& host, const TActionTexts& texts, int mode, bool forShortcuts, int confirmKey) {
  TResultList& list = host.ResultList();
  list.RecountChecked();
  if (list.CheckedCount() == 0) {
    host.Reporter().Show(TNotice(texts.NothingChecked));
    return false;
  }
  const int set = list.FindFullyCheckedSet(forShortcuts);
  if (set >= 0) {
    const TResultEntry* firstFound = list.SetHead(set);
    while (firstFound != nullptr && firstFound->NextInSet != nullptr) firstFound = firstFound->NextInSet;
    const int row = list.IndexOf(firstFound);
    if (row >= 0) host.UI().PointAtEntry(row);
    if (AskByMode(host, TNotice(texts.WholeSet, {set}), mode, idNo) != idYes) return false;
  }
  const double count = list.CheckedCount();
  const double kilobytes = static_cast<double>(list.CheckedBytes() >> 10);
  return AskByMode(host, TNotice(confirmKey, {count, kilobytes}), mode, idYes) == idYes;
}

// One action run from its busy phase to its closing phase. Handled entries are only marked
// while the files are worked through and leave the list in one pass at the end, so a run
// over n entries costs O(n) and not one array move per file.
class TActionRun {
 public:
  TActionRun(TFileActionHost& host, const TActionTexts& texts, int mode)
      : host_(host), list_(host.ResultList()), texts_(texts), mode_(mode) {}
  ~TActionRun() {
    if (busy_) Abandon();
  }
  TActionRun(const TActionRun&) = delete;
  TActionRun& operator=(const TActionRun&) = delete;

  void BeginBusy(const std::string& statusText, std::initializer_list<TFormatArg> logArgs) {
    namedFolders_ = host_.NamedFolders();
    host_.BeginFileOperation();
    busy_ = true;
    host_.ShowStatusLine(statusText);
    if (texts_.Animation >= 0) host_.StartAnimation(texts_.Animation);
    TTwLog::Instance().AddSeparator();
    LogMsgFmt(texts_.LogStart, logArgs, 0);
    host_.StartProgress(list_.CheckedCount());
    host_.SetListEnabled(false);
    if (TResultView* view = list_.View()) {
      view->BeginUpdate();
      viewSuspended_ = true;
    }
    host_.ProcessMessages();
    if (texts_.SearchEmptyFolders && host_.FindEmptyDirs() && !TTwMessages::Instance().ScriptActive()) {
      touched_ = std::make_unique<TTwTouchedDirectories>();
    }
  }

  bool Stopped() const { return stopped_ || host_.Aborted(); }
  void Stop() { stopped_ = true; }
  void Abort() {
    host_.SetAborted(true);
    stopped_ = true;
  }
  int Mode() const { return mode_; }
  TFileActionHost& Host() { return host_; }
  TResultList& List() { return list_; }
  // Where the file of fullName lies now, the links in its named part followed; resolved
  // for each file, as a link may be changed while the run goes on.
  std::string OnDisk(const std::string& fullName) const { return ResolveNamedPart(fullName, namedFolders_); }

  void Fail(const std::string& fullName, uint32_t code) {
    failed_ = true;
    // Not an I/O error: the file is kept on purpose, and the log says why in words.
    if (code == ERROR_FILE_CHANGED) {
      LogMsgFmt(logFileChangedSinceScan, {fullName}, code);
      return;
    }
    // A number of our own making would mean nothing to anybody: the system says what it was.
    if (code >= kErrnoErrorBase) {
      LogMsgFmt(texts_.LogSysFailure, {fullName, SysErrorMessage(code)}, code);
      return;
    }
    LogMsgFmt(texts_.LogFailure, {fullName, code}, -2);
  }
  void KeptAsLastCopy(const std::string& fullName) {
    failed_ = true;
    LogMsgFmt(logLastCopyKept, {fullName}, 0);
  }
  void MarkFailed() { failed_ = true; }

  void Handled(const TResultEntry& entry) {
    handled_.insert(&entry);
    if (touched_ == nullptr) return;
    // Entries of one folder share one text, so a run of them is recorded once.
    if (&entry.Path.str() == lastPath_) return;
    lastPath_ = &entry.Path.str();
    touched_->FindOrAdd(entry.Path.view());
  }
  bool WasHandled(const TResultEntry& entry) const { return handled_.count(&entry) != 0; }

  void AfterFile() {
    host_.StepProgress();
    host_.ProcessMessages();
  }

  // Walks the checked entries in display order; handle returns the Windows error.
  template <typename F>
  void WalkChecked(F&& handle) {
    for (int i = 0; i < list_.Count() && !Stopped(); ++i) {
      TResultEntry& entry = *list_.Item(i);
      // An entry of a catalogue or archive names no file of its own, whatever its marks say.
      if (!entry.Has(reChecked) || entry.Has(reVirtual)) continue;
      if (handle(entry) == ERROR_SUCCESS) Handled(entry);
      AfterFile();
    }
  }

  // Takes every handled entry out of the list; the rest keep their order and checks.
  void Compact() {
    if (handled_.empty()) return;
    list_.RemoveIf([this](const TResultEntry& entry) { return handled_.count(&entry) != 0; });
    handled_.clear();
    lastPath_ = nullptr;
  }

  bool Close() {
    Compact();
    if (texts_.SearchEmptyFolders) {
      host_.SetCancelEnabled(false);
      if (touched_ != nullptr && !host_.Aborted()) {
        host_.StartAnimation(aniFindFolder);
        host_.ShowStatusLine(Str(strFindingEmptyDirs));
        host_.ProcessMessages();
        touched_->RemoveEmptyFolders(&host_.UI(), namedFolders_);
      }
      touched_.reset();
    }
    host_.StopProgress();
    LogMsg(logOperationCompleted, 0);
    ResumeView();
    host_.SetListEnabled(true);
    host_.ShowStatusLine(Str(strIdle));
    host_.StopAnimation();
    if (failed_ && host_.Reporter().Ask(TNotice(texts_.Closing), idNo, TAskWay::Box) == idYes) {
      host_.UI().ShowScanLog();
    }
    TidyUp(list_, host_.ScanCriteria(), &host_.UI(), host_.Reporter());
    list_.RecountChecked();
    busy_ = false;
    host_.EndFileOperation();
    return !failed_;
  }

 private:
  void ResumeView() {
    if (!viewSuspended_) return;
    viewSuspended_ = false;
    if (TResultView* view = list_.View()) view->EndUpdate();
  }

  // An exception left the run: the files already handled must still leave the list, and
  // the window must not stay busy.
  void Abandon() noexcept {
    try {
      Compact();
      list_.RecountChecked();
      ResumeView();
      host_.StopProgress();
      host_.SetListEnabled(true);
      host_.EndFileOperation();
    } catch (...) {
    }
  }

  TFileActionHost& host_;
  TResultList& list_;
  const TActionTexts& texts_;
  int mode_;
  bool busy_ = false;
  bool viewSuspended_ = false;
  bool failed_ = false;
  bool stopped_ = false;
  std::unordered_set<const TResultEntry*> handled_;
  std::unique_ptr<TTwTouchedDirectories> touched_;
  const std::string* lastPath_ = nullptr;
  std::vector<std::string> namedFolders_;
};

// What a handler returns for a file the guard kept; the guard has logged it already.
constexpr uint32_t kKeptByGuard = 0xFFFFFFFFu;

// No action removes the last copy. Before a file goes, it must still be the file the scan
// saw, and a member of its set that stays must still be on disk as another directory entry;
// where the content goes with the file (delete, link), that member must hold the same bytes.
// A member checked for this run but not handled yet is still on disk and counts; once it is
// handled it no longer does, so of a set checked whole the last file stays. Where the
// content stays anyway (recycle, move), an entry of a catalogue or archive counts as it is.
// Where it goes, an archive member counts only when the archive, read now, still holds it
// with the bytes of the file; a catalogue entry counts as the file it records when that
// path is on this machine, and on its recorded CRC32 alone only when it is on no medium
// that is here (the offline disc the catalogue was made for).
class TLastCopyGuard {
 public:
  TLastCopyGuard(TActionRun& run, bool contentGoes) : run_(run), contentGoes_(contentGoes) {}

  // ERROR_SUCCESS when entry may go, else kKeptByGuard.
  uint32_t Admit(const TResultEntry& entry) {
    const std::string fullName = entry.FullName();
    if (!Take(entry, fullName)) return kKeptByGuard;
    // Members that are not checked stay for sure, so they are asked first; files on disk
    // before recorded entries, because their bytes prove more than a recorded CRC32.
    for (const bool checked : {false, true}) {
      for (const bool recorded : {false, true}) {
        for (const TResultEntry* member = run_.List().SetHead(entry.SetIndex); member != nullptr;
             member = member->NextInSet) {
          if (member->Has(reChecked) != checked || member->Has(reVirtual) != recorded) continue;
          if (Stays(*member, entry) && IsCopy(*member, entry, fullName)) return ERROR_SUCCESS;
        }
      }
    }
    run_.KeptAsLastCopy(fullName);
    return kKeptByGuard;
  }

  // A link keeps the content only in its target.
  uint32_t AdmitWithTarget(const TResultEntry& entry, const TResultEntry& target) {
    const std::string fullName = entry.FullName();
    if (!Take(entry, fullName)) return kKeptByGuard;
    if (IsCopy(target, entry, fullName)) return ERROR_SUCCESS;
    run_.KeptAsLastCopy(fullName);
    return kKeptByGuard;
  }

 private:
  bool Take(const TResultEntry& entry, const std::string& fullName) {
    const TFileExpect expect = ExpectOf(entry);
    const uint32_t code = check_.Take(fullName, &expect, contentGoes_);
    takenCrc_.reset();
    if (code == ERROR_SUCCESS) return true;
    run_.Fail(fullName, code);
    return false;
  }
  bool Stays(const TResultEntry& member, const TResultEntry& entry) const {
    return &member != &entry && !run_.WasHandled(member);
  }
  bool IsCopy(const TResultEntry& member, const TResultEntry& entry, const std::string& fullName) {
    if (!member.Has(reVirtual)) return check_.Compare(member.FullName()) == TCopyState::Same;
    if (!contentGoes_) return true;
    if (member.Has(reInZip)) return IsArchivedCopy(member, entry);
    return IsCataloguedCopy(member, entry, fullName);
  }
  bool RecordedCrcMatches(const TResultEntry& member, const TResultEntry& entry) {
    if (!member.Has(reCrcKnown) || member.Size != entry.Size) return false;
    if (!takenCrc_) takenCrc_ = CrcOfTaken();
    return takenCrc_->has_value() && **takenCrc_ == member.Crc;
  }
  bool IsArchivedCopy(const TResultEntry& member, const TResultEntry& entry) {
    if (!RecordedCrcMatches(member, entry)) return false;
    std::string archive;
    std::string inner;
    if (!SplitArchivePath(member, archive, inner)) return false;
    return ProveZipMember(archive, inner, member.Size, member.Crc) == TZipProof::Proved;
  }
  bool IsCataloguedCopy(const TResultEntry& member, const TResultEntry& entry, const std::string& fullName) {
    const std::string& path = member.Path.str();
    const size_t mark = path.find(">/");
    if (mark == std::string::npos) return false;
    const std::string recorded = path.substr(mark + 1) + member.Name;
    if (recorded == fullName) return false;
    struct stat st {};
    if (lstat(recorded.c_str(), &st) == 0) return check_.Compare(recorded) == TCopyState::Same;
    const int err = errno;
    // A file gone from a folder that is here was deleted, maybe earlier in this very run;
    // only a path whose folder is missing too lies on a medium that is not mounted.
    if (!IsAbsent(err) || !IsAbsentPath(FolderOf(recorded))) return false;
    if (!RecordedCrcMatches(member, entry)) return false;
    LogMsgFmt(logCatalogueCopyTrusted, {fullName, path.substr(0, mark), recorded}, 0);
    return true;
  }
  std::optional<uint32_t> CrcOfTaken() {
    uint32_t reg = kCrc32Preset;
    const bool read = check_.ReadTaken([&reg](const char* data, size_t size) { reg = Crc32Update(reg, data, size); });
    if (!read) return std::nullopt;
    return ~reg;
  }
  static bool IsAbsent(int err) { return err == ENOENT || err == ENOTDIR; }
  static bool IsAbsentPath(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) != 0 && IsAbsent(errno);
  }
  static std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
  }
  // The archive is the first part of the path, up to a ">/", that is a regular file; an
  // archive known by its name only (listed itself rather than found in a folder) cannot be
  // read again and proves nothing.
  static bool SplitArchivePath(const TResultEntry& member, std::string& archive, std::string& inner) {
    const std::string& path = member.Path.str();
    if (path.empty() || path.front() != '/') return false;
    for (size_t mark = path.find(">/"); mark != std::string::npos; mark = path.find(">/", mark + 1)) {
      archive = path.substr(0, mark);
      struct stat st {};
      if (lstat(archive.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      inner = path.substr(mark + 2) + member.Name;
      return true;
    }
    return false;
  }

  TActionRun& run_;
  bool contentGoes_;
  TCopyCheck check_;
  // The CRC32 of the file taken last, worked out once however many recorded members ask.
  std::optional<std::optional<uint32_t>> takenCrc_;
};

// ---------------------------------------------------------------------------------------
// Move

std::optional<std::string> ResolveDestination(TFileActionHost& host, const std::optional<std::string>& given) {
  std::string folder;
  if (given) {
    folder = *given;
    if (!folder.empty() && folder.front() != '/') {
      std::error_code ignored;
      folder = std::filesystem::absolute(folder, ignored).string();
    }
    if (!FolderExists(folder)) {
      if (host.Reporter().Ask(TNotice(askCreateDir, {folder}), idYes, TAskWay::Box) != idYes) return std::nullopt;
      if (CreateFolders(folder) != ERROR_SUCCESS) {
        host.Reporter().Show(TNotice(msgCreateDirFailed, {folder}));
        return std::nullopt;
      }
    }
    return WithSlash(folder);
  }
  const std::optional<std::string> chosen = host.UI().ChooseFolder(Str(strSelectDestDir), std::string());
  if (!chosen) return std::nullopt;
  if (chosen->empty() || chosen->front() != '/' || !FolderExists(*chosen)) {
    host.Reporter().Show(TNotice(msgDirInvalid));
    return std::nullopt;
  }
  return WithSlash(*chosen);
}

// False ends the run.
bool CheckFreeSpace(TReporter& reporter, const std::string& destination, uint64_t checkedBytes,
                    bool& goOnDespiteWriteErrors) {
  uint64_t available = 0;
  // Without a figure there is nothing to warn of: the move itself reports a full volume.
  if (FreeSpace(destination, available) != ERROR_SUCCESS) return true;
  if (available == 0) {
    if (reporter.Ask(TNotice(askDestinationNoWrite), idYes, TAskWay::Box) != idYes) return false;
    goOnDespiteWriteErrors = true;
    return true;
  }
  if (checkedBytes <= available) return true;
  const TNotice question(askDestinationFreeSpace, {FormatByteSize(available), FormatByteSize(checkedBytes),
                                                   FormatByteSize(checkedBytes - available)});
  return reporter.Ask(question, idYes, TAskWay::Box) == idYes;
}

bool IsWriteRefusal(uint32_t code) {
  return code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT || code == kErrorNotReady ||
         code == ERROR_WRITE_FAULT;
}

// The question about the destination is asked only when the destination refused: a source
// that could not be removed is a failure of that file alone.
void MoveFailed(TActionRun& run, const std::string& fullName, const std::string& folder, uint32_t code,
                bool& goOnDespiteWriteErrors) {
  if (IsWriteRefusal(code) && !FolderAcceptsWrites(folder)) {
    if (goOnDespiteWriteErrors) {
      run.Fail(fullName, code);
      return;
    }
    run.MarkFailed();
    if (run.Host().Reporter().Ask(TNotice(askDestinationNoWrite), idNo, TAskWay::Box) == idYes) {
      goOnDespiteWriteErrors = true;
    } else {
      run.Abort();
    }
    return;
  }
  if (code == ERROR_DISK_FULL) {
    // The file stays where it was; the log and the result say so, also when nobody watches.
    run.Fail(fullName, code);
    run.Compact();
    run.List().RecountChecked();
    if (run.Mode() == famInteractive) {
      run.Host().Reporter().Show(TNotice(msgMoveDiskFull, {FormatByteSize(run.List().CheckedBytes())}));
    }
    run.Abort();
    return;
  }
  if (code == ERROR_REQUEST_ABORTED) {
    run.Abort();
    return;
  }
  run.Fail(fullName, code);
}

// ---------------------------------------------------------------------------------------
// Shortcuts

enum class TArchiveChoice { NotAsked, Link, Skip };

// Index of the answer in the archive question (0 link, 1 skip); anything else ends the run.
// Unattended, such sets are skipped.
int AskLinkToArchive(TFileActionHost& host, int mode) {
  const TChoiceQuestion choice{askLinkToArchive, {lblLinkToArchive1, lblLinkToArchive2, lblCancel}, 1};
  return host.Reporter().Choose(choice, WayOfMode(mode));
}

class TShortcutRun {
 public:
  explicit TShortcutRun(TActionRun& run) : run_(run), guard_(run, true) {}

  // False when the user ended the run at the archive question.
  bool HandleSet(const std::vector<TResultEntry*>& members) {
    const TResultEntry* target = nullptr;
    if (!FindTarget(members, target)) return false;
    if (target == nullptr) return true;
    const std::string linkTarget = LinkTargetOf(*target);
    const TFileExpect targetExpect = ExpectOf(*target);
    const TFileExpect* checkTarget = target->Has(reVirtual) ? nullptr : &targetExpect;
    for (TResultEntry* entry : members) {
      if (run_.Stopped()) return true;
      if (!entry->Has(reChecked) || entry->Has(reVirtual) || run_.WasHandled(*entry)) continue;
      const std::string fullName = entry->FullName();
      const TFileExpect expect = ExpectOf(*entry);
      uint32_t code = guard_.AdmitWithTarget(*entry, *target);
      if (code == ERROR_SUCCESS) code = ReplaceWithSymlink(run_.OnDisk(fullName), linkTarget, &expect, checkTarget);
      if (code == ERROR_SUCCESS) {
        run_.Handled(*entry);
      } else if (code != kKeptByGuard) {
        run_.Fail(fullName, code);
      }
      run_.AfterFile();
    }
    return true;
  }

 private:
  bool FindTarget(const std::vector<TResultEntry*>& members, const TResultEntry*& target) {
    target = nullptr;
    for (const TResultEntry* entry : members) {
      if (!entry->Has(reChecked) && !entry->Has(reVirtual) && !entry->Has(reInZip)) {
        target = entry;
        return true;
      }
    }
    if (choice_ == TArchiveChoice::Skip) return true;
    const TResultEntry* archived = nullptr;
    for (const TResultEntry* entry : members) {
      if (entry->Has(reInZip)) {
        archived = entry;
        break;
      }
    }
    if (archived == nullptr) return true;
    if (choice_ == TArchiveChoice::NotAsked && !Decide()) return false;
    if (choice_ == TArchiveChoice::Link) target = archived;
    return true;
  }

  bool Decide() {
    const int answer = AskLinkToArchive(run_.Host(), run_.Mode());
    if (answer == 0) {
      choice_ = TArchiveChoice::Link;
      return true;
    }
    if (answer == 1) {
      choice_ = TArchiveChoice::Skip;
      return true;
    }
    return false;
  }

  TActionRun& run_;
  TLastCopyGuard guard_;
  TArchiveChoice choice_ = TArchiveChoice::NotAsked;
};

void LinkByDisplayGroups(TActionRun& run, TShortcutRun& links) {
  TResultList& list = run.List();
  std::vector<TResultEntry*> members;
  for (int first = 0; first < list.Count() && !run.Stopped();) {
    const int last = list.GroupLast(first);
    const auto rows = list.Items().subspan(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
    members.assign(rows.begin(), rows.end());
    if (!links.HandleSet(members)) return;
    first = last + 1;
  }
}

void LinkBySets(TActionRun& run, TShortcutRun& links) {
  TResultList& list = run.List();
  std::vector<TResultEntry*> members;
  for (int set = 0; set < list.SetCount() && !run.Stopped(); ++set) {
    members.clear();
    for (TResultEntry* entry = list.SetHead(set); entry != nullptr; entry = entry->NextInSet) members.push_back(entry);
    if (members.empty()) continue;
    if (!links.HandleSet(members)) return;
  }
}

// ---------------------------------------------------------------------------------------
// Single entries

TNotice OpenFailure(const std::string& what, uint32_t code) {
  return TNotice(msgCouldNotOpen, {what, SysErrorMessage(code)});
}

size_t CharCount(const std::string& text) {
  size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The extension with its dot; a leading dot marks a hidden file, not an extension.
std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot);
}

TNotice RenameFailure(uint32_t code) {
  switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return TNotice(msgRenameFailedAccess);
    case ERROR_SHARING_VIOLATION: return TNotice(msgRenameFailedInUse);
    case ERROR_INVALID_NAME: return TNotice(msgRenameFailedInvalid);
    case ERROR_ALREADY_EXISTS: return TNotice(msgRenameFailedExists);
    default: return TNotice(msgRenameFailedSys, {code, SysErrorMessage(code)});
  }
}

TResultEntry* RowOf(TResultList& list, int index) {
  return index >= 0 && index < list.Count() ? list.Item(index) : nullptr;
}

}  // namespace

void TFileActionHost::ProcessMessages() { UI().ProcessMessages(); }

uint32_t TFileActionHost::OpenWithDefaultApp(const std::string& target, const std::string& workingFolder) {
  return tw::OpenWithDefaultApp(target, workingFolder);
}

std::string MoveTargetFolder(const std::string& destination, const std::string& folder) {
  size_t start = 0;
  while (start < folder.size() && folder[start] == '/') ++start;
  return WithSlash(destination) + folder.substr(start);
}

std::string LinkTargetOf(const TResultEntry& entry) {
  if (!entry.Has(reInZip)) return entry.FullName();
  const std::string& path = entry.Path.str();
  const size_t mark = path.rfind('>');
  return mark == std::string::npos ? path : path.substr(0, mark);
}

bool DeleteCheckedFiles(TFileActionHost& host, int mode) {
  if (!Prepare(host, kDeleteTexts, mode, false, kDeleteTexts.Confirm)) return false;
  TActionRun run(host, kDeleteTexts, mode);
  run.BeginBusy(Str(strDeletingChecked), {});
  TLastCopyGuard guard(run, true);
  run.WalkChecked([&](const TResultEntry& entry) {
    if (guard.Admit(entry) != ERROR_SUCCESS) return kKeptByGuard;
    const std::string fullName = entry.FullName();
    const TFileExpect expect = ExpectOf(entry);
    const uint32_t code = DeleteFileChecked(run.OnDisk(fullName), &expect);
    if (code != ERROR_SUCCESS) run.Fail(fullName, code);
    return code;
  });
  return run.Close();
}

bool RecycleCheckedFiles(TFileActionHost& host, int mode) {
  if (!Prepare(host, kRecycleTexts, mode, false, kRecycleTexts.Confirm)) return false;
  TActionRun run(host, kRecycleTexts, mode);
  run.BeginBusy(Str(strRecyclingChecked), {});
  const std::string homeTrash = host.HomeTrash();
  TLastCopyGuard guard(run, false);
  run.WalkChecked([&](const TResultEntry& entry) {
    if (guard.Admit(entry) != ERROR_SUCCESS) return kKeptByGuard;
    const std::string fullName = entry.FullName();
    const TFileExpect expect = ExpectOf(entry);
    const uint32_t code = MoveToTrash(run.OnDisk(fullName), &expect, homeTrash);
    if (code != ERROR_SUCCESS) run.Fail(fullName, code);
    return code;
  });
  return run.Close();
}

bool MoveCheckedFiles(TFileActionHost& host, int mode, const std::optional<std::string>& destination) {
  const int confirmKey = destination ? askMoveFilesDestSpecified : askMoveFiles;
  if (!Prepare(host, kMoveTexts, mode, false, confirmKey)) return false;
  const std::optional<std::string> target = ResolveDestination(host, destination);
  if (!target) return false;
  bool goOnDespiteWriteErrors = false;
  if (mode == famInteractive &&
      !CheckFreeSpace(host.Reporter(), *target, host.ResultList().CheckedBytes(), goOnDespiteWriteErrors)) {
    return false;
  }

  TActionRun run(host, kMoveTexts, mode);
  run.BeginBusy(Format(Str(strMovingChecked), {*target}), {*target});
  const TKeepGoing keepGoing = [&host] {
    host.ProcessMessages();
    return !host.Aborted();
  };
  TLastCopyGuard guard(run, false);
  // Said once per run: a move onto such a volume drops them from every file alike.
  bool xattrsNotKeptLogged = false;
  run.WalkChecked([&](const TResultEntry& entry) {
    if (guard.Admit(entry) != ERROR_SUCCESS) return kKeptByGuard;
    const std::string fullName = entry.FullName();
    uint32_t code = HasDotComponent(entry.Path.view()) ? ERROR_INVALID_NAME : ERROR_SUCCESS;
    const std::string folder = MoveTargetFolder(*target, entry.Path.str());
    TMoveNotes notes;
    if (code == ERROR_SUCCESS) code = CreateFoldersLike(*target, entry.Path.str(), &notes);
    const TFileExpect expect = ExpectOf(entry);
    if (code == ERROR_SUCCESS) {
      code = MoveFileNoReplace(run.OnDisk(fullName), folder + entry.Name, &expect, keepGoing, &notes);
    }
    if (notes.XattrsNotKept && !xattrsNotKeptLogged) {
      xattrsNotKeptLogged = true;
      LogMsgFmt(logXattrsNotKept, {fullName}, 0);
    }
    if (code != ERROR_SUCCESS) MoveFailed(run, fullName, folder, code, goOnDespiteWriteErrors);
    return code;
  });
  return run.Close();
}

bool ShortcutCheckedFiles(TFileActionHost& host, int mode) {
  if (!Prepare(host, kLinkTexts, mode, true, kLinkTexts.Confirm)) return false;
  TActionRun run(host, kLinkTexts, mode);
  run.BeginBusy(Str(strLinkingChecked), {});
  TShortcutRun links(run);
  if (host.ResultList().GroupKey() == rkDupeSet) {
    LinkByDisplayGroups(run, links);
  } else {
    LinkBySets(run, links);
  }
  return run.Close();
}

void LaunchEntry(TFileActionHost& host, int index) {
  const TResultEntry* entry = RowOf(host.ResultList(), index);
  if (entry == nullptr || entry->Has(reVirtual)) return;
  const uint32_t code = host.OpenWithDefaultApp(entry->FullName(), entry->Path.str());
  if (code != ERROR_SUCCESS) host.Reporter().Show(OpenFailure(entry->Name, code));
}

void OpenEntryFolder(TFileActionHost& host, int index) {
  const TResultEntry* entry = RowOf(host.ResultList(), index);
  if (entry == nullptr) return;
  const std::string folder = entry->Has(reInZip) ? LinkTargetOf(*entry) : entry->Path.str();
  const uint32_t code = host.OpenWithDefaultApp(folder, std::string());
  if (code != ERROR_SUCCESS) host.Reporter().Show(OpenFailure(folder, code));
}

void OpenGroupFolders(TFileActionHost& host, int index) {
  TResultList& list = host.ResultList();
  const int first = list.GroupFirst(index);
  if (first < 0) return;
  const int last = list.GroupLast(index);
  std::unordered_set<std::string> opened;
  for (int i = first; i <= last; ++i) {
    const TResultEntry* entry = list.Item(i);
    if (entry->Has(reVirtual) || entry->Has(reInZip)) return;
    if (!opened.insert(entry->Path.str()).second) continue;
    const uint32_t code = host.OpenWithDefaultApp(entry->Path.str(), std::string());
    if (code != ERROR_SUCCESS) host.Reporter().Show(OpenFailure(entry->Path.str(), code));
  }
}

bool CanRenameEntry(const TResultEntry& entry) { return !entry.Has(reVirtual) && !entry.Has(reInZip); }

std::string RenameEditText(const std::string& name, bool hideExtensions) {
  if (!hideExtensions || CharCount(name) > kMaxCutName) return name;
  const std::string extension = ExtensionOf(name);
  return name.substr(0, name.size() - extension.size());
}

bool RenameEntry(TFileActionHost& host, int index, std::string text) {
  TResultEntry* entry = RowOf(host.ResultList(), index);
  if (entry == nullptr || !CanRenameEntry(*entry)) return false;
  const std::string oldName = entry->Name;
  const std::string extension = ExtensionOf(oldName);
  if (host.HideExtensions()) {
    // Only a name that was shown without its extension gets it back.
    if (RenameEditText(oldName, true) != oldName) text += extension;
  } else if (extension.size() >= 2 && extension.size() <= kMaxKeptExtension + 1) {
    const std::string own = ExtensionOf(text);
    if (own.empty() || own.size() > kMaxKeptExtension + 1) {
      const int answer = host.Reporter().Ask(TNotice(askRenameForgotExtension, {extension}), 0, TAskWay::Box);
      if (answer == idYes) text += extension;
      if (answer == idCancel) text = oldName;
    }
  }
  if (text == oldName) return false;
  const uint32_t code = RenameFileNoReplace(entry->Path.str(), oldName, text);
  if (code != ERROR_SUCCESS) {
    host.Reporter().Show(RenameFailure(code));
    return false;
  }
  entry->Name = text;
  host.ResultList().NoteRowsChanged(index, index);
  return true;
}

}  // namespace tw
