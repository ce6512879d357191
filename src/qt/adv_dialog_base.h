#pragma once
// What the four advanced comparison dialogs share on screen: a modal tool window with the
// "compare" label, OK and Cancel, number fields with their spin buttons and keys, and the
// copying of the model's states into the widgets. The rules stay in the dialog models.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "ui/adv_dialog_fields.h"
#include "ui/controls.h"

class QAbstractButton;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tw {

class TUpDownButton;

class TAdvDialogBase : public QDialog {
  Q_OBJECT
 public:
  // Shows the model's states in the widgets.
  void RefreshAll();
  // Opens at the advanced button's top right corner, inside the screen's work area.
  void PlaceAt(const QWidget& button);

 protected:
  // helpContext: the topic F1 opens while the dialog has the focus.
  TAdvDialogBase(QWidget* parent, const char* name, int helpContext, QString caption);

  // The caption of a control: the loaded language's text, else the built-in one.
  static QString Caption(int key, const char* builtIn);
  // Items of a box: the loaded language's lines when it has enough of them, else the built-in.
  static QStringList Items(int key, const std::vector<std::string>& builtIn);

  QLabel* MakeCompareLabel();
  // OK asks Confirm(); a refused OK keeps the dialog open with the focus where the model says.
  QBoxLayout* MakeButtons();
  virtual bool Confirm() = 0;
  virtual std::string FocusTarget() const = 0;
  virtual void Refresh() = 0;

  struct TFieldHooks {
    std::function<void()> Exit;
    std::function<void(TStepKey)> Key;
    std::function<void(bool up)> Spin;
  };
  // A number field of digits places with its spin button, laid out in row; typing goes
  // into field.Text.
  QLineEdit* AddNumberField(QBoxLayout* row, const char* name, const char* spinName, TEdit& field, int digits,
                            TFieldHooks hooks);
  QLineEdit* AddEdit(QBoxLayout* row, const char* name, std::function<void(const QString&)> edited);
  QRadioButton* AddRadio(const char* name, const QString& caption, std::function<void()> clicked);
  QCheckBox* AddCheck(const char* name, const QString& caption, std::function<void(bool)> clicked);
  QComboBox* AddCombo(const char* name, const QStringList& items, std::function<void(int)> chosen);
  QLabel* AddLabel(const char* name, const QString& caption);

  static void Show(QAbstractButton* widget, bool checked, const TControl& control);
  static void Show(QComboBox* widget, const TComboBox& box);
  static void Show(QWidget* widget, const TControl& control);
  static void Show(QLineEdit* widget, const TEdit& edit);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TField {
    QLineEdit* Edit;
    TEdit* Model;
    TUpDownButton* Spin;
    TFieldHooks Hooks;
  };
  void OkClicked();
  void ShowFields();

  std::vector<TField> fields_;
  bool refreshing_ = false;
};

}  // namespace tw
