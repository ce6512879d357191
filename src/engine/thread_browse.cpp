#include "engine/thread_browse.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

#include "engine/tw_cat_reader.h"
#include "engine/tw_status_server.h"
#include "engine/tw_thread_manager.h"
#include "engine/tw_zip_reader.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/file_time.h"
#include "platform/win_error.h"

namespace tw {

// From platform/dir_lister.h, whose attribute constants clash with those of
// engine/filters.h in one translation unit; declared here until the two agree.
bool IsPseudoFileSystem(const std::string& folder);
uint32_t AttributesFromStat(const struct stat& st, std::string_view name);

namespace {

// The status line is for a person: a few updates a second are all anyone can read, and a
// tree of tiny folders must not flood the main loop.
constexpr auto kStatusInterval = std::chrono::milliseconds(50);
// Entries between two looks at the clock for a folder status still waiting to be shown.
constexpr unsigned kStatusCheckEvery = 256;
// Records held back at most before they go to the job queue together.
constexpr size_t kRecordBurst = 64;

struct TDirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using TDirPtr = std::unique_ptr<DIR, TDirCloser>;

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint64_t LocalDateOf(const struct stat& st) {
  return FileTimeToLocalFileTime(FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
}

// Debug channel of the workers: standard error, only when asked for.
void TraceThreadStart() {
  if (std::getenv("TW_TRACE") == nullptr) return;
  std::fprintf(stderr, "BrowseThread: %lx\n", static_cast<unsigned long>(syscall(SYS_gettid)));
}

}  // namespace

bool HasExtension(std::string_view name, std::string_view ext) {
  if (name.size() < ext.size()) return false;
  const std::string_view tail = name.substr(name.size() - ext.size());
  for (size_t i = 0; i < ext.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ext[i]) return false;
  }
  return true;
}

// One folder of the walk: its open listing and where the records of its files go.
class TThreadBrowse::TFolderWalk {
 public:
  TFolderWalk(TThreadBrowse& browse, std::string& path) : browse_(browse), path_(path) {}

  // path_ ends in "/"; parentFd and name say how to open it (see OpenFolder).
  void Walk(int parentFd, const char* name, dev_t device, bool listed) {
    const TDirectories& list = *browse_.currentList_;
    if (!list.Exclusions().empty() && list.IsExcluded(path_)) return;
    browse_.PostFolderStatus(path_);
    const int fd = browse_.OpenFolder(parentFd, name, path_);
    if (fd < 0) {
      browse_.LogBrowseError(WinErrorFromErrnoForPath(errno, path_), path_);
      return;
    }
    TDirPtr dir(fdopendir(fd));
    if (!dir) {
      const int err = errno;
      close(fd);
      browse_.LogBrowseError(WinErrorFromErrno(err), path_);
      return;
    }
    if (listed) {
      // A listed folder is never tested by the filter, but kernel file systems are never walked.
      struct stat st {};
      if (fstat(dirfd(dir.get()), &st) != 0) {
        browse_.LogBrowseError(WinErrorFromErrno(errno), path_);
        return;
      }
      if (IsPseudoFileSystem(path_)) return;
      device = st.st_dev;
    }
    ReadEntries(dir.get(), device);
    browse_.FlushRecords();
  }

 private:
  void ReadEntries(DIR* dir, dev_t device) {
    const int fd = dirfd(dir);
    unsigned sinceStatusCheck = 0;
    for (;;) {
      if (browse_.CheckStop()) {
        browse_.cancelled_ = true;
        return;
      }
      if (++sinceStatusCheck == kStatusCheckEvery) {
        sinceStatusCheck = 0;
        browse_.FlushFolderStatus();
      }
      errno = 0;
      const struct dirent* entry = readdir(dir);
      if (entry == nullptr) {
        if (errno != 0) browse_.LogBrowseError(WinErrorFromErrno(errno), path_);
        return;
      }
      const char* name = entry->d_name;
      if (IsDotOrDotDot(name) || entry->d_type == DT_LNK) continue;
      // A folder of a walk without subfolders cannot pass: no need to look at it.
      if (entry->d_type == DT_DIR && (browse_.settings_.AttribFilter.ExcludeMask & faDirectory) != 0) continue;
      struct stat st {};
      if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // Gone between listing and looking: it is simply no longer there.
        if (errno != ENOENT) LogEntryError(name, WinErrorFromErrno(errno));
        continue;
      }
      if (S_ISLNK(st.st_mode)) continue;
      if (S_ISDIR(st.st_mode)) {
        EnterSubfolder(fd, name, st, device);
        if (browse_.cancelled_) return;
      } else {
        TakeFile(name, st);
      }
    }
  }

