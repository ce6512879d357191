/*
 * Builds the common options page, a scrollable two-column panel whose check boxes, combo boxes and
 * buttons mirror the form's TCommonOptions. Every user action goes to a free function that changes
 * the form. The page attaches itself to the form as an observer. On common or state changes,
 * Refresh rebuilds every widget from the model while refreshing_ keeps those programmatic changes
 * from being sent back. The page also draws colour swatches and row previews for the four list
 * colour classes, and applies the chosen result font to the result table, saving the table's row
 * heights so they can be restored. The colour, font and restart dialogs are reached through
 * function members set in the constructor.
 */
#include "qt/common_options_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "messages/language_file.h"
#include "messages/message_catalogue.h"
#include "platform/data_folder.h"
#include "ui/common_options.h"
#include "ui/form1.h"
#include "qt/help_pages.h"
#include "qt/qt_texts.h"
#include "qt/reg_filetypes_dialog.h"
#include "ui/result_rows.h"
#include "ui/settings.h"

namespace tw {

namespace {

QString U8(const char* text) { return QString::fromUtf8(text); }

// Colours are stored as 0x00BBGGRR, with red in the low byte and blue in bits 16 to 23. For
// example, 0x0000FF gives pure red.
QColor ColourOf(uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// This is the inverse of ColourOf, and alpha is dropped. For example, QColor(0, 128, 255) gives 0
// | 0x8000 | 0xFF0000 = 0xFF8000.
int32_t BgrOf(const QColor& colour) {
  return static_cast<int32_t>(static_cast<uint32_t>(colour.red()) | (static_cast<uint32_t>(colour.green()) << 8) |
                              (static_cast<uint32_t>(colour.blue()) << 16));
}

// Takes the list's background and text colours from the Base and Text palette roles, in the same
// BGR form the model uses.
TSystemColours SystemColoursOf(const QWidget& widget) {
  TSystemColours system;
  system.Window = static_cast<uint32_t>(BgrOf(widget.palette().color(QPalette::Base)));
  system.WindowText = static_cast<uint32_t>(BgrOf(widget.palette().color(QPalette::Text)));
  return system;
}

// Language file keys of the page's captions; the marked ones turn "\n" into line breaks.
struct TPageCaption {
  const char* Key;
  // Object name of the widget that receives the text; ApplyCaptions finds it with findChild.
  const char* Component;
  bool LineBreaks;
};
// Every entry here has LineBreaks false, so ApplyCaptions reads each one with Value.
constexpr TPageCaption kPageCaptions[] = {
    {"lblLanguage", "lblLanguage", false},
    {"lblBtnLoadLang", "btnLoadLang", false},
    {"lblMisc", "lblMisc", false},
    {"lblResultListApp", "lblResultListApp", false},
    {"lblBtnResultFont", "BtnResultFont", false},
    {"lblBgColors", "lblclList", false},
    {"lblFileSizeDisplayUnit", "lblFilesizeDisplayUnit", false},
    {"lblStoreSettings", "lblStoreSettings", false},
    {"lblBtnDeleteOptions", "ButtonDelReg", false},
};

// Indexed by colour class. Odd indexes are the checked classes, which is why the preview draws a
// check mark for box & 1.
constexpr const char* kColourBoxNames[4] = {"CBListLight", "CBListLightChecked", "CBListDark", "CBListDarkChecked"};

// The three presets go into the dialog's first custom-colour slots so they can be picked with one
// click. In Qt those slots are application-wide. A cancelled dialog returns an invalid colour,
// which becomes nullopt.
std::optional<QColor> AskColour(QWidget* parent, const QColor& initial, const std::array<QColor, 3>& presets) {
  for (int i = 0; i < 3; ++i) QColorDialog::setCustomColor(i, presets[static_cast<size_t>(i)]);
  const QColor picked = QColorDialog::getColor(initial, parent);
  if (!picked.isValid()) return std::nullopt;
  return picked;
}

// ok tells a cancel apart from a chosen font, and a cancel gives nullopt.
std::optional<QFont> AskFont(QWidget* parent, const QFont& initial) {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, initial, parent);
  if (!ok) return std::nullopt;
  return font;
}

// Adds an Apply button to the Qt font dialog's button box. Each press hands the dialog's current
// font to apply without closing the dialog. If no button box is found, the dialog runs without
// Apply. The lambda captures the stack dialog and apply by reference, which holds because exec
// returns before either goes away.
std::optional<QFont> AskFontWithApply(QWidget* parent, const QFont& initial,
                                      const TCommonOptionsPage::TApplyFont& apply) {
  QFontDialog dialog(initial, parent);
  dialog.setObjectName("ResultFontDialog");
  // The desktop's own dialog could not carry the Apply button.
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
    QPushButton* button = buttons->addButton(QDialogButtonBox::Apply);
    button->setObjectName("ApplyButton");
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &apply] { apply(dialog.currentFont()); });
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.selectedFont();
}

