/*
 * Builds the advanced content comparison dialog and shows its TFrmAdvContent model in the widgets.
 * Each widget callback changes the model, and the base class then refreshes every widget from it.
 * The model is built from the record, and OK passes the record to the model's OkClick.
 * Construction ends with a full refresh, so the widgets open showing the record's state.
 */
#include "qt/adv_content_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "messages/message_catalogue.h"
#include "qt/qt_texts.h"

namespace tw {

namespace {

// Left indent for rows that belong to the option above them, so they read as its sub-options.
constexpr int kIndent = 22;

}  // namespace

TAdvContentDialog::TAdvContentDialog(TContentCriterion& record, QWidget* parent)
    : TAdvDialogBase(parent, "FrmAdvContent", 234, Caption(lblAdvContentCpt, "高级内容比较选项")),
      record_(record),
      model_(record) {
  TFrmAdvContent& m = model_;
  QLabel* compare = MakeCompareLabel();
  rbComplete_ = AddRadio("RBComplete", Caption(lblCompleteFile, "完整文件"), [&m] { m.RBClick(m.RBComplete); });
  // The N-to-N radio button has no caption; the number fields, the "to" label and the unit box
  // beside it serve as its text.
  rbNToN_ = AddRadio("RBNToN", QString(), [&m] { m.RBClick(m.RBNToN); });
  rbFirstLast_ = AddRadio("RBFirstLast", Caption(lblRBFirstLastBytes, "其"), [&m] { m.RBClick(m.RBFirstLast); });
  compare->setBuddy(rbComplete_);

  // Binds one size field's three hooks (leaving the field, a step key, a spin click) to the
  // model's handlers for that same field, so the three number fields share the wiring.
  auto sizeField = [&m](TSizeEdit& field) {
    return TFieldHooks{[&m, &field] { m.FieldExit(field); }, [&m, &field](TStepKey key) { m.FieldKey(field, key); },
                       [&m, &field](bool up) { m.FieldSpin(field, up); }};
  };
  auto* nToN = new QHBoxLayout;
  nToN->addWidget(rbNToN_);
  // Ten digits wide: the base sizes the edit for eleven zeros plus a margin.
  AddNumberField(nToN, "EBytesN1", "SBBytesN1", m.EBytesN1, 10, sizeField(m.EBytesN1));
  lblNToN_ = AddLabel("lblNToN", Caption(lblTo, "到"));
  nToN->addWidget(lblNToN_);
  AddNumberField(nToN, "EBytesN2", "SBBytesN2", m.EBytesN2, 10, sizeField(m.EBytesN2));
  // A unit change is handed to the model's UnitChange, while the first/last box below only stores
  // the chosen index.
  cbNToNUnit_ = AddCombo("CBNToNUnit", Items(itmByteUnits, m.CBNToNUnit.Items), [&m](int i) { m.UnitChange(m.CBNToNUnit, i); });
  nToN->addWidget(cbNToNUnit_);
  nToN->addStretch(1);
  auto* fromEnd = new QHBoxLayout;
  fromEnd->addSpacing(kIndent);
  cbNToNFromEnd_ = AddCheck("CBNToNFromEnd", Caption(lblCBNToNFromEOF, "从文件结尾开始"), [&m](bool on) { m.CBNToNFromEnd.Checked = on; });
  fromEnd->addWidget(cbNToNFromEnd_);
  fromEnd->addStretch(1);

  auto* first = new QHBoxLayout;
  first->addWidget(rbFirstLast_);
  // Only the index is stored; the model is not asked to react to it.
  cbFirstLast_ = AddCombo("CBFirstLast", Items(itmFirstLast, m.CBFirstLast.Items), [&m](int i) { m.CBFirstLast.ItemIndex = i; });
  first->addWidget(cbFirstLast_);
  AddNumberField(first, "EFirstLast", "SBFirstLast", m.EFirstLast, 10, sizeField(m.EFirstLast));
  cbFirstLastUnit_ = AddCombo("CBFirstLastUnit", Items(itmByteUnits, m.CBFirstLastUnit.Items),
                              [&m](int i) { m.UnitChange(m.CBFirstLastUnit, i); });
  first->addWidget(cbFirstLastUnit_);
  first->addStretch(1);

  QLabel* methods = AddLabel("lblMethods", Caption(lblMethods, "方式(&M)"));
  QFont bold = methods->font();
  bold.setBold(true);
  methods->setFont(bold);
  cbFingerprint_ = AddCheck("CBFingerprint", Caption(lblCBFingerprint, "指纹 (CRC32)"), [&m](bool on) { m.CBFingerprint.Checked = on; });
  cbBpB_ = AddCheck("CBBpB", Caption(lblCBBpB, "字节比较"), [&m](bool on) { m.CBBpB.Checked = on; });
  methods->setBuddy(cbFingerprint_);
  // Every content comparison checks a sample inside the files: shown checked, never changeable.
  auto* inside = new QCheckBox(FromCatalogue(Str(lblCBPiM)), this);
  // Its object name takes the catalogue key's name, like the other widgets, which are named after
  // their model controls.
  inside->setObjectName("lblCBPiM");
  inside->setChecked(true);
  inside->setEnabled(false);
  auto* methodRow = new QHBoxLayout;
  methodRow->addSpacing(kIndent);
  for (QCheckBox* box : {cbFingerprint_, cbBpB_, inside}) methodRow->addWidget(box);
  methodRow->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(compare);
  layout->addWidget(rbComplete_);
  layout->addLayout(nToN);
  layout->addLayout(fromEnd);
  layout->addLayout(first);
  layout->addSpacing(6);
  layout->addWidget(methods);
  layout->addLayout(methodRow);
  layout->addSpacing(6);
  layout->addLayout(MakeButtons());
  // The dialog takes its layout's size hint and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Fills the widgets from the model before the dialog is first shown.
  RefreshAll();
}

// Copies checked and enabled states only; the number fields' texts and colours are copied by the
// base's ShowFields in the same RefreshAll.
void TAdvContentDialog::Refresh() {
  const TFrmAdvContent& m = model_;
  Show(rbComplete_, m.RBComplete.Checked, m.RBComplete);
  Show(rbNToN_, m.RBNToN.Checked, m.RBNToN);
  Show(rbFirstLast_, m.RBFirstLast.Checked, m.RBFirstLast);
  // The dialog keeps no pointers to the spin buttons, so they are found by the object names given
  // to AddNumberField; those names must stay in step.
  Show(findChild<QWidget*>("SBBytesN1"), m.SBBytesN1);
  Show(findChild<QWidget*>("SBBytesN2"), m.SBBytesN2);
  Show(findChild<QWidget*>("SBFirstLast"), m.SBFirstLast);
  Show(lblNToN_, m.lblNToN);
  Show(cbNToNUnit_, m.CBNToNUnit);
  Show(cbNToNFromEnd_, m.CBNToNFromEnd.Checked, m.CBNToNFromEnd);
  Show(cbFirstLast_, m.CBFirstLast);
  Show(cbFirstLastUnit_, m.CBFirstLastUnit);
  Show(cbFingerprint_, m.CBFingerprint.Checked, m.CBFingerprint);
  Show(cbBpB_, m.CBBpB.Checked, m.CBBpB);
}

}  // namespace tw
