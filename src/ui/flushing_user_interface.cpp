/*
 * Each method that shows something, asks something or runs the event loop first has the notifier
 * deliver its pending change notices and then forwards its arguments to the wrapped port. Results
 * come back from that port unchanged. The notifier is flushed before the inner call, never after
 * it, so the wrapped port always starts from a model whose changes have already gone out.
 */
#include "ui/flushing_user_interface.h"

namespace tw {

int TFlushingUserInterface::MessageBox(const std::string& text, const std::string& caption, uint32_t style,
                                       uint16_t ownIcon) {
  // The flush comes before the box opens, so a dialog that blocks until it is answered already
  // sits over controls showing every earlier change.
  notifier_.Flush();
  return inner_.MessageBox(text, caption, style, ownIcon);
}

int TFlushingUserInterface::CountdownDialog(const std::string& text, const std::string& caption, int iconClass,
                                            int defaultIndex, const std::vector<std::string>& labels, int seconds) {
  notifier_.Flush();
  return inner_.CountdownDialog(text, caption, iconClass, defaultIndex, labels, seconds);
}

std::optional<std::string> TFlushingUserInterface::ChooseFolder(const std::string& title,
                                                                const std::string& initialFolder) {
  notifier_.Flush();
  return inner_.ChooseFolder(title, initialFolder);
}

std::optional<TFolderChoice> TFlushingUserInterface::ChooseFolderToAdd(const std::string& title,
                                                                       const TFolderChoice& preset) {
  notifier_.Flush();
  return inner_.ChooseFolderToAdd(title, preset);
}

std::optional<std::string> TFlushingUserInterface::OpenFileDialog(const TFileDialogOptions& options) {
  notifier_.Flush();
  return inner_.OpenFileDialog(options);
}

std::optional<std::string> TFlushingUserInterface::SaveFileDialog(const TFileDialogOptions& options) {
  notifier_.Flush();
  return inner_.SaveFileDialog(options);
}

void TFlushingUserInterface::ShowScanLog() {
  notifier_.Flush();
  inner_.ShowScanLog();
}

void TFlushingUserInterface::ShowExceptionReport(const TExceptionReport& report) {
  notifier_.Flush();
  inner_.ShowExceptionReport(report);
}

void TFlushingUserInterface::PointAtEntry(int index) {
  notifier_.Flush();
  // Pointing at an entry shows the person a list position, so notices about that list's contents
  // go out before it.
  inner_.PointAtEntry(index);
}

void TFlushingUserInterface::ProcessMessages() {
  // Notices are delivered before the loop runs, so any handler it dispatches sees views that match
  // the model.
  notifier_.Flush();
  inner_.ProcessMessages();
}

}  // namespace tw
