#pragma once
// Writing a catalogue from the result list, and the checksums of files on disk that the
// catalogue and the CRC32 column need.
#include <cstdint>
#include <functional>
#include <string>

#include "catalogue/cat_file_options.h"
#include "catalogue/tw_catfile.h"
#include "messages/report.h"
#include "results/directory_tree.h"

namespace tw {

class TResultList;

// What catalogue creation needs of the window that starts it.
class TCatfileHost {
 public:
  virtual ~TCatfileHost() = default;
  // The window is busy with its list locked, shows the creation status and the wait cursor;
  // the progress runs from 0 to entryCount.
  virtual void BeginCatfileWork(int32_t entryCount) = 0;
  virtual void AdvanceCatfileWork() = 0;
  // Lets pending window messages run (the cancel button among them).
  virtual void ProcessMessages() = 0;
  // The cancel flag, tested before each entry.
  virtual bool Aborted() const = 0;
  // Back to idle, cursor restored; runs whatever happened before.
  virtual void EndCatfileWork() = 0;
  // Tells the person that the catalogue could not be written, or that its base folder
  // had to give way.
  virtual TReporter& Reporter() = 0;
};

struct TChecksums {
  uint32_t Crc = 0;
  uint32_t MiddleSample = 0;  // the four bytes around the middle as they stand on disk
};

// Reads the whole file for its CRC32 and middle sample. A failure to open or read is logged
// (with the file name and the system's code) and gives false. processMessages, when set,
// runs about every megabyte read.
[[nodiscard]] bool ComputeChecksums(const std::string& fileName, TChecksums& out,
                      const std::function<void()>& processMessages = {});

// True when the catalogue was written (also after a cancel, holding the entries written so
// far); false, after telling the user, when it could not be created or written, in which
// case an older file of that name is left as it was.
[[nodiscard]] bool CreateCatfile(TResultList& list, uint8_t scanCriteria, const TCatFileOptions& options, TCatfileHost& host);

// The CRC32 menu operation: every selected entry on disk without a known CRC gets one.
// Returns how many entries were given checksums. waitCursor, when set, is called with true
// before and false after.
int CalcCrcOfSelected(TResultList& list, bool lockList, const std::function<void()>& processMessages = {},
                      const std::function<void(bool)>& waitCursor = {});

// The writer behind CreateCatfile, open for tests of the id and base rules.
class TCatfileWriter {
 public:
  TCatfileWriter(TTwCatfile& catalogue, uint8_t dataFlags) : catalogue_(catalogue), dataFlags_(dataFlags) {}

  // The id of a folder (ending in "/"), writing the entries of it and of the folders above
  // it that have none yet; holdsFiles marks it as holding files directly. The root "/"
  // and "" have id 0: the top-level folders hang from the catalogue's root.
  uint32_t DirectoryId(const std::string& path, bool holdsFiles);
  // The deepest folder below which every written file lies; null when there is none.
  const TDirEntry* DeepestCommonDirectory() const;
  static uint32_t IdOf(const TDirEntry* entry);
  bool WriteFailed() const { return writeFailed_; }

 private:
  [[nodiscard]] uint32_t WriteDirectory(const std::string& path);

  TTwCatfile& catalogue_;
  uint8_t dataFlags_;
  TDirectoryTree tree_;
  uint32_t nextId_ = 1;
  bool rootHoldsFiles_ = false;
  bool writeFailed_ = false;
};

}  // namespace tw
