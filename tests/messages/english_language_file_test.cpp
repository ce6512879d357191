// The English language file shipped with the program: it must define every text the
// catalogue has and the window's captions, and no translated template may take other
// arguments than the built-in one (a wrong %s or %d would break a dialog at run time).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "messages/languages.h"
#include "messages_fixture.h"
#include "platform/data_folder.h"

namespace tw {
namespace {

// The arguments a template takes: argument index -> kind ('i' integer, 'f' floating
// point, 's' text). A mismatch between two templates is a fault; a template that cannot
// be read gives "bad".
std::string ArgumentSignature(std::string_view templ) {
  std::map<int, char> kinds;
  int next = 0;
  for (size_t i = 0; i < templ.size(); ++i) {
    if (templ[i] != '%') continue;
    if (++i >= templ.size()) return "bad";
    if (templ[i] == '%') continue;
    size_t j = i;
    while (j < templ.size() && templ[j] >= '0' && templ[j] <= '9') ++j;
    int index = next;
    if (j < templ.size() && templ[j] == ':') {
      index = std::atoi(std::string(templ.substr(i, j - i)).c_str());
      i = j + 1;
    }
    while (i < templ.size() && (templ[i] == '-' || templ[i] == '.' || (templ[i] >= '0' && templ[i] <= '9'))) ++i;
    if (i >= templ.size()) return "bad";
    char kind = 0;
    switch (templ[i] | 0x20) {
      case 'd': case 'u': case 'x': kind = 'i'; break;
      case 'e': case 'f': case 'g': case 'n': case 'm': kind = 'f'; break;
      case 's': kind = 's'; break;
      default: return "bad";
    }
    if (kinds.contains(index) && kinds[index] != kind) return "bad";
    kinds[index] = kind;
    next = index + 1;
  }
  std::string signature;
  for (const auto& [index, kind] : kinds) signature += std::to_string(index) + kind + " ";
  return signature;
}

TEST(ArgumentSignatureTest, TellsTemplatesThatTakeOtherArguments) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"%d seconds", "in %d seconds", true},
      {"\"%s\" (%d)", "(%d) \"%s\"", false},        // swapped kinds
      {"%s", "%d", false},
      {"%.0n files", "%.0n files, %.0n kB", false},  // one argument more
      {"%0:s or *%0:s", "*%0:s for %0:s", true},
      {"100%% done %s", "%s: 100%%", true},
      {"%s", "%q", false},
  };
  for (const auto& [a, b, same] : cases) EXPECT_EQ(ArgumentSignature(a) == ArgumentSignature(b), same) << a << " | " << b;
}

class EnglishLanguageFileTest : public MessagesTest {
 protected:
  void SetUp() override {
    MessagesTest::SetUp();
    path_ = DataFolder() + "en.twl";
    ASSERT_EQ(file_.Read(path_, error_), TLanguageFileStatus::Ok) << path_;
  }
  std::string path_;
  TLanguageFile file_;
  int64_t error_ = 0;
};

TEST_F(EnglishLanguageFileTest, HeaderNamesEnglishForThisBuild) {
  EXPECT_EQ(file_.Language(), "english");
  EXPECT_EQ(file_.Id(), 1033);
  EXPECT_EQ(file_.Build(), 104);
}

TEST_F(EnglishLanguageFileTest, DefinesEveryCatalogueKeyAndCaption) {
  const TTwCatalogue& catalogue = TTwCatalogue::Instance();
  for (int i = 1; i < TTwCatalogue::StringCount; ++i) EXPECT_TRUE(file_.Has(catalogue.StringKeyName(i))) << catalogue.StringKeyName(i);
  for (int i = 0; i < TTwCatalogue::MessageCount; ++i) EXPECT_TRUE(file_.Has(catalogue.MessageKeyName(i))) << catalogue.MessageKeyName(i);
  for (std::string_view key : WindowCaptionKeys()) EXPECT_TRUE(file_.Has(key)) << key;
}

TEST_F(EnglishLanguageFileTest, TemplatesTakeTheBuiltInArguments) {
  const TTwCatalogue& catalogue = TTwCatalogue::Instance();
  for (int i = 1; i < TTwCatalogue::StringCount; ++i) {
    const std::string_view key = catalogue.StringKeyName(i);
    EXPECT_EQ(ArgumentSignature(file_.Text(key)), ArgumentSignature(kBuiltInStrings[i].Text)) << key;
  }
  for (int i = 0; i < TTwCatalogue::MessageCount; ++i) {
    const std::string_view key = catalogue.MessageKeyName(i);
    EXPECT_EQ(ArgumentSignature(file_.Text(key)), ArgumentSignature(kBuiltInMessages[i].Text)) << key;
  }
}

TEST_F(EnglishLanguageFileTest, LoadsWithoutQuestionsAndSpeaksEnglish) {
  ASSERT_EQ(LoadLanguageFile(path_), TLangLoad::Loaded);
  EXPECT_TRUE(ui_.Boxes().empty());
  EXPECT_TRUE(NewLogLines().empty());  // every text fits its built-in one
  EXPECT_TRUE(ui_.Countdowns().empty());
  EXPECT_EQ(Str(strError), "Error");
  EXPECT_TRUE(Format(MsgText(askDeleteFiles), {3.0, 12.0}).starts_with("3 files with a total size of 12 KB will be deleted."));
  EXPECT_EQ(ShortUnitName(2), "MB");
  EXPECT_EQ(LongUnitName(6), "Ebytes");
}

}  // namespace
}  // namespace tw
