/*
 * Builds the scan options page as three panels (folders, masks, attribute and size filters) side
 * by side under a title bar, and wires every widget to TForm1 or its ScanOptions model. The
 * constructor attaches the page as an observer, and FormChanged then picks refresh methods that
 * copy model state into the widgets, touching a widget only where it differs. Captions start as
 * built-in text; ApplyCaptions later replaces them by finding widgets through their object names,
 * so those names and the kPageCaptions table must agree. The event filter handles keys in the size
 * fields and resizes of the folder panel. showEvent finds the enclosing tab widget so that
 * PageChanged can hold this page while typed masks are checked.
 */
#include "qt/scan_options_page.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStringList>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

#include "messages/language_file.h"
#include "messages/message_catalogue.h"
#include "ui/form1.h"
#include "qt/folder_list_view.h"
#include "qt/mask_list_view.h"
#include "qt/option_title_bar.h"
#include "qt/qt_texts.h"

namespace tw {

namespace {

// The built-in captions are UTF-8 literals; fromUtf8 keeps their non-ASCII characters intact.
QString U8(const char* text) { return QString::fromUtf8(text); }

// The icon comes from the parent's current style, and the object name is what ApplyCaptions later
// uses to find the button and give it its hint.
QToolButton* IconButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(parent->style()->standardIcon(icon));
  button->setIconSize(QSize(16, 16));
  button->setAutoRaise(false);
  return button;
}

// A mask list's add and remove buttons carry the usual signs: no caption to translate.
QToolButton* SignButton(QWidget* parent, const char* name, const char* themeIcon, const char* sign) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  // fromTheme returns a null icon when the desktop theme has no such icon; the sign text then
  // stands in, so the button is never blank.
  const QIcon icon = QIcon::fromTheme(themeIcon);
  if (icon.isNull()) {
    button->setText(U8(sign));
  } else {
    button->setIcon(icon);
  }
  return button;
}

// The object name set here is how ApplyCaptions finds the label again to replace its built-in
// caption.
QLabel* Label(QWidget* parent, const char* name, const char* caption) {
  auto* label = new QLabel(U8(caption), parent);
  label->setObjectName(name);
  return label;
}

// Language file keys of the page's captions and hints and the components they name.
enum class TCaptionKind { Caption, Hint, HintWithBreaks };
// Component is an object name looked up with findChild. Kind chooses between setText and
// setToolTip, and HintWithBreaks reads file.Text instead of file.Value.
struct TPageCaption {
  const char* Key;
  const char* Component;
  TCaptionKind Kind;
};
// One key may fill several widgets (hntEditMask fills both mask edits), and one widget may appear
// twice (CBScanArchives gets a caption row and a hint row); rows are applied in table order.
constexpr TPageCaption kPageCaptions[] = {
    {"lblDir1", "LblFo", TCaptionKind::Caption},
    {"lblDir2", "LblFo2", TCaptionKind::Caption},
    {"lblCBScanArchives", "CBScanArchives", TCaptionKind::Caption},
    {"hntBtnAddFolder", "ButtonAddFo", TCaptionKind::Hint},
    {"hntBtnAddCat", "ButtonAddCat", TCaptionKind::Hint},
    {"hntBtnRemFolder", "ButtonRemoveFo", TCaptionKind::Hint},
    {"hntCBScanArchives", "CBScanArchives", TCaptionKind::HintWithBreaks},
    {"lblLimitMask", "LblLiMa", TCaptionKind::Caption},
    {"lblExcludeMask", "LblExMa", TCaptionKind::Caption},
    {"hntEditMask", "EditLiMa", TCaptionKind::Hint},
    {"hntEditMask", "EditExMa", TCaptionKind::Hint},
    {"hntCLBoxMask", "CLBoxLiMa", TCaptionKind::Hint},
    {"hntCLBoxMask", "CLBoxExMa", TCaptionKind::Hint},
    {"lblRBIgnore", "RBIgnoreAttributes", TCaptionKind::Caption},
    {"lblRBExclude", "RBExcludeAttributes", TCaptionKind::Caption},
    {"lblRBLimitTo", "RBLimitToAttributes", TCaptionKind::Caption},
    {"lblCBReadOnly", "CheckBoxReadOnly", TCaptionKind::Caption},
    {"lblCBHidden", "CheckBoxHidden", TCaptionKind::Caption},
    {"lblCBArchive", "CheckBoxArchive", TCaptionKind::Caption},
    {"lblCBSystem", "CheckBoxSystem", TCaptionKind::Caption},
    {"lblRBIgnore", "RBIgnoreFilesize", TCaptionKind::Caption},
    {"lblRBExclude", "RBExcludeFilesize", TCaptionKind::Caption},
    {"lblRBLimitTo", "RBLimitToFilesize", TCaptionKind::Caption},
    {"lblFilesizesOf", "lblFilesizesOf", TCaptionKind::Caption},
    {"lblFilesizesTo", "lblFilesizesTo", TCaptionKind::Caption},
};