// Size defaults to 9 points, and Style is a bit set of the fs flags.
struct TFontChoice {
  std::string Name;
  int Size = 9;
  uint8_t Style = 0;
};

// A font sized in pixels reports a pointSize of -1, so such a font is given 9 points.
TFontChoice FontChoiceOf(const QFont& font) {
  TFontChoice choice;
  choice.Name = ToUtf8(font.family());
  if (font.bold()) choice.Style |= fsBold;
  if (font.italic()) choice.Style |= fsItalic;
  if (font.underline()) choice.Style |= fsUnderline;
  if (font.strikeOut()) choice.Style |= fsStrikeOut;
  choice.Size = font.pointSize() > 0 ? font.pointSize() : 9;
  return choice;
}

}  // namespace

// Puts a new content page inside a frameless scroll area and appends it to the page's vertical
// layout. The layout's spacer items are removed first, so the scroll area, with stretch 1, takes
// all the remaining height below the title.
QWidget* TCommonOptionsPage::Fill(TForm1& form, QWidget* page, QTableView* resultView) {
  auto* content = new TCommonOptionsPage(form, resultView, page);
  auto* scroll = new QScrollArea(page);
  scroll->setObjectName("CommonOptionsScroll");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(content);
  // The title bar stays on top; the options take the room below it.
  if (auto* layout = qobject_cast<QVBoxLayout*>(page->layout())) {
    const QMargins margins = layout->contentsMargins();
    // The bottom margin shrinks to 2 pixels so the scroll area reaches nearly to the page's edge.
    layout->setContentsMargins(margins.left(), margins.top(), margins.right(), 2);
    layout->setSpacing(2);
    // The walk goes backwards so takeAt does not shift the indexes still to be visited.
    for (int i = layout->count() - 1; i >= 0; --i) {
      if (layout->itemAt(i)->spacerItem() != nullptr) delete layout->takeAt(i);
    }
    layout->addWidget(scroll, 1);
  }
  return page;
}

// The dialog hooks are set first. Then the model fills the colour and size-unit items, the widgets
// are built, the page attaches to the form, and the model is shown once. Build must come before
// Refresh, which uses every widget pointer.
TCommonOptionsPage::TCommonOptionsPage(TForm1& form, QTableView* resultView, QWidget* parent)
    : QWidget(parent), form_(form), resultView_(resultView) {
  setObjectName("CommonOptionsContent");
  PickColour = [this](const QColor& initial, const std::array<QColor, 3>& presets) { return AskColour(this, initial, presets); };
  PickFont = [this](const QFont& initial) { return AskFont(this, initial); };
  PickFontWithApply = [this](const QFont& initial, const TApplyFont& apply) {
    return AskFontWithApply(this, initial, apply);
  };
  ApplyLanguage = [this](const TLanguageFile& file) { ApplyCommonPagesCaptions(*window(), file); };
  // Starts a separate new instance of this program with the given arguments, independent of the
  // closing one.
  Restart = [](const QStringList& arguments) {
    QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
  };
  // The page is refreshed only when the registration dialog reports a change, since that can alter
  // check box states.
  OnRegisterFiletypes = [this] {
    if (ExecRegFiletypesDialog(form_, regFiletypes_)) Refresh();
  };
  // The page's boxes hold what the model composes from the catalogue.
  FillColourBoxes(form_);
  FillSizeUnitBox(form_);
  Build();
  observer_ = form_.Attach(*this);
  Refresh();
}

