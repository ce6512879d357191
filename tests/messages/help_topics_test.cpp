// The help: each help context opens an existing page and anchor in every language, links
// between pages lead somewhere, and the folder falls back to a language that is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <tuple>

#include "common/file_contents.h"
#include "messages/help_topics.h"
#include "platform/data_folder.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

using testing::ReadAll;

// An empty anchor stands for the top of the page and always passes. Otherwise the page's raw text
// must contain an id attribute with exactly that name.
bool HasAnchor(const fs::path& page, const std::string& anchor) {
  return anchor.empty() || ReadAll(page).find("id=\"" + anchor + "\"") != std::string::npos;
}

// Each row is a help context with the page and anchor it must open. 9999 and -1 check that a
// context with no topic of its own lands on index.html with no anchor.
TEST(HelpTopicsTest, EveryContextOpensItsPage) {
  const std::tuple<int, const char*, const char*> cases[] = {
      {0, "index.html", ""},          {21, "window.html", ""},          {22, "results.html", ""},
      {23, "compare.html", ""},       {24, "scan.html", ""},            {25, "options.html", ""},
      {220, "keys.html", ""},         {221, "results.html", "check"},   {222, "results.html", "catalogue"},
      {231, "compare.html", "name"},    {232, "compare.html", "date"},
      {233, "compare.html", "size"},  {234, "compare.html", "content"}, {241, "scan.html", "add-folder"},
      {251, "options.html", "file-types"}, {9999, "index.html", ""},   {-1, "index.html", ""},
  };
  for (const auto& [context, page, anchor] : cases) {
    const THelpTopic topic = HelpTopic(context);
    EXPECT_STREQ(topic.Page, page) << context;
    EXPECT_STREQ(topic.Anchor, anchor) << context;
    // The page and anchor must exist in both shipped help languages, not only in English.
    for (const char* language : {"en", "zh"}) {
      const fs::path file = fs::path(DataFolder()) / "help" / language / page;
      EXPECT_TRUE(fs::is_regular_file(file)) << file;
      EXPECT_TRUE(HasAnchor(file, anchor)) << file << "#" << anchor;
    }
  }
}

TEST(HelpTopicsTest, LinksBetweenPagesLeadToPagesAndAnchorsThatExist) {
  // Group 1 captures the page file name and group 3 the optional anchor after the #. Links with
  // other characters, such as capitals or a folder path, do not match and so are not checked.
  const std::regex link("href=\"([a-z-]+\\.html)(#([a-z-]+))?\"");
  for (const char* language : {"en", "zh"}) {
    const fs::path folder = fs::path(DataFolder()) / "help" / language;
    std::set<std::string> pages;
    // pages holds the file names actually in the folder, so a link passes only if it names one of
    // them.
    for (const auto& entry : fs::directory_iterator(folder)) pages.insert(entry.path().filename().string());
    for (const std::string& page : pages) {
      const std::string text = ReadAll(folder / page);
      for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it) {
        const std::string target = (*it)[1];
        EXPECT_TRUE(pages.contains(target)) << language << "/" << page << " -> " << target;
        EXPECT_TRUE(HasAnchor(folder / target, (*it)[3])) << language << "/" << page << " -> " << (*it)[0];
      }
    }
  }
}

TEST(HelpTopicsTest, AddressesFallBackToAnInstalledLanguage) {
  const std::string data = DataFolder();
  const std::string english = HelpTopicAddress(data, "en", 233);
  EXPECT_EQ(english.rfind("file:///", 0), 0u) << english;
  EXPECT_TRUE(english.ends_with("/help/en/compare.html#size")) << english;
  EXPECT_TRUE(HelpTopicAddress(data, "zh", 0).ends_with("/help/zh/index.html"));
  EXPECT_TRUE(HelpTopicAddress(data, "de", 22).ends_with("/help/en/results.html"));      // no German pages
  EXPECT_TRUE(HelpTopicAddress(data, "../../x", 22).ends_with("/help/en/results.html"));  // not a code
  // When the data folder has no help at all there is no language to fall back to, and the address
  // comes back empty.
  EXPECT_EQ(HelpTopicAddress("/nonexistent/", "en", 22), "");
  EXPECT_EQ(HelpFolder("/nonexistent/", "en"), "");
}

}  // namespace
}  // namespace tw