// QLineEdit::setText moves the cursor to the end and clears undo history even for identical text,
// so a field the person is typing in is left alone when the model already matches it.
void SetTextIfChanged(QLineEdit* edit, const std::string& text) {
  const QString wanted = FromCatalogue(text);
  if (edit->text() != wanted) edit->setText(wanted);
}

}  // namespace

// Every widget is built before Attach and RefreshAll, because the refresh methods dereference the
// member pointers those builders fill.
TScanOptionsPage::TScanOptionsPage(TForm1& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName("TabSheetScanOptions");
  // With the Qt::ToolTip flag the label is its own frameless window rather than a child drawn
  // inside the page, so it can float over the lists.
  hint_ = new QLabel(this, Qt::ToolTip);
  hint_->setObjectName("HintWindow");
  hint_->setFrameStyle(QFrame::Box | QFrame::Plain);
  hint_->setMargin(3);
  hint_->setForegroundRole(QPalette::ToolTipText);
  hint_->setBackgroundRole(QPalette::ToolTipBase);
  hint_->setAutoFillBackground(true);
  hint_->hide();

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName("PBSplitDir_Mask");
  splitter->setChildrenCollapsible(false);
  QWidget* dirs = MakeFolderPanel();
  QWidget* masks = MakeMaskPanel();
  splitter->addWidget(dirs);
  splitter->addWidget(masks);
  // Resizing the window keeps the share the person gave the two panels.
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 1);
  // Because the splitter's children cannot collapse, these minimums are the narrowest either panel
  // can be dragged to.
  dirs->setMinimumWidth(190);
  masks->setMinimumWidth(181);

  auto* bevel = new QFrame(this);
  bevel->setObjectName("BvlSplitMask_Attrib");
  bevel->setFrameShape(QFrame::VLine);
  bevel->setFrameShadow(QFrame::Sunken);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(splitter, 1);
  body->addWidget(bevel);
  body->addWidget(MakeAttribSizePanel());

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeOptionTitleBar(FromCatalogue(Str(lblTitleScanOptions)), "PBScanOptions", this));
  layout->addLayout(body, 1);

  // The returned handle keeps the page attached; RefreshAll then fills the widgets once, since no
  // change notice has arrived yet.
  observer_ = form_.Attach(*this);
  RefreshAll();
}

// Resetting the handle in the body detaches the page before QWidget's destructor deletes the child
// widgets, so no change notice reaches widgets that are being destroyed.
TScanOptionsPage::~TScanOptionsPage() { observer_.Reset(); }

