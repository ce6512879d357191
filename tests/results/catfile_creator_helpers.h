/*
 * Test support for catalogue creation. TRecordingCatfileHost stands in for the window: it counts
 * each progress and message callback, and it can raise its abort flag after a chosen number of
 * advances. TFileSizeLimit lowers the process's file-size limit for its own lifetime. FillList
 * loads a result list before creation runs. ReadCatalogue reopens the written file, keeps every
 * entry and rebuilds each file's path by following directory ids up to the base.
 */
#pragma once
// A host that records what catalogue creation asks of the window, and a reader that turns a
// written catalogue back into paths below its root.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "catalogue/tw_catfile.h"
#include "common/rules_reporter.h"
#include "results/catfile_creator.h"
#include "results/result_list.h"

namespace tw::testing {

// Every counter starts at zero and is only ever increased, so a test can read exactly how often
// creation called each hook.
class TRecordingCatfileHost : public TCatfileHost {
 public:
  void BeginCatfileWork(int32_t entryCount) override {
    ++Begun;
    Range = entryCount;
  }
  void AdvanceCatfileWork() override {
    ++Advanced;
    // A negative AbortAfter never aborts. With AbortAfter = 1 the flag is set on the first
    // advance, and nothing resets it, so Aborted() stays true from then on.
    if (AbortAfter >= 0 && Advanced >= AbortAfter) AbortFlag = true;
  }
  void ProcessMessages() override {
    ++Messages;
    // Lets a test run its own code in the middle of creation, for example to read the target file
    // while writing is under way.
    if (OnMessages) OnMessages();
  }
  bool Aborted() const override { return AbortFlag; }
  void EndCatfileWork() override { ++Ended; }
  TReporter& Reporter() override { return reporter_; }

  int Begun = 0;
  int Ended = 0;
  // The value -1 shows that BeginCatfileWork was never called.
  int32_t Range = -1;
  int Advanced = 0;
  int Messages = 0;
  int AbortAfter = -1;
  bool AbortFlag = false;
  std::function<void()> OnMessages;

 private:
  TRulesReporter reporter_;
};

// Files written while it lives fail with EFBIG beyond limit bytes, instead of a signal.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t limit) {
    // SIGXFSZ is ignored first, so a write past the limit returns an error rather than ending the
    // test process.
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit reduced = previous_;
    // Only the soft limit is lowered and the hard limit is kept, so the destructor can raise the
    // limit back.
    reduced.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &reduced);
  }
  // The limit is restored before the handler, so no write can meet the lowered limit while SIGXFSZ
  // has its previous action again.
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, previousHandler_);
  }
  // The class cannot be copied, so the old limit and handler are restored exactly once.
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  sighandler_t previousHandler_ = SIG_DFL;
};

struct TCatalogueContent {
  TCatHeader Header;
  uint32_t CodePage = 0;
  std::vector<TCatEntry> Entries;
  std::vector<std::string> Files;  // folder below the catalogue's root + name
};

inline TCatalogueContent ReadCatalogue(const std::string& path) {
  TCatalogueContent content;
  TTwCatfile catalogue;
  EXPECT_EQ(catalogue.OpenRead(path), csReady);
  content.Header = catalogue.Header();
  content.CodePage = catalogue.CodePage();
  std::map<int32_t, std::string> folders;
  const auto folderOf = [&](int32_t id) -> std::string {
    // Ids at or below BaseId are the base or folders above it, so they add nothing to a path.
    if (id <= static_cast<int32_t>(content.Header.BaseId)) return "";
    const auto it = folders.find(id);
    // A parent id that has not been read yet shows up as "?/" in the path, which makes any
    // comparison fail visibly.
    return it == folders.end() ? "?/" : it->second;
  };
  TCatEntry entry;
  while (catalogue.NextEntry(entry)) {
    content.Entries.push_back(entry);
    if (entry.Kind == ckDirEntry) {
      const bool root = entry.Id <= static_cast<int32_t>(content.Header.BaseId);
      // Folder paths keep a trailing slash so a child's name can be appended directly. With BaseId
      // 0: dir c (id 1, parent 0) gives "c/", dir a (id 2, parent 1) gives "c/a/", and file b.txt
      // in dir 2 gives "c/a/b.txt".
      folders[entry.Id] = root ? "" : folderOf(entry.DirId) + entry.Name + "/";
    } else {
      content.Files.push_back(folderOf(entry.DirId) + entry.Name);
    }
  }
  // Checks that reading stopped at a proper end, not because the data ran out.
  EXPECT_FALSE(catalogue.Truncated());
  static_cast<void>(catalogue.Close());  // only read
  return content;
}

struct TListEntry {
  std::string Path;
  std::string Name;
  uint64_t Size = 0;
  uint8_t Flags = 0;
  uint32_t Crc = 0;
  uint32_t Sample = 0;
  uint64_t Date = 0;
  uint32_t Attributes = 0x20;
};

inline void FillList(TResultList& list, const std::vector<TListEntry>& entries) {
  // All entries go into set index 0.
  list.PrepareLoad(static_cast<int>(entries.size()), 1);
  for (const TListEntry& e : entries) {
    TResultEntryFields fields;
    fields.SetIndex = 0;
    fields.Name = e.Name;
    fields.Path = e.Path;
    fields.Size = e.Size;
    fields.Date = e.Date;
    fields.Attributes = e.Attributes;
    fields.Crc = e.Crc;
    fields.MiddleSample = e.Sample;
    fields.Flags = e.Flags;
    // An ASSERT failure here returns only from FillList; the calling test keeps running.
    ASSERT_NE(list.AppendEntry(std::move(fields)), nullptr);
  }
  // Called once, after every entry has been appended.
  list.RecountChecked();
}

}  // namespace tw::testing
