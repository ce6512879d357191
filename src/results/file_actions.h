#pragma once
// The actions on checked files (delete, move with folder structure, recycle, replace by a
// link to a copy that stays) and the actions on one entry (open, open folder, rename).
// They run on the main thread and reach the main window only through TFileActionHost.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "messages/report.h"
#include "platform/trash.h"
#include "results/result_list.h"

namespace tw {

class TUserInterface;

// How questions are put: asked, asked with a 30-second countdown, or answered by default.
enum : int { famInteractive = 0, famCountdown = 1, famPassive = 2 };

// Animations of the busy phase, passed to StartAnimation.
enum : int {
  aniFindFolder = 0,
  aniFindFile = 1,
  aniDeleteFiles = 2,
  aniCopyFiles = 3,
  aniRecycleFile = 4,
};

// What a file action needs of the main window.
class TFileActionHost {
 public:
  virtual ~TFileActionHost() = default;

  virtual TResultList& ResultList() = 0;
  virtual TUserInterface& UI() = 0;
  // Tells and asks the person: what the actions have to say and the questions they put
  // in the middle of their work (a missing folder, a full destination, a lost extension).
  virtual TReporter& Reporter() = 0;
  // Criteria of the scan that made the list (decides the tidy-up question).
  virtual uint8_t ScanCriteria() const = 0;
  // The options CBFindEmptyDirs and CBHideExtensions.
  virtual bool FindEmptyDirs() const = 0;
  virtual bool HideExtensions() const = 0;

  // The flag the cancel button sets; a change of the window's state clears it.
  virtual bool Aborted() const = 0;
  virtual void SetAborted(bool aborted) = 0;
  // The window's file-operation state, and back to idle.
  virtual void BeginFileOperation() = 0;
  virtual void EndFileOperation() = 0;
  virtual void ShowStatusLine(const std::string& text) = 0;
  virtual void StartAnimation(int animation) = 0;
  virtual void StopAnimation() = 0;
  virtual void SetCancelEnabled(bool enabled) = 0;
  // The progress bar: range, one step per checked file, stop.
  virtual void StartProgress(int32_t range) = 0;
  virtual void StepProgress() = 0;
  virtual void StopProgress() = 0;
  // Disabled and drawn in the button face colour while files are handled.
  virtual void SetListEnabled(bool enabled) = 0;

  virtual void ProcessMessages();
  // The folders the person named for scanning (both lists, as typed). Symbolic links in
  // these names are followed when a file below them is acted on; links below them never are.
  virtual std::vector<std::string> NamedFolders() const { return {}; }
  // Where recycled files of the home volume go.
  virtual std::string HomeTrash() const { return DefaultHomeTrash(); }
  // The desktop's default action for a file or folder; a Windows error number.
  [[nodiscard]] virtual uint32_t OpenWithDefaultApp(const std::string& target, const std::string& workingFolder);
};

// Each gives true when the action ran and no file failed.
[[nodiscard]] bool DeleteCheckedFiles(TFileActionHost& host, int mode);
// No destination: the folder chooser asks for one.
[[nodiscard]] bool MoveCheckedFiles(TFileActionHost& host, int mode, const std::optional<std::string>& destination);
[[nodiscard]] bool RecycleCheckedFiles(TFileActionHost& host, int mode);
[[nodiscard]] bool ShortcutCheckedFiles(TFileActionHost& host, int mode);

// The folder below destination (ending in "/") that receives a file of folder.
std::string MoveTargetFolder(const std::string& destination, const std::string& folder);
// What a link to entry points at: the file, or for an entry in an archive the archive.
std::string LinkTargetOf(const TResultEntry& entry);

// Single entries (index is a display row).
void LaunchEntry(TFileActionHost& host, int index);
void OpenEntryFolder(TFileActionHost& host, int index);
void OpenGroupFolders(TFileActionHost& host, int index);
// Only real files can be renamed.
bool CanRenameEntry(const TResultEntry& entry);
// The text the edit field starts with: without the extension when hideExtensions.
std::string RenameEditText(const std::string& name, bool hideExtensions);
// The end of in-place editing with text; true when the file got the new name.
[[nodiscard]] bool RenameEntry(TFileActionHost& host, int index, std::string text);

}  // namespace tw