QWidget* TScanOptionsPage::MakeFolderPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName("PnlDirs");

  // Each view gets the form and its own list model from the form; both share the page's single
  // hint window through the callbacks below.
  freshList_ = new TFolderListView(form_, form_.CLBoxFo, panel);
  freshList_->setObjectName("CLBoxFo");
  libraryList_ = new TFolderListView(form_, form_.ClBoxFo2, panel);
  libraryList_->setObjectName("ClBoxFo2");
  for (TFolderListView* list : {freshList_, libraryList_}) {
    list->OnShowHint = [this](const QPoint& at, const QString& text) { ShowHint(at, text); };
    list->OnHideHint = [this] { hint_->hide(); };
  }

  auto* upper = new QWidget(panel);
  auto* upperLayout = new QVBoxLayout(upper);
  upperLayout->setContentsMargins(0, 0, 0, 0);
  upperLayout->setSpacing(2);
  upperLayout->addWidget(freshList_, 1);
  // Captions of other languages can be longer than the panel is wide: they wrap.
  QLabel* fresh = Label(upper, "LblFo", "'新鲜' - 内部会互相比较");
  fresh->setWordWrap(true);
  upperLayout->addWidget(fresh);
  auto* lower = new QWidget(panel);
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  lowerLayout->setSpacing(2);
  QLabel* library = Label(lower, "LblFo2", "'库存' - 只和'新鲜'比较");
  // The resize cursor on the caption matches the splitter handle directly above it.
  library->setCursor(Qt::SizeVerCursor);
  library->setWordWrap(true);
  lowerLayout->addWidget(library);
  lowerLayout->addWidget(libraryList_, 1);
  // With a non-collapsible splitter these minimums keep both lists at least 22 pixels high.
  freshList_->setMinimumHeight(22);
  libraryList_->setMinimumHeight(22);

  // The library list's caption line is the splitter between the two lists.
  auto* split = new QSplitter(Qt::Vertical, panel);
  split->setObjectName("SplitFo");
  split->setChildrenCollapsible(false);
  split->setHandleWidth(4);
  split->addWidget(upper);
  split->addWidget(lower);
  // setSizes takes 84 and 70 as weights: QSplitter spreads the real height in that proportion, so
  // about 308 pixels become roughly 168 for the upper list and 140 for the lower. The stretch
  // factors keep that ratio on resize.
  split->setStretchFactor(0, 84);
  split->setStretchFactor(1, 70);
  split->setSizes({84, 70});

  // The object names match kPageCaptions' hint rows.
  buttonAddFo_ = IconButton(panel, "ButtonAddFo", QStyle::SP_FileDialogNewFolder);
  buttonAddCat_ = IconButton(panel, "ButtonAddCat", QStyle::SP_FileIcon);
  buttonRemoveFo_ = IconButton(panel, "ButtonRemoveFo", QStyle::SP_DialogDiscardButton);
  connect(buttonAddFo_, &QToolButton::clicked, this, [this] { form_.ButtonAddFoClick(); });
  connect(buttonAddCat_, &QToolButton::clicked, this, [this] { form_.ButtonAddCatClick(); });
  connect(buttonRemoveFo_, &QToolButton::clicked, this, [this] { form_.ButtonRemoveFoClick(); });
  scanArchives_ = new QCheckBox(U8("扫描 *.zip 压缩包"), panel);
  scanArchives_->setObjectName("CBScanArchives");
  // clicked fires only on the person's action, not on setChecked, so RefreshFolders can update the
  // box without sending the value back to the model.
  connect(scanArchives_, &QCheckBox::clicked, this,
          [this](bool on) { form_.ScanOptions.SetChecked(TScanBox::CBScanArchives, on); });

  auto* icons = new QHBoxLayout;
  icons->setSpacing(2);
  icons->addWidget(buttonAddFo_);
  icons->addWidget(buttonAddCat_);
  icons->addWidget(buttonRemoveFo_);
  icons->addStretch(1);
  // A plain QBoxLayout rather than QHBoxLayout, so that FitFolderButtons can switch its direction
  // later.
  auto* buttons = new QBoxLayout(QBoxLayout::LeftToRight);
  buttons->setSpacing(6);
  buttons->addLayout(icons);
  buttons->addWidget(scanArchives_, 1);
  folderButtons_ = buttons;
  folderPanel_ = panel;
  // The filter passes the panel's resize events to FitFolderButtons.
  panel->installEventFilter(this);

  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(3);
  layout->addWidget(split, 1);
  layout->addLayout(buttons);
  return panel;
}