  void EnterSubfolder(int fd, const char* name, const struct stat& st, dev_t device) {
    if (!browse_.settings_.AttribFilter.Passes(AttributesFromStat(st, name))) return;
    // What this folder gave so far must not wait for the whole subtree.
    browse_.FlushRecords();
    const size_t length = path_.size();
    path_.append(name).push_back('/');
    // Kernel file systems are mounted, so only a change of device can lead into one.
    if (st.st_dev == device || !IsPseudoFileSystem(path_)) {
      TFolderWalk(browse_, path_).Walk(fd, name, st.st_dev, false);
    }
    path_.resize(length);
  }

  void TakeFile(const char* name, const struct stat& st) {
    const size_t nameLength = std::strlen(name);
    const std::string_view nameView(name, nameLength);
    const bool regular = S_ISREG(st.st_mode);
    const TBrowseSettings& settings = browse_.settings_;
    if (regular && settings.ScanArchives && HasExtension(nameView, ".zip")) {
      std::string archive = path_ + name;
      browse_.ReadArchive(archive, archive);
    }
    const uint32_t attributes = AttributesFromStat(st, nameView);
    if (!settings.AttribFilter.Passes(attributes)) return;
    const uint64_t size = regular ? static_cast<uint64_t>(st.st_size) : 0;
    if (!settings.SizeFilter.Passes(size)) return;
    if (!settings.NameFilter.Passes(nameView)) return;
    TFileInfosPtr record = NewFileInfos();
    record->Name.assign(name, nameLength);
    record->Path = path_;
    record->Size = size;
    record->Date = LocalDateOf(st);
    record->Attributes = attributes;
    record->Flags = browse_.currentIsLibrary_ ? fiLibrary : 0;
    browse_.AddFile(std::move(record));
  }

  void LogEntryError(const char* name, uint32_t code) {
    browse_.LogBrowseError(code, path_ + name);
  }

  TThreadBrowse& browse_;
  std::string& path_;
};

TThreadBrowse::TThreadBrowse(TBrowseSettings settings, std::shared_ptr<TJobQueue> queue,
                             TTwStatusServer& status, TTwThreadManager* manager)
    : TSuspdSafeThread("BrowseThread"),
      settings_(std::move(settings)),
      queue_(std::move(queue)),
      status_(status),
      manager_(manager) {}

TThreadBrowse::~TThreadBrowse() {
  // The body uses this object's members: it must have returned before they go.
  RequestCancel();
  WaitFor();
}

void TThreadBrowse::Execute() {
  TraceThreadStart();
  try {
    if (!CancelRequested()) Prepare();
    stage_ = bsPrepared;
    WalkList(settings_.FreshList, false);
    stage_ = bsFreshWalked;
    const bool freshFound = settings_.FreshList.FilesFound() > 0;
    if ((!settings_.CriteriaSelected || freshFound) && !CancelRequested()) {
      stage_ = bsLibraryStarted;
      WalkList(settings_.LibraryList, true);
      stage_ = bsLibraryWalked;
    }
  } catch (...) {
    ReportWorkerCrash(status_, 1, stage_, std::current_exception());
  }
  Finish();
}

void TThreadBrowse::Prepare() {
  LogMsg(logCreatingFileList, 0);
  status_.PostStatus(strCreatingFileList);
  status_.SetTask(tkCreatingFileList);
  status_.PostTask(atFolderSearch);
  status_.SetRange(settings_.FreshList.EntryCount() + settings_.LibraryList.EntryCount());
}

void TThreadBrowse::WalkList(TDirectories& list, bool library) {
  currentList_ = &list;
  currentIsLibrary_ = library;
  for (const TDir& entry : list.ScanEntries()) {
    if (CheckStop()) return;
    WalkEntry(entry);
    FlushRecords();
    if (CancelRequested()) return;
    status_.Advance(1);
  }
}

