#pragma once
// Runs the enumeration thread for real over trees, archives and catalogues written in a
// private temporary folder, and collects what came out of it: the records in the job
// queue, the end marker, what reached the main window, the log lines and message boxes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/fake_status_window.h"
#include "common/fake_user_interface.h"
#include "common/file_times.h"
#include "common/temp_folder.h"
#include "common/test_main_loop.h"
#include "engine/job_queue.h"
#include "engine/thread_browse.h"
#include "engine/tw_status_server.h"
#include "engine/tw_thread_manager.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "messages/tw_log.h"
#include "platform/dir_lister.h"
#include "platform/win_error.h"

namespace tw::enumeration {

// A folder below the system's temporary folder, removed with everything in it, and the
// files and folders a walk is to find in it.
class TTree {
 public:
  // The root, ending in "/".
  std::string Root() const { return temp_.Folder(); }
  std::string Path(const std::string& relative) const { return temp_.File(relative); }

  std::string Folder(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
    std::string path = Path(relative);
    if (path.back() != '/') path += '/';
    return path;
  }

  // Writes a file (folders on the way are made); mtime, when given, in Unix seconds UTC.
  std::string File(const std::string& relative, const std::string& bytes = "",
                   std::optional<int64_t> mtime = std::nullopt) const {
    const std::string path = Path(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    if (mtime) {
      const struct timespec times[2] = {{*mtime, 0}, {*mtime, 0}};
      EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    return path;
  }

 private:
  testing::TTempFolder temp_{"twenum"};
};

// A walk with a hook before every folder is opened: the hook returns an error code to fail
// the open with (0 to go on), or acts on the walk (cancel, pause, remove, throw).
class THookedBrowse : public TThreadBrowse {
 public:
  using THook = std::function<uint32_t(THookedBrowse&, const std::string& path)>;
  THookedBrowse(TBrowseSettings settings, std::shared_ptr<TJobQueue> queue, TTwStatusServer& status,
                TTwThreadManager* manager, THook hook)
      : TThreadBrowse(std::move(settings), std::move(queue), status, manager), hook_(std::move(hook)) {}

 protected:
  uint32_t OpenFolder(TDirLister& folder, const TDirLister* parent, std::string_view name,
                      const std::string& path) override {
    if (hook_) {
      if (const uint32_t code = hook_(*this, path); code != 0) return code;
    }
    return TThreadBrowse::OpenFolder(folder, parent, name, path);
  }

 private:
  THook hook_;
};

struct TWalkResult {
  std::vector<TFileInfosPtr> Records;
  bool EndMarker = false;
  uint8_t ManagerState = 0;
  std::vector<std::string> Events;
  std::vector<std::string> Reports;  // the thread line of each exception report
  std::vector<std::string> Log;
  std::vector<const TTwLogDetails*> LogDetails;
  std::vector<TBoxCall> Boxes;
  int32_t Position = 0;
  int32_t Fresh = 0;
  int32_t Library = 0;

  // Path + name of every record, in queue order.
  std::vector<std::string> FullNames() const {
    std::vector<std::string> names;
    for (const auto& r : Records) names.push_back(r->Path + r->Name);
    return names;
  }
  const TFileInfos* Find(const std::string& fullName) const {
    for (const auto& r : Records) {
      if (r->Path + r->Name == fullName) return r.get();
    }
    return nullptr;
  }
  bool LogHas(const std::string& text) const {
    for (const auto& line : Log) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  bool HasEvent(const std::string& event) const {
    for (const auto& e : Events) {
      if (e == event) return true;
    }
    return false;
  }
};

class EnumerationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTwCatalogue::Instance().ResetToBuiltIn();
    TTwMessages::Instance().SetUserInterface(&ui_);
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeDefault);
    TTwMessages::Instance().SetScriptActive(false);
  }
  void TearDown() override { TTwMessages::Instance().SetUserInterface(nullptr); }

  // Runs one enumeration to its end on its own thread and collects everything.
  TWalkResult Walk(TBrowseSettings settings, THookedBrowse::THook hook = nullptr,
                   std::function<void(TTwStatusServer&)> prepare = nullptr) {
    ui_.ClearCalls();
    const size_t logStart = TTwLog::Instance().Count();
    testing::TTestMainLoop loop;
    testing::TFakeStatusWindow window;
    window.FillCrash = [](TCrashState& state) {
      state.Position = 0;
      state.Range = 3;
      state.Version = kProgramVersion;
      state.CriteriaLetter = "c";
    };
    TTwStatusServer status(loop, window);
    if (prepare) prepare(status);
    auto queue = std::make_shared<TJobQueue>();
    TWalkResult result;
    {
      TTwThreadManager manager(loop);
      auto thread = std::make_unique<THookedBrowse>(std::move(settings), queue, status, &manager, std::move(hook));
      THookedBrowse* browse = thread.get();
      manager.Attach(std::move(thread));
      manager.Run();
      EXPECT_TRUE(loop.PumpUntil([&] { return browse->Ended(); })) << "the walk did not end";
      loop.Drain();
      result.ManagerState = manager.State();
      result.Fresh = browse->FreshList().FilesFound();
      result.Library = browse->LibraryList().FilesFound();
    }
    result.EndMarker = queue->Finished();
    while (TFileInfosPtr record = queue->Pop()) result.Records.push_back(std::move(record));
    result.Events = window.Events;
    result.Reports = window.Reports;
    result.Position = status.Position();
    for (size_t i = logStart; i < TTwLog::Instance().Count(); ++i) {
      result.Log.push_back(TTwLog::Instance().Line(i));
      result.LogDetails.push_back(TTwLog::Instance().Details(i));
    }
    result.Boxes = ui_.Boxes();
    return result;
  }

  static TBrowseSettings Settings() {
    TBrowseSettings settings;
    settings.AttribFilter.ExcludeMask = 0x04;  // the default: system files left out
    return settings;
  }

  TFakeUserInterface ui_;
};

}  // namespace tw::enumeration