QWidget* TScanOptionsPage::MakeMaskPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName("PnlMasks");
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  // One entry per mask list, giving the object names that kPageCaptions and the mask hints refer
  // to.
  struct TMaskNames {
    TMaskListId Model;
    const char* Label;
    const char* Caption;
    const char* List;
    const char* EditName;
    const char* Add;
    const char* Remove;
  };
  const TMaskNames names[] = {
      {TMaskListId::CLBoxLiMa, "LblLiMa", "仅扫描匹配这些掩码的文件:", "CLBoxLiMa", "EditLiMa",
       "ButtonAddLiMa", "ButtonRemoveLiMa"},
      {TMaskListId::CLBoxExMa, "LblExMa", "排除匹配这些掩码的文件:", "CLBoxExMa", "EditExMa",
       "ButtonAddExMa", "ButtonRemoveExMa"},
  };
  for (const TMaskNames& n : names) {
    // The extra gap sets the exclude group apart from the limit group above it.
    if (n.Model == TMaskListId::CLBoxExMa) layout->addSpacing(6);
    layout->addWidget(Label(panel, n.Label, n.Caption));
    // Aggregate order follows TMaskRow: Model, List, Edit, Add, Remove.
    TMaskRow row{n.Model, new TMaskListView(form_, n.Model, panel), new QLineEdit(panel),
                 SignButton(panel, n.Add, "list-add", "+"), SignButton(panel, n.Remove, "list-remove", "−")};
    row.List->setObjectName(n.List);
    row.Edit->setObjectName(n.EditName);
    row.Edit->setToolTip(U8("例子: *.dll (查看帮助)"));
    row.Edit->installEventFilter(this);
    // The lambdas capture these copies by value; names is a local array that is gone once this
    // function returns.
    const TMaskListId model = n.Model;
    QLineEdit* line = row.Edit;
    connect(line, &QLineEdit::textEdited, this,
            [this, model](const QString& text) { form_.ScanOptions.SetMaskText(model, ToUtf8(text)); });
    // Return in the field and the add button take the same path.
    connect(line, &QLineEdit::returnPressed, this, [this, model] { form_.AddMaskFromEdit(model); });
    connect(row.Add, &QToolButton::clicked, this, [this, model] { form_.AddMaskFromEdit(model); });
    connect(row.Remove, &QToolButton::clicked, this, [this, model] { form_.ButtonRemoveMaskClick(model); });
    auto* edits = new QHBoxLayout;
    edits->setSpacing(2);
    edits->addWidget(row.Edit, 1);
    edits->addWidget(row.Add);
    edits->addWidget(row.Remove);
    layout->addWidget(row.List, 1);
    layout->addLayout(edits);
    // Rows are stored in table order: the limit list first, then the exclude list.
    masks_.push_back(row);
  }
  return panel;
}

// edit and box are out-parameters bound to the page's own member pointers (size1_, unit1_ and so
// on). Each call appends its spin widget to sizeSpins_, so the call order decides which index
// RefreshState treats as lower and which as upper.
QWidget* TScanOptionsPage::MakeSizeBound(TSizeBound which, QLineEdit*& edit, QComboBox*& box, const char* editName,
                                         const char* spinName, const char* unitName) {
  auto* bound = new QWidget(this);
  edit = new QLineEdit(bound);
  edit->setObjectName(editName);
  edit->setAlignment(Qt::AlignRight);
  edit->installEventFilter(this);
  box = new QComboBox(bound);
  box->setObjectName(unitName);
  auto* spin = new QWidget(bound);
  spin->setObjectName(spinName);
  auto* spinLayout = new QVBoxLayout(spin);
  spinLayout->setContentsMargins(0, 0, 0, 0);
  spinLayout->setSpacing(0);
  // The up arrow is built first. Auto-repeat keeps emitting clicked while the button is held, and
  // each click steps by 10, the same as PageUp and PageDown.
  for (bool up : {true, false}) {
    auto* arrow = new QToolButton(spin);
    // For example, the spinName SBLimitSize1 gives SBLimitSize1Up and SBLimitSize1Down.
    arrow->setObjectName(QString(spinName) + (up ? "Up" : "Down"));
    arrow->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
    arrow->setAutoRepeat(true);
    arrow->setFixedSize(16, 11);
    spinLayout->addWidget(arrow);
    connect(arrow, &QToolButton::clicked, this, [this, which, up] { form_.StepSizeBound(which, up, 10); });
  }
  sizeSpins_.push_back(spin);
  QLineEdit* line = edit;
  connect(line, &QLineEdit::textEdited, this,
          [this, which](const QString& text) { form_.ScanOptions.SetSizeText(which, ToUtf8(text)); });
  // eventFilter consumes Return, so this mainly fires when focus leaves the field.
  connect(line, &QLineEdit::editingFinished, this, [this, which] { form_.SizeBoundEdited(which); });
  // The unit is stored first, then the bound is re-evaluated with it. activated fires only on the
  // person's choice, not on setCurrentIndex.
  connect(box, &QComboBox::activated, this, [this, which](int index) {
    form_.ScanOptions.SetSizeUnit(which, index);
    form_.SizeBoundEdited(which);
  });
  auto* layout = new QHBoxLayout(bound);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  layout->addWidget(edit, 1);
  layout->addWidget(spin);
  layout->addSpacing(3);
  layout->addWidget(box);
  return bound;
}

