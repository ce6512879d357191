/*
 * Adapts the main window model to the file action host interface. The actions on checked files and
 * single entries reach the window only through these overrides, each of which forwards to the
 * window.
 */
#pragma once
// The main window model as the host of the actions on checked files and single entries.
#include <cstdint>
#include <string>
#include <vector>

#include "results/file_actions.h"

namespace tw {

class TForm1;

class TFormFileActionHost : public TFileActionHost {
 public:
  explicit TFormFileActionHost(TForm1& form) : form_(form) {}

  TResultList& ResultList() override;
  TUserInterface& UI() override;
  TReporter& Reporter() override;
  uint8_t ScanCriteria() const override;
  bool FindEmptyDirs() const override;
  bool HideExtensions() const override;
  bool Aborted() const override;
  void SetAborted(bool aborted) override;
  void BeginFileOperation() override;
  void EndFileOperation() override;
  void ShowStatusLine(const std::string& text) override;
  void StartAnimation(int animation) override;
  void StopAnimation() override;
  void SetCancelEnabled(bool enabled) override;
  void StartProgress(int32_t range) override;
  void StepProgress() override;
  void StopProgress() override;
  void SetListEnabled(bool enabled) override;
  std::vector<std::string> NamedFolders() const override;

 private:
  // Held by reference and not owned, so the window must outlive this host.
  TForm1& form_;
};

}  // namespace tw