// Detaches from the form before the members are destroyed, so no FormChanged reaches a page that
// is partly torn down.
TCommonOptionsPage::~TCommonOptionsPage() { observer_.Reset(); }

// The caption and object name come from the row, and clicks reach the form only while the page is
// not refreshing. The box is stored at row.Box, the same index Refresh casts to a TCommonBox.
// Refresh expects a box for every index below kCommonBoxCount.
QCheckBox* TCommonOptionsPage::CheckBox(const TOptionRow& row) {
  auto* box = new QCheckBox(FromCatalogue(std::string(row.Caption)), this);
  box->setObjectName(FromCatalogue(std::string(row.Component)));
  const TCommonBox id = row.CommonBox();
  connect(box, &QCheckBox::clicked, this, [this, id](bool checked) {
    if (!refreshing_) SetCommonCheckBox(form_, id, checked);
  });
  // Never narrower than its text: the page scrolls instead.
  box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  checkBoxes_[static_cast<size_t>(row.Box)] = box;
  return box;
}

// Rows with a negative Box have no check box. The others are placed in the order OptionRows lists
// them.
void TCommonOptionsPage::AddCheckBoxes(QBoxLayout* layout, TCommonGroup group) {
  for (const TOptionRow& row : OptionRows()) {
    if (row.Box < 0 || row.Group != group) continue;
    QCheckBox* box = CheckBox(row);
    if (row.CommonBox() != TCommonBox::CBRegFiletypes) {
      layout->addWidget(box);
      continue;
    }
    // The registration's choices are behind the button beside its box.
    auto* fileTypesRow = new QHBoxLayout;
    fileTypesRow->addWidget(box);
    fileTypesRow->addWidget(regFiletypes_);
    fileTypesRow->addStretch(1);
    layout->addLayout(fileTypesRow);
  }
}