QWidget* TScanOptionsPage::MakeAttribSizePanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName("PnlAttribSize");
  panel->setFixedWidth(240);

  auto* attributes = new QGroupBox(panel);
  attributes->setObjectName("GBAttributes");
  // A separate group for each filter keeps the attribute radios and the size radios exclusive only
  // among themselves.
  auto* attributeGroup = new QButtonGroup(this);
  // The order must follow TScanRadio from RBIgnoreAttributes onward, because RefreshFilters and
  // RefreshState map index i to RBIgnoreAttributes + i.
  const std::tuple<TScanRadio, const char*, const char*> attributeRadios[] = {
      {TScanRadio::RBIgnoreAttributes, "RBIgnoreAttributes", "忽略"},
      {TScanRadio::RBExcludeAttributes, "RBExcludeAttributes", "排除"},
      {TScanRadio::RBLimitToAttributes, "RBLimitToAttributes", "仅限于"}};
  auto* radioRow = new QHBoxLayout;
  for (const auto& [model, name, caption] : attributeRadios) {
    auto* radio = new QRadioButton(U8(caption), attributes);
    radio->setObjectName(name);
    attributeGroup->addButton(radio);
    radioRow->addWidget(radio);
    attributeRadios_.push_back(radio);
    connect(radio, &QRadioButton::clicked, this, [this, model] { form_.ScanOptions.Check(model); });
  }
  const std::pair<const char*, const char*> boxes[] = {
      {"CheckBoxReadOnly", "只读"}, {"CheckBoxHidden", "隐藏"}, {"CheckBoxArchive", "存档"}, {"CheckBoxSystem", "系统"}};
  // This runs parallel to boxes, and its order must follow TScanBox from CheckBoxReadOnly onward,
  // for the same index mapping used by the refresh methods.
  const TScanBox models[] = {TScanBox::CheckBoxReadOnly, TScanBox::CheckBoxHidden, TScanBox::CheckBoxArchive,
                             TScanBox::CheckBoxSystem};
  auto* boxGrid = new QGridLayout;
  for (int i = 0; i < 4; ++i) {
    auto* box = new QCheckBox(U8(boxes[i].second), attributes);
    box->setObjectName(boxes[i].first);
    // i / 2 and i % 2 give a two-by-two grid: 0 at (0,0), 1 at (0,1), 2 at (1,0) and 3 at (1,1).
    boxGrid->addWidget(box, i / 2, i % 2);
    attributeBoxes_.push_back(box);
    const TScanBox model = models[i];
    connect(box, &QCheckBox::clicked, this, [this, model](bool on) { form_.ScanOptions.SetChecked(model, on); });
  }
  auto* attributeLayout = new QVBoxLayout(attributes);
  attributeLayout->addLayout(radioRow);
  attributeLayout->addLayout(boxGrid);

  auto* sizes = new QGroupBox(panel);
  sizes->setObjectName("GBFilesize");
  auto* sizeGroup = new QButtonGroup(this);
  // The same ordering rule applies here, starting from RBIgnoreFilesize.
  const std::tuple<TScanRadio, const char*, const char*> sizeRadios[] = {
      {TScanRadio::RBIgnoreFilesize, "RBIgnoreFilesize", "忽略"},
      {TScanRadio::RBExcludeFilesize, "RBExcludeFilesize", "排除"},
      {TScanRadio::RBLimitToFilesize, "RBLimitToFilesize", "仅限于"}};
  auto* sizeRow = new QHBoxLayout;
  for (const auto& [model, name, caption] : sizeRadios) {
    auto* radio = new QRadioButton(U8(caption), sizes);
    radio->setObjectName(name);
    sizeGroup->addButton(radio);
    sizeRow->addWidget(radio);
    sizeRadios_.push_back(radio);
    connect(radio, &QRadioButton::clicked, this, [this, model] { form_.ScanOptions.Check(model); });
  }
  auto* bounds = new QGridLayout;
  bounds->addWidget(Label(sizes, "lblFilesizesOf", "文件大小"), 0, 0);
  // The lower bound is built first, so sizeSpins_[0] is its spin widget.
  bounds->addWidget(MakeSizeBound(TSizeBound::Lower, size1_, unit1_, "ELimitSize1",
                                  "SBLimitSize1", "ComboBoxLimitSizeUnit1"),
                    0, 1);
  bounds->addWidget(Label(sizes, "lblFilesizesTo", "到"), 1, 0, Qt::AlignRight);
  bounds->addWidget(MakeSizeBound(TSizeBound::Upper, size2_, unit2_, "ELimitSize2",
                                  "SBLimitSize2", "ComboBoxLimitSizeUnit2"),
                    1, 1);
  bounds->setColumnStretch(1, 1);
  auto* sizeLayout = new QVBoxLayout(sizes);
  sizeLayout->addLayout(sizeRow);
  sizeLayout->addLayout(bounds);

  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(attributes);
  layout->addWidget(sizes);
  layout->addStretch(1);
  return panel;
}

