/*
 * Builds script commands from their switch words and runs them against the main window.
 * CreateScriptCommand looks the switch up in kCommands and calls the matching factory. Names that
 * share a class are told apart in SetVariant by a letter of the switch text. The parsed words
 * reach a command through SetVariant, SetOption, SetSwitch and SetString, which mostly record
 * values and set HasParam once a parameter is read. Execute then acts through the host's window,
 * file-action or catalogue host and returns srDone, srDoneWait or srFailed.
 */
#include "script/tw_scr_commands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <sys/stat.h>

#include "engine/criteria.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "messages/tw_log.h"
#include "platform/path_names.h"
#include "platform/user_interface.h"
#include "results/result_sorter.h"
#include "script/tw_script_host.h"
#include "ui/form1.h"
#include "ui/common_options.h"
#include "ui/input_checks.h"
#include "ui/result_page.h"

namespace tw {

namespace {

using TFactory = std::unique_ptr<TTwScrCommand> (*)(TTwScriptHost*);

// There is one factory per command class, so the table can hold a plain function pointer for each
// name.
template <typename T>
std::unique_ptr<TTwScrCommand> Make(TTwScriptHost* host) {
  return std::make_unique<T>(host);
}

// Name is matched against the start of the switch text; Create builds the command for the host.
struct TCommandEntry {
  std::string_view Name;
  TFactory Create;
};

// Several names share a class, which tells them apart in SetVariant. The array size must equal the
// number of entries listed, because spare entries would carry a null factory.
constexpr std::array<TCommandEntry, 34> kCommands{{
    {"execmode", Make<TTwScrCmd_SetExecMode>},
    {"logfile", Make<TTwScrCmd_SetLogfile>},
    {"page", Make<TTwScrCmd_SetPage>},
    {"setcompare", Make<TTwScrCmd_SetCompOptions>},
    {"clearfolders", Make<TTwScrCmd_ClearFolderBox>},
    {"ignorefolders", Make<TTwScrCmd_ClearFolderBox>},
    {"addfolder", Make<TTwScrCmd_AddFolder>},
    {"scanarchives", Make<TTwScrCmd_ScanArchives>},
    {"clearmasks", Make<TTwScrCmd_ClearMaskBox>},
    {"ignoremasks", Make<TTwScrCmd_ClearMaskBox>},
    {"addmask", Make<TTwScrCmd_AddMask>},
    {"nosavereg", Make<TTwScrCmd_UncheckSaveReg>},
    {"dontsavereg", Make<TTwScrCmd_UncheckSaveReg>},
    {"run", Make<TTwScrCmd_Run>},
    {"showlog", Make<TTwScrCmd_ShowLog>},
    {"savelog", Make<TTwScrCmd_SaveLog>},
    {"sortby", Make<TTwScrCmd_SortResults>},
    {"groupby", Make<TTwScrCmd_SortResults>},
    {"checkall", Make<TTwScrCmd_CheckFiles>},
    {"checkselected", Make<TTwScrCmd_CheckFiles>},
    {"checkfirst", Make<TTwScrCmd_CheckFiles>},
    {"checklast", Make<TTwScrCmd_CheckFiles>},
    {"checkbycriteria", Make<TTwScrCmd_CheckByCriteria>},
    {"movechecked", Make<TTwScrCmd_CheckedFilesAction>},
    {"recyclechecked", Make<TTwScrCmd_CheckedFilesAction>},
    {"deletechecked", Make<TTwScrCmd_CheckedFilesAction>},
    {"shortcutchecked", Make<TTwScrCmd_CheckedFilesAction>},
    {"importresults", Make<TTwScrCmd_ImportResults>},
    {"exportresults", Make<TTwScrCmd_ExportResults>},
    {"createcatfile", Make<TTwScrCmd_CreateCatfile>},
    {"close", Make<TTwScrCmd_Close>},
    {"shutdown", Make<TTwScrCmd_Shutdown>},
    {"uninstall", Make<TTwScrCmd_Uninstall>},
    {"option", Make<TTwScrCmd_SetOption>},
}};

// The letter that a single-letter option stands for: only the first character counts.
char Letter(std::string_view word) { return word.empty() ? '\0' : word.front(); }

// Quoted texts: an empty one does not count as the parameter.
bool TakeText(std::string_view text, std::string& into, bool& hasParam) {
  // An empty text returns false and leaves both into and hasParam as they were.
  if (text.empty()) return false;
  into.assign(text);
  hasParam = true;
  return true;
}

bool IsFolderOrMissing(const std::string& path) {
  struct stat st {};
  // A path that cannot be examined counts as a folder; only an existing path that is not a folder
  // returns false.
  if (::stat(path.c_str(), &st) != 0) return true;
  return S_ISDIR(st.st_mode);
}

// Reads the quoted values after "keyword=": one, or two separated by one character.
bool QuotedValues(std::string_view rest, std::string_view& first, std::string_view* second) {
  // Example: "10"-"20" gives first 10 and second 20. Any text after the last quote, or a second
  // value where none is expected, fails. A value cannot hold a quote.
  if (rest.empty() || rest.front() != '"') return false;
  const size_t close = rest.find('"', 1);
  if (close == std::string_view::npos) return false;
  first = rest.substr(1, close - 1);
  if (second == nullptr) return close + 1 == rest.size();
  // Any single character may stand between the two values (a minus sign, say).
  const size_t open2 = close + 2;
  if (open2 >= rest.size() || rest[open2] != '"') return false;
  const size_t close2 = rest.find('"', open2 + 1);
  if (close2 == std::string_view::npos) return false;
  *second = rest.substr(open2 + 1, close2 - open2 - 1);
  return close2 + 1 == rest.size();
}

void LogSwappedRange(std::string_view low, std::string_view high) {
  // The bounds are logged in the order the script wrote them.
  const std::string text = Format(TTwCatalogue::Instance().Msg(askSwapRangeValues).Text, {low, high});
  LogLine(0x40, text, 0);
}

// Commands write the window's fields directly, as its own handlers do; each one that writes
// holds a TFormChangeBatch naming the areas, so the window hears of a command once.
TForm1& FormOf(TTwScriptHost* host) { return host->Form(); }

}  // namespace

std::unique_ptr<TTwScrCommand> CreateScriptCommand(std::string_view switchText, size_t& nameLength,
                                                   TTwScriptHost* host) {
  // nameLength is written only on a match; an unknown command returns null.
  for (const TCommandEntry& entry : kCommands) {
    if (!switchText.starts_with(entry.Name)) continue;
    // The name must end at a space or at the end of the text. So "sortby f" matches "sortby",
    // while "runx" does not match "run".
    if (switchText.size() > entry.Name.size() && switchText[entry.Name.size()] != ' ') continue;
    nameLength = entry.Name.size();
    return entry.Create(host);
  }
  return nullptr;
}

int CommandNotAvailable(const TTwScrCommand& command) {
  // This is used when the host offers no file-action or catalogue host. The command is logged by
  // its name and then fails.
  LogLine(0x10, Format(Str(strCommandNotAvailable), {command.GetName()}), 0);
  return srFailed;
}

// A file name the script left out is asked for only where somebody is there to answer:
// unattended, the question would wait for nobody, or fail without saying why.
bool FileNameCanBeAsked() {
  const TUserInterface* ui = TTwMessages::Instance().UserInterface();
  return ui != nullptr && ui->CanAsk() && !IsUnattended();
}

int NoFileName(const TTwScrCommand& command) {
  ShowMsgFmt(msgNoFileNameUnattended, {command.GetName()});
  return srFailed;
}

// ------------------------------------------------------------------ execmode

TTwScrCmd_SetExecMode::TTwScrCmd_SetExecMode(TTwScriptHost* host) : TTwScrCommand("SetExecMode", host) {
  Required = true;
}

bool TTwScrCmd_SetExecMode::SetOption(std::string_view word) {
  // Only d, i and p are read, as modes 0, 1 and 2, and only they set HasParam.
  switch (Letter(word)) {
    case 'd': Mode = 0; break;
    case 'i': Mode = 1; break;
    case 'p': Mode = 2; break;
    default: return false;
  }
  HasParam = true;
  return true;
}

// The window decides whether the mode is taken, and its answer becomes the command's result.
int TTwScrCmd_SetExecMode::Execute() { return FormOf(Host()).SetExecMode(Mode) ? srDone : srFailed; }

// ------------------------------------------------------------------ logfile, savelog

TTwScrCmd_SetLogfile::TTwScrCmd_SetLogfile(TTwScriptHost* host) : TTwScrCommand("SetLogfile", host) {
  Required = true;
}

bool TTwScrCmd_SetLogfile::SetOption(std::string_view word) {
  switch (Letter(word)) {
    // a and o only choose appending or overwriting; they do not count as the parameter, the path
    // does.
    case 'a': Overwrite = false; return true;
    case 'o': Overwrite = true; return true;
    default: return false;
  }
}

bool TTwScrCmd_SetLogfile::SetString(std::string_view text) { return TakeText(text, Path, HasParam); }

int TTwScrCmd_SetLogfile::Execute() {
  uint32_t error = 0;
  // error is passed out of SetLogfile into the failure message along with the path.
  if (TTwLog::Instance().SetLogfile(Path, Overwrite, FormOf(Host()).Reporter(), &error)) return srDone;
  LogWriteFailure(msgSaveLogFailed, Path, error);
  return srFailed;
}

TTwScrCmd_SaveLog::TTwScrCmd_SaveLog(TTwScriptHost* host) : TTwScrCommand("SaveLog", host) { Required = true; }

bool TTwScrCmd_SaveLog::SetOption(std::string_view word) {
  switch (Letter(word)) {
    case 'a': Overwrite = false; return true;
    case 'o': Overwrite = true; return true;
    default: return false;
  }
}

bool TTwScrCmd_SaveLog::SetString(std::string_view text) { return TakeText(text, Path, HasParam); }

int TTwScrCmd_SaveLog::Execute() {
  return TTwLog::Instance().SaveLog(Path, Overwrite, FormOf(Host()).Reporter()) ? srDone : srFailed;
}

// ------------------------------------------------------------------ page, setcompare

TTwScrCmd_SetPage::TTwScrCmd_SetPage(TTwScriptHost* host) : TTwScrCommand("SetPage", host) { Required = true; }

bool TTwScrCmd_SetPage::SetOption(std::string_view word) {
  const char c = Letter(word);
  // Digits 1..9 give page indexes 0..8. Only the first character counts, so "12" means index 0.
  if (c < '1' || c > '9') return false;
  PageIndex = c - '1';
  HasParam = true;
  return true;
}

int TTwScrCmd_SetPage::Execute() {
  // The window refuses the first and the last page; the command is done either way.
  FormOf(Host()).SelectPage(PageIndex);
  return srDone;
}

TTwScrCmd_SetCompOptions::TTwScrCmd_SetCompOptions(TTwScriptHost* host) : TTwScrCommand("SetCompOptions", host) {}

bool TTwScrCmd_SetCompOptions::SetOption(std::string_view word) {
  switch (Letter(word)) {
    // The bits only accumulate. Execute sets every box from them, so a box whose letter was not
    // given is unchecked. Example: "s d" checks size and date and unchecks name and content.
    case 'f': case 'n': Criteria |= scName; return true;
    case 's': Criteria |= scSize; return true;
    case 'd': Criteria |= scDate; return true;
    case 'c': Criteria |= scContent; return true;
    default: return false;
  }
}

int TTwScrCmd_SetCompOptions::Execute() {
  TForm1& form = FormOf(Host());
  // One notice for the whole command.
  TFormChangeBatch batch(form.Notifier());
  form.Comp.SetChecked(TCompBox::CBFilename, (Criteria & scName) != 0);
  form.Comp.SetChecked(TCompBox::CBSize, (Criteria & scSize) != 0);
  form.Comp.SetChecked(TCompBox::CBDate, (Criteria & scDate) != 0);
  form.Comp.SetChecked(TCompBox::CBContent, (Criteria & scContent) != 0);
  return srDone;
}

// ------------------------------------------------------------------ folder lists

TTwScrCmd_ClearFolderBox::TTwScrCmd_ClearFolderBox(TTwScriptHost* host) : TTwScrCommand("ClearFolderBox", host) {}

void TTwScrCmd_ClearFolderBox::SetVariant(std::string_view switchText, size_t) {
  // "clearfolders" empties the lists; "ignorefolders" only deactivates their folders.
  ClearAll = Letter(switchText) == 'c';
}

bool TTwScrCmd_ClearFolderBox::SetOption(std::string_view word) {
  switch (Letter(word)) {
    case 'b': Lists = slBoth; return true;
    case 'f': Lists = slFirst; return true;
    case 'l': Lists = slSecond; return true;
    default: return false;
  }
}

int TTwScrCmd_ClearFolderBox::Execute() {
  TForm1& form = FormOf(Host());
  TFormChangeBatch batch(form.Notifier(), fcFolders);
  // A list is handled only when its bit is set in Lists. CLBoxFo answers to f and ClBoxFo2 to l,
  // the same lists AddFolder chooses without and with l.
  for (auto [bit, list] : {std::pair{slFirst, &form.CLBoxFo}, std::pair{slSecond, &form.ClBoxFo2}}) {
    if ((Lists & bit) == 0) continue;
    if (ClearAll) {
      form.ClearFolderList(*list);
      continue;
    }
    form.DeactivateFolders(*list);
  }
  return srDone;
}

TTwScrCmd_AddFolder::TTwScrCmd_AddFolder(TTwScriptHost* host) : TTwScrCommand("AddFolder", host) { Required = true; }

bool TTwScrCmd_AddFolder::SetOption(std::string_view word) {
  switch (Letter(word)) {
    case 'f': Library = false; return true;
    case 'l': Library = true; return true;
    case 's': State = dsSimple; return true;
    case 'r': State = dsRecursive; return true;
    case 'e': case 'x': State = dsExclude; return true;
    case 'i': State = dsIgnore; return true;
    default: return false;
  }
}

bool TTwScrCmd_AddFolder::SetString(std::string_view text) { return TakeText(text, Path, HasParam); }

int TTwScrCmd_AddFolder::Execute() {
  TForm1& form = FormOf(Host());
  TFolderList& list = Library ? form.ClBoxFo2 : form.CLBoxFo;
  TFormChangeBatch batch(form.Notifier());
  // The lists report their own problems; the script goes on either way.
  if (IsFolderOrMissing(Path)) {
    form.AddFolder(list, Path, kAtEnd, TIfListed::Replace, static_cast<TDirState>(State));
  } else {
    form.AddCatFile(list, Path, kAtEnd, TIfListed::Replace, State <= dsRecursive ? dsArchive : dsArchiveIgnore);
  }
  return srDone;
}

TTwScrCmd_ScanArchives::TTwScrCmd_ScanArchives(TTwScriptHost* host) : TTwScrCommand("ScanArchives", host) {}

bool TTwScrCmd_ScanArchives::SetSwitch(bool value) {
  Value = value;
  return true;
}

int TTwScrCmd_ScanArchives::Execute() {
  FormOf(Host()).ScanOptions.SetChecked(TScanBox::CBScanArchives, Value);
  return srDone;
}

// ------------------------------------------------------------------ mask lists

TTwScrCmd_ClearMaskBox::TTwScrCmd_ClearMaskBox(TTwScriptHost* host) : TTwScrCommand("ClearMaskBox", host) {}

void TTwScrCmd_ClearMaskBox::SetVariant(std::string_view switchText, size_t) {
  // "clearmasks" empties the lists; "ignoremasks" only unchecks their masks.
  ClearAll = Letter(switchText) == 'c';
}

bool TTwScrCmd_ClearMaskBox::SetOption(std::string_view word) {
  switch (Letter(word)) {
    case 'b': Lists = slBoth; return true;
    // l names the list CLBoxLiMa, and e and x name CLBoxExMa.
    case 'l': Lists = slFirst; return true;
    case 'e': case 'x': Lists = slSecond; return true;
    default: return false;
  }
}

int TTwScrCmd_ClearMaskBox::Execute() {
  TForm1& form = FormOf(Host());
  TFormChangeBatch batch(form.Notifier(), fcMasks);
  for (auto [bit, list] : {std::pair{slFirst, TMaskListId::CLBoxLiMa}, std::pair{slSecond, TMaskListId::CLBoxExMa}}) {
    if ((Lists & bit) == 0) continue;
    if (ClearAll) {
      form.ScanOptions.ClearMasks(list);
    } else {
      form.ScanOptions.UncheckMasks(list);
    }
  }
  return srDone;
}

TTwScrCmd_AddMask::TTwScrCmd_AddMask(TTwScriptHost* host) : TTwScrCommand("AddMask", host) { Required = true; }

bool TTwScrCmd_AddMask::SetOption(std::string_view word) {
  switch (Letter(word)) {
    case 'l': Exclude = false; return true;
    case 'e': case 'x': Exclude = true; return true;
    default: return false;
  }
}

bool TTwScrCmd_AddMask::SetSwitch(bool value) {
  Checked = value;
  return true;
}

bool TTwScrCmd_AddMask::SetString(std::string_view text) { return TakeText(text, Mask, HasParam); }

int TTwScrCmd_AddMask::Execute() {
  TForm1& form = FormOf(Host());
  const TMaskListId list = Exclude ? TMaskListId::CLBoxExMa : TMaskListId::CLBoxLiMa;
  // The command fails when the window refuses the mask.
  return form.AddMask(list, Mask, Checked, false) ? srDone : srFailed;
}

// ------------------------------------------------------------------ settings, scan, log

TTwScrCmd_UncheckSaveReg::TTwScrCmd_UncheckSaveReg(TTwScriptHost* host) : TTwScrCommand("UncheckSaveReg", host) {}

int TTwScrCmd_UncheckSaveReg::Execute() {
  TForm1& form = FormOf(Host());
  form.Common.SetChecked(TCommonBox::CheckBoxSaveReg, false);
  return srDone;
}

TTwScrCmd_Run::TTwScrCmd_Run(TTwScriptHost* host) : TTwScrCommand("Run", host) {}

// srDoneWait is returned once the scan has started, and srFailed when it did not start.
int TTwScrCmd_Run::Execute() { return FormOf(Host()).StartScan() ? srDoneWait : srFailed; }

TTwScrCmd_ShowLog::TTwScrCmd_ShowLog(TTwScriptHost* host) : TTwScrCommand("ShowLog", host) {}

int TTwScrCmd_ShowLog::Execute() {
  FormOf(Host()).UI().ShowScanLog();
  return srDone;
}

// ------------------------------------------------------------------ sortby, groupby

TTwScrCmd_SortResults::TTwScrCmd_SortResults(TTwScriptHost* host) : TTwScrCommand("SortResults", host) {
  Required = true;
}

void TTwScrCmd_SortResults::SetVariant(std::string_view switchText, size_t) {
  // "groupby" reorders the whole display, while "sortby" sorts within each group and keeps the
  // groups in place.
  Regroup = Letter(switchText) != 's';
}

bool TTwScrCmd_SortResults::SetOption(std::string_view word) {
  // The letters f p s d c i l t are keys 0..7. Example: "groupby i" gives key 5 ascending, which
  // rebuilds the display from the set chains.
  constexpr std::string_view kKeyLetters = "fpsdcilt";  // index = key number; "n" is "f"
  const char c = Letter(word) == 'n' ? 'f' : Letter(word);
  // Direction words keep the key bits and key letters keep the direction bit, so they may come in
  // either order: "s r" and "r s" both give key 2 descending. A direction alone does not set
  // HasParam.
  if (c == 'a') {
    Key &= static_cast<uint8_t>(~rkDescending);
    return true;
  }
  if (c == 'b' || c == 'r') {
    Key |= rkDescending;
    return true;
  }
  const size_t key = c == '\0' ? std::string_view::npos : kKeyLetters.find(c);
  if (key == std::string_view::npos) return false;
  Key = static_cast<uint8_t>((Key & rkDescending) | key);
  HasParam = true;
  return true;
}

int TTwScrCmd_SortResults::Execute() {
  TForm1& form = FormOf(Host());
  TFormChangeBatch batch(form.Notifier());
  SortResults(form, Key, Regroup, &form.UI());
  return srDone;
}

// ------------------------------------------------------------------ checks

TTwScrCmd_CheckFiles::TTwScrCmd_CheckFiles(TTwScriptHost* host) : TTwScrCommand("CheckFiles", host) {}

void TTwScrCmd_CheckFiles::SetVariant(std::string_view switchText, size_t) {
  // The sixth character, the one after "check", picks the rows: a, s, f or l. A text of five
  // characters or fewer counts as all.
  Which = switchText.size() > 5 ? switchText[5] : static_cast<char>(cwAll);
}

bool TTwScrCmd_CheckFiles::SetSwitch(bool value) {
  Check = value;
  return true;
}

int TTwScrCmd_CheckFiles::Execute() {
  TForm1& form = FormOf(Host());
  TFormChangeBatch batch(form.Notifier());
  TResultList& list = form.ResultList();
  switch (Which) {
    case cwSelected: {
      bool any = false;
      // Checking the selected rows when none are selected only shows a message and changes
      // nothing.
      for (const TResultEntry* entry : list.Items()) any = any || entry->Has(reSelected);
      if (!any) {
        ShowMsg(msgNoFilesSelected);
        break;
      }
      list.CheckSelected(Check ? TCheckMode::Check : TCheckMode::Uncheck);
      break;
    }
    case cwFirst: list.CheckAllButLast(Check, false); break;
    case cwLast: list.CheckAllButFirst(Check, false); break;
    default: list.CheckAll(Check ? TCheckMode::Check : TCheckMode::Uncheck); break;
  }
  // The count of checked entries is shown only for a non-empty list.
  if (list.Count() > 0) form.ShowStatusLine(CheckedCountText(list));
  return srDone;
}

TTwScrCmd_CheckByCriteria::TTwScrCmd_CheckByCriteria(TTwScriptHost* host)
    : TTwScrCommand("CheckByCriteria", host) {
  Required = true;
}

bool TTwScrCmd_CheckByCriteria::SetOption(std::string_view word) {
  // A word with "=" is a criterion followed by its quoted values; other words are read here only
  // as a or s, meaning all entries or selected only.
  const size_t equals = word.find('=');
  if (equals != std::string_view::npos) {
    const uint8_t criterion = CriterionFromWord(word.substr(0, equals));
    // CriterionFromWord gives 0 for an unknown word, which fails.
    const bool ok = criterion != 0 && SetCriterion(criterion, word.substr(equals + 1));
    // A criterion that does not read must fail the parse, not pass as a yes/no word by its
    // first letter ("filename=..." would otherwise mean "uncheck").
    refuseSwitch_ = !ok;
    return ok;
  }
  switch (Letter(word)) {
    case 'a': Criteria.SelectedOnly = false; return true;
    case 's': Criteria.SelectedOnly = true; return true;
    default: return false;
  }
}

bool TTwScrCmd_CheckByCriteria::SetSwitch(bool value) {
  // refuseSwitch_ reflects the last criterion word read, so after a failed one no yes or no is
  // accepted.
  if (refuseSwitch_) return false;
  Check = value;
  return true;
}

bool TTwScrCmd_CheckByCriteria::SetCriterion(uint8_t criterion, std::string_view values) {
  std::string_view low, high;
  const bool range = criterion == ccSizeRange || criterion == ccDateRange;
  // Size and date ranges take two quoted values; masks take one.
  if (!QuotedValues(values, low, range ? &high : nullptr)) return false;
  bool ok = false;
  bool swapped = false;
  // A mask that CheckMask rejects fails before it reaches Criteria.
  if (criterion == ccNameMask || criterion == ccPathMask) {
    if (!CheckMask(low, false)) return false;
    ok = criterion == ccNameMask ? Criteria.SetNameMask(low) : Criteria.SetPathMask(low);
  } else if (criterion == ccSizeRange) {
    uint64_t a = 0, b = 0;
    ok = ParseSizeWithUnit(low, a) && ParseSizeWithUnit(high, b);
    if (ok) swapped = Criteria.SetSizeRange(a, b);
  } else {
    uint64_t a = 0, b = 0;
    ok = CheckDateText(low, true, a) && CheckDateText(high, true, b);
    if (ok) swapped = Criteria.SetDateRange(a, b);
  }
  // When the setter reports that it swapped the bounds, the texts are logged as written:
  // "200"-"100" logs 200 and 100.
  if (swapped) LogSwappedRange(low, high);
  if (ok) HasParam = true;
  return ok;
}

int TTwScrCmd_CheckByCriteria::Execute() {
  TForm1& form = FormOf(Host());
  CheckByCriteria(form.ResultList(), Check, Criteria);
  if (form.ResultList().Count() > 0) form.ShowStatusLine(CheckedCountText(form.ResultList()));
  return srDone;
}

// ------------------------------------------------------------------ actions on checked files

TTwScrCmd_CheckedFilesAction::TTwScrCmd_CheckedFilesAction(TTwScriptHost* host)
    : TTwScrCommand("CheckedFilesAction", host) {}

void TTwScrCmd_CheckedFilesAction::SetVariant(std::string_view switchText, size_t) {
  // The first letter of movechecked, recyclechecked, deletechecked or shortcutchecked picks the
  // action. Required is set only for a move, whose text is the destination.
  Action = Letter(switchText);
  Required = Action == faMove;
}

bool TTwScrCmd_CheckedFilesAction::SetOption(std::string_view word) {
  switch (Letter(word)) {
    // i, c and p give modes 0, 1 and 2.
    case 'i': Mode = 0; return true;
    case 'c': Mode = 1; return true;
    case 'p': Mode = 2; return true;
    default: return false;
  }
}

bool TTwScrCmd_CheckedFilesAction::SetString(std::string_view text) {
  // Only a move has a destination; the other actions ignore texts.
  if (Action != faMove) return false;
  return TakeText(text, Destination, HasParam);
}

std::string TTwScrCmd_CheckedFilesAction::GetName() const {
  switch (Action) {
    case faMove: return "MoveCheckedFiles";
    case faRecycle: return "RecycleCheckedFiles";
    case faShortcut: return "ShortcutCheckedFiles";
    // Any action letter other than m, r and s is a delete, as in Execute.
    default: return "DeleteCheckedFiles";
  }
}

int TTwScrCmd_CheckedFilesAction::Execute() {
  TFileActionHost* actions = Host()->FileActions();
  // Without file actions on the host, the command is logged as not available and fails.
  if (actions == nullptr) return CommandNotAvailable(*this);
  bool done = false;
  switch (Action) {
    case faMove: done = MoveCheckedFiles(*actions, Mode, Destination); break;
    case faRecycle: done = RecycleCheckedFiles(*actions, Mode); break;
    case faShortcut: done = ShortcutCheckedFiles(*actions, Mode); break;
    default: done = DeleteCheckedFiles(*actions, Mode); break;
  }
  return done ? srDone : srFailed;
}

// ------------------------------------------------------------------ result lists

TTwScrCmd_ImportResults::TTwScrCmd_ImportResults(TTwScriptHost* host) : TTwScrCommand("ImportResults", host) {}

bool TTwScrCmd_ImportResults::SetString(std::string_view text) {
  if (text.empty()) return false;
  Path = std::string(text);
  HasParam = true;
  return true;
}

int TTwScrCmd_ImportResults::Execute() {
  // Without a path the import goes ahead only when someone can be asked; otherwise the command
  // fails with a message.
  if (!Path && !FileNameCanBeAsked()) return NoFileName(*this);
  return ImportResults(Host()->Results(), Path) ? srDone : srFailed;
}

TTwScrCmd_ExportResults::TTwScrCmd_ExportResults(TTwScriptHost* host) : TTwScrCommand("ExportResults", host) {
  Required = true;
}

bool TTwScrCmd_ExportResults::SetOption(std::string_view word) {
  switch (Letter(word)) {
    // a, t and b pick efByName, efText and efBinary.
    case 'a': Format = efByName; return true;
    case 't': Format = efText; return true;
    case 'b': Format = efBinary; return true;
    default: return false;
  }
}

bool TTwScrCmd_ExportResults::SetString(std::string_view text) { return TakeText(text, Path, HasParam); }

int TTwScrCmd_ExportResults::Execute() {
  return ExportResults(Host()->Results(), Path, Format) ? srDone : srFailed;
}

// ------------------------------------------------------------------ catalogue

TTwScrCmd_CreateCatfile::TTwScrCmd_CreateCatfile(TTwScriptHost* host) : TTwScrCommand("CreateCatfile", host) {
  Required = true;
  // From the command line, the catalogue holds no extra data unless asked for.
  Options.DataFlags = 0;
}

bool TTwScrCmd_CreateCatfile::SetOption(std::string_view word) {
  switch (Letter(word)) {
    case 'a': Options.EntrySelection = ceAllEntries; return true;
    case 's': Options.EntrySelection = ceSelectedEntries; return true;
    case 'c': Options.EntrySelection = ceCheckedEntries; return true;
    case 'd': Options.DataFlags |= cdfDirAttributes; return true;
    case 'f': Options.DataFlags |= cdfChecksums; return true;
    case 'l': Options.PathMode = cpmComplete; return true;
    case 'n': Options.PathMode = cpmNeeded; return true;
    // r does not end the option. It must be followed by lower-case letters, "=" and a non-empty
    // quoted base path, as in root="/data".
    case 'r': break;
    default: return false;
  }
  // "r", any letters, "=" and a quoted base path.
  const size_t equals = word.find('=');
  if (equals == std::string_view::npos) return false;
  for (char c : word.substr(1, equals - 1)) {
    if (c < 'a' || c > 'z') return false;
  }
  std::string_view base;
  if (!QuotedValues(word.substr(equals + 1), base, nullptr) || base.empty()) return false;
  // Compared with the folders of the listed files, which are absolute and normalised.
  Options.BasePath = NormaliseFolderPath(base, WorkingFolder());
  // The base path mode replaces an earlier l or n, and a later l or n replaces it in turn.
  Options.PathMode = cpmBelowBase;
  return true;
}

bool TTwScrCmd_CreateCatfile::SetString(std::string_view text) { return TakeText(text, Options.FileName, HasParam); }

int TTwScrCmd_CreateCatfile::Execute() {
  TCatfileHost* catfileHost = Host()->CatfileHost();
  // Without a catalogue host, the command is logged as not available and fails.
  if (catfileHost == nullptr) return CommandNotAvailable(*this);
  TForm1& form = FormOf(Host());
  return CreateCatfile(form.ResultList(), form.ResultControls.ScanCriteria(), Options, *catfileHost) ? srDone : srFailed;
}

// ------------------------------------------------------------------ the program

TTwScrCmd_Close::TTwScrCmd_Close(TTwScriptHost* host) : TTwScrCommand("Close", host) {}

int TTwScrCmd_Close::Execute() {
  Host()->CloseMainWindow();
  return srDone;
}

TTwScrCmd_Shutdown::TTwScrCmd_Shutdown(TTwScriptHost* host) : TTwScrCommand("Shutdown", host) {}

int TTwScrCmd_Shutdown::Execute() { return Host()->Shutdown() ? srDone : srFailed; }

TTwScrCmd_Uninstall::TTwScrCmd_Uninstall(TTwScriptHost* host) : TTwScrCommand("Uninstall", host) {}

int TTwScrCmd_Uninstall::Execute() {
  Host()->Uninstall();
  return srDone;
}

// ------------------------------------------------------------------ option

namespace {

bool IsCheckBoxRow(const TOptionRow& row) {
  // Only rows of these three check-box kinds can be set by name.
  return row.Kind == TOptionKind::Box || row.Kind == TOptionKind::BoxInValue || row.Kind == TOptionKind::BoxNotStored;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Bytes are compared after std::tolower, cast through unsigned char so that bytes above
           // 127 stay valid arguments.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

TTwScrCmd_SetOption::TTwScrCmd_SetOption(TTwScriptHost* host) : TTwScrCommand("SetOption", host) { Required = true; }

bool TTwScrCmd_SetOption::SetOption(std::string_view word) {
  // The parser folds words to lower case; the window names are matched without it.
  if (Row != nullptr) return false;
  // Only the first matching name is taken, because once Row is set every further word fails. Rows
  // without a component name never match.
  for (const TOptionRow& row : OptionRows()) {
    if (IsCheckBoxRow(row) && !row.Component.empty() && SameNameIgnoringCase(row.Component, word)) {
      Row = &row;
      HasParam = true;
      return true;
    }
  }
  return false;
}

bool TTwScrCmd_SetOption::SetSwitch(bool value) {
  // A yes or no before any name would hide a misspelt name behind its first letter.
  if (Row == nullptr) return false;
  Value = value;
  return true;
}

int TTwScrCmd_SetOption::Execute() {
  TForm1& form = FormOf(Host());
  // Rows with a Box index go through the common check boxes; the others go through the window's
  // own option setter.
  if (Row->Box >= 0) {
    SetCommonCheckBox(form, Row->CommonBox(), Value);
  } else {
    form.SetOptionChecked(*Row, Value);
  }
  return srDone;
}

}  // namespace tw
