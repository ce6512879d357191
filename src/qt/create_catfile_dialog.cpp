/*
 * Builds a modal dialog that edits a TCreateCatfileModel in place: where the catalogue file goes,
 * which entries it covers, whether attributes and CRC32 checksums are gathered, and how paths are
 * written. Build creates the widgets once and connects each control to the model. Refresh then
 * copies the model back into every control, so what is shown always comes from the model. Radio
 * clicks go through model setters and then call Refresh, so all controls show what the model holds
 * after the setter. OK stores the base path and lets the model's Confirm decide whether the dialog
 * closes; Cancel just rejects.
 */
#include "qt/create_catfile_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "messages/message_catalogue.h"
#include "qt/qt_texts.h"

namespace tw {

namespace {

// Makes a bold section caption from a copy of the label's own font, so size and family stay as the
// style set them; the text is whatever CatalogueOr gives for key and builtIn.
QLabel* Heading(QWidget* parent, const char* name, int key, const char* builtIn) {
  auto* label = new QLabel(CatalogueOr(key, builtIn), parent);
  label->setObjectName(name);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

// One template serves radio buttons and check boxes, since both are built from a text and a
// parent.
template <typename TButtonType>
TButtonType* Button(QWidget* parent, const char* name, int key, const char* builtIn) {
  auto* button = new TButtonType(CatalogueOr(key, builtIn), parent);
  button->setObjectName(name);
  return button;
}

// The options of one heading, indented below it.
QVBoxLayout* Section(QVBoxLayout* outer, QLabel* heading) {
  outer->addWidget(heading);
  // A 16-pixel spacing at the start of the row indents the items; stretch factor 1 gives the item
  // column all the remaining width.
  auto* indent = new QHBoxLayout;
  indent->addSpacing(16);
  auto* items = new QVBoxLayout;
  items->setSpacing(2);
  indent->addLayout(items, 1);
  outer->addLayout(indent);
  return items;
}

}  // namespace

// Build must run before Refresh, because Refresh writes into the widgets Build creates; model and
// ui are held by reference and must outlive the dialog.
TFrmCreateCatfile::TFrmCreateCatfile(TCreateCatfileModel& model, TUserInterface& ui, QWidget* parent)
    : QDialog(parent), model_(model), ui_(ui) {
  setObjectName("FrmCreateCatfile");
  setProperty("helpContext", kHelpContext);
  setWindowTitle(CatalogueOr(lblCreateCatfileCpt, "创建分类文件"));
  Build();
  Refresh();
}

// Creates, lays out and connects every control; all widgets get the dialog as parent, so Qt
// deletes them with it.
void TFrmCreateCatfile::Build() {
  auto* info = new QLabel(CatalogueOr(lblCatInfo,
                                      "从文件条目创建一个分类文件.一旦创建,可以添加到目录列表和其他目录或者其他分类文件来比较."
                                      "\r\n\r\n提示: 通过不使用比较标准的扫描得到所选目录的所有文件列表."),
                          this);
  info->setObjectName("lblInfo");
  info->setWordWrap(true);

  fileName_ = new QLineEdit(this);
  fileName_->setObjectName("EFilename");
  // Read-only: the file name changes only through the "..." button and the model's ChooseFile, and
  // Refresh then shows it.
  fileName_->setReadOnly(true);
  auto* chooseFile = new QPushButton("...", this);
  chooseFile->setObjectName("BtnFilename");
  // Just wide enough for the three dots plus 24 pixels of padding.
  chooseFile->setFixedWidth(chooseFile->fontMetrics().horizontalAdvance("...") + 24);

  entriesAll_ = Button<QRadioButton>(this, "RBEntriesAll", lblCatEntriesAll, "全部");
  entriesSelected_ = Button<QRadioButton>(this, "RBEntriesSel", lblCatEntriesSel, "选中的");
  entriesChecked_ = Button<QRadioButton>(this, "RBEntriesChk", lblCatEntriesChk, "勾选的");
  attributes_ = Button<QCheckBox>(this, "CBAttributes", lblCatAttributes, "获取并包含目录属性\r\n(属性过滤所需)");
  checksums_ = Button<QCheckBox>(this, "CBChecksums", lblCatChecksums, "获取并包含 CRC32 校验值\r\n(内容比较所需)");
  pathComplete_ = Button<QRadioButton>(this, "RBPathComplete", lblCatPathComplete, "完整路径");
  pathNeeded_ = Button<QRadioButton>(this, "RBPathNeeded", lblCatPathNeeded, "相对路径");
  pathRelative_ = Button<QRadioButton>(this, "RBPathRelative", lblCatPathRelative, "路径相对于");
  basePath_ = new QLineEdit(this);
  basePath_->setObjectName("EPathRelative");
  // Each radio group on its own: the entry and path choices do not exclude each other.
  auto* entries = new QButtonGroup(this);
  for (QRadioButton* radio : {entriesAll_, entriesSelected_, entriesChecked_}) entries->addButton(radio);
  auto* paths = new QButtonGroup(this);
  for (QRadioButton* radio : {pathComplete_, pathNeeded_, pathRelative_}) paths->addButton(radio);

  auto* ok = new QPushButton(CatalogueOr(lblOK, "确定"), this);
  ok->setObjectName("BtnOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton(CatalogueOr(lblCancel, "取消"), this);
  cancel->setObjectName("BtnCancel");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(info);
  layout->addSpacing(8);
  QVBoxLayout* file = Section(layout, Heading(this, "lblFilename", lblCatFilename, "保存分类文件到"));
  auto* fileRow = new QHBoxLayout;
  fileRow->setSpacing(2);
  fileRow->addWidget(fileName_, 1);
  fileRow->addWidget(chooseFile);
  file->addLayout(fileRow);
  layout->addSpacing(6);
  QVBoxLayout* entryItems = Section(layout, Heading(this, "lblEntries", lblCatEntries, "包含的条目"));
  auto* entryRow = new QHBoxLayout;
  for (QRadioButton* radio : {entriesAll_, entriesSelected_, entriesChecked_}) entryRow->addWidget(radio);
  entryRow->addStretch(1);
  entryItems->addLayout(entryRow);
  layout->addSpacing(6);
  QVBoxLayout* dataItems = Section(layout, Heading(this, "lblData", lblCatData, "包含的数据"));
  dataItems->addWidget(attributes_);
  dataItems->addWidget(checksums_);
  layout->addSpacing(6);
  QVBoxLayout* pathItems = Section(layout, Heading(this, "lblPaths", lblCatPaths, "文件路径"));
  pathItems->addWidget(pathComplete_);
  pathItems->addWidget(pathNeeded_);
  auto* relativeRow = new QHBoxLayout;
  relativeRow->addWidget(pathRelative_);
  relativeRow->addWidget(basePath_, 1);
  pathItems->addLayout(relativeRow);
  layout->addSpacing(10);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  layout->addStretch(1);
  // Wide enough for the hint to wrap into a few lines rather than a tall column.
  setMinimumWidth(info->fontMetrics().horizontalAdvance(QString(34, QChar(0x6587))));

  connect(chooseFile, &QPushButton::clicked, this, [this] { ChooseFile(); });
  const std::pair<QRadioButton*, uint8_t> entryChoices[] = {
      {entriesAll_, ceAllEntries}, {entriesSelected_, ceSelectedEntries}, {entriesChecked_, ceCheckedEntries}};
  // The value is captured by an init-capture because a structured binding cannot be captured
  // directly in C++17. clicked, unlike toggled, is not emitted when Refresh calls setChecked, so
  // Refresh never sets off another setter call.
  for (const auto& [radio, value] : entryChoices) {
    connect(radio, &QRadioButton::clicked, this, [this, value = value] {
      model_.SetEntrySelection(value);
      Refresh();
    });
  }
  const std::pair<QRadioButton*, uint8_t> pathChoices[] = {
      {pathComplete_, cpmComplete}, {pathNeeded_, cpmNeeded}, {pathRelative_, cpmBelowBase}};
  for (const auto& [radio, value] : pathChoices) {
    connect(radio, &QRadioButton::clicked, this, [this, value = value] {
      model_.SetPathMode(value);
      Refresh();
    });
  }
  // toggled also fires when Refresh calls setChecked, but then it only writes back the value the
  // model already holds.
  connect(attributes_, &QCheckBox::toggled, this, [this](bool on) { model_.Attributes = on; });
  connect(checksums_, &QCheckBox::toggled, this, [this](bool on) { model_.Checksums = on; });
  // textEdited fires only on typing, not on setText, so Refresh updating the field does not write
  // back into the model.
  connect(basePath_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.BasePath = ToUtf8(text); });
  connect(ok, &QPushButton::clicked, this, [this] { OkClicked(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Pushes the whole model into the controls. A value outside the known constants falls to the
// default case, so one radio of each group is always checked: an unknown EntrySelection checks
// "all", an unknown PathMode checks the needed-path choice.
void TFrmCreateCatfile::Refresh() {
  fileName_->setText(FromCatalogue(model_.FileNameText()));
  entriesSelected_->setEnabled(model_.SelectedEnabled);
  entriesChecked_->setEnabled(model_.CheckedEnabled);
  switch (model_.EntrySelection) {
    case ceSelectedEntries:
      entriesSelected_->setChecked(true);
      break;
    case ceCheckedEntries:
      entriesChecked_->setChecked(true);
      break;
    default:
      entriesAll_->setChecked(true);
      break;
  }
  attributes_->setChecked(model_.Attributes);
  checksums_->setChecked(model_.Checksums);
  switch (model_.PathMode) {
    case cpmComplete:
      pathComplete_->setChecked(true);
      break;
    case cpmBelowBase:
      pathRelative_->setChecked(true);
      break;
    default:
      pathNeeded_->setChecked(true);
      break;
  }
  const QString base = FromCatalogue(model_.BasePath);
  // setText resets the cursor and undo history, so an equal text is left alone.
  if (basePath_->text() != base) basePath_->setText(base);
  basePath_->setEnabled(model_.BasePathEnabled());
}

void TFrmCreateCatfile::ChooseFile() {
  // Refreshes only when the model reports a chosen file; after a cancel the controls stay as they
  // are.
  if (model_.ChooseFile(ui_)) Refresh();
}

void TFrmCreateCatfile::OkClicked() {
  // Copies the field once more before Confirm, which also catches text changes that textEdited
  // does not report, such as setText.
  model_.BasePath = ToUtf8(basePath_->text());
  // When Confirm returns false the dialog stays open for another try.
  if (!model_.Confirm(ui_)) return;
  accept();
}

}  // namespace tw
