// The window model's change notices on their own: batches, observers coming and going,
// notices raised on other threads, and notices held back while the person is asked.
#include "ui/form_changes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "common/fake_user_interface.h"
#include "common/test_main_loop.h"
#include "ui/flushing_user_interface.h"
#include "ui/form_notice_recorder.h"

namespace tw {
namespace {

using testing::TNoticeRecorder;

class FormChangesTest : public ::testing::Test {
 protected:
  testing::TTestMainLoop loop_;
  TFormNotifier notifier_{loop_};
  TNoticeRecorder recorder_;
  TFormObserverHandle handle_ = notifier_.Attach(recorder_);
};

TEST_F(FormChangesTest, NestedBatchesDeliverOneNoticeWithEveryAreaWhenTheOutermostEnds) {
  {
    TFormChangeBatch outer(notifier_, fcFolders);
    notifier_.Changed(fcState);
    {
      TFormChangeBatch inner(notifier_, fcMasks);
      notifier_.Changed(fcStatus);
    }
    EXPECT_EQ(recorder_.Count(), 0u) << "the inner batch delivered early";
    EXPECT_TRUE(notifier_.InBatch());
  }
  ASSERT_EQ(recorder_.Count(), 1u);
  EXPECT_EQ(recorder_.Notices()[0].What, fcFolders | fcState | fcMasks | fcStatus)
      << FormChangesText(recorder_.Notices()[0].What);
  EXPECT_FALSE(notifier_.InBatch());

  // Outside a batch every change is a notice of its own; an empty one is none.
  notifier_.Changed(fcPage);
  notifier_.Changed(TFormChanges());
  ASSERT_EQ(recorder_.Count(), 2u);
  EXPECT_EQ(recorder_.Notices()[1].What, TFormChanges(fcPage));
}

// An observer that runs a step when it is told, then records.
class TActingObserver : public TFormObserver {
 public:
  std::function<void()> Act;
  TNoticeRecorder Recorder;
  void FormChanged(TFormChanges what) override {
    if (Act) std::exchange(Act, nullptr)();
    Recorder.FormChanged(what);
  }
};

TEST_F(FormChangesTest, ADetachedObserverIsNotCalled) {
  TNoticeRecorder reset, destroyed, detachedMidway, stays;
  TFormObserverHandle resetHandle = notifier_.Attach(reset);
  std::optional<TFormObserverHandle> destroyedHandle(notifier_.Attach(destroyed));
  TActingObserver first;
  TFormObserverHandle firstHandle = notifier_.Attach(first);
  TFormObserverHandle midwayHandle = notifier_.Attach(detachedMidway);
  TFormObserverHandle movedHandle = notifier_.Attach(stays);
  const TFormObserverHandle keeper = std::move(movedHandle);  // the move keeps it attached

  resetHandle.Reset();
  destroyedHandle.reset();
  // Told before it in the same round, another observer detaches it.
  first.Act = [&] { midwayHandle.Reset(); };
  notifier_.Changed(fcTitle);

  EXPECT_EQ(reset.Count(), 0u);
  EXPECT_EQ(destroyed.Count(), 0u);
  EXPECT_EQ(detachedMidway.Count(), 0u);
  EXPECT_EQ(first.Recorder.Count(), 1u);
  EXPECT_EQ(stays.Count(), 1u);
  EXPECT_FALSE(resetHandle.Attached());
  EXPECT_TRUE(keeper.Attached());
}

TEST_F(FormChangesTest, AnObserverThatWritesHearsItsOwnChangeAfterTheRoundNotInsideIt) {
  TActingObserver writer;
  TFormObserverHandle writerHandle = notifier_.Attach(writer);
  writer.Act = [&] {
    notifier_.Changed(fcFilters);
    EXPECT_EQ(recorder_.Count(), 1u) << "the second notice overtook the first";
  };
  notifier_.Changed(fcCompare);

  ASSERT_EQ(recorder_.Count(), 2u);
  EXPECT_EQ(recorder_.Notices()[0].What, TFormChanges(fcCompare));
  EXPECT_EQ(recorder_.Notices()[1].What, TFormChanges(fcFilters));
  EXPECT_EQ(writer.Recorder.Count(), 2u);
}

TEST_F(FormChangesTest, NoticesRaisedOnAnotherThreadArriveOnTheMainThread) {
  std::thread worker([&] {
    notifier_.Changed(fcStatus);
    TFormChangeBatch batch(notifier_, fcProgress);
    notifier_.Flush();  // nothing to do off the main thread
  });
  worker.join();
  EXPECT_EQ(recorder_.Count(), 0u) << "an observer was called on the worker";

  loop_.Drain();
  ASSERT_EQ(recorder_.Count(), 2u);
  EXPECT_EQ(recorder_.Union(), fcStatus | fcProgress);
  EXPECT_TRUE(recorder_.AllOn(std::this_thread::get_id()));
}

TEST_F(FormChangesTest, ANoticeQueuedForANotifierThatIsGoneReachesNothing) {
  auto notifier = std::make_unique<TFormNotifier>(loop_);
  TNoticeRecorder late;
  TFormObserverHandle lateHandle = notifier->Attach(late);
  std::thread([&] { notifier->Changed(fcStatus); }).join();
  notifier.reset();

  loop_.Drain();
  EXPECT_EQ(late.Count(), 0u);
  EXPECT_FALSE(lateHandle.Attached());
  lateHandle.Reset();  // outliving the notifier is harmless
}

// The person sees the window as the model is when a box comes up, even from inside a batch.
TEST_F(FormChangesTest, AskingThePersonDeliversWhatTheBatchHoldsSoFar) {
  TFakeUserInterface fake;
  TFlushingUserInterface ui(fake, notifier_);
  size_t seenByTheBox = 0;
  fake.SetBoxHandler([&](const TBoxCall&) {
    seenByTheBox = recorder_.Count();
    return idYes;
  });
  {
    TFormChangeBatch batch(notifier_, fcPage);
    ui.MessageBox("?", "", 0, 0);
    EXPECT_EQ(seenByTheBox, 1u);
    notifier_.Changed(fcFolders);
    ui.ShowStatus("a status text is no question");
    EXPECT_EQ(recorder_.Count(), 1u);
  }
  ASSERT_EQ(recorder_.Count(), 2u);
  EXPECT_EQ(recorder_.Notices()[0].What, TFormChanges(fcPage));
  EXPECT_EQ(recorder_.Notices()[1].What, TFormChanges(fcFolders));
}

// Wherever the question comes, each area marked in a batch reaches every observer exactly
// once: before the box what was marked so far, at the batch's end what came after it.
TEST_F(FormChangesTest, AQuestionInsideABatchLosesAndRepeatsNoArea) {
  TFakeUserInterface fake;
  TFlushingUserInterface ui(fake, notifier_);
  fake.SetBoxHandler([](const TBoxCall&) { return idYes; });
  auto ask = [&] { ui.MessageBox("?", "", 0, 0); };
  struct Case {
    const char* Name;
    std::function<void()> Run;
  };
  const Case cases[] = {
      {"asked in an inner batch, marked after it in the outer one", [&] {
         TFormChangeBatch outer(notifier_, fcPage);
         {
           TFormChangeBatch inner(notifier_, fcFolders);
           ask();
           notifier_.Changed(fcMasks);
         }
         notifier_.Changed(fcFilters);
       }},
      {"asked twice", [&] {
         TFormChangeBatch batch(notifier_, fcPage);
         ask();
         notifier_.Changed(fcFolders);
         ask();
         notifier_.Changed(fcMasks);
         ask();
         notifier_.Changed(fcFilters);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    recorder_.Clear();
    c.Run();
    EXPECT_FALSE(notifier_.InBatch());
    EXPECT_EQ(recorder_.Union(), fcPage | fcFolders | fcMasks | fcFilters) << FormChangesText(recorder_.Union());
    uint32_t seen = 0;
    for (const auto& notice : recorder_.Notices()) {
      EXPECT_EQ(seen & notice.What.Bits(), 0u) << "told twice: " << FormChangesText(notice.What);
      seen |= notice.What.Bits();
    }
  }
}

// An observer that answers a notice with an operation of its own, which asks the person:
// what that operation marks after its question still arrives once the round is through.
TEST_F(FormChangesTest, AQuestionAskedWhileObserversAreToldLosesNothing) {
  TFakeUserInterface fake;
  TFlushingUserInterface ui(fake, notifier_);
  fake.SetBoxHandler([](const TBoxCall&) { return idYes; });
  TActingObserver asker;
  TFormObserverHandle askerHandle = notifier_.Attach(asker);
  asker.Act = [&] {
    TFormChangeBatch batch(notifier_, fcStatus);
    ui.MessageBox("?", "", 0, 0);
    notifier_.Changed(fcCommon);
  };
  {
    TFormChangeBatch batch(notifier_, fcPage);
    ui.MessageBox("?", "", 0, 0);
    notifier_.Changed(fcFolders);
  }
  EXPECT_EQ(recorder_.Union(), fcPage | fcFolders | fcStatus | fcCommon) << FormChangesText(recorder_.Union());
  EXPECT_EQ(asker.Recorder.Union(), recorder_.Union());
  uint32_t seen = 0;
  for (const auto& notice : recorder_.Notices()) {
    EXPECT_EQ(seen & notice.What.Bits(), 0u) << "told twice: " << FormChangesText(notice.What);
    seen |= notice.What.Bits();
  }
}

}  // namespace
}  // namespace tw
