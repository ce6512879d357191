#pragma once
// What a source reader (a catalogue, a ZIP archive) is given by the walk that reads it: the
// filters in force for the current list and where the records that pass them go. The walk
// implements it; a reader knows nothing else of the walk.
#include <string>

#include "engine/file_infos.h"
#include "engine/filters.h"

namespace tw {

class TBrowseSink {
 public:
  // The filters of the current list. A reader that must see folders differently (a
  // catalogue keeps them, an archive lists none) changes a copy of the attribute filter.
  virtual const TAttribFilter& AttribFilter() const = 0;
  virtual const TSizeFilter& SizeFilter() const = 0;
  virtual const TNameFilter& NameFilter() const = 0;
  // Records of the library list are marked as such.
  virtual bool CurrentListIsLibrary() const = 0;
  // Takes a record that passed the filters.
  virtual void AddFile(TFileInfosPtr record) = 0;
  // The status line for a source being read.
  virtual void PostSourceStatus(const std::string& path) = 0;

 protected:
  ~TBrowseSink() = default;
};

}  // namespace tw
