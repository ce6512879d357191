#pragma once
// The receiver of finished duplicate sets. The grouping thread hands every set to one of
// these without knowing whether it ends in the result list or in a further splitting stage.
#include "engine/file_infos.h"

namespace tw {

class TResultManager {
 public:
  virtual ~TResultManager() = default;
  // Takes ownership of the chain (linked through Next), also when it throws.
  virtual void AddSet(TFileInfos* chain) = 0;
};

}  // namespace tw
