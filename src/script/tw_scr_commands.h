#pragma once
// The commands of the command-line script. Each one reads its parameters when parsed and,
// when run, calls the operation the window offers for the same purpose.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/cat_file_options.h"
#include "results/check_criteria.h"
#include "script/tw_scr_object.h"
#include "ui/option_table.h"

namespace tw {

// The command table in the order it is searched: the first entry whose name begins the
// switch text, followed by a space or the end, makes the command. nameLength receives the
// length of the matched name. Null when no entry matches.
std::unique_ptr<TTwScrCommand> CreateScriptCommand(std::string_view switchText, size_t& nameLength,
                                                   TTwScriptHost* host);

class TTwScrCmd_SetExecMode : public TTwScrCommand {
 public:
  explicit TTwScrCmd_SetExecMode(TTwScriptHost* host);
  bool SetOption(std::string_view word) override;
  int Execute() override;
  int Mode = 0;
};

class TTwScrCmd_SetLogfile : public TTwScrCommand {
 public:
  explicit TTwScrCmd_SetLogfile(TTwScriptHost* host);
  bool SetOption(std::string_view word) override;
  bool SetString(std::string_view text) override;
  int Execute() override;
  bool Overwrite = false;
  std::string Path;
};

class TTwScrCmd_SetPage : public TTwScrCommand {
 public:
  explicit TTwScrCmd_SetPage(TTwScriptHost* host);
  bool SetOption(std::string_view word) override;
  int Execute() override;
  int PageIndex = 0;
};

// Criteria bits: the ScanCriteria bits of name, size, date and content.
class TTwScrCmd_SetCompOptions : public TTwScrCommand {
 public:
  explicit TTwScrCmd_SetCompOptions(TTwScriptHost* host);
  bool SetOption(std::string_view word) override;
  int Execute() override;
  uint8_t Criteria = 0;
};

// Which lists a folder or mask command acts on.
enum : uint8_t { slFirst = 0x01, slSecond = 0x02, slBoth = 0x03 };

class TTwScrCmd_ClearFolderBox : public TTwScrCommand {
 public:
  explicit TTwScrCmd_ClearFolderBox(TTwScriptHost* host);
  void SetVariant(std::string_view switchText, size_t afterName) override;
  bool SetOption(std::string_view word) override;
  int Execute() override;
  uint8_t Lists = slBoth;  // slFirst fresh, slSecond library
  bool ClearAll = true;    // false: deactivate
};

class TTwScrCmd_AddFolder : public TTwScrCommand {
 public:
  explicit TTwScrCmd_AddFolder(TTwScriptHost* host);
  bool SetOption(std::string_view word) override;
  bool SetString(std::string_view text) override;
  int Execute() override;
  bool Library = false;
  uint8_t State = 1;  // TDirState of a folder
  std::string Path;
};

class TTwScrCmd_ScanArchives : public TTwScrCommand {
 public:
  explicit TTwScrCmd_ScanArchives(TTwScriptHost* host);
  bool SetSwitch(bool value) override;
  int Execute() override;
  bool Value = true;
};

class TTwScrCmd_ClearMaskBox : public TTwScrCommand {
 public:
  explicit TTwScrCmd_ClearMaskBox(TTwScriptHost* host);
  void SetVariant(std::string_view switchText, size_t afterName) override;
  bool SetOption(std::string_view word) override;
  int Execute() override;
  uint8_t Lists = slBoth;  // slFirst include list, slSecond exclude list
  bool ClearAll = true;    // false: uncheck
};

class TTwScrCmd_AddMask : public TTwScrCommand {
 public:
  explicit TTwScrCmd_AddMask(TTwScriptHost* host);
  bool SetOption(std::string_view word) override;
  bool SetSwitch(bool value) override;
  bool SetString(std::string_view text) override;
  int Execute() override;
  bool Exclude = false;
  bool Checked = true;
  std::string Mask;
};

class TTwScrCmd_UncheckSaveReg : public TTwScrCommand {
 public:
  explicit TTwScrCmd_UncheckSaveReg(TTwScriptHost* host);
  int Execute() override;
};

class TTwScrCmd_Run : public TTwScrCommand {
 public:
  explicit TTwScrCmd_Run(TTwScriptHost* host);
  int Execute() override;
};

class TTwScrCmd_ShowLog : public TTwScrCommand {
 public:
  explicit TTwScrCmd_ShowLog(TTwScriptHost* host);
  int Execute() override;
};

class TTwScrCmd_SaveLog : public TTwScrCommand {
 public:
  explicit TTwScrCmd_SaveLog(TTwScriptHost* host);
  bool SetOption(std::string_view word) override;
  bool SetString(std::string_view text) override;
  int Execute() override;
  bool Overwrite = false;
  std::string Path;
};

class TTwScrCmd_SortResults : public TTwScrCommand {
 public:
  explicit TTwScrCmd_SortResults(TTwScriptHost* host);
  void SetVariant(std::string_view switchText, size_t afterName) override;
  bool SetOption(std::string_view word) override;
  int Execute() override;
  uint8_t Key = 0;
  bool Regroup = false;
};

// Which files a check command touches.
enum : char { cwAll = 'a', cwSelected = 's', cwFirst = 'f', cwLast = 'l' };

class TTwScrCmd_CheckFiles : public TTwScrCommand {
 public:
  explicit TTwScrCmd_CheckFiles(TTwScriptHost* host);
  void SetVariant(std::string_view switchText, size_t afterName) override;
  bool SetSwitch(bool value) override;
  int Execute() override;
  bool Check = true;
  char Which = cwAll;
};

class TTwScrCmd_CheckByCriteria : public TTwScrCommand {
 public:
  explicit TTwScrCmd_CheckByCriteria(TTwScriptHost* host);
  bool SetOption(std::string_view word) override;
  bool SetSwitch(bool value) override;
  int Execute() override;
  bool Check = true;
  TCheckCriteria Criteria;

