/*
 * Finds, chooses and applies language files. FindLanguageFiles lists the .twl files of a folder
 * behind a first entry standing for the built-in texts. ChooseLanguage picks an entry from the
 * command line, the stored setting or the user's default, and LoadChosenLanguage loads it through
 * LoadLanguageFile. Loading refuses damaged files and asks before using one written for another
 * build. It then copies each text into TTwCatalogue, keeping the built-in text where a translation
 * does not fit, and replaces the byte unit names kept here.
 */
#include "messages/languages.h"

#include <algorithm>
#include <mutex>

#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/delphi_format.h"
#include "platform/dir_lister.h"
#include "platform/file_ops.h"
#include "platform/locale_info.h"
#include "platform/user_interface.h"

namespace tw {

namespace {

// Names ending in this, compared in lower case, are language files; the name without it is the
// language code.
constexpr std::string_view kExtension = ".twl";
// The code of the built-in texts: choosing it loads no file, and a file with this code can only
// replace the first entry.
constexpr std::string_view kBuiltInCode = "zh";
// The identifier that a file named for the built-in code must carry to take the first entry's
// place.
constexpr int32_t kEnglishUs = 1033;
constexpr std::string_view kMakerSite = "https://www.quillmoor.example/";

constexpr std::string_view kWindowCaptionKeys[] = {
    "lblPageCompOptions", "lblPageScanOptions", "lblPageCommonOptions", "lblPageHelp", "lblPageAbout",
    "lblBtnRun", "lblBtnCancel", "lblResListFilename", "lblResListPath", "lblResListSize", "lblResListDate",
    "lblResListCRC32", "lblGroupBy", "lblRBDupeSets", "lblRBFilename", "lblRBPath", "lblRBSize", "lblRBDate",
    "lblRBCRC32", "lblTabCheck", "lblTabUncheck", "lblBtnCheckAll", "lblBtnCheckSel", "lblBtnCheckFirst",
    "lblBtnCheckLast", "lblBtnCheckCriteria", "lblBtnMove", "lblBtnRecycle", "lblBtnDelete", "lblBtnReplace",
    "lblPopLaunchFile", "lblPopOpenDir", "lblPopOpenDirGroup", "lblPopRename", "lblPopCalcCRC",
    "lblPopCopySelected", "lblPopExportSelected", "lblPopExportAll", "lblPopImport", "lblPopCreateCatfile",
    "lblPopDisplayOptions", "lblCBAltPathShortening", "lblCBDisplaySeconds", "lblPopHideExtensions",
    "lblPopFilesizeUnit", "lblPopBgColors", "lblPopResultFont", "lblCBFilename", "lblCBSize", "lblCBDate",
    "lblCBContent", "lblBtnAdvanced", "lblDirectories", "lblDir1", "lblDir2", "lblCBScanArchives",
    "hntBtnAddFolder", "hntBtnAddCat", "hntBtnRemFolder", "hntCBScanArchives", "lblFilenames", "lblLimitMask",
    "lblExcludeMask", "hntEditMask", "hntCLBoxMask", "lblAttributes", "lblRBIgnore", "lblRBExclude",
    "lblRBLimitTo", "lblCBReadOnly", "lblCBHidden", "lblCBArchive", "lblCBSystem", "lblFilesize",
    "lblFilesizesOf", "lblFilesizesTo", "lblLanguage", "lblBtnLoadLang", "lblMisc", "lblCBDisableStatus",
    "lblCBFindEmptyDirs", "lblCBHideExtensions", "lblResultListApp", "lblBtnResultFont", "lblBgColors",
    "lblFileSizeDisplayUnit", "lblStoreSettings", "lblCBSaveOptions", "lblBtnDeleteOptions",
    "lblCBSaveWindowPos", "lblCBSaveResultListColumns", "lblCBRegFileTypes", "lblPopMailLaunch",
    "lblPopMailCopy", "lblExportResultsCpt", "lblImportResultsCpt", "lblTextFile", "lblBinFile",
};

struct TUnitNames {
  // The defaults, which ResetUnitNames restores and Apply overwrites for as many units as the
  // loaded lists give.
  std::array<std::string, kUnitNameCount> Long{"bytes", "kbytes", "Mbytes", "Gbytes", "Tbytes", "Pbytes", "Ebytes"};
  std::array<std::string, kUnitNameCount> Short{"B", "kB", "MB", "GB", "TB", "PB", "EB"};
};

// Written only by the language loader on the main thread while no scan runs, like the catalogue.
TUnitNames& UnitNames() {
  static TUnitNames names;
  return names;
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// At most max UTF-8 characters of text, never cutting one in two.
std::string FirstCharacters(std::string_view text, size_t max) {
  size_t pos = 0;
  // Continuation bytes (10xxxxxx) are skipped together with their lead byte, so "Ко" counts as two
  // characters although it is four bytes; "Mbytesx" with max 6 gives "Mbytes".
  for (size_t count = 0; pos < text.size() && count < max; ++count) {
    ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
  }
  return std::string(text.substr(0, pos));
}

// Pieces of an item list: the text before each line break; text after the last one is not used.
std::vector<std::string> ListItems(std::string_view list) {
  std::vector<std::string> items;
  size_t start = 0;
  // "B\r\nkB\r\nMB" gives B and kB only; a list without any CR LF gives no items, so every name
  // keeps its text.
  for (size_t end = list.find("\r\n"); end != std::string_view::npos; end = list.find("\r\n", start)) {
    items.emplace_back(list.substr(start, end - start));
    start = end + 2;
  }
  return items;
}

void ReplaceUnitNames(std::array<std::string, kUnitNameCount>& names, const std::string& list, size_t max) {
  const std::vector<std::string> items = ListItems(list);
  // Items beyond the array's size are ignored, and names without an item keep their current text.
  for (size_t i = 0; i < items.size() && i < names.size(); ++i) names[i] = FirstCharacters(items[i], max);
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ReasonText(TLanguageFileStatus status, int64_t errorCode) {
  switch (status) {
    case TLanguageFileStatus::IoError: {
      std::string text;
      // The text is tried as a format taking the error code; if a translated text does not format,
      // it is shown unformatted.
      return TryFormat(Str(strImportFailedIO), {errorCode}, text) ? text : Str(strImportFailedIO);
    }
    case TLanguageFileStatus::TooLarge: return Str(strLangFileTooLarge);
    case TLanguageFileStatus::NotText: return Str(strLangFileNotText);
    case TLanguageFileStatus::NoHeader: return Str(strLangFileNoHeader);
    // Ok has no reason and falls through to the empty string.
    case TLanguageFileStatus::Ok: break;
  }
  return {};
}

void TellRefused(const std::string& path, const std::string& reason) {
  try {
    ShowMsgFmt(msgLanguageFileInvalid, {FileNameOf(path), reason});
  } catch (const EFormatError&) {
    // The message's text is one a language file gave; the file name still has to reach the user.
    LogLine(0x10, FileNameOf(path) + ": " + reason, 0);
  }
}

// Keys of the catalogue the file does not define, with the first of them.
int MissingCatalogueKeys(const TLanguageFile& file, std::string& first) {
  const TTwCatalogue& catalogue = TTwCatalogue::Instance();
  int missing = 0;
  auto check = [&](std::string_view key) {
    if (file.Has(key)) return;
    // The comparison "missing++ == 0" holds only for the first absent key, so first names the
    // earliest one in catalogue order.
    if (missing++ == 0) first = key;
  };
  // Strings start at index 1, as in Apply, so the two agree on which keys a file must define;
  // messages start at 0.
  for (int i = 1; i < TTwCatalogue::StringCount; ++i) check(catalogue.StringKeyName(i));
  for (int i = 0; i < TTwCatalogue::MessageCount; ++i) check(catalogue.MessageKeyName(i));
  return missing;
}

// The question about a file written for another build: 0 Yes, 1 No, 2 Cancel.
int AskIncompatible(const std::string& path, const TLanguageFile& file) {
  const std::string name = FileNameOf(path);
  std::string text;
  const std::string own = file.Text("askIncompatibleLanguageFile");
  // The question text is tried in order: the file's own, then the one in use, then the built-in
  // one. Each later one is used only when the earlier is empty or fails to format with the file
  // name.
  if (own.empty() || !TryFormat(own, {name}, text)) {
    const std::string& current = TTwCatalogue::Instance().Msg(askIncompatibleLanguageFile).Text;
    if (!TryFormat(current, {name}, text)) text = Format(kBuiltInMessages[askIncompatibleLanguageFile].Text, {name});
  }
  TUserInterface* ui = TTwMessages::Instance().UserInterface();
  // Nobody to ask: keep the texts in use rather than start a browser unasked.
  if (ui == nullptr) return 2;
  // The dialog shows the text as it is; a "%d" in it would otherwise take a count of seconds.
  const std::string shown = EscapePercent(text);
  // The buttons and the title use the file's own texts, which may be empty when the file lacks
  // them.
  const std::vector<std::string> labels{file.Value("lblYes"), file.Value("lblNo"), file.Value("lblCancel")};
  return ui->CountdownDialog(shown, file.Value("strWarning"), 3, 0, labels, -1);
}

// The file's text for a key, or the built-in one when the file's would not format with the
// arguments the program gives it (noted in unfit).
std::string FittingText(const TLanguageFile& file, std::string_view key, const char* builtIn,
                        std::vector<std::string_view>& unfit) {
  std::string text = file.Text(key);
  // When TranslationFits rejects the file's text against the built-in one, the built-in text is
  // used and the key is recorded.
  if (TranslationFits(builtIn, text)) return text;
  unfit.push_back(key);
  return builtIn;
}

// The keys of texts that do not fit, the first few named, for one log line.
std::string UnfitKeyList(const std::vector<std::string_view>& unfit) {
  constexpr size_t kNamed = 10;
  std::string list;
  // With 12 unfit keys, the first ten are joined by ", " and ", ..." follows.
  for (size_t i = 0; i < unfit.size() && i < kNamed; ++i) {
    if (i > 0) list += ", ";
    list += unfit[i];
  }
  if (unfit.size() > kNamed) list += ", ...";
  return list;
}

void TellUnfit(const std::string& path, const std::vector<std::string_view>& unfit) {
  if (unfit.empty()) return;
  const std::string name = FileNameOf(path);
  const int count = static_cast<int>(unfit.size());
  const std::string keys = UnfitKeyList(unfit);
  try {
    // Should the log message's text not format, a plain line with the same name, count and keys is
    // logged instead.
    LogMsgFmt(logLanguageTextsNotFitting, {name, count, keys}, 0);
  } catch (const EFormatError&) {
    LogLine(0x30, name + ": " + std::to_string(count) + ": " + keys, 0);
  }
}

// Returns the keys whose texts did not fit and kept the built-in ones.
std::vector<std::string_view> Apply(const TLanguageFile& file, bool keepMissing) {
  TTwCatalogue& catalogue = TTwCatalogue::Instance();
  std::vector<std::string_view> unfit;
  for (int i = 1; i < TTwCatalogue::StringCount; ++i) {
    const std::string_view key = catalogue.StringKeyName(i);
    // With keepMissing, a key the file lacks keeps the text in use. LoadLanguageFile calls this
    // without keepMissing only after finding no key missing.
    if (keepMissing && !file.Has(key)) continue;
    catalogue.SetStringText(i, FittingText(file, key, kBuiltInStrings[static_cast<size_t>(i)].Text, unfit));
  }
  for (int i = 0; i < TTwCatalogue::MessageCount; ++i) {
    const std::string_view key = catalogue.MessageKeyName(i);
    if (keepMissing && !file.Has(key)) continue;
    catalogue.SetMessageText(i, FittingText(file, key, kBuiltInMessages[static_cast<size_t>(i)].Text, unfit));
  }
  // Unit names are rebuilt after the catalogue is updated, so they follow the texts just applied;
  // long names are cut to 6 characters and short ones to 2.
  ReplaceUnitNames(UnitNames().Long, catalogue.Str(itmByteUnits), 6);
  ReplaceUnitNames(UnitNames().Short, catalogue.Str(itmByteUnitsShort), 2);
  return unfit;
}

bool IsCodeCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The code after "lang " at pos: quoted, or a plain word; empty when there is none.
std::string CodeAt(std::string_view line, size_t pos) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  // After "-lang ", "  de" gives "de" and "\"pt-br\" x" gives "pt-br". An unclosed quote gives
  // empty; a quoted code may hold any characters, while an unquoted one only letters, digits, "_"
  // and "-".
  if (pos >= line.size()) return {};
  if (line[pos] == '"') {
    const size_t close = line.find('"', pos + 1);
    if (close == std::string_view::npos) return {};
    return std::string(line.substr(pos + 1, close - pos - 1));
  }
  size_t end = pos;
  while (end < line.size() && IsCodeCharacter(line[end])) ++end;
  // A word that runs into something else ("en/x", "en\"") is not a code.
  if (end < line.size() && line[end] != ' ') return {};
  return std::string(line.substr(pos, end - pos));
}

}  // namespace

std::vector<TLangFile> FindLanguageFiles(const std::string& folder) {
  // Entry 0 starts as the built-in texts, with Id 0 and no file name, and is there even when the
  // folder cannot be opened.
  std::vector<TLangFile> entries{{0, "", "chinese [" + std::string(kBuiltInCode) + "]"}};
  TDirLister lister;
  if (lister.Open(folder) != 0) return entries;
  std::vector<std::string> names;
  TSearchRec item;
  while (lister.Next(item)) {
    if ((item.Attr & 0x10) == 0) names.push_back(item.Name);
  }
  for (const std::string& name : names) {
    const std::string lower = LowerAscii(name);
    // The match ignores letter case, so "DE.TWL" counts and gives the code "de"; a name that is
    // only ".twl" is skipped.
    if (lower.size() <= kExtension.size() || !lower.ends_with(kExtension)) continue;
    TLanguageFile file;
    int64_t error = 0;
    // Files that fail to read or parse are left out without telling the user.
    if (file.Read(folder + name, error) != TLanguageFileStatus::Ok) continue;
    const std::string code = lower.substr(0, lower.size() - kExtension.size());
    if (code == kBuiltInCode) {
      // A file with the built-in code replaces entry 0 only when its ID is kEnglishUs, and keeps
      // the "[zh]" label; otherwise it is ignored.
      if (file.Id() == kEnglishUs) entries.front() = {kEnglishUs, name, file.Language() + " [zh]"};
      continue;
    }
    // Duplicate IDs are kept; PickLanguage then takes the first of them.
    entries.push_back({file.Id(), name, file.Language() + " [" + code + "]"});
  }
  return entries;
}

int32_t LangFromCommandLine(std::string_view line, std::span<const TLangFile> entries) {
  // Quoted spans are skipped whole, and the first "-lang " or "/lang " outside quotes decides the
  // result; later ones are never seen.
  for (size_t pos = 0; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      const size_t close = line.find('"', pos + 1);
      // An unclosed quote ends the scan with no choice.
      if (close == std::string_view::npos) return -1;
      pos = close;
      continue;
    }
    if (c != '-' && c != '/') continue;
    // substr clamps at the end of the line, so a short tail simply fails the comparison.
    if (LowerAscii(line.substr(pos + 1, 5)) != "lang ") continue;
    const std::string code = CodeAt(line, pos + 6);
    // -1 means no language was named, and ChooseLanguage then falls back to the stored setting.
    if (code.empty()) return -1;
    // 0 makes PickLanguage choose entry 0.
    if (code == kBuiltInCode) return 0;
    const std::string fileName = code + std::string(kExtension);
    for (const TLangFile& entry : entries) {
      // The code is matched against the listed file name exactly, letter case included, so "-lang
      // DE" finds only a file listed as "DE.twl".
      if (!entry.FileName.empty() && entry.FileName == fileName) return entry.Id;
    }
    return -1;
  }
  return -1;
}

size_t PickLanguage(std::span<const TLangFile> entries, int32_t& id) {
  // With no entries, index 0 and id 0 come back; LoadChosenLanguage's checks then load nothing.
  if (entries.empty()) {
    id = 0;
    return 0;
  }
  size_t chosen = 0;
  if (id != 0) {
    // An exact ID wins; otherwise the first entry with the same primary language does, so 2057
    // (0x809) picks a 1033 (0x409) file when no 2057 file exists.
    auto exact = std::find_if(entries.begin(), entries.end(), [&](const TLangFile& e) { return e.Id == id; });
    if (exact == entries.end()) {
      exact = std::find_if(entries.begin(), entries.end(),
                           [&](const TLangFile& e) { return (e.Id & 0x3FF) == (id & 0x3FF); });
    }
    // No match, or id 0, leaves entry 0.
    if (exact != entries.end()) chosen = static_cast<size_t>(exact - entries.begin());
  }
  // id is rewritten to the chosen entry's ID, which may differ from the one asked for.
  id = entries[chosen].Id;
  return chosen;
}

TLangLoad LoadLanguageFile(const std::string& path, TLanguageFile* loaded, const TOpenWebPage& openWebPage) {
  TLanguageFile file;
  int64_t errorCode = 0;
  const TLanguageFileStatus status = file.Read(path, errorCode);
  if (status != TLanguageFileStatus::Ok) {
    TellRefused(path, ReasonText(status, errorCode));
    return TLangLoad::Refused;
  }
  const bool otherBuild = file.Build() != kLanguageBuild;
  // A build other than kLanguageBuild, including 0 from an unreadable build value, raises the
  // question. In passive mode no one is asked and the file is loaded as one of another build.
  if (otherBuild && TTwMessages::Instance().ExecMode() != TTwMessages::ExecModePassive) {
    switch (AskIncompatible(path, file)) {
      case 1: break;
      case 0: {
        // Yes opens the download page for the file's website language, through the caller's
        // callback when given, else xdg-open; the file itself is not loaded.
        const std::string page = LanguageDownloadPage(file.Value("strWebsiteLang"));
        if (openWebPage) {
          openWebPage(page);
        } else if (const uint32_t error = LaunchDetached({"xdg-open", page}, "/"); error != 0) {
          // A launch failure is only logged with the page and its error code.
          LogLine(0x30, page, error);
        }
        return TLangLoad::DownloadPage;
      }
      // Cancel, or any other answer, including 2 when no interface can ask, leaves the texts in
      // use.
      default: return TLangLoad::Cancelled;
    }
  }
  // A file written for this build that lacks texts was cut short or damaged: loading it
  // would leave empty questions on screen. One of another build the user chose to load;
  // its missing texts keep the ones in use.
  std::string firstMissing;
  const int missing = MissingCatalogueKeys(file, firstMissing);
  if (missing > 0 && !otherBuild) {
    std::string reason;
    // The reason takes the count and the first missing key; a text that does not format is shown
    // unformatted.
    if (!TryFormat(Str(strLangFileIncomplete), {missing, firstMissing}, reason)) reason = Str(strLangFileIncomplete);
    TellRefused(path, reason);
    return TLangLoad::Refused;
  }
  TellUnfit(path, Apply(file, otherBuild));
  // The parsed file is moved out only after its texts were applied.
  if (loaded != nullptr) *loaded = std::move(file);
  return TLangLoad::Loaded;
}

const std::string& LongUnitName(int index) {
  // Indexes are clamped: -1 gives the first name and any index past the end gives the last.
  return UnitNames().Long[static_cast<size_t>(std::clamp(index, 0, kUnitNameCount - 1))];
}

const std::string& ShortUnitName(int index) {
  return UnitNames().Short[static_cast<size_t>(std::clamp(index, 0, kUnitNameCount - 1))];
}

// Only the unit names return to their defaults; the catalogue is not touched.
void ResetUnitNames() { UnitNames() = TUnitNames(); }

std::span<const std::string_view> WindowCaptionKeys() { return kWindowCaptionKeys; }

TLanguageChoice ChooseLanguage(const std::string& folder, std::string_view commandLine, int32_t storedId) {
  TLanguageChoice choice;
  choice.Entries = FindLanguageFiles(folder);
  int32_t id = LangFromCommandLine(commandLine, choice.Entries);
  // FromCommandLine is set only when the command line named the built-in code or a listed file.
  choice.FromCommandLine = id != -1;
  if (id == -1) id = storedId;
  // The stored value and then the user's default are used only while the earlier step gave -1; a
  // stored 0 chooses the built-in texts.
  if (id == -1) id = static_cast<int32_t>(UserDefaultLangID());
  // Index and Id both come from PickLanguage, so Id is the chosen entry's ID.
  choice.Index = PickLanguage(choice.Entries, id);
  choice.Id = id;
  return choice;
}

void LoadChosenLanguage(const std::string& folder, TLanguageChoice& choice) {
  // Id 0 means the built-in texts, which need no file.
  if (choice.Id == 0 || choice.Index >= choice.Entries.size()) return;
  if (LoadLanguageFile(folder + choice.Entries[choice.Index].FileName) == TLangLoad::Loaded) return;
  // The texts in use are the built-in ones.
  choice.Index = 0;
  choice.Id = 0;
}

int32_t StoredLanguageId(const THiveFiles& hives) {
  TRegistry reg(THive::CurrentUser, hives);
  int32_t id = -1;
  // A failure to open the key or to read the value gives -1, the same as no setting.
  if (reg.OpenKeyReadOnly("\\Software\\Quillmoor\\Twinsift Pro") && reg.ReadInteger("Comm_Language", id)) return id;
  return -1;
}

std::string LanguageDownloadPage(std::string_view websiteLang) {
  // An empty website language falls back to the built-in code.
  return std::string(kMakerSite) + std::string(websiteLang.empty() ? kBuiltInCode : websiteLang) +
         "/twinsiftpro/download.htm";
}

}  // namespace tw
