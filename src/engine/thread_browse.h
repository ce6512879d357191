#pragma once
// The enumeration thread: turns the two folder lists of a scan into file records in the
// job queue, fresh records before library records, and always ends the queue with its end
// marker, also when the walk was cancelled or crashed, so the grouping never waits forever.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/browse_sink.h"
#include "engine/directories.h"
#include "engine/file_infos.h"
#include "engine/filters.h"
#include "engine/job_queue.h"
#include "engine/suspd_safe_thread.h"

namespace tw {

class TDirLister;
class TTwStatusServer;
class TTwThreadManager;

// What the scan control fills in before the thread is resumed.
struct TBrowseSettings {
  TDirectories FreshList;
  TDirectories LibraryList;
  bool ScanArchives = false;     // ZIP archives met in folders are read as sources too
  bool CriteriaSelected = false;  // ScanCriteria is not 0
  TAttribFilter AttribFilter;
  TSizeFilter SizeFilter;
  TNameFilter NameFilter;
};

// Progress stages of the crash line.
enum : int { bsStarted = 0, bsPrepared = 1, bsFreshWalked = 2, bsLibraryStarted = 3, bsLibraryWalked = 4 };

class TThreadBrowse : public TSuspdSafeThread, private TBrowseSink {
 public:
  // queue is shared with the grouping thread; status must outlive the thread; manager
  // (may be null) is set to finished at the end of the body.
  TThreadBrowse(TBrowseSettings settings, std::shared_ptr<TJobQueue> queue, TTwStatusServer& status,
                TTwThreadManager* manager);
  ~TThreadBrowse() override;

  const TDirectories& FreshList() const { return settings_.FreshList; }
  const TDirectories& LibraryList() const { return settings_.LibraryList; }

 protected:
  void Execute() override;

  // Opens a folder for listing into folder: a listed one by its path (parent is null, name
  // the path as listed), one met in the walk by its name in its parent's listing; path is
  // the whole folder path, ending in "/". Win error code. A seam for failures tests cannot
  // cause with permissions alone (they may run as root).
  [[nodiscard]] virtual uint32_t OpenFolder(TDirLister& folder, const TDirLister* parent, std::string_view name,
                              const std::string& path);

 private:
  class TFolderWalk;
  // Device and inode: what a folder is, whatever path leads to it.
  using TIdentity = std::pair<uint64_t, uint64_t>;
  struct TWalked {
    std::string Path;     // the path that first led there
    bool WithSubfolders;  // its subfolders were taken too
  };
  enum class TClaim { Skip, Walk, FoldersOnly };

  // Whether and how the folder at path, being identity, is walked now: not at all when it
  // is one of the current list's exclusions or was walked before in this scan (logged);
  // only for its subfolders when an earlier walk took its files alone. Remembers it.
  TClaim ClaimFolder(const TIdentity& identity, const std::string& path);
  void CollectExclusionIdentities(const TDirectories& list);
  // ---- the sink of the catalogue and archive readers, on the enumeration thread only ----
  const TAttribFilter& AttribFilter() const override { return settings_.AttribFilter; }
  const TSizeFilter& SizeFilter() const override { return settings_.SizeFilter; }
  const TNameFilter& NameFilter() const override { return settings_.NameFilter; }
  bool CurrentListIsLibrary() const override { return currentIsLibrary_; }
  void AddFile(TFileInfosPtr record) override { QueueRecord(std::move(record)); }
  // The per-source status line, unless the reduced display is on.
  void PostSourceStatus(const std::string& path) override;

  // Queues a record that passed the filters and counts it for the current list; the
  // folder walk calls it directly, without a virtual call per file.
  void QueueRecord(TFileInfosPtr record);
  // Hands the records held back so far to the job queue.
  void FlushRecords();
  void Prepare();
  void WalkList(TDirectories& list, bool library);
  void WalkEntry(const TDir& entry);
  void WalkListedFolder(const std::string& folder);
  void ReadCatalogue(const std::string& path);
  void ReadArchive(const std::string& path, std::string displayPrefix);
  void Finish();
  void ReportEnd();
  void LogBrowseError(uint32_t code, const std::string& path);
  void PostFolderStatus(const std::string& folder);
  void FlushFolderStatus();

  TBrowseSettings settings_;
  std::shared_ptr<TJobQueue> queue_;
  TTwStatusServer& status_;
  TTwThreadManager* manager_;
  TDirectories* currentList_ = nullptr;
  // Every folder walked in this scan, with the path it was first reached by: an alias, a
  // bind mount or the other list leading to it again must not list its files twice.
  std::map<TIdentity, TWalked> walked_;
  // The current list's exclusions as far as they exist, so an alias of one is excluded too.
  std::set<TIdentity> excludedIdentities_;
  bool currentIsLibrary_ = false;
  int stage_ = bsStarted;
  bool cancelled_ = false;
  bool inFolderWalk_ = false;
  // Records are handed over in small bursts: one by one, every push would wake the
  // waiting grouping thread, and that hand-over cost more than the walk itself.
  TFileChain pending_;
  // The folder status is posted at most once per interval; a folder skipped meanwhile is
  // remembered and shown when the interval is over, so a long folder still shows up.
  std::chrono::steady_clock::time_point lastStatusPost_{};
  std::string pendingStatus_;
  bool statusPending_ = false;
};

// Whether name ends in ext (".zip", ".twc"), without letter case.
bool HasExtension(std::string_view name, std::string_view ext);

}  // namespace tw