QLabel* TCommonOptionsPage::Heading(const char* name, const char* caption) {
  auto* label = new QLabel(U8(caption), this);
  label->setObjectName(name);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

// Left column: miscellaneous and storage options. Right column: language, result font, colours,
// size unit and display options.
void TCommonOptionsPage::Build() {
  // Language.
  language_ = new QComboBox(this);
  language_->setObjectName("CBLanguage");
  language_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  connect(language_, &QComboBox::activated, this, [this](int index) { CBLanguageChange(form_, index); });
  loadLang_ = new QPushButton(U8("加载"), this);
  loadLang_->setObjectName("btnLoadLang");
  connect(loadLang_, &QPushButton::clicked, this, [this] { BtnLoadLangClick(); });
  auto* languageRow = new QHBoxLayout;
  languageRow->addWidget(language_);
  languageRow->addWidget(loadLang_);
  languageRow->addStretch(1);

  auto* left = new QVBoxLayout;
  left->addWidget(Heading("lblMisc", "杂类"));
  AddCheckBoxes(left, TCommonGroup::Misc);
  left->addSpacing(10);

  // Settings storage.
  auto* store = left;
  store->addWidget(Heading("lblStoreSettings", "设置保存"));
  AddCheckBoxes(store, TCommonGroup::Storage);
  auto* subOptions = new QVBoxLayout;
  subOptions->setContentsMargins(20, 0, 0, 0);
  // Created before the StorageSub boxes are added, because AddCheckBoxes places this button beside
  // the registration box.
  regFiletypes_ = new QPushButton("...", this);
  regFiletypes_->setObjectName("btnRegFiletypes");
  // Wide enough for four dots plus 16 pixels.
  regFiletypes_->setFixedWidth(regFiletypes_->fontMetrics().horizontalAdvance("....") + 16);
  connect(regFiletypes_, &QPushButton::clicked, this, [this] {
    if (OnRegisterFiletypes) OnRegisterFiletypes();
  });
  AddCheckBoxes(subOptions, TCommonGroup::StorageSub);
  store->addLayout(subOptions);
  delReg_ = new QPushButton(U8("从注册表删除设置"), this);
  delReg_->setObjectName("ButtonDelReg");
  connect(delReg_, &QPushButton::clicked, this, [this] { ButtonDelRegClick(form_); });
  store->addSpacing(4);
  store->addWidget(delReg_, 0, Qt::AlignLeft);
  store->addStretch(1);

  // Result list appearance.
  auto* right = new QVBoxLayout;
  right->addWidget(Heading("lblLanguage", "语言"));
  right->addLayout(languageRow);
  right->addSpacing(6);
  right->addWidget(Heading("lblResultListApp", "结果列表显示"));
  resultFont_ = new QPushButton(U8("修改字体..."), this);
  resultFont_->setObjectName("BtnResultFont");
  connect(resultFont_, &QPushButton::clicked, this, [this] { BtnResultFontClick(); });
  right->addWidget(resultFont_, 0, Qt::AlignLeft);
  right->addSpacing(4);
  auto* colourLabel = new QLabel(U8("背景颜色"), this);
  colourLabel->setObjectName("lblclList");
  right->addWidget(colourLabel);
  auto* colours = new QGridLayout;
  colours->setContentsMargins(0, 0, 0, 0);
  colours->setVerticalSpacing(2);
  auto* preview = new QWidget(this);
  preview->setObjectName("PBclList");
  auto* previewLayout = new QVBoxLayout(preview);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  // Places each class as a swatch and combo pair: row box / 2, swatch column (box % 2) * 2, combo
  // column one to the right. For example, box 3 goes to row 1 with the swatch in column 2 and the
  // combo in column 3.
  for (int box = 0; box < 4; ++box) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(kColourBoxNames[box]);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(combo, &QComboBox::activated, this, [this, box](int entry) { ColourBoxActivated(box, entry); });
    colourBoxes_[static_cast<size_t>(box)] = combo;
    auto* swatch = new QLabel(this);
    swatch->setObjectName(QString("PBclList%1").arg(box));
    previews_[static_cast<size_t>(box)] = swatch;
    // Light rows above dark rows, unchecked left of checked.
    colours->addWidget(swatch, box / 2, (box % 2) * 2);
    colours->addWidget(combo, box / 2, (box % 2) * 2 + 1);
  }
  delete preview;  // the swatches beside the boxes play its part
  // The stretch in column 4 keeps the swatch and combo pairs packed to the left.
  colours->setColumnStretch(4, 1);
  colours->setColumnMinimumWidth(2, 0);
  right->addLayout(colours);
  auto* unitLabel = new QLabel(U8("文件大小显示为 ..."), this);
  unitLabel->setObjectName("lblFilesizeDisplayUnit");
  sizeUnit_ = new QComboBox(this);
  sizeUnit_->setObjectName("CBFilesizeDisplayUnit");
  sizeUnit_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  connect(sizeUnit_, &QComboBox::activated, this, [this](int index) { CBFilesizeDisplayUnitChange(form_, index); });
  auto* unitRow = new QHBoxLayout;
  unitRow->addWidget(unitLabel);
  unitRow->addWidget(sizeUnit_);
  unitRow->addStretch(1);
  right->addLayout(unitRow);
  AddCheckBoxes(right, TCommonGroup::Display);
  right->addStretch(1);

  for (QVBoxLayout* column : {left, right}) column->setSpacing(2);
  auto* columns = new QHBoxLayout(this);
  columns->setContentsMargins(6, 2, 6, 0);
  columns->setSpacing(18);
  columns->addLayout(left);
  columns->addLayout(right);
  columns->addStretch(1);
}

// ---------------------------------------------------------------- refresh

void TCommonOptionsPage::FormChanged(TFormChanges what) {
  // Only common-option and state changes rebuild the page; other notices are ignored.
  if (what.Has(fcCommon) || what.Has(fcState)) Refresh();
}

