/*
 * Builds the advanced date comparison dialog. It offers the complete date, optionally allowed to
 * differ by a number of days, or only chosen date parts. Widget callbacks update the TFrmAdvDate
 * model, and the base then refreshes all widgets from it. OK hands the record to the model's
 * OkClick.
 */
#include "qt/adv_date_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "messages/message_catalogue.h"

namespace tw {

namespace {

// Indent for the sub-option rows under each radio button.
constexpr int kIndent = 22;

}  // namespace

TAdvDateDialog::TAdvDateDialog(TDateCriterion& record, QWidget* parent)
    : TAdvDialogBase(parent, "FrmAdvDate", 232, Caption(lblAdvDateCpt, "高级日期比较选项")), record_(record), model_(record) {
  TFrmAdvDate& m = model_;
  QLabel* compare = MakeCompareLabel();
  // Both radios go through the model's RBClick, which decides the checked states; the base turns
  // off Qt's own exclusivity.
  rbComplete_ = AddRadio("RBComplete", Caption(lblRBCompleteDate, "完整日期"), [&m] { m.RBClick(m.RBComplete); });
  rbPartly_ = AddRadio("RBPartly", Caption(lblRBPartly, "仅以下部分"), [&m] { m.RBClick(m.RBPartly); });
  compare->setBuddy(rbComplete_);

  auto* differ = new QHBoxLayout;
  differ->addSpacing(kIndent);
  cbMayDiffer_ = AddCheck("CBMayDiffer", Caption(lblCBMayDiffer, "可能相差"), [&m](bool on) { m.CBMayDiffer.Checked = on; });
  differ->addWidget(cbMayDiffer_);
  // The date model has a single number field, so its hooks take no field argument; eight digits
  // wide.
  AddNumberField(differ, "EMayDiffer", "SBMayDiffer", m.EMayDiffer, 8,
                 {[&m] { m.FieldExit(); }, [&m](TStepKey key) { m.FieldKey(key); }, [&m](bool up) { m.FieldSpin(up); }});
  lblMayDiffer2_ = AddLabel("lblMayDiffer2", Caption(lblDays, "天"));
  differ->addWidget(lblMayDiffer2_);
  differ->addStretch(1);

  auto* parts = new QHBoxLayout;
  parts->addSpacing(kIndent);
  cbTime_ = AddCheck("CBTime", Caption(lblCBTime, "时间"), [&m](bool on) { m.CBTime.Checked = on; });
  cbDay_ = AddCheck("CBDay", Caption(lblCBDay, "天"), [&m](bool on) { m.CBDay.Checked = on; });
  cbMonth_ = AddCheck("CBMonth", Caption(lblCBMonth, "月"), [&m](bool on) { m.CBMonth.Checked = on; });
  cbYear_ = AddCheck("CBYear", Caption(lblCBYear, "年"), [&m](bool on) { m.CBYear.Checked = on; });
  // The four parts share one indented row under "partly".
  for (QCheckBox* box : {cbTime_, cbDay_, cbMonth_, cbYear_}) parts->addWidget(box);
  parts->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(compare);
  layout->addWidget(rbComplete_);
  layout->addLayout(differ);
  layout->addWidget(rbPartly_);
  layout->addLayout(parts);
  layout->addSpacing(6);
  layout->addLayout(MakeButtons());
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Shows the record's state before the dialog opens.
  RefreshAll();
}

void TAdvDateDialog::Refresh() {
  const TFrmAdvDate& m = model_;
  Show(rbComplete_, m.RBComplete.Checked, m.RBComplete);
  Show(rbPartly_, m.RBPartly.Checked, m.RBPartly);
  Show(cbMayDiffer_, m.CBMayDiffer.Checked, m.CBMayDiffer);
  // The spin button is found by the name given to AddNumberField above.
  Show(findChild<QWidget*>("SBMayDiffer"), m.SBMayDiffer);
  Show(lblMayDiffer2_, m.lblMayDiffer2);
  Show(cbTime_, m.CBTime.Checked, m.CBTime);
  Show(cbDay_, m.CBDay.Checked, m.CBDay);
  Show(cbMonth_, m.CBMonth.Checked, m.CBMonth);
  Show(cbYear_, m.CBYear.Checked, m.CBYear);
}

}  // namespace tw
