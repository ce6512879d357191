/*
 * Checks the status text that reports how many files are checked and their size. Sizes appear as
 * whole kilobytes with thousands separators; the exact size is added in brackets for non-empty
 * totals below one kilobyte and from 1048576 bytes on. One file and several files get different
 * wordings. A broken template is returned as it stands instead of failing.
 */
#include <gtest/gtest.h>

#include <string>

#include "messages/message_catalogue.h"
#include "platform/locale_info.h"
#include "results/result_list.h"

namespace tw {
namespace {

struct TTextCase {
  const char* name;
  int count;
  uint64_t bytes;
  std::string expected;
};

class CheckedCountTextCases : public ::testing::TestWithParam<TTextCase> {};

TEST_P(CheckedCountTextCases, Reads) {
  EXPECT_EQ(CheckedCountText(GetParam().count, GetParam().bytes), GetParam().expected);
}

// The last argument names each instance after its case, so a failure reports "None" or "OneMiB"
// rather than an index.
INSTANTIATE_TEST_SUITE_P(
    ResultList, CheckedCountTextCases,
    ::testing::Values(
        TTextCase{"None", 0, 0, "没有勾选文件. (点击它们的图标勾选要删除的文件.)"},
        TTextCase{"OneFileBelowOneKiB", 1, 512, "已勾选 1 文件大小为 0 kB (512 B)."},
        TTextCase{"OneByte", 1, 1, "已勾选 1 文件大小为 0 kB (1 B)."},
        TTextCase{"EmptyFile", 1, 0, "已勾选 1 文件大小为 0 kB."},
        TTextCase{"KiloBytesWithoutSuffix", 1, 1500, "已勾选 1 文件大小为 1 kB."},
        TTextCase{"ExactlyOneKiB", 2, 1024, "已勾选 2 文件大小共为 1 kB."},
        TTextCase{"JustBelowOneMiB", 2, 1048575, "已勾选 2 文件大小共为 1,023 kB."},
        TTextCase{"OneMiB", 3, 1048576,
                  "已勾选 3 文件大小共为 1,024 kB (" + FormatByteSize(1048576) + ")."},
        TTextCase{"ManyWithSeparators", 1234567, 5368709120ULL,
                  "已勾选 1,234,567 文件大小共为 5,242,880 kB (" + FormatByteSize(5368709120ULL) +
                      ")."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckedCountText, FollowsTheListAndSurvivesABrokenTemplate) {
  TResultList list;
  // An empty list reads as the zero text.
  EXPECT_EQ(CheckedCountText(list), Str(strCheckedCountZero));
  // A template with two string slots no longer suits a count and a size, and the text comes back
  // unformatted; ResetToBuiltIn then restores the shared catalogue for later tests.
  TTwCatalogue::Instance().SetStringText(strCheckedCount, "%s %s");
  EXPECT_EQ(CheckedCountText(2, 10), "%s %s");
  TTwCatalogue::Instance().ResetToBuiltIn();
}

}  // namespace
}  // namespace tw