// findChild searches all descendants by object name, and components that are not found are
// skipped. For caption rows, at most one of the two casts succeeds; widgets that are neither a
// button nor a label keep their text.
void TScanOptionsPage::ApplyCaptions(const TLanguageFile& file) {
  for (const TPageCaption& c : kPageCaptions) {
    auto* widget = findChild<QWidget*>(c.Component);
    if (widget == nullptr) continue;
    if (c.Kind != TCaptionKind::Caption) {
      widget->setToolTip(FromCatalogue(c.Kind == TCaptionKind::HintWithBreaks ? file.Text(c.Key) : file.Value(c.Key)));
      continue;
    }
    const QString text = FromCatalogue(file.Value(c.Key));
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(text);
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
  }
  // The title comes from the catalogue, which the file has just filled.
  if (auto* title = findChild<QLabel*>("PBScanOptions")) title->setText(FromCatalogue(Str(lblTitleScanOptions)));
  // The archive box's caption may have changed width, so the button row's direction is
  // re-evaluated.
  FitFolderButtons();
}

// ---------------------------------------------------------------- the person's actions

void TScanOptionsPage::ShowHint(const QPoint& at, const QString& text) {
  hint_->setText(text);
  // The label is resized to the new text before it is moved and shown.
  hint_->adjustSize();
  hint_->move(at);
  hint_->show();
}

// The archive box sits beside the buttons while its caption fits there, else below them.
void TScanOptionsPage::FitFolderButtons() {
  // The three icon buttons are assumed to be as wide as ButtonAddFo; 4 covers the two 2-pixel gaps
  // between them. For example, with a 24-pixel button, spacing 6 and a 120-pixel box, the total is
  // 72 + 4 + 6 + 120 = 202, so a 200-pixel panel stacks the row vertically.
  const int beside = buttonAddFo_->sizeHint().width() * 3 + 4 + folderButtons_->spacing() + scanArchives_->sizeHint().width();
  const auto direction = beside <= folderPanel_->width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  // The direction is set only when it changes, which avoids a relayout on every resize.
  if (folderButtons_->direction() != direction) folderButtons_->setDirection(direction);
}

