#pragma once
// Records made by hand and a receiver that keeps the sets it is given, for the grouping tests.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/file_infos.h"
#include "engine/result_manager.h"

namespace tw::testing {

// Path carries a unique id, so a set reads as the ids of its records in chain order.
inline TFileInfosPtr MakeRecord(const std::string& id, uint64_t size, uint64_t date = 0,
                                const std::string& name = "f", uint8_t flags = 0) {
  TFileInfosPtr r = NewFileInfos();
  r->Name = name;
  r->Path = id;
  r->Size = size;
  r->Date = date;
  r->Flags = flags;
  return r;
}

inline TFileInfosPtr MakeLibrary(const std::string& id, uint64_t size, uint64_t date = 0,
                                 const std::string& name = "f") {
  return MakeRecord(id, size, date, name, fiLibrary);
}

using TSets = std::vector<std::vector<std::string>>;

// Frees every chain it is given after noting the ids (paths, or names for files on disk);
// safe to call from the grouping thread.
class TSetCollector : public TResultManager {
 public:
  explicit TSetCollector(bool byName = false) : byName_(byName) {}
  void AddSet(TFileInfos* chain) override {
    TFileChain owned(chain);
    std::vector<std::string> ids;
    for (const TFileInfos* p = owned.Head(); p != nullptr; p = p->Next) ids.push_back(byName_ ? p->Name : p->Path.str());
    std::lock_guard lock(mutex_);
    sets_.push_back(std::move(ids));
  }
  TSets Sets() const {
    std::lock_guard lock(mutex_);
    return sets_;
  }

 private:
  const bool byName_;
  mutable std::mutex mutex_;
  TSets sets_;
};

}  // namespace tw::testing
