#pragma once
// The main window model as the host of catalogue creation.
#include <cstdint>

#include "results/catfile_creator.h"

namespace tw {

class TForm1;

class TFormCatfileHost : public TCatfileHost {
 public:
  explicit TFormCatfileHost(TForm1& form) : form_(form) {}

  void BeginCatfileWork(int32_t entryCount) override;
  void AdvanceCatfileWork() override;
  void ProcessMessages() override;
  bool Aborted() const override;
  void EndCatfileWork() override;
  TReporter& Reporter() override;

 private:
  TForm1& form_;
};

}  // namespace tw
