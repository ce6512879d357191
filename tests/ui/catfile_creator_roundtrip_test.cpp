/*
 * Round-trip test for catalogue files. A tree of six files is scanned with no criteria, so every
 * file lands in the result list, and that list is written to orig.twc. The tree is then copied,
 * and a second scan comparing size and content matches the copy against the catalogue. Each file
 * must then form a set of exactly two entries: its copy and its catalogue entry.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "messages/message_catalogue.h"
#include "results/catfile_creator.h"
#include "ui/form1.h"
#include "ui/form_catfile_host.h"
#include "ui/form_fixture.h"

namespace tw {
namespace {

using ::testing::UnorderedElementsAre;

class CatfileRoundTripTest : public FormTest {};

TEST_F(CatfileRoundTripTest, EveryFileOfACopyIsFoundAsADuplicateOfItsCatalogueEntry) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a/x.txt", "hello"}, {"a/sub/y.bin", std::string(5000, 'y') + "tail"}, {"b.txt", "b"},
      {"c/d/e/z", "zz"},    {"c/d/w", "wwww"},                               {".hidden", "secret content"}};
  for (const auto& [name, content] : files) MakeFile("orig/" + name, content);

  // A scan without criteria lists every file.
  form().Comp.SetChecked(TCompBox::CBSize, false);
  form().Comp.SetChecked(TCompBox::CBContent, false);
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, Path("orig"), kAtEnd, TIfListed::Refuse, dsRecursive));
  // Scripts a Yes for any message box the scan raises.
  ui_.SetBoxAnswer(idYes);
  ASSERT_TRUE(RunScan());
  ASSERT_EQ(form().ResultList().Count(), static_cast<int>(files.size()));

  TCatFileOptions options;
  options.FileName = Path("orig.twc");
  TFormCatfileHost host(form());
  ASSERT_TRUE(CreateCatfile(form().ResultList(), form().ResultControls.ScanCriteria(), options, host));
  // Writing the catalogue must leave the form idle before the second scan starts.
  EXPECT_EQ(form().State(), TFormState::Idle);

  std::filesystem::copy(Path("orig"), Path("copy"), std::filesystem::copy_options::recursive);
  form().ClearFolderList(form().CLBoxFo);
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, Path("copy"), kAtEnd, TIfListed::Refuse, dsRecursive));
  ASSERT_TRUE(form().AddCatFile(form().ClBoxFo2, options.FileName, kAtEnd, TIfListed::Refuse, dsArchive));
  form().Comp.SetChecked(TCompBox::CBSize, true);
  form().Comp.SetChecked(TCompBox::CBContent, true);
  // Drops the recorded UI calls so that only the second scan's calls remain.
  ui_.ClearCalls();
  ASSERT_TRUE(RunScan());

  const auto sets = Sets();
  ASSERT_EQ(sets.size(), files.size());
  for (const auto& set : sets) {
    ASSERT_EQ(set.size(), 2u);
    const std::string copied = set[0].starts_with("copy/") ? set[0] : set[1];
    ASSERT_TRUE(copied.starts_with("copy/")) << set[0] << " " << set[1];
    // Catalogue entries appear under "orig.twc>/" followed by the path below copy/, so
    // copy/a/x.txt pairs with orig.twc>/a/x.txt; substr(5) strips the five characters of "copy/".
    EXPECT_THAT(set, UnorderedElementsAre(copied, "orig.twc>/" + copied.substr(5)));
  }
}

}  // namespace
}  // namespace tw
