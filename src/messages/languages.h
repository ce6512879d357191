#pragma once
// The languages the program can speak: the built-in Chinese texts and the language files
// installed in the data folder; the start-up choice between them and loading one.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "messages/language_file.h"
#include "platform/registry.h"

namespace tw {

// One entry of the language box. ID 0 and no file: the built-in texts.
struct TLangFile {
  int32_t Id = 0;
  std::string FileName;  // name inside the data folder, empty for the built-in texts
  std::string Caption;   // "english [en]"
  bool operator==(const TLangFile&) const = default;
};

// The box's entries: "chinese [zh]" first, then every readable "*.twl" file of the folder
// with a language name and an ID, in the order the folder lists them. A "zh.twl" of ID 1033
// takes over the first entry. Files that cannot be read or have no usable header are left out.
std::vector<TLangFile> FindLanguageFiles(const std::string& folder);

// The code of the first "-lang" (or "/lang") switch outside double quotes: quoted, or a plain
// word (letters, digits, "_", "-") as a shell leaves `-lang en`. "zh" gives 0; another code
// the ID of the entry whose file is exactly code + ".twl"; -1 when there is no switch, no
// code or no such entry.
int32_t LangFromCommandLine(std::string_view commandLine, std::span<const TLangFile> entries);

// The entry for an ID: the exact ID, else the first of the same primary language (low 10
// bits), else the first entry; ID 0 gives the first entry. id becomes the chosen entry's ID.
size_t PickLanguage(std::span<const TLangFile> entries, int32_t& id);

enum class TLangLoad {
  Loaded,
  Refused,        // the file is damaged; the texts in use stay and the user was told
  Cancelled,      // the user kept the texts in use at the build question
  DownloadPage,   // the user chose the download page at the build question; nothing loaded
};

// Reads the file and, when it fits, replaces every catalogue text and unit name by the
// file's. A file of another build is loaded only after the three-way question (not asked
// in exec mode p). A file that cannot be read, is not a language file, lacks its header, or,
// written for this build, lacks catalogue texts, is refused whole. A text whose format
// directives do not fit the built-in text's (TranslationFits) keeps the built-in text, and
// one log line names the file and those keys. When loaded, loaded holds
// the file so the window can take its captions. openWebPage shows the download page (by
// default the desktop's browser through xdg-open).
using TOpenWebPage = std::function<void(const std::string& address)>;
TLangLoad LoadLanguageFile(const std::string& path, TLanguageFile* loaded = nullptr, const TOpenWebPage& openWebPage = {});

// Unit names of sizes, index 0 bytes .. 6 exabytes; replaced by a language file's
// itmByteUnits (cut to 6 characters) and itmByteUnitsShort (cut to 2).
inline constexpr int kUnitNameCount = 7;
const std::string& LongUnitName(int index);
const std::string& ShortUnitName(int index);
void ResetUnitNames();

// The keys of the main window's captions and hints a language file carries besides the
// catalogue's keys.
std::span<const std::string_view> WindowCaptionKeys();

// The start-up decision for a program: the command line's "-lang", else the stored
// setting (storedId, -1 when none), else the system's language; the chosen file is loaded.
// Returns the ID now in effect (0: built-in texts).
struct TLanguageChoice {
  std::vector<TLangFile> Entries;
  size_t Index = 0;
  int32_t Id = 0;
  bool FromCommandLine = false;
};
TLanguageChoice ChooseLanguage(const std::string& folder, std::string_view commandLine, int32_t storedId);
// Loads the chosen entry's file; on anything but Loaded the built-in texts stay and the
// choice falls back to the first entry with ID 0.
void LoadChosenLanguage(const std::string& folder, TLanguageChoice& choice);

// The stored language setting (Comm_Language of the user's settings); -1 when there is none.
int32_t StoredLanguageId(const THiveFiles& hives);

// The maker's download page for language files, in the language code given ("zh" when empty).
std::string LanguageDownloadPage(std::string_view websiteLang);

}  // namespace tw
