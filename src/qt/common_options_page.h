#pragma once
// The common options page: language, miscellaneous options, the result list's appearance
// and the settings storage. It shows the window model's controls and hands every change to
// the model's handlers (ui/common_options.h); the result view follows the model's notices.
#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "ui/form_changes.h"
#include "ui/option_table.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace tw {

class TForm1;
class TLanguageFile;

class TCommonOptionsPage : public QWidget, private TFormObserver {
  Q_OBJECT
 public:
  // Fills page (the option page with its title bar, made by the main window) and returns it.
  // resultView is the result list whose font the page sets.
  static QWidget* Fill(TForm1& form, QWidget* page, QTableView* resultView);

  TCommonOptionsPage(TForm1& form, QTableView* resultView, QWidget* parent);
  ~TCommonOptionsPage() override;

  // A loaded language file's captions for the page's components.
  void ApplyCaptions(const TLanguageFile& file);
  void Refresh();

  // The button beside CBRegFiletypes: opens the file-type registration dialog; replaceable
  // for tests. The button stays enabled as the model says.
  std::function<void()> OnRegisterFiletypes;
  // The dialogs the page opens, replaceable for tests: a colour (nullopt on Cancel) starting
  // at initial with the three custom presets given; a font (nullopt on Cancel).
  std::function<std::optional<QColor>(const QColor& initial, const std::array<QColor, 3>& presets)> PickColour;
  std::function<std::optional<QFont>(const QFont& initial)> PickFont;
  // The font dialog of the result list's pop-up menu, with an Apply button that calls apply
  // with the font shown (nullopt on Cancel).
  using TApplyFont = std::function<void(const QFont& font)>;
  std::function<std::optional<QFont>(const QFont& initial, const TApplyFont& apply)> PickFontWithApply;
  // A loaded language file's captions for the whole window: by default the common pages'
  // own; the main window takes it over to caption itself and hand the file on to its pages.
  std::function<void(const TLanguageFile& file)> ApplyLanguage;
  // Starting the program again for the built-in texts, after the window closed.
  std::function<void(const QStringList& arguments)> Restart;

  // The load button's work, also for tests.
  void BtnLoadLangClick();
  void ColourBoxActivated(int box, int entry);
  void BtnResultFontClick();
  // popResultFont: fonts applied in the dialog are in use at once; Cancel puts back the
  // font the list had.
  void PopResultFontClick();

 private:
  void FormChanged(TFormChanges what) override;
  void Build();
  QCheckBox* CheckBox(const TOptionRow& row);
  // The rows' check boxes of one group, in the order of the table.
  void AddCheckBoxes(QBoxLayout* layout, TCommonGroup group);
  QLabel* Heading(const char* name, const char* caption);
  void RefreshColourBoxes();
  void ApplyResultFont();
  QColor DefaultColour(int box) const;
  QPixmap Swatch(const QColor& colour, int size) const;

  TForm1& form_;
  QTableView* resultView_;
  TFormObserverHandle observer_;
  QComboBox* language_ = nullptr;
  QPushButton* loadLang_ = nullptr;
  std::array<QCheckBox*, kCommonBoxCount> checkBoxes_{};
  std::array<QComboBox*, 4> colourBoxes_{};
  std::array<QLabel*, 4> previews_{};
  QComboBox* sizeUnit_ = nullptr;
  QPushButton* resultFont_ = nullptr;
  QPushButton* regFiletypes_ = nullptr;
  QPushButton* delReg_ = nullptr;
  QFont appliedFont_;
  // The list's own font and row heights, put back when the chosen font returns to the default.
  bool fontApplied_ = false;
  int defaultRowHeight_ = 0;
  int minimumRowHeight_ = 0;
  bool refreshing_ = false;
};

// The captions of the common options, help and about pages from a loaded language file; the
// main window calls it with its own captions.
void ApplyCommonPagesCaptions(QWidget& window, const TLanguageFile& file);

}  // namespace tw
