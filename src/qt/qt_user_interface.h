#pragma once
// The user-interface port in the window: message boxes and the countdown dialog, the
// file dialogs, the scan log window, the busy cursor, the clipboard and the status line.
// Workers may raise boxes: those are shown by the GUI thread while the worker waits.
#include <functional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "platform/user_interface.h"

namespace tw {

class TQtMainLoop;

class TQtUserInterface : public TUserInterface {
 public:
  explicit TQtUserInterface(TQtMainLoop& loop) : loop_(loop) {}

  // Boxes and dialogs are owned by this window (the main window once it exists).
  void SetOwner(QWidget* owner) { owner_ = owner; }
  QWidget* Owner() const { return owner_; }
  // What the window does for the parts of the port that are its own.
  std::function<void(int)> OnPointAtEntry;
  std::function<void()> OnShowScanLog;
  // After pending events ran: the window brings its widgets up to date with the model.
  std::function<void()> OnProcessMessages;

  int MessageBox(const std::string& text, const std::string& caption, uint32_t style, uint16_t ownIcon) override;
  int CountdownDialog(const std::string& text, const std::string& caption, int iconClass, int defaultIndex,
                      const std::vector<std::string>& labels, int seconds) override;
  std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initialFolder) override;
  // The add-folder dialog of the window (TFrmBrowseFolder).
  std::optional<TFolderChoice> ChooseFolderToAdd(const std::string& title, const TFolderChoice& preset) override;
  std::optional<std::string> OpenFileDialog(const TFileDialogOptions& options) override;
  std::optional<std::string> SaveFileDialog(const TFileDialogOptions& options) override;
  void ShowScanLog() override;
  void ShowExceptionReport(const TExceptionReport& report) override;
  void PointAtEntry(int index) override;
  void SetBusyCursor(bool busy) override;
  void ProcessMessages() override;
  void SetClipboardText(const std::string& text) override;
  void ShowStatus(const std::string& text) override;

 private:
  // Runs call on the GUI thread, waiting for it when called from a worker.
  void OnGuiThread(const std::function<void()>& call);

  TQtMainLoop& loop_;
  QPointer<QWidget> owner_;
  bool busyCursor_ = false;
};

}  // namespace tw