// Rebuilds everything from form_.Common. refreshing_ stays set throughout, so the check box and
// colour box handlers ignore the changes made here. The combo boxes also have their signals
// blocked while they are refilled.
void TCommonOptionsPage::Refresh() {
  refreshing_ = true;
  const TCommonOptions& common = form_.Common;
  const TComboBox& language = common.Combo(TCommonCombo::CBLanguage);
  {
    const QSignalBlocker block(language_);
    language_->clear();
    for (const std::string& item : language.Items) language_->addItem(FromCatalogue(item));
    language_->setCurrentIndex(language.ItemIndex);
  }
  language_->setEnabled(language.Enabled);
  loadLang_->setEnabled(common.ButtonEnabled(TCommonButton::btnLoadLang));
  for (size_t index = 0; index < kCommonBoxCount; ++index) {
    const auto id = static_cast<TCommonBox>(index);
    QCheckBox* box = checkBoxes_[index];
    // setChecked runs only when the state differs, so unchanged boxes emit nothing.
    if (box->isChecked() != form_.Common.Checked(id)) box->setChecked(form_.Common.Checked(id));
    box->setEnabled(form_.Common.Enabled(id));
  }
  resultFont_->setEnabled(common.ButtonEnabled(TCommonButton::BtnResultFont));
  regFiletypes_->setEnabled(common.ButtonEnabled(TCommonButton::btnRegFiletypes));
  delReg_->setEnabled(common.ButtonEnabled(TCommonButton::ButtonDelReg));
  const TComboBox& sizeUnit = common.Combo(TCommonCombo::CBFilesizeDisplayUnit);
  {
    const QSignalBlocker block(sizeUnit_);
    sizeUnit_->clear();
    for (const std::string& item : sizeUnit.Items) sizeUnit_->addItem(FromCatalogue(item));
    sizeUnit_->setCurrentIndex(sizeUnit.ItemIndex);
  }
  sizeUnit_->setEnabled(sizeUnit.Enabled);
  RefreshColourBoxes();
  ApplyResultFont();
  refreshing_ = false;
}

// Classes at or past ccDark use DefaultDarkColour of the window colour, and the others use the
// window colour itself. The palette comes from the result table when there is one, otherwise from
// this page.
QColor TCommonOptionsPage::DefaultColour(int box) const {
  const TSystemColours system = SystemColoursOf(resultView_ != nullptr ? static_cast<const QWidget&>(*resultView_) : static_cast<const QWidget&>(*this));
  return ColourOf(box >= ccDark ? DefaultDarkColour(system.Window) : system.Window);
}

// Draws a square of side size with a transparent margin. If any channel is above 192 the colour
// counts as light and gets a black outline so it stands out on a pale background; other colours
// are outlined in their own colour. For example, (200, 50, 50) is light because red is above 192.
QPixmap TCommonOptionsPage::Swatch(const QColor& colour, int size) const {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  const bool light = colour.red() > 192 || colour.green() > 192 || colour.blue() > 192;
  painter.setPen(light ? QColor(Qt::black) : colour);
  painter.setBrush(colour);
  painter.drawRect(1, 1, size - 3, size - 3);
  return pixmap;
}

// For each class, refills its combo with one swatch per entry, drawing kDefaultListColour entries
// in the computed default, then paints the preview row.
void TCommonOptionsPage::RefreshColourBoxes() {
  const TRowDisplayOptions options = RowDisplayOptionsOf(form_);
  const TSystemColours system = SystemColoursOf(resultView_ != nullptr ? static_cast<const QWidget&>(*resultView_) : static_cast<const QWidget&>(*this));
  // Swatches and previews scale with the page's font height.
  const int size = fontMetrics().height();
  for (int box = 0; box < 4; ++box) {
    QComboBox* combo = colourBoxes_[static_cast<size_t>(box)];
    const TComboBox& model = form_.Common.Combo(kColourCombos[static_cast<size_t>(box)]);
    const QSignalBlocker block(combo);
    combo->setIconSize(QSize(size, size));
    combo->clear();
    for (int entry = 0; entry < static_cast<int>(model.Items.size()); ++entry) {
      const int32_t value = ColourEntryValue(form_, box, entry);
      const QColor colour = value == kDefaultListColour ? DefaultColour(box) : ColourOf(static_cast<uint32_t>(value));
      combo->addItem(QIcon(Swatch(colour, size)), FromCatalogue(model.Items[static_cast<size_t>(entry)]));
    }
    combo->setCurrentIndex(model.ItemIndex);
    combo->setEnabled(model.Enabled);
    // The row as the list draws it: its background, and a check mark in its text colour
    // for the checked classes.
    const uint32_t background = ClassBackground(options, system, box);
    QPixmap row(size * 2, size + 4);
    row.fill(ColourOf(background));
    QPainter painter(&row);
    painter.setPen(ColourOf(TextColourFor(background, system.WindowText)));
    painter.drawRect(0, 0, row.width() - 1, row.height() - 1);
    if ((box & 1) != 0) painter.drawText(row.rect(), Qt::AlignCenter, QString::fromUtf8("✓"));
    painter.end();
    previews_[static_cast<size_t>(box)]->setPixmap(row);
  }
}

