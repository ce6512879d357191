#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "messages/report.h"
#include "messages_fixture.h"
#include "platform/win_error.h"

namespace tw {
namespace {

// A message handed on as a value must come out as the call it replaces would have shown it:
// a message made without arguments as its text stands, one made with arguments formatted.
TEST_F(MessagesTest, ANoticeShowsAndAsksAsTheCallItStandsFor) {
  TTwCatalogue::Instance().SetMessageText(msgDirNotFound, "100%% of \"%s\"");
  TTwCatalogue::Instance().SetMessageText(askDeleteFiles, "100%% of \"%s\"?");
  struct TCase {
    const char* name;
    TNotice notice;
    std::string shown;
  };
  const TCase cases[] = {
      {"plain", TNotice(msgDirNotFound), "100%% of \"%s\""},
      {"formatted", TNotice(msgDirNotFound, {"/data/"}), "100% of \"/data/\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ui_.ClearCalls();
    ShowNotice(c.notice);
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].Text, c.shown);

    ui_.ClearCalls();
    ui_.QueueBoxAnswer(idNo);
    const TNotice question = c.notice.Formatted() ? TNotice(askDeleteFiles, {"/data/"}) : TNotice(askDeleteFiles);
    EXPECT_EQ(AskNotice(question, idYes), idNo);
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].Text, c.shown + "?");
  }
  ui_.ClearCalls();
  ShowNotice(TNotice());
  EXPECT_TRUE(ui_.Boxes().empty()) << "an empty notice says nothing";
}

// The message a write failure is told with: a name that cannot take a file, or a link loop,
// has its own; any other code goes with the caller's message.
TEST_F(MessagesTest, AWriteFailureNoticeNamesTheFileAndTheCodeWhereTheyMeanSomething) {
  struct TCase {
    const char* name;
    uint32_t code;
    int key;
    size_t args;
  };
  const TCase cases[] = {
      {"disk full", ERROR_DISK_FULL, msgCreateFileFailed, 2},
      {"not a file", ERROR_BAD_FILE_TYPE, msgNotAFileTarget, 1},
      {"link loop", WinErrorFromErrno(ELOOP), msgLinkLoop, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TNotice notice = WriteFailureNotice(msgCreateFileFailed, "/t/x.twr", c.code);
    EXPECT_EQ(notice.Key(), c.key);
    EXPECT_EQ(notice.Args().size(), c.args);
    EXPECT_TRUE(notice.Formatted());
    ui_.ClearCalls();
    ShowNotice(notice);
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].Text, WriteFailureText(msgCreateFileFailed, "/t/x.twr", c.code));
  }
}

}  // namespace
}  // namespace tw