void TThreadBrowse::WalkEntry(const TDir& entry) {
  switch (entry.State) {
    case dsSimple:
      settings_.AttribFilter.ExcludeMask |= faDirectory;
      WalkListedFolder(entry.Path);
      return;
    case dsRecursive:
      settings_.AttribFilter.ExcludeMask &= ~static_cast<uint32_t>(faDirectory);
      WalkListedFolder(entry.Path);
      return;
    case dsArchive:
      if (HasExtension(entry.Path, ".twc")) {
        ReadCatalogue(entry.Path);
      } else if (HasExtension(entry.Path, ".zip")) {
        ReadArchive(entry.Path, FileNamePart(entry.Path));
      }
      return;
    default:
      return;
  }
}

void TThreadBrowse::WalkListedFolder(const std::string& folder) {
  std::string path = FolderWithSlash(folder);
  inFolderWalk_ = true;
  TFolderWalk(*this, path).Walk(AT_FDCWD, folder.c_str(), 0, true);
  inFolderWalk_ = false;
}

void TThreadBrowse::ReadCatalogue(const std::string& path) { TTwCatReader(*this, path).Read(); }

void TThreadBrowse::ReadArchive(const std::string& path, std::string displayPrefix) {
  TTwZipReader(*this, path, std::move(displayPrefix)).Read();
}

int TThreadBrowse::OpenFolder(int parentFd, const char* name, const std::string&) {
  // A listed folder may be reached through a link the user chose; below it, links are not followed.
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (parentFd == AT_FDCWD ? 0 : O_NOFOLLOW);
  return openat(parentFd, name, flags);
}

void TThreadBrowse::AddFile(TFileInfosPtr record) {
  pending_.Append(std::move(record));
  currentList_->CountFileFound();
  if (pending_.Count() >= kRecordBurst) FlushRecords();
}

void TThreadBrowse::FlushRecords() {
  while (TFileInfosPtr record = pending_.PopFront()) queue_->Push(std::move(record));
}

void TThreadBrowse::PostSourceStatus(const std::string& path) {
  // Listed sources are few and may take long: always shown. Archives met in folders
  // share the folders' pace.
  if (inFolderWalk_) {
    PostFolderStatus(path);
    return;
  }
  if (status_.Reduced()) return;
  status_.PostStatus(strCreatingFileList, path);
  lastStatusPost_ = std::chrono::steady_clock::now();
  statusPending_ = false;
}

void TThreadBrowse::PostFolderStatus(const std::string& folder) {
  if (status_.Reduced()) {
    statusPending_ = false;
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (now - lastStatusPost_ >= kStatusInterval) {
    status_.PostStatus(strCreatingFileList, folder);
    lastStatusPost_ = now;
    statusPending_ = false;
    return;
  }
  pendingStatus_.assign(folder);
  statusPending_ = true;
}

void TThreadBrowse::FlushFolderStatus() {
  if (!statusPending_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastStatusPost_ < kStatusInterval) return;
  statusPending_ = false;
  if (status_.Reduced()) return;
  status_.PostStatus(strCreatingFileList, pendingStatus_);
  lastStatusPost_ = now;
}

void TThreadBrowse::LogBrowseError(uint32_t code, const std::string& path) {
  LogMsgFmt(logIOErrorOnBrowse, {code, path}, code);
}

void TThreadBrowse::Finish() {
  try {
    ReportEnd();
  } catch (...) {
    ReportWorkerCrash(status_, 1, stage_, std::current_exception());
  }
  // Whatever happened above, what was found reaches the grouping, and it learns that no
  // more records come.
  FlushRecords();
  queue_->PushEnd();
  if (manager_ != nullptr) manager_->SetState(tmsFinished);
}

void TThreadBrowse::ReportEnd() {
  if (CancelRequested()) return;
  const int64_t fresh = settings_.FreshList.FilesFound();
  const int64_t library = settings_.LibraryList.FilesFound();
  const bool criteria = settings_.CriteriaSelected;
  if (criteria && fresh == 0) {
    ShowMsg(msgNoFilesFound);
    return;
  }
  if (criteria && fresh + library == 1) {
    ShowMsg(msgOnlyOneFileFound);
    return;
  }
  LogMsgFmt(logFilesFound,
            {static_cast<double>(fresh + library), static_cast<double>(fresh), static_cast<double>(library)}, 0);
  if (!criteria) return;
  status_.PostStatus(strCompNoDetails);
  status_.SetTask(tkComparing);
  status_.PostTask(atFileSearch);
  status_.SetRange(1);
}

}  // namespace tw
