#include "engine/thread_browse.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "engine/tw_cat_reader.h"
#include "engine/tw_status_server.h"
#include "engine/tw_thread_manager.h"
#include "engine/tw_zip_reader.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/dir_lister.h"
#include "platform/file_time.h"
#include "platform/thread_id.h"

namespace tw {
namespace {

// The status line is for a person: a few updates a second are all anyone can read, and a
// tree of tiny folders must not flood the main loop.
constexpr auto kStatusInterval = std::chrono::milliseconds(50);
// Entries between two looks at the clock for a folder status still waiting to be shown.
constexpr unsigned kStatusCheckEvery = 256;
// Records held back at most before they go to the job queue together.
constexpr size_t kRecordBurst = 64;

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Debug channel of the workers: standard error, only when asked for.
void TraceThreadStart() {
  if (std::getenv("TW_TRACE") == nullptr) return;
  std::fprintf(stderr, "BrowseThread: %lx\n", static_cast<unsigned long>(CurrentThreadId()));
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

  // path_ ends in "/". A listed folder (no parent) is opened by its path; one met in the
  // walk by its name in the parent's listing, device being the one it lies on.
  void Walk(const TDirLister* parent, std::string_view name, uint64_t device) {
    const TDirectories& list = *browse_.currentList_;
    if (!list.Exclusions().empty() && list.IsExcluded(path_)) return;
    browse_.PostFolderStatus(path_);
    TDirLister folder;
    if (const uint32_t code = browse_.OpenFolder(folder, parent, name, path_)) {
      browse_.LogBrowseError(code, path_);
      return;
    }
    if (parent == nullptr) {
      // A listed folder is never tested by the filter, but kernel file systems are never walked.
      uint64_t inode = 0;
      if (const uint32_t code = folder.GetIdentity(device, inode)) {
        browse_.LogBrowseError(code, path_);
        return;
      }
      if (folder.IsPseudoFileSystem()) return;
      const TClaim claim = browse_.ClaimFolder({device, inode}, path_);
      if (claim == TClaim::Skip) return;
      foldersOnly_ = claim == TClaim::FoldersOnly;
    }
    // A folder of a walk without subfolders cannot pass: no need to look at it.
    folder.SkipFolders((browse_.settings_.AttribFilter.ExcludeMask & faDirectory) != 0);
    ReadEntries(folder, device);
    browse_.FlushRecords();
  }

 private:
  void ReadEntries(TDirLister& folder, uint64_t device) {
    unsigned sinceStatusCheck = 0;
    TListEntry entry;
    for (;;) {
      if (browse_.CheckStop()) {
        browse_.cancelled_ = true;
        return;
      }
      if (++sinceStatusCheck == kStatusCheckEvery) {
        sinceStatusCheck = 0;
        browse_.FlushFolderStatus();
      }
      if (!folder.Read(entry)) {
        if (const uint32_t code = folder.LastError()) browse_.LogBrowseError(code, path_);
        return;
      }
      if (entry.Error != 0) {
        LogEntryError(entry.Name, entry.Error);
      } else if ((entry.Attr & faDirectory) != 0) {
        EnterSubfolder(folder, entry, device);
        if (browse_.cancelled_) return;
      } else if (!foldersOnly_) {
        TakeFile(entry);
      }
    }
  }

  void EnterSubfolder(const TDirLister& folder, const TListEntry& entry, uint64_t device) {
    if (!browse_.settings_.AttribFilter.Passes(entry.Attr)) return;
    // What this folder gave so far must not wait for the whole subtree.
    browse_.FlushRecords();
    const size_t length = path_.size();
    path_.append(entry.Name).push_back('/');
    // Kernel file systems are mounted, so only a change of device can lead into one.
    if (entry.Device == device || !IsPseudoFileSystem(path_)) {
      const TClaim claim = browse_.ClaimFolder({entry.Device, entry.Inode}, path_);
      if (claim != TClaim::Skip) {
        TFolderWalk walk(browse_, path_);
        walk.foldersOnly_ = claim == TClaim::FoldersOnly;
        walk.Walk(&folder, entry.Name, entry.Device);
      }
    }
    path_.resize(length);
  }

  void TakeFile(const TListEntry& entry) {
    // Only regular files carry the archive bit; nothing else is ever read.
    const bool regular = (entry.Attr & faArchive) != 0;
    const TBrowseSettings& settings = browse_.settings_;
    if (regular && settings.ScanArchives && HasExtension(entry.Name, ".zip")) {
      std::string archive = path_;
      archive.append(entry.Name);
      browse_.ReadArchive(archive, archive);
    }
    if (!settings.AttribFilter.Passes(entry.Attr)) return;
    if (!settings.SizeFilter.Passes(entry.Size)) return;
    if (!settings.NameFilter.Passes(entry.Name)) return;
    if (!regular && settings.CriteriaSelected) {
      // A pipe, socket or device has no content to compare: it could only ever be grouped
      // as an empty file, and reading it could block. A plain listing (no criteria) still
      // shows it, alone in its set.
      std::string path = path_;
      path.append(entry.Name);
      LogMsgFmt(logNotARegularFile, {path}, 0);
      return;
    }
    TFileInfosPtr record = NewFileInfos();
    record->Name.assign(entry.Name);
    if (folderName_.empty()) folderName_ = TFolderName(path_);  // one copy for all its files
    record->Path = folderName_;
    record->Size = entry.Size;
    record->Date = FileTimeToLocalFileTime(entry.Time);
    record->Attributes = entry.Attr;
    record->Flags = browse_.currentIsLibrary_ ? fiLibrary : 0;
    browse_.QueueRecord(std::move(record));
  }

  void LogEntryError(std::string_view name, uint32_t code) {
    std::string path = path_;
    path.append(name);
    browse_.LogBrowseError(code, path);
  }

  TThreadBrowse& browse_;
  std::string& path_;
  TFolderName folderName_;  // path_ as this folder's records share it
  // Its files were taken by an earlier walk without subfolders; now only those are wanted.
  bool foldersOnly_ = false;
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
  CollectExclusionIdentities(list);
  for (const TDir& entry : list.ScanEntries()) {
    if (CheckStop()) return;
    WalkEntry(entry);
    FlushRecords();
    if (CancelRequested()) return;
    status_.Advance(1);
  }
}

void TThreadBrowse::CollectExclusionIdentities(const TDirectories& list) {
  excludedIdentities_.clear();
  for (const TDir& exclusion : list.Exclusions()) {
    TIdentity identity;
    // An exclusion that does not exist (any more) cannot stand for a folder met in the walk.
    if (GetPathIdentity(exclusion.Path, identity.first, identity.second) == 0) excludedIdentities_.insert(identity);
  }
}

TThreadBrowse::TClaim TThreadBrowse::ClaimFolder(const TIdentity& identity, const std::string& path) {
  // An excluded folder is not taken: the other list may still walk it.
  const TDirectories& list = *currentList_;
  if (!list.Exclusions().empty() && list.IsExcluded(path)) return TClaim::Skip;
  if (excludedIdentities_.contains(identity)) return TClaim::Skip;
  const bool withSubfolders = (settings_.AttribFilter.ExcludeMask & faDirectory) == 0;
  const auto [walked, added] = walked_.try_emplace(identity, TWalked{path, withSubfolders});
  if (added) return TClaim::Walk;
  if (withSubfolders && !walked->second.WithSubfolders) {
    walked->second.WithSubfolders = true;
    return TClaim::FoldersOnly;
  }
  LogMsgFmt(logFolderAlreadyScanned, {path, walked->second.Path}, 0);
  return TClaim::Skip;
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
  TFolderWalk(*this, path).Walk(nullptr, folder, 0);
  inFolderWalk_ = false;
}

// What a source lost is said once per source: the log must tell that its entries were not
// compared, or a scan against a damaged catalogue would look complete.
void TThreadBrowse::ReadCatalogue(const std::string& path) {
  TTwCatReader reader(*this, path);
  (void)reader.Read();
  if (reader.LongPathEntries() > 0) {
    LogMsgFmt(logCataloguePathTooLong, {path, reader.LongPathEntries(), kMaxCataloguePath}, 0);
  }
  if (!reader.Damaged()) return;
  if (reader.Unreadable() || reader.CutShort()) {
    LogMsgFmt(logSourceDamaged, {path}, 0);
  } else {
    LogMsgFmt(logCatalogueBadEntries, {path, reader.BadEntries()}, 0);
  }
}

void TThreadBrowse::ReadArchive(const std::string& path, std::string displayPrefix) {
  TTwZipReader reader(*this, path, std::move(displayPrefix));
  (void)reader.Read();
  if (reader.Damaged()) LogMsgFmt(logSourceDamaged, {path}, 0);
}

uint32_t TThreadBrowse::OpenFolder(TDirLister& folder, const TDirLister* parent, std::string_view name,
                                   const std::string& path) {
  // A listed folder may be reached through a link the user chose; below it, links are not followed.
  if (parent == nullptr) return folder.Open(std::string(name));
  return folder.OpenAt(*parent, name, path);
}

void TThreadBrowse::QueueRecord(TFileInfosPtr record) {
  pending_.Append(std::move(record));
  currentList_->CountFileFound();
  if (pending_.Count() >= kRecordBurst) FlushRecords();
}

void TThreadBrowse::FlushRecords() {
  queue_->PushChain(std::move(pending_));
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
    status_.Reporter().Show(TNotice(msgNoFilesFound));
    return;
  }
  if (criteria && fresh + library == 1) {
    status_.Reporter().Show(TNotice(msgOnlyOneFileFound));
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