 private:
  bool SetCriterion(uint8_t criterion, std::string_view values);
  bool refuseSwitch_ = false;
};

// Actions on checked files, told apart by the first letter of the name.
enum : char { faMove = 'm', faRecycle = 'r', faDelete = 'd', faShortcut = 's' };

class TTwScrCmd_CheckedFilesAction : public TTwScrCommand {
 public:
  explicit TTwScrCmd_CheckedFilesAction(TTwScriptHost* host);
  void SetVariant(std::string_view switchText, size_t afterName) override;
  bool SetOption(std::string_view word) override;
  bool SetString(std::string_view text) override;
  std::string GetName() const override;
  int Execute() override;
  char Action = faDelete;
  int Mode = 0;  // 0 ask, 1 ask with a countdown, 2 proceed
  std::string Destination;
};

class TTwScrCmd_ImportResults : public TTwScrCommand {
 public:
  explicit TTwScrCmd_ImportResults(TTwScriptHost* host);
  bool SetString(std::string_view text) override;
  int Execute() override;
  std::optional<std::string> Path;
};

class TTwScrCmd_ExportResults : public TTwScrCommand {
 public:
  explicit TTwScrCmd_ExportResults(TTwScriptHost* host);
  bool SetOption(std::string_view word) override;
  bool SetString(std::string_view text) override;
  int Execute() override;
  int Format = 0;
  std::string Path;
};

class TTwScrCmd_CreateCatfile : public TTwScrCommand {
 public:
  explicit TTwScrCmd_CreateCatfile(TTwScriptHost* host);
  bool SetOption(std::string_view word) override;
  bool SetString(std::string_view text) override;
  int Execute() override;
  TCatFileOptions Options;
};

class TTwScrCmd_Close : public TTwScrCommand {
 public:
  explicit TTwScrCmd_Close(TTwScriptHost* host);
  int Execute() override;
};

class TTwScrCmd_Shutdown : public TTwScrCommand {
 public:
  explicit TTwScrCmd_Shutdown(TTwScriptHost* host);
  int Execute() override;
};

class TTwScrCmd_Uninstall : public TTwScrCommand {
 public:
  explicit TTwScrCmd_Uninstall(TTwScriptHost* host);
  int Execute() override;
};

// Any check box of the option table by its window name (in any case) and yes/no: the box is
// set as a click on it would set it, with the same rules. Options added to the table can be
// scripted without a command of their own.
class TTwScrCmd_SetOption : public TTwScrCommand {
 public:
  explicit TTwScrCmd_SetOption(TTwScriptHost* host);
  bool SetOption(std::string_view word) override;
  bool SetSwitch(bool value) override;
  int Execute() override;
  const TOptionRow* Row = nullptr;
  bool Value = true;
};

// The one place that answers for operations this build does not have: logs that the
// command is not available and fails it.
int CommandNotAvailable(const TTwScrCommand& command);

}  // namespace tw