bool TScanOptionsPage::eventFilter(QObject* watched, QEvent* event) {
  // The resize is not consumed, so the panel still handles it normally.
  if (watched == folderPanel_ && event->type() == QEvent::Resize) FitFolderButtons();
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Only the two size fields get key handling; any other watched object falls through to the base
  // filter.
  for (auto [edit, bound] : {std::pair{size1_, TSizeBound::Lower}, std::pair{size2_, TSizeBound::Upper}}) {
    if (watched != edit) continue;
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        form_.SizeBoundEdited(bound);
        // Selecting all lets the next typing replace the value that was just taken.
        edit->selectAll();
        return true;
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        // PageUp and PageDown step by 10, like the spin arrows; the arrow keys step by 1.
        form_.StepSizeBound(bound, key->key() == Qt::Key_PageUp, 10);
        return true;
      case Qt::Key_Up:
      case Qt::Key_Down:
        form_.StepSizeBound(bound, key->key() == Qt::Key_Up, 1);
        return true;
      default:
        // Other keys are not consumed and reach the line edit as usual.
        return false;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Leaving the page: the question about a typed mask is asked with the page still shown, so
// that the person sees the field it is about.
void TScanOptionsPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The search runs only until a tab widget is found. If none is found, it is tried again on the
  // next show.
  if (tabs_ != nullptr) return;
  for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      tabs_ = tabs;
      break;
    }
  }
  if (tabs_ == nullptr) return;
  // shownPage_ records which tab is current, so PageChanged can tell a change that leaves this
  // page.
  shownPage_ = tabs_->currentIndex();
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
}

void TScanOptionsPage::PageChanged(int index) {
  const int mine = tabs_->indexOf(this);
  const int before = shownPage_;
  shownPage_ = index;
  // Only a change away from this page goes on. For example, with this page at index 1, moving from
  // 1 to 2 continues, while moving from 0 to 2 or from 2 to 1 returns here.
  if (before != mine || index == mine) return;
  if (form_.ScanOptions.EditLiMa().Text.empty() && form_.ScanOptions.EditExMa().Text.empty()) return;
  {
    // The blocker stops setCurrentWidget from re-entering PageChanged. shownPage_ already holds
    // the target index.
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentWidget(this);
  }
  // The check runs while this page is current. Afterwards the tab the person picked is selected
  // anyway, again without re-entering PageChanged.
  form_.CheckPendingMasks();
  const QSignalBlocker block(tabs_);
  tabs_->setCurrentIndex(index);
}

// ---------------------------------------------------------------- refresh

void TScanOptionsPage::FormChanged(TFormChanges what) {
  // A notice may carry several flags; they are applied in the order folders, masks, filters,
  // state.
  if (what.Has(fcFolders)) RefreshFolders();
  if (what.Has(fcMasks)) RefreshMasks();
  if (what.Has(fcFilters)) RefreshFilters();
  if (what.Has(fcState)) RefreshState();
}

void TScanOptionsPage::RefreshAll() {
  RefreshFolders();
  RefreshMasks();
  RefreshFilters();
  RefreshState();
}

// The box is set only when it differs from the model; clicked is not emitted by setChecked, so
// nothing goes back to the model.
void TScanOptionsPage::RefreshFolders() {
  freshList_->Refresh();
  libraryList_->Refresh();
  const bool archives = form_.ScanOptions.Checked(TScanBox::CBScanArchives);
  if (scanArchives_->isChecked() != archives) scanArchives_->setChecked(archives);
}

void TScanOptionsPage::RefreshMasks() {
  for (TMaskRow& row : masks_) {
    row.List->Refresh();
    SetTextIfChanged(row.Edit, form_.ScanOptions.MaskEdit(row.Model).Text);
    // The model asks for the field (a mask taken back for editing, a question about it):
    // a one-time request, consumed here.
    bool selectAll = false;
    if (form_.ScanOptions.TakeMaskEditFocus(row.Model, selectAll)) {
      row.Edit->setFocus();
      if (selectAll) {
        row.Edit->selectAll();
      } else {
        // With false, the cursor moves to the end without selecting anything.
        row.Edit->end(false);
      }
    }
  }
}