// fontApplied_ records whether this page has changed the table's font. The row heights saved on
// the first change are restored when the choice goes back to the default TFontSettings.
void TCommonOptionsPage::ApplyResultFont() {
  if (resultView_ == nullptr) return;
  const TFontSettings& chosen = form_.WindowSettings.ResultFont;
  // Until a font is chosen the list keeps the desktop's font, which reads better than a
  // stand-in for a font the system does not have; a trial font taken back returns to it.
  if (chosen == TFontSettings()) {
    if (!fontApplied_) return;
    fontApplied_ = false;
    appliedFont_ = QFont();
    const QModelIndex top = resultView_->indexAt(QPoint(0, 0));
    resultView_->setFont(QFont());
    resultView_->verticalHeader()->setMinimumSectionSize(minimumRowHeight_);
    resultView_->verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
    if (top.isValid()) resultView_->scrollTo(top, QAbstractItemView::PositionAtTop);
    return;
  }
  // The point size is clamped to 1..127, so a zero or corrupt stored size still gives a usable
  // font.
  QFont font(FromCatalogue(chosen.Name), std::clamp(chosen.Size, 1, 127));
  font.setBold((chosen.Style & fsBold) != 0);
  font.setItalic((chosen.Style & fsItalic) != 0);
  font.setUnderline((chosen.Style & fsUnderline) != 0);
  font.setStrikeOut((chosen.Style & fsStrikeOut) != 0);
  // Nothing happens when the font is unchanged, so repeated refreshes do not reset the row heights
  // or scroll the table.
  if (fontApplied_ && font == appliedFont_) return;
  // The original heights are saved only on the first applied font. Later fonts must not overwrite
  // them with heights this page set itself.
  if (!fontApplied_) {
    minimumRowHeight_ = resultView_->verticalHeader()->minimumSectionSize();
    defaultRowHeight_ = resultView_->verticalHeader()->defaultSectionSize();
  }
  fontApplied_ = true;
  appliedFont_ = font;
  // The top row stays where it was while rows take their new height.
  const QModelIndex top = resultView_->indexAt(QPoint(0, 0));
  resultView_->setFont(font);
  const QFontMetrics metrics(font);
  // Rows get the font's line height plus 2 as a minimum and plus 4 as a default. For example, a
  // 16-pixel font gives 18 and 20.
  resultView_->verticalHeader()->setMinimumSectionSize(metrics.height() + 2);
  resultView_->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
  if (top.isValid()) resultView_->scrollTo(top, QAbstractItemView::PositionAtTop);
}

// ---------------------------------------------------------------- actions

void TCommonOptionsPage::ColourBoxActivated(int box, int entry) {
  // Ignores activations during a refresh and box numbers outside the four classes.
  if (refreshing_ || box < 0 || box >= 4) return;
  // Any entry other than ceCustom is a preset that the model applies alone. ceCustom opens the
  // colour dialog.
  if (entry != ceCustom) {
    CBListColourChange(form_, box, entry);
    return;
  }
  const int32_t current = form_.WindowSettings.ListColours[static_cast<size_t>(box)];
  const int32_t custom = ColourEntryValue(form_, box, ceCustom);
  const QColor fallback = DefaultColour(box);
  const auto colourOf = [&](int32_t value) {
    return value == kDefaultListColour ? fallback : ColourOf(static_cast<uint32_t>(value));
  };
  // The dialog opens on the stored custom colour, with current, custom and default offered as
  // presets. kDefaultListColour is shown as the computed default.
  const std::optional<QColor> picked = PickColour(colourOf(custom), {colourOf(current), colourOf(custom), fallback});
  // A cancel passes nullopt.
  CustomColourChosen(form_, box, picked ? std::optional<int32_t>(BgrOf(*picked)) : std::nullopt);
  // Cancel leaves the model as it was, without a notice: the box shows its entry again.
  RefreshColourBoxes();
}

