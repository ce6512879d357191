// What the window model announces for each kind of writer: the areas a view must refresh,
// no area it changed left out (a picture of the model before and after proves it), nothing
// far beyond what the writer touches, one notice per operation, all on the main thread.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "ui/form_fixture.h"
#include "ui/form_catfile_host.h"
#include "ui/form_file_action_host.h"
#include "ui/form_notice_recorder.h"

namespace tw {
namespace {

using testing::ChangedAreas;
using testing::Covers;
using testing::TakePicture;
using testing::TNoticeRecorder;

class FormNoticesTest : public FormTest {
 public:
  // For the cases of the table below.
  using FormTest::form;
  using FormTest::loop_;
  using FormTest::MakeFolder;
  using FormTest::ui_;

  ~FormNoticesTest() override {
    // A case that started a scan leaves it to end before the window goes.
    loop_.PumpUntil([&] { return !form().ScanRunning(); });
  }

  // The person picks the folder in the add-folder dialog.
  void AddFolderByDialog(const std::string& folder) {
    ui_.QueueFolder(folder);
    form().ButtonAddFoClick();
  }

  // A folder with a pair of twins, in the fresh list.
  void AddTwins() {
    MakeFile("twins/a/one.bin", "same bytes");
    MakeFile("twins/b/two.bin", "same bytes");
    AddFolderByDialog(Path("twins"));
    ASSERT_EQ(form().CLBoxFo.Count(), 1);
  }

  TSettingsContext StoreContext() const {
    TSettingsContext context;
    context.Hives.CurrentUser = Path("home/user.reg");
    context.Hives.LocalMachine = Path("etc/machine.reg");
    context.ProgramPath = Path("bin/twinsift");
    context.SystemFolder = Path("usr");
    context.ProgramsFolder = Path("opt");
    return context;
  }
};

struct TWriterCase {
  const char* Label;
  std::function<void(FormNoticesTest&)> Arrange;
  std::function<void(FormNoticesTest&)> Act;
  TFormChanges Announced;  // at least these
  TFormChanges AtMost;     // nothing beyond these
  bool OneNotice;
};

void PrintTo(const TWriterCase& c, std::ostream* os) { *os << c.Label; }

class FormWriterTest : public FormNoticesTest, public ::testing::WithParamInterface<TWriterCase> {};

TEST_P(FormWriterTest, AnnouncesWhatItChangesOnTheMainThread) {
  const TWriterCase& c = GetParam();
  if (c.Arrange) c.Arrange(*this);
  if (HasFatalFailure()) return;
  TNoticeRecorder recorder;
  const TFormObserverHandle handle = form().Attach(recorder);
  const testing::TFormPicture before = TakePicture(form());

  c.Act(*this);

  const TFormChanges changed = ChangedAreas(before, TakePicture(form()));
  const TFormChanges announced = recorder.Union();
  EXPECT_TRUE(Covers(announced, changed)) << "changed " << FormChangesText(changed) << ", announced "
                                          << FormChangesText(announced);
  EXPECT_TRUE(Covers(announced, c.Announced)) << FormChangesText(announced);
  EXPECT_TRUE(Covers(c.AtMost, announced)) << FormChangesText(announced);
  if (c.OneNotice) {
    EXPECT_EQ(recorder.Count(), 1u);
  }
  EXPECT_TRUE(recorder.AllOn(std::this_thread::get_id()));
}

const TWriterCase kWriters[] = {
    {"FolderAdded", nullptr,
     [](FormNoticesTest& t) {
       t.AddFolderByDialog(t.MakeFolder("photos"));
     },
     fcFolders | fcState, fcFolders | fcState, true},
    {"MaskTypedAndAdded", [](FormNoticesTest& t) { t.form().ScanOptions.SetMaskText(TMaskListId::CLBoxExMa, "*.TMP"); },
     [](FormNoticesTest& t) { t.form().ButtonAddExMaClick(); }, fcMasks | fcState, fcMasks | fcState, true},
    {"SizeFilterClicked", nullptr,
     [](FormNoticesTest& t) { t.form().ScanOptions.Check(TScanRadio::RBLimitToFilesize); }, fcFilters | fcState,
     fcFilters | fcState, true},
    {"PageSelected", nullptr, [](FormNoticesTest& t) { t.form().SelectPage(pgScanOptions); }, fcPage, fcPage, true},
    {"SettingsLoaded", nullptr, [](FormNoticesTest& t) { t.form().LoadSettings(t.StoreContext()); }, fcAllAreas,
     fcAllAreas, true},
    {"CatalogueCreationBegins", nullptr, [](FormNoticesTest& t) { TFormCatfileHost(t.form()).BeginCatfileWork(3); },
     fcState | fcStatus | fcProgress, fcState | fcStatus | fcProgress, false},
    {"FileActionStepsItsProgress", [](FormNoticesTest& t) { t.form().ResetProgress(4); },
     [](FormNoticesTest& t) { TFormFileActionHost(t.form()).StepProgress(); }, fcProgress, fcProgress, true},
    {"ScanStarts", [](FormNoticesTest& t) { t.AddTwins(); },
     [](FormNoticesTest& t) { ASSERT_TRUE(t.form().StartScan()); },
     fcState | fcPage | fcResultPage | fcProgress, fcAllAreas, true},
    // The first tick after the start always moves the bar from "never shown".
    {"ProgressTicks",
     [](FormNoticesTest& t) {
       t.AddTwins();
       ASSERT_TRUE(t.form().StartScan());
     },
     [](FormNoticesTest& t) { t.form().ProgressTimerTick(); }, fcProgress, fcProgress | fcTitle, true},
    {"ScanEnds",
     [](FormNoticesTest& t) {
       t.AddTwins();
       ASSERT_TRUE(t.form().StartScan());
     },
     [](FormNoticesTest& t) { ASSERT_TRUE(t.loop_.PumpUntil([&] { return !t.form().ScanRunning(); })); },
     fcState | fcPage | fcTitle | fcStatus | fcProgress, fcAllAreas, false},
};

INSTANTIATE_TEST_SUITE_P(Writers, FormWriterTest, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<TWriterCase>& info) { return info.param.Label; });

TEST_F(FormNoticesTest, TheEndOfAScanIsOneNoticeAfterWhatTheWorkersPosted) {
  AddTwins();
  TNoticeRecorder recorder;
  const TFormObserverHandle handle = form().Attach(recorder);
  ASSERT_TRUE(form().StartScan());
  ASSERT_TRUE(loop_.PumpUntil([&] { return !form().ScanRunning(); }));

  ASSERT_GE(recorder.Count(), 2u);
  const TFormChanges last = recorder.Notices().back().What;
  EXPECT_TRUE(Covers(last, fcState | fcPage | fcTitle | fcStatus)) << FormChangesText(last);
  EXPECT_EQ(form().State(), TFormState::Idle);
}

// An observer that looks at the model whenever it hears of a change.
class TPictureTaker : public TFormObserver {
 public:
  explicit TPictureTaker(TForm1& form) : form_(form) {}
  void FormChanged(TFormChanges) override { Last = TakePicture(form_); }
  std::optional<testing::TFormPicture> Last;

