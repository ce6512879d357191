#pragma once
// The one port through which the core reaches the person at the desk or the terminal.
// The Qt window, the console front end and the tests' double implement it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tw {

class TExceptionReport;  // filled in by the exception report (messages/)

// Answers are the standard button identifiers.
enum : int { idOK = 1, idCancel = 2, idYes = 6, idNo = 7 };

struct TFileDialogOptions {
  std::string title;
  std::string initialPath;
  std::vector<std::string> filters;  // "Result lists (*.twr)|*.twr" style entries
  int filterIndex = 0;
  // Save dialogs: appended to a chosen name that has no extension ("twc", without the dot).
  std::string defaultExtension;
};

// The add-folder dialog's choice: the folder, the list it goes to (0 fresh, 1 library) and
// the folder state (0 simple, 1 recursive, 2 exclude, 3 inactive). The preset is what the
// dialog starts with; an empty folder means none.
struct TFolderChoice {
  std::string folder;
  int list = 0;
  int state = 1;
  bool operator==(const TFolderChoice&) const = default;
};

class TUserInterface {
 public:
  virtual ~TUserInterface() = default;

  // Standard message box; style bits 0-3 buttons, 4-7 icon class; ownIcon 0 or 201..207.
  // Returns the pressed button (idOK, idCancel, idYes, idNo).
  virtual int MessageBox(const std::string& text, const std::string& caption, uint32_t style,
                         uint16_t ownIcon) = 0;

  // False when nobody can answer a question (the console without a terminal): questions
  // then take their own default answer.
  virtual bool CanAsk() const { return true; }

  // The countdown dialog. text holds "%d" for the seconds left; iconClass 1..4.
  // Returns the index of the chosen button, negative when the dialog could not be made.
  virtual int CountdownDialog(const std::string& text, const std::string& caption, int iconClass,
                              int defaultIndex, const std::vector<std::string>& labels,
                              int seconds) = 0;

  virtual std::optional<std::string> ChooseFolder(const std::string& title,
                                                  const std::string& initialFolder) = 0;
  // The add-folder dialog. Where no dialog offers a list and a state (the console), the
  // plain folder chooser answers and the preset's list and state stay.
  virtual std::optional<TFolderChoice> ChooseFolderToAdd(const std::string& title, const TFolderChoice& preset) {
    std::optional<std::string> folder = ChooseFolder(title, preset.folder);
    if (!folder) return std::nullopt;
    TFolderChoice choice = preset;
    choice.folder = std::move(*folder);
    return choice;
  }
  virtual std::optional<std::string> OpenFileDialog(const TFileDialogOptions& options) = 0;
  virtual std::optional<std::string> SaveFileDialog(const TFileDialogOptions& options) = 0;

  virtual void ShowScanLog() = 0;
  virtual void ShowExceptionReport(const TExceptionReport& report) = 0;
  // Point at an entry of the result list: page, scroll and select it.
  virtual void PointAtEntry(int index) = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  // Let pending events (window messages, the main loop's queue) run.
  virtual void ProcessMessages() = 0;
  virtual void SetClipboardText(const std::string& text) = 0;
  // The status line of the main window, and a short progress text (console: standard error).
  virtual void ShowStatus(const std::string& text) = 0;
};

}  // namespace tw
