#pragma once
// What the script commands act on: the main window and the operations it offers. The
// commands only translate their parameters into these calls.
#include <cstdint>
#include <string>
#include <vector>

#include "results/result_file.h"
#include "ui/form_catfile_host.h"
#include "ui/form_file_action_host.h"
#include "ui/result_page.h"

namespace tw {

class TForm1;

class TTwScriptHost {
 public:
  virtual ~TTwScriptHost() = default;

  virtual TForm1& Form() = 0;
  virtual TResultFileHost& Results() = 0;
  // The file actions' view of the window; null while this build has none.
  virtual TFileActionHost* FileActions() { return nullptr; }
  // Catalogue creation's view of the window; null while this build has none.
  virtual TCatfileHost* CatfileHost() { return nullptr; }
  // The window closes once the script has run its remaining commands.
  virtual void CloseMainWindow() = 0;
  virtual bool CloseRequested() const = 0;
  // Asks the system to power off; false when it refuses.
  virtual bool Shutdown() = 0;
  // Removes the program's settings, registrations and installed files after asking.
  virtual void Uninstall() {}
};

// The main window model as the commands' host, and as the host of the result file
// operations.
class TForm1ScriptHost : public TTwScriptHost, public TResultFileHost {
 public:
  explicit TForm1ScriptHost(TForm1& form) : form_(form), fileActions_(form), catfileHost_(form) {}

  TForm1& Form() override { return form_; }
  TResultFileHost& Results() override { return *this; }
  TFileActionHost* FileActions() override { return &fileActions_; }
  TCatfileHost* CatfileHost() override { return &catfileHost_; }
  void CloseMainWindow() override { closeRequested_ = true; }
  bool CloseRequested() const override { return closeRequested_; }
  bool Shutdown() override;
  void Uninstall() override;

  TResultList& ResultList() override;
  TUserInterface& UI() override;
  TReporter& Reporter() override;
  uint8_t ScanCriteria() const override;
  void SetScanCriteria(uint8_t criteria) override;
  bool ScanRunning() const override;
  void ResultsLoaded(uint8_t groupKey) override;

 private:
  TForm1& form_;
  TFormFileActionHost fileActions_;
  TFormCatfileHost catfileHost_;
  bool closeRequested_ = false;
};

}  // namespace tw