// Radios are only ever switched on, and the exclusive group switches the others off. If the model
// reports no radio checked, the widgets keep their current choice.
void TScanOptionsPage::RefreshFilters() {
  const TScanOptions& page = form_.ScanOptions;
  for (size_t i = 0; i < attributeRadios_.size(); ++i) {
    const auto radio = static_cast<TScanRadio>(static_cast<size_t>(TScanRadio::RBIgnoreAttributes) + i);
    if (page.Checked(radio) && !attributeRadios_[i]->isChecked()) attributeRadios_[i]->setChecked(true);
  }
  for (size_t i = 0; i < attributeBoxes_.size(); ++i) {
    const bool checked = page.Checked(static_cast<TScanBox>(static_cast<size_t>(TScanBox::CheckBoxReadOnly) + i));
    if (attributeBoxes_[i]->isChecked() != checked) attributeBoxes_[i]->setChecked(checked);
  }
  for (size_t i = 0; i < sizeRadios_.size(); ++i) {
    const auto radio = static_cast<TScanRadio>(static_cast<size_t>(TScanRadio::RBIgnoreFilesize) + i);
    if (page.Checked(radio) && !sizeRadios_[i]->isChecked()) sizeRadios_[i]->setChecked(true);
  }
  // The model's field and unit are reached through pointers, so the tuples copy no model data.
  for (auto [edit, box, field, unit] :
       {std::tuple{size1_, unit1_, &page.ELimitSize1(), &page.ComboBoxLimitSizeUnit1()},
        std::tuple{size2_, unit2_, &page.ELimitSize2(), &page.ComboBoxLimitSizeUnit2()}}) {
    SetTextIfChanged(edit, field->Text);
    // The blocker keeps clear, addItems and setCurrentIndex from emitting signals while the box is
    // rebuilt.
    const QSignalBlocker block(box);
    // A language file renames the units in place: the texts, not only their count, decide.
    QStringList items;
    for (const std::string& item : unit->Items) items << FromCatalogue(item);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
    // With equal counts but renamed texts (three units in both lists, one spelled differently),
    // the lists differ and the box is refilled.
    if (shown != items) {
      box->clear();
      box->addItems(items);
    }
    if (box->currentIndex() != unit->ItemIndex) box->setCurrentIndex(unit->ItemIndex);
  }
}

// Enabled states of the folder widgets come from the form's own fields; all the others come from
// ScanOptions, using the same enum-offset index mapping as RefreshFilters.
void TScanOptionsPage::RefreshState() {
  freshList_->setEnabled(form_.CLBoxFo.Enabled);
  libraryList_->setEnabled(form_.ClBoxFo2.Enabled);
  buttonAddFo_->setEnabled(form_.ButtonAddFo.Enabled);
  buttonAddCat_->setEnabled(form_.ButtonAddCat.Enabled);
  buttonRemoveFo_->setEnabled(form_.ButtonRemoveFo.Enabled);
  const TScanOptions& page = form_.ScanOptions;
  scanArchives_->setEnabled(page.Enabled(TScanBox::CBScanArchives));
  for (TMaskRow& row : masks_) {
    row.List->setEnabled(page.MaskList(row.Model).Enabled);
    row.Edit->setEnabled(page.MaskEdit(row.Model).Enabled);
    row.Add->setEnabled(page.AddMaskButton(row.Model).Enabled);
    row.Remove->setEnabled(page.RemoveMaskButton(row.Model).Enabled);
  }
  for (size_t i = 0; i < attributeRadios_.size(); ++i) {
    attributeRadios_[i]->setEnabled(
        page.Enabled(static_cast<TScanRadio>(static_cast<size_t>(TScanRadio::RBIgnoreAttributes) + i)));
  }
  for (size_t i = 0; i < attributeBoxes_.size(); ++i) {
    attributeBoxes_[i]->setEnabled(
        page.Enabled(static_cast<TScanBox>(static_cast<size_t>(TScanBox::CheckBoxReadOnly) + i)));
  }
  for (size_t i = 0; i < sizeRadios_.size(); ++i) {
    sizeRadios_[i]->setEnabled(
        page.Enabled(static_cast<TScanRadio>(static_cast<size_t>(TScanRadio::RBIgnoreFilesize) + i)));
  }
  size1_->setEnabled(page.ELimitSize1().Enabled);
  size2_->setEnabled(page.ELimitSize2().Enabled);
  unit1_->setEnabled(page.ComboBoxLimitSizeUnit1().Enabled);
  unit2_->setEnabled(page.ComboBoxLimitSizeUnit2().Enabled);
  // sizeSpins_ is filled only by MakeSizeBound; index 0 is the lower bound and 1 the upper.
  if (sizeSpins_.size() == 2) {
    sizeSpins_[0]->setEnabled(page.SBLimitSize1().Enabled);
    sizeSpins_[1]->setEnabled(page.SBLimitSize2().Enabled);
  }
}

}  // namespace tw
