// Files the program writes for the user replace an older file of that name only when they
// are complete: a full volume, a killed program or a folder that cannot be written leaves
// the older file as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/fake_user_interface.h"
#include "common/file_contents.h"
#include "common/rules_reporter.h"
#include "common/scratch_mount.h"
#include "common/temp_folder.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "messages/tw_log.h"
#include "results/catfile_creator.h"
#include "results/catfile_creator_helpers.h"
#include "results/result_list.h"

namespace tw {
namespace {

constexpr const char* kOlder = "the user's older file, which must survive";

enum class TFault { FullVolume, Killed, ReadOnlyFolder };

// Writes the new file at path; calls midway once part of it is written, where it can.
using TWrite = std::function<bool(const std::string& path, const std::function<void()>& midway)>;

bool WriteCatalogue(const std::string& path, const std::function<void()>& midway) {
  TResultList list;
  std::vector<testing::TListEntry> entries;
  for (int i = 0; i < 400; ++i) {
    entries.push_back({"/data/" + std::to_string(i) + "/", std::string(120, 'n') + std::to_string(i), 10});
  }
  testing::FillList(list, entries);
  testing::TRecordingCatfileHost host;
  host.OnMessages = [&] {
    if (host.Messages == 2) midway();
  };
  TCatFileOptions options;
  options.FileName = path;
  options.PathMode = cpmComplete;
  return CreateCatfile(list, 0, options, host);
}

bool SaveLog(const std::string& path, const std::function<void()>&) {
  TTwLog log;
  for (int i = 0; i < 3000; ++i) log.Add("i 12:00:00 line " + std::to_string(i) + std::string(100, '.'), nullptr);
  testing::TRulesReporter reporter;
  return log.SaveLog(path, true, reporter);
}

// What a fault needs: a folder to write in and, for a full volume, the filler.
class TFaultFolder {
 public:
  explicit TFaultFolder(TFault fault) : fault_(fault) {
    if (fault == TFault::Killed || (fault == TFault::ReadOnlyFolder && geteuid() != 0)) {
      temp_ = std::make_unique<testing::TTempFolder>();
      folder_ = temp_->File("");
      return;
    }
    mount_ = std::make_unique<testing::TScratchMount>();
    if (mount_->Ok()) folder_ = mount_->Path();
  }
  ~TFaultFolder() {
    if (temp_ != nullptr) ::chmod(folder_.c_str(), 0700);
  }

  // Empty when the fault cannot be made here (a mount needs root).
  std::string SkipReason() const { return folder_.empty() ? mount_->Why() : std::string(); }
  std::string Target() const { return folder_ + "target"; }

  // After the older file is in place.
  void Arm() {
    if (fault_ == TFault::FullVolume) Fill();
    if (fault_ != TFault::ReadOnlyFolder) return;
    if (mount_ != nullptr) {
      ASSERT_TRUE(mount_->MakeReadOnly());
    } else {
      ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
    }
  }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder_)) names.insert(item.path().filename());
    return names;
  }

 private:
  void Fill() const {
    std::ofstream filler(folder_ + "filler", std::ios::binary);
    const std::string block(4096, 'f');
    for (int i = 0; i < 1000 && filler.write(block.data(), block.size()); ++i) filler.flush();
  }

  TFault fault_;
  std::unique_ptr<testing::TTempFolder> temp_;
  std::unique_ptr<testing::TScratchMount> mount_;
  std::string folder_;
};

// The write runs in a child that dies midway: killed outright where the writer offers a
// moment, else by the file size limit while it writes; either way no cleanup runs.
void WriteAndDie(const TWrite& write, const std::string& path) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{8192, 8192};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_DFL);
    write(path, [] { ::kill(::getpid(), SIGKILL); });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer finished before it could be stopped";
}

TEST(InterruptedWrites, LeaveTheOlderFileAsItWas) {
  TTwCatalogue::Instance().ResetToBuiltIn();
  TFakeUserInterface ui;
  TTwMessages::Instance().SetUserInterface(&ui);
  TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeDefault);
  const std::vector<std::pair<const char*, TWrite>> writers = {{"catalogue", WriteCatalogue},
                                                               {"saved log", SaveLog}};
  const std::vector<std::pair<const char*, TFault>> faults = {{"full volume", TFault::FullVolume},
                                                              {"killed", TFault::Killed},
                                                              {"read-only folder", TFault::ReadOnlyFolder}};
  std::vector<std::string> skipped;
  for (const auto& [writerName, write] : writers) {
    for (const auto& [faultName, fault] : faults) {
      SCOPED_TRACE(std::string(writerName) + ", " + faultName);
      TFaultFolder folder(fault);
      if (!folder.SkipReason().empty()) {
        skipped.push_back(std::string(faultName) + ": " + folder.SkipReason());
        continue;
      }
      const std::string path = folder.Target();
      std::ofstream(path, std::ios::binary) << kOlder;
      folder.Arm();
      const std::set<std::string> before = folder.Names();
      if (fault == TFault::Killed) {
        WriteAndDie(write, path);
      } else {
        EXPECT_FALSE(write(path, [] {}));
      }
      EXPECT_EQ(testing::ReadAll(path), kOlder);
      // A failure cleans up after itself; a killed program cannot.
      if (fault != TFault::Killed) {
        EXPECT_EQ(folder.Names(), before);
      }
    }
  }
  TTwMessages::Instance().SetUserInterface(nullptr);
  for (const std::string& reason : skipped) std::cerr << "[ SKIPPED  ] " << reason << "\n";
}

}  // namespace
}  // namespace tw
