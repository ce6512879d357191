#include "messages/help_topics.h"

#include <sys/stat.h>

namespace tw {

namespace {

constexpr THelpTopic kTopics[] = {
    {0, "index.html", ""},
    {21, "window.html", ""},             // the main window
    {22, "results.html", ""},            // result page
    {23, "compare.html", ""},            // comparison options page
    {24, "scan.html", ""},               // scan options page
    {25, "options.html", ""},            // common options page
    {220, "keys.html", ""},              // keyboard shortcuts (Ctrl+K)
    {221, "results.html", "check"},      // check-by-criteria dialog
    {222, "results.html", "catalogue"},  // create-catalogue dialog
    {231, "compare.html", "name"},       // file name comparison dialog
    {232, "compare.html", "date"},       // date comparison dialog
    {233, "compare.html", "size"},       // size comparison dialog
    {234, "compare.html", "content"},    // content comparison dialog
    {241, "scan.html", "add-folder"},    // add-folder dialog
    {251, "options.html", "file-types"}, // file types dialog
};

bool IsFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Only letters: a code from a language file must not lead the browser elsewhere.
bool IsPlainCode(std::string_view code) {
  if (code.empty() || code.size() > 8) return false;
  for (char c : code) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-')) return false;
  }
  return true;
}

// Characters a file: address must not carry as they are.
std::string EscapedPath(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace

THelpTopic HelpTopic(int context) {
  for (const THelpTopic& topic : kTopics) {
    if (topic.Context == context) return topic;
  }
  return kTopics[0];
}

std::string HelpFolder(const std::string& dataFolder, std::string_view languageCode) {
  std::string folder = dataFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  for (std::string_view code : {languageCode, std::string_view("en"), std::string_view("zh")}) {
    if (!IsPlainCode(code)) continue;
    const std::string candidate = folder + "help/" + std::string(code) + "/";
    if (IsFile(candidate + "index.html")) return candidate;
  }
  return {};
}

std::string HelpTopicAddress(const std::string& dataFolder, std::string_view languageCode, int context) {
  const std::string folder = HelpFolder(dataFolder, languageCode);
  if (folder.empty()) return {};
  const THelpTopic topic = HelpTopic(context);
  std::string address = "file://" + EscapedPath(folder + topic.Page);
  if (*topic.Anchor != '\0') address += std::string("#") + topic.Anchor;
  return address;
}

}  // namespace tw