 private:
  TForm1& form_;
};

// A view refreshes when it hears of a change: the last notice must come after the last write,
// also when a question in between delivered what the operation had announced so far.
TEST_F(FormNoticesTest, TheLastNoticeComesAfterTheLastWrite) {
  struct TCase {
    const char* Label;
    std::function<void(FormNoticesTest&)> Act;
  };
  const TCase cases[] = {
      {"bare extension confirmed",
       [](FormNoticesTest& t) {
         t.ui_.QueueBoxAnswer(idYes);
         t.form().ScanOptions.SetMaskText(TMaskListId::CLBoxExMa, ".bak");
         t.form().ButtonAddExMaClick();
       }},
      {"invalid dropped mask before a good one",
       [](FormNoticesTest& t) { t.form().DropFilesOnMaskList(TMaskListId::CLBoxLiMa, {"/x/[a", "/x/b.doc"}, true); }},
      {"size bound stepped",
       [](FormNoticesTest& t) { t.form().StepSizeBound(TSizeBound::Lower, true, 10); }},
      {"size bound typed",
       [](FormNoticesTest& t) {
         t.form().ScanOptions.SetSizeText(TSizeBound::Upper, "7");
         t.form().SizeBoundEdited(TSizeBound::Upper);
       }},
      {"attribute filter clicked",
       [](FormNoticesTest& t) {
         t.form().ScanOptions.Check(TScanRadio::RBIgnoreAttributes);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TPictureTaker taker(form());
    const TFormObserverHandle handle = form().Attach(taker);
    c.Act(*this);
    ASSERT_TRUE(taker.Last.has_value());
    EXPECT_EQ(FormChangesText(ChangedAreas(*taker.Last, TakePicture(form()))), FormChangesText(TFormChanges()));
  }
}

// A box shown in the middle of a scan start sees the page the check pointed at.
TEST_F(FormNoticesTest, AQuestionDuringTheScanStartShowsThePageItPointsAt) {
  form().Comp.SetChecked(TCompBox::CBSize, false);
  form().Comp.SetChecked(TCompBox::CBContent, false);
  TNoticeRecorder recorder;
  const TFormObserverHandle handle = form().Attach(recorder);
  TFormChanges shownWithTheBox;
  ui_.SetBoxHandler([&](const TBoxCall&) {
    shownWithTheBox = recorder.Union();
    return idNo;
  });

  EXPECT_FALSE(form().StartScan());
  EXPECT_TRUE(shownWithTheBox.Has(fcPage)) << FormChangesText(shownWithTheBox);
  EXPECT_EQ(form().ScanControl.ActivePage(), pgCompOptions);
}

}  // namespace
}  // namespace tw
