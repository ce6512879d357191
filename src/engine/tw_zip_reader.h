#pragma once
// Reads one ZIP archive as a source of the enumeration: every entry that passes the filters
// becomes a record whose path is the display prefix, ">/" and the entry's inner folder.
#include <cstdint>
#include <string>

#include "engine/browse_sink.h"
#include "engine/filters.h"
#include "engine/folder_name.h"

namespace tw {

struct TZipEntry;

class TTwZipReader {
 public:
  // displayPrefix: the archive's full path when it was met in a folder, its file name alone
  // when it was listed as a source.
  TTwZipReader(TBrowseSink& sink, std::string archivePath, std::string displayPrefix);

  // Reads the whole central directory; no pause or cancel inside one archive. False when
  // the archive could not be opened. A file-system failure is logged here; an archive
  // that is damaged is told by Damaged, for the walk to say once.
  bool Read();
  uint64_t FilesFound() const { return filesFound_; }
  // Entries were lost: the file is no readable ZIP archive (empty, no end record, an end
  // record announcing a directory that is not there) or its directory is damaged.
  bool Damaged() const { return damaged_; }

 private:
  void TakeEntry(const TZipEntry& entry);
  void LogReadError(uint32_t code) const;

  TBrowseSink& sink_;
  // The current list's attribute filter with folders always left out.
  TAttribFilter attributes_;
  // The sink's other filters and list, taken once per source rather than asked per entry.
  const TSizeFilter* sizes_ = nullptr;
  const TNameFilter* names_ = nullptr;
  bool library_ = false;
  std::string archivePath_;
  std::string rootPath_;  // display prefix + ">/"
  // The folder of the entry before: entries of one folder usually follow each other.
  TFolderName lastFolder_;
  uint64_t filesFound_ = 0;
  bool damaged_ = false;
};

}  // namespace tw
