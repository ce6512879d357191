#include "ui/form1.h"

#include <type_traits>
#include <utility>

#include "engine/tw_status_server.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/main_loop.h"
#include "platform/user_interface.h"
#include "ui/criteria_summaries.h"
#include "ui/form1_internal.h"

namespace tw {

using namespace form1_internal;

namespace {

constexpr const char* kAppTitle = "Twinsift Pro";

}  // namespace

TForm1::TForm1(TMainLoop& loop, TUserInterface& ui)
    : loop_(loop),
      notifier_(loop),
      flushingUi_(ui, notifier_),
      ui_(flushingUi_),
      resultList_(std::make_unique<TResultList>()),
      statusServer_(std::make_unique<TTwStatusServer>(loop, *this)),
      scan_(std::make_unique<TScanRun>(loop, *statusServer_)) {
  TTwMessages::Instance().SetUserInterface(&ui_);
  SetDefaults();
  WriteCompSummaries();
  FormStateChange(TFormState::Idle);
}

TForm1::~TForm1() {
  // The workers refer to the status server and the result list: end them first. Ending a
  // worker runs the calls it queued, which must not reach a manager already freed.
  statusServer_->Detach();
  scan_.reset();
  statusServer_.reset();
  if (TTwMessages::Instance().UserInterface() == &ui_) TTwMessages::Instance().SetUserInterface(nullptr);
}

void TForm1::SetDefaults() {
  for (const TOptionRow& row : OptionRows()) {
    if (row.Kind == TOptionKind::Box && row.Box < 0) SetOptionChecked(row, row.Default != 0);
  }
  RBExcludeAttributes.Checked = true;
  RBIgnoreFilesize.Checked = true;
  ELimitSize1.Text = "0";
  ELimitSize2.Text = "0";
  ComboBoxLimitSizeUnit1 = MakeSizeUnitBox();
  ComboBoxLimitSizeUnit2 = MakeSizeUnitBox();
  RBDupeSets.Checked = true;
  LabelStatus.Caption = Str(strIdle);
  LabelPercent.Caption = "0%";
  ButtonRemoveFo.Enabled = false;
  ButtonRemoveLiMa.Enabled = false;
  ButtonRemoveExMa.Enabled = false;
}

// ---------------------------------------------------------------- window state

TFormState TForm1::State() const {
  if (!busy_) return TFormState::Idle;
  return lockList_ ? TFormState::FileOperation : TFormState::Scanning;
}

void TForm1::FormStateChange(TFormState state) {
  TFormChangeBatch batch(notifier_, fcState);
  const bool busy = state != TFormState::Idle;
  const bool lockList = state == TFormState::FileOperation;
  busy_ = busy;
  busyShared_.store(busy);
  lockList_ = lockList;
  const TColorRole inputColour = busy ? TColorRole::clBtnFace : TColorRole::clWindow;
  const int count = resultList_->Count();
  const bool anyResults = busy || count > 0;
  const bool checkTools = anyResults && !lockList;
  const bool actionTools = !lockList && !busy && count > 0;

  ListView1.Enabled = !lockList;
  ListView1.AcceptsDrops = !busy;
  ListView1.ShowEmptyHint = !lockList && !anyResults;
  PopupMenuEnabled = checkTools;
  SetEnabled({&TabControlCheck, &ToolBarCheck, &ButtonCheckAll, &ButtonCheckSelected, &ButtonCheckFirst,
              &ButtonCheckLast, &ButtonCheckByCriteria},
             checkTools);
  SetEnabled({&ToolBarAction, &ButtonMove, &ButtonRecycle, &ButtonDelete, &ButtonReplace}, actionTools);

  const bool idle = !busy;
  SetEnabled({&CBFilename, &CBSize, &CBDate, &CBContent, &BtnFilename, &BtnSize, &BtnDate, &BtnContent,
              &CLBoxFo, &ClBoxFo2, &ButtonAddFo, &ButtonAddCat, &ButtonRemoveFo, &CBScanArchives, &CLBoxLiMa,
              &CLBoxExMa, &EditLiMa, &EditExMa, &ButtonAddLiMa, &ButtonAddExMa, &ButtonRemoveLiMa,
              &ButtonRemoveExMa, &RBIgnoreAttributes, &RBExcludeAttributes, &RBLimitToAttributes,
              &CheckBoxReadOnly, &CheckBoxHidden, &CheckBoxArchive, &CheckBoxSystem, &RBIgnoreFilesize,
              &RBExcludeFilesize, &RBLimitToFilesize, &ELimitSize1, &ELimitSize2, &ComboBoxLimitSizeUnit1,
              &ComboBoxLimitSizeUnit2, &SBLimitSize1, &SBLimitSize2, &CBLanguage, &btnLoadLang, &BtnResultFont,
              &CBListLight, &CBListLightChecked, &CBListDark, &CBListDarkChecked, &CBFilesizeDisplayUnit,
              &btnRegFiletypes, &ButtonDelReg, &btnHelp, &ButtonRun},
             idle);
  Common.ApplyState(busy);
  for (TComboBox* box : {&ComboBoxLimitSizeUnit1, &ComboBoxLimitSizeUnit2, &CBLanguage, &CBListLight,
                         &CBListLightChecked, &CBListDark, &CBListDarkChecked, &CBFilesizeDisplayUnit}) {
    box->Color = inputColour;
  }
  for (TEdit* edit : {static_cast<TEdit*>(&ELimitSize1), static_cast<TEdit*>(&ELimitSize2), &EditLiMa, &EditExMa}) {
    edit->Color = inputColour;
  }
  CLBoxLiMa.Color = CLBoxExMa.Color = CLBoxFo.Color = ClBoxFo2.Color = inputColour;

  SetEnabled({&lblGroupBy, &RBDupeSets, &RBFilename, &RBPath, &RBSize, &RBDate}, actionTools);
  RBCRC32.Enabled = actionTools && (ScanCriteria & scContentCrc) != 0;
  popImport.Enabled = idle;
  for (auto [box, label] : {std::pair{&CBFilename, &lblFilename}, std::pair{&CBSize, &lblSize},
                            std::pair{&CBDate, &lblDate}, std::pair{&CBContent, &lblContent}}) {
    label->Enabled = idle && box->Checked;
    label->Color = inputColour;
  }
  ButtonCancel.Enabled = busy;
  aborted_ = false;
  ui_.SetBusyCursor(busy);

  if (busy) {
    // Display options stay usable while the program works.
    for (TComboBox* box : {&CBListLight, &CBListLightChecked, &CBListDark, &CBListDarkChecked, &CBFilesizeDisplayUnit}) {
      box->Enabled = true;
      box->Color = TColorRole::clWindow;
    }
    btnHelp.Enabled = true;
    return;
  }
  ApplyIdleRules();
}

void TForm1::ApplyIdleRules() {
  notifier_.Changed(fcTitle | fcStatus);
  statusServer_->SetTask(tkIdle);
  Title = kAppTitle;
  ShowStatusLine(resultList_->Count() > 0 ? CheckedCountText(*resultList_) : Str(strIdle));
  AnimationActive = false;
  RBFilesizeClick();
  RBAttributesClick();
  for (TCheckBox* box : {&CBFilename, &CBDate, &CBSize, &CBContent}) CBCompClick(*box);
  EnableRemoveButtons();
  btnLoadLang.Enabled = CBLanguage.ItemIndex != LanguageInUse;
  Common.ApplyDependencies();
  btnRegFiletypes.Enabled = Common.Checked(TCommonBox::CheckBoxSaveReg);
  ButtonDelReg.Enabled = Common.SettingsExist();
}

void TForm1::EnableRemoveButtons() {
  notifier_.Changed(fcState);
  ButtonRemoveLiMa.Enabled = !CLBoxLiMa.Empty();
  ButtonRemoveExMa.Enabled = !CLBoxExMa.Empty();
  ButtonRemoveFo.Enabled = !CLBoxFo.Empty() || !ClBoxFo2.Empty();
}

bool TForm1::SetExecMode(int mode) { return TTwMessages::Instance().SetExecMode(mode); }

int TForm1::ExecMode() const { return TTwMessages::Instance().ExecMode(); }

bool TForm1::SelectPage(int index) {
  if (index < pgCompOptions || index > pgHelp) return false;
  ActivePage = index;
  notifier_.Changed(fcPage);
  return true;
}

void TForm1::ShowStatusLine(const std::string& text) {
  LabelStatus.Caption = text;
  notifier_.Changed(fcStatus);
  ui_.ShowStatus(text);
}


void TForm1::CBCompClick(TCheckBox& box) {
  TButton* button = &BtnFilename;
  TLabel* label = &lblFilename;
  if (&box == &CBSize) {
    button = &BtnSize;
    label = &lblSize;
  } else if (&box == &CBDate) {
    button = &BtnDate;
    label = &lblDate;
  } else if (&box == &CBContent) {
    button = &BtnContent;
    label = &lblContent;
  }
  // The click handler is how a writer of the box announces it; the batch delivers the
  // notice after the writes below, not before them.
  TFormChangeBatch batch(notifier_, fcCompare | fcState);
  const bool on = box.Checked && !busy_;
  button->Enabled = on;
  label->Enabled = on;
  label->Color = on ? TColorRole::clWindow : TColorRole::clBtnFace;
}

void TForm1::WriteCompSummaries() {
  TFormChangeBatch batch(notifier_, fcCompare);
  lblFilename.Caption = NameCriterionSummary(NameCriterion);
  lblSize.Caption = SizeCriterionSummary(SizeCriterion);
  lblDate.Caption = DateCriterionSummary(DateCriterion);
  lblContent.Caption = ContentCriterionSummary(ContentCriterion);
}

TShowField TForm1::ShowOnPage(int page) {
  return [this, page](TEdit&) {
    ActivePage = page;
    notifier_.Changed(fcPage);
  };
}

// ---------------------------------------------------------------- status window

std::string TForm1::StatusTextFor(int index, const std::optional<std::string>& path) const {
  return StatusTextPrefix(index, path.has_value()) + path.value_or(std::string());
}

void TForm1::ShowStatusText(int index, const std::optional<std::string>& path) {
  ShowStatusLine(StatusTextFor(index, path));
}

void TForm1::StartAnimation(int task) {
  AnimationActive = true;
  AnimationTask = task;
  notifier_.Changed(fcStatus);
}

void TForm1::ResetProgress(int32_t range) {
  ProgressBar1Max = range;
  ProgressBar1Position = 0;
  LabelPercent.Caption = "0%";
  progress_.Reset();
  notifier_.Changed(fcProgress);
}

void TForm1::FillCrashState(TCrashState& state) {
  state.Position = statusServer_->Position();
  state.Range = statusServer_->Range();
  state.Version = kProgramVersion;
  state.CriteriaLetter = CriteriaLetter((ScanCriteria & scName) != 0, (ScanCriteria & scDate) != 0,
                                        (ScanCriteria & scSize) != 0, (ScanCriteria & scContent) != 0);
}

void TForm1::ShowExceptionReport(const TExceptionReport& report) { ui_.ShowExceptionReport(report); }

// Announces only what moved: most ticks change nothing a view shows.
void TForm1::UpdateProgressDisplay() {
  TFormChangeBatch batch(notifier_);
  const TProgressChange change = progress_.Poll(*statusServer_);
  if (change.BarPosition) {
    ProgressBar1Position = *change.BarPosition;
    notifier_.Changed(fcProgress);
  }
  if (change.PercentText) {
    LabelPercent.Caption = *change.PercentText;
    notifier_.Changed(fcProgress);
  }
  if (change.Title) {
    Title = *change.Title;
    notifier_.Changed(fcTitle);
  }
  resultList_->PublishAddedRows();
}

void TForm1::ProgressTimerTick() {
  if (progressTimer_) UpdateProgressDisplay();
}

void TForm1::CheckBoxStatusClick() { statusServer_->SetReduced(Common.Checked(TCommonBox::CheckBoxStatus)); }

void TForm1::LabelStatusMouseDown() {
  if (!scanRunning_) return;
  Common.SetChecked(TCommonBox::CheckBoxStatus, !Common.Checked(TCommonBox::CheckBoxStatus));
  CheckBoxStatusClick();
}

// ---------------------------------------------------------------- check boxes of the option table

namespace {

// The stored check boxes of the comparison and scan options pages, still the window's own
// fields; Form is TForm1 or const TForm1.
template <typename Form>
auto* PageCheckBox(Form& form, std::string_view component) {
  using Box = std::conditional_t<std::is_const_v<Form>, const TCheckBox, TCheckBox>;
  const std::pair<std::string_view, Box*> boxes[] = {
      {"CBFilename", &form.CBFilename},
      {"CBSize", &form.CBSize},
      {"CBDate", &form.CBDate},
      {"CBContent", &form.CBContent},
      {"CheckBoxReadOnly", &form.CheckBoxReadOnly},
      {"CheckBoxHidden", &form.CheckBoxHidden},
      {"CheckBoxArchive", &form.CheckBoxArchive},
      {"CheckBoxSystem", &form.CheckBoxSystem},
      {"CBScanArchives", &form.CBScanArchives},
  };
  for (const auto& [name, box] : boxes) {
    if (name == component) return box;
  }
  return static_cast<Box*>(nullptr);
}

}  // namespace

bool TForm1::OptionChecked(const TOptionRow& row) const {
  if (row.Box >= 0) return Common.Checked(row.CommonBox());
  const TCheckBox* box = PageCheckBox(*this, row.Component);
  return box != nullptr && box->Checked;
}

void TForm1::SetOptionChecked(const TOptionRow& row, bool checked) {
  if (row.Box >= 0) {
    Common.SetChecked(row.CommonBox(), checked);
    return;
  }
  if (TCheckBox* box = PageCheckBox(*this, row.Component)) {
    box->Checked = checked;
    notifier_.Changed(row.ValueName.starts_with("Comp_") ? fcCompare : fcFilters | fcFolders);
  }
}

}  // namespace tw
