#pragma once
// A scan as a library operation: what to scan and how to compare (TScanRequest), and one
// run of it on the two workers (TScanRun). A request holds values only: the window model
// turns what was typed into them with its input checks before a scan starts; programs
// without a window fill one directly.
//
// A run reports through the status server like any scan, hands every finished set to a
// TResultManager (the result list, or whatever else collects sets) on the grouping
// thread, and writes the start and end lines of the scan log. Its end notice and its
// waiting run on the main thread, the thread that runs the main loop's calls.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/directories.h"
#include "engine/filters.h"
#include "engine/thread_browse.h"
#include "engine/thread_find_dupes.h"
#include "engine/tw_thread_manager.h"

namespace tw {

class TMainLoop;
class TTwStatusServer;

struct TScanRequest {
  // The two source lists, each in list order: folders with their states, catalogues and
  // archives (dsArchive), exclusions for their own list; inactive entries are left out.
  // Library files only ever join a set together with a fresh file.
  std::vector<TDir> FreshList;
  std::vector<TDir> LibraryList;
  // ZIP archives met inside the folders are read as sources too.
  bool ScanArchives = false;
  // The stored records of the criteria that are on. With none at all every file is listed
  // as a set of its own.
  TFindDupesCriteria Criteria;
  // The filters, as values the caller has checked: attributes, sizes in bytes, and the
  // compiled masks (an empty list limits or excludes nothing).
  TAttribSelection Attributes;
  TSizeSelection Sizes;
  TMaskList LimitMasks;
  TMaskList ExcludeMasks;
  // The status line shows the current task alone instead of every folder and file.
  bool ReducedStatus = false;

  // The ScanCriteria bits of the criteria that are on.
  uint8_t ScanCriteria() const;
};

// A request made into what the two workers are given.
struct TScanPlan {
  TBrowseSettings Browse;
  TFindDupesCriteria Criteria;
  uint8_t ScanCriteria = 0;
  bool ReducedStatus = false;
};

TScanPlan PlanScan(const TScanRequest& request);

// Elapsed time given in days: 00:07"042, 03:15, 01:00:00, 2d, 00:05:09.
std::string FormatElapsed(double days);

class TScanRun {
 public:
  // loop and status must outlive the run. The status server lets status texts through
  // only while the run's grouping worker runs, so a paused scan shows no new texts.
  TScanRun(TMainLoop& loop, TTwStatusServer& status);
  // Stops workers that still run and waits for them; the end notice does not run.
  ~TScanRun();
  TScanRun(const TScanRun&) = delete;
  TScanRun& operator=(const TScanRun&) = delete;

  // Starts both workers on plan and writes logStartScan (after a separator line when the
  // log holds lines). results receives the sets on the grouping thread and must outlive
  // the scan. onFinished runs on the main thread once the grouping worker has ended, also
  // after a cancel, when logScanFinished is written and Running() is false. False, starting
  // nothing, while a scan runs.
  [[nodiscard]] bool Start(TScanPlan plan, TResultManager& results, std::function<void()> onFinished = {});
  bool Running() const { return running_; }

  // Cooperative: the workers stop at their next check. Cancel lets the scan end normally
  // with the sets found so far.
  void Pause();
  void Resume();
  void Cancel();

  // Runs the main loop's calls until the scan has ended, with tick (the progress poll)
  // every 200 ms meanwhile. True when it ended (at once when none runs); false when timeout
  // passed first; a zero timeout waits as long as it takes.
  bool Wait(std::chrono::milliseconds timeout = std::chrono::milliseconds(0),
            const std::function<void()>& tick = {});

  // From Start to now while running, to the end afterwards.
  std::chrono::duration<double> Elapsed() const;

  TTwThreadManager& BrowseManager() { return *browseManager_; }
  TTwThreadManager& FindDupesManager() { return *findDupesManager_; }

 private:
  void Finished();

  TMainLoop& loop_;
  TTwStatusServer& status_;
  std::unique_ptr<TTwThreadManager> browseManager_;
  std::unique_ptr<TTwThreadManager> findDupesManager_;
  std::function<void()> onFinished_;
  bool running_ = false;
  std::chrono::steady_clock::time_point start_{};
  std::chrono::steady_clock::time_point end_{};
};

}  // namespace tw
