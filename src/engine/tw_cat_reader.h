#pragma once
// Reads one catalogue file as a source of the enumeration: rebuilds the folder of every
// entry from the directory entries before it ("photos.twc>/2004/march/") and turns the
// file entries that pass the filters into records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/tw_catfile.h"
#include "engine/folder_name.h"

namespace tw {

class TThreadBrowse;

class TTwCatReader {
 public:
  TTwCatReader(TThreadBrowse& browse, std::string catalogPath);

  // Reads the catalogue to its end; no pause or cancel inside one catalogue. False when it
  // is not ready to read; a file-system failure is logged, a format problem is not (the
  // scan start has tested every listed catalogue before).
  bool Read();
  uint64_t FilesFound() const { return filesFound_; }

 private:
  bool Callback(int kind, const uint8_t* bytes, size_t length);
  bool TakeFixedPart(const uint8_t* bytes, size_t length) const;
  void TakeDirectory(const TCatEntry& entry);
  void TakeFile(const TCatEntry& entry);
  // The folder of a directory id; empty when the directory was not taken.
  const TFolderName& Folder(int64_t id) const;
  void LogReadError(uint32_t code) const;

  TThreadBrowse& browse_;
  std::string catalogPath_;
  TFolderName rootPath_;  // the catalogue's file name + ">/": every id up to the base id
  TTwCatfile cat_;
  bool dirAttributes_ = false;
  uint32_t baseId_ = 0;
  size_t slotCount_ = 0;
  // Folders of the ids above the base id, grown as directories arrive, never beyond
  // slotCount_, so a header's counts alone allocate nothing.
  std::vector<TFolderName> folders_;  // shared by the records of each folder
  uint64_t filesFound_ = 0;
};

}  // namespace tw
