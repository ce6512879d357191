#pragma once
// Reads one catalogue file as a source of the enumeration: rebuilds the folder of every
// entry from the directory entries before it ("photos.twc>/2004/march/") and turns the
// file entries that pass the filters into records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/tw_catfile.h"
#include "engine/browse_sink.h"
#include "engine/filters.h"
#include "engine/folder_name.h"

namespace tw {

// The longest path an entry of a catalogue may have, in bytes: what a path on this system
// can hold. Longer ones could never name a file here, and a catalogue of folders nested
// without end must not cost memory without end.
inline constexpr size_t kMaxCataloguePath = 4095;

class TTwCatReader {
 public:
  TTwCatReader(TBrowseSink& sink, std::string catalogPath);

  // Reads the catalogue to its end; no pause or cancel inside one catalogue. False when it
  // could not be read at all. A file-system failure is logged here; what the catalogue
  // lost to damage or to overlong paths is told by the functions below, for the walk to
  // say once per catalogue.
  bool Read();
  uint64_t FilesFound() const { return filesFound_; }

  // Whether entries were lost to damage: the catalogue could not be read as one, ended
  // inside an entry, or has entries that BadEntries counts.
  bool Damaged() const { return unreadable_ || cutShort_ || badEntries_ > 0; }
  // Not a catalogue this program can read at all (empty, a header that does not fit).
  bool Unreadable() const { return unreadable_; }
  // It ends inside an entry: whatever followed is lost.
  bool CutShort() const { return cutShort_; }
  // Entries naming a folder the catalogue did not define before them (which is also what
  // any cycle of folders comes to), and folders defined twice or with an id it has no room
  // for: all skipped, with everything below them.
  uint64_t BadEntries() const { return badEntries_; }
  // Entries skipped because their path would be longer than kMaxCataloguePath.
  uint64_t LongPathEntries() const { return longPathEntries_; }

 private:
  // What became of a directory id.
  enum class TSlot : uint8_t {
    Unknown,   // not defined (yet)
    Taken,     // its files are read
    Filtered,  // left out by the filters, with everything below it
    TooLong,   // its path would be too long; everything below it is skipped
  };
  struct TFolderSlot {
    TSlot State = TSlot::Unknown;
    TFolderName Name;
  };

  bool Callback(int kind, const uint8_t* bytes, size_t length);
  bool TakeFixedPart(const uint8_t* bytes, size_t length);
  void TakeDirectory(const TCatEntry& entry);
  void TakeFile(const TCatEntry& entry);
  // What became of the directory with this id (ids up to the base id are the root).
  TSlot StateOf(int64_t id) const;
  // The folder of a taken directory id.
  const TFolderName& Folder(int64_t id) const;
  // Counts an entry skipped because of where it lies.
  void CountSkipped(TSlot state);
  void LogReadError(uint32_t code) const;

  TBrowseSink& sink_;
  // The current list's attribute filter with folders always let through.
  TAttribFilter attributes_;
  // The sink's other filters and list, taken once per source rather than asked per entry.
  const TSizeFilter* sizes_ = nullptr;
  const TNameFilter* names_ = nullptr;
  bool library_ = false;
  std::string catalogPath_;
  TFolderName rootPath_;  // the catalogue's file name + ">/": every id up to the base id
  TTwCatfile cat_;
  bool dirAttributes_ = false;
  uint32_t baseId_ = 0;
  size_t slotCount_ = 0;
  // Directories of the ids above the base id, grown as directories arrive, never beyond
  // slotCount_, so a header's counts alone allocate nothing. Each folder is made on its
  // parent's, so the folders of a deep tree cost no more than their names.
  std::vector<TFolderSlot> folders_;
  uint64_t filesFound_ = 0;
  bool unreadable_ = false;
  bool cutShort_ = false;
  uint64_t badEntries_ = 0;
  uint64_t longPathEntries_ = 0;
};

}  // namespace tw
