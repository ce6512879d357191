#pragma once
// The user-interface port as the window model hands it on: before the person is asked
// anything, shown anything or the event loop runs, the notices that open batches hold are
// delivered, so the window never shows a box over controls that are behind the model.
#include "platform/user_interface.h"
#include "ui/form_changes.h"

namespace tw {

class TFlushingUserInterface : public TUserInterface {
 public:
  // Both must outlive this.
  TFlushingUserInterface(TUserInterface& inner, TFormNotifier& notifier) : inner_(inner), notifier_(notifier) {}

  int MessageBox(const std::string& text, const std::string& caption, uint32_t style, uint16_t ownIcon) override;
  bool CanAsk() const override { return inner_.CanAsk(); }
  int CountdownDialog(const std::string& text, const std::string& caption, int iconClass, int defaultIndex,
                      const std::vector<std::string>& labels, int seconds) override;
  std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initialFolder) override;
  std::optional<TFolderChoice> ChooseFolderToAdd(const std::string& title, const TFolderChoice& preset) override;
  std::optional<std::string> OpenFileDialog(const TFileDialogOptions& options) override;
  std::optional<std::string> SaveFileDialog(const TFileDialogOptions& options) override;
  void ShowScanLog() override;
  void ShowExceptionReport(const TExceptionReport& report) override;
  void PointAtEntry(int index) override;
  void SetBusyCursor(bool busy) override { inner_.SetBusyCursor(busy); }
  void ProcessMessages() override;
  void SetClipboardText(const std::string& text) override { inner_.SetClipboardText(text); }
  // A status text is no question: the batch it is part of stays whole.
  void ShowStatus(const std::string& text) override { inner_.ShowStatus(text); }

 private:
  TUserInterface& inner_;
  TFormNotifier& notifier_;
};

}  // namespace tw