// Starts from the table's current font, or the page's font when there is no table. Cancel changes
// nothing.
void TCommonOptionsPage::BtnResultFontClick() {
  const QFont initial = resultView_ != nullptr ? resultView_->font() : font();
  const std::optional<QFont> font = PickFont(initial);
  if (!font) return;
  const TFontChoice choice = FontChoiceOf(*font);
  SetResultFont(form_, choice.Name, choice.Size, choice.Style);
}

// TResultFontTrial lets Apply try fonts while the dialog is open. OK applies the final font
// through the same trial, and Cancel calls trial.Cancel. The lambda captures trial by reference,
// which is valid because the dialog runs modally inside this call.
void TCommonOptionsPage::PopResultFontClick() {
  const QFont initial = resultView_ != nullptr ? resultView_->font() : font();
  const TResultFontTrial trial(form_);
  const auto use = [&trial](const QFont& font) {
    const TFontChoice choice = FontChoiceOf(font);
    trial.Apply(choice.Name, choice.Size, choice.Style);
  };
  const std::optional<QFont> font = PickFontWithApply(initial, use);
  if (font) {
    use(*font);
  } else {
    trial.Cancel();
  }
}

// Does nothing while the button is disabled. The model's function gets the data folder and a
// callback that opens an address with the desktop. A Loaded result re-captions the window at once;
// a Restart result closes the window and starts the program again.
void TCommonOptionsPage::BtnLoadLangClick() {
  if (!form_.Common.ButtonEnabled(TCommonButton::btnLoadLang)) return;
  const TLoadLangResult result = tw::BtnLoadLangClick(form_, DataFolder(), [](const std::string& address) {
    QDesktopServices::openUrl(QUrl(FromCatalogue(address)));
  });
  if (result.Outcome == TLoadLangOutcome::Loaded) {
    ApplyLanguage(result.File);
    return;
  }
  if (result.Outcome != TLoadLangOutcome::Restart) return;
  // Restart runs only if the window actually closed, because a close can be refused.
  QStringList arguments;
  for (const std::string& argument : result.RestartArguments) arguments << FromCatalogue(argument);
  // The settings are saved while the window closes; the new program reads them.
  if (window()->close() && Restart) Restart(arguments);
}

// ---------------------------------------------------------------- captions

void TCommonOptionsPage::ApplyCaptions(const TLanguageFile& file) {
  // A missing widget gives nullptr and both casts fail, so an entry without a widget is skipped.
  for (const TPageCaption& c : kPageCaptions) {
    auto* widget = findChild<QWidget*>(c.Component);
    const QString text = FromCatalogue(c.LineBreaks ? file.Text(c.Key) : file.Value(c.Key));
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(text);
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
  }
  // Check boxes are retitled through their rows, each read with Text or Value according to
  // CaptionLineBreaks.
  for (const TOptionRow& row : OptionRows()) {
    if (row.Box < 0) continue;
    const std::string key(row.CaptionKey);
    checkBoxes_[static_cast<size_t>(row.Box)]->setText(
        FromCatalogue(row.CaptionLineBreaks ? file.Text(key) : file.Value(key)));
  }
  // The title label lives in the window, outside this page, so it is looked up from window().
  if (auto* title = parentWidget() != nullptr ? window()->findChild<QLabel*>("PBCommonOptions") : nullptr) {
    title->setText(FromCatalogue(Str(lblTitleCommonOptions)));
  }
  // Refresh refills the combo boxes from the model's item texts.
  Refresh();
}

// Retitles every common options page, help page and about page found anywhere under the window.
void ApplyCommonPagesCaptions(QWidget& window, const TLanguageFile& file) {
  for (TCommonOptionsPage* page : window.findChildren<TCommonOptionsPage*>()) page->ApplyCaptions(file);
  for (THelpPage* page : window.findChildren<THelpPage*>()) page->Retranslate();
  for (TAboutPage* page : window.findChildren<TAboutPage*>()) page->ApplyCaptions(file);
}

}  // namespace tw
