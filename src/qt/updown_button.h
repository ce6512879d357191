#pragma once
// The small pair of arrow buttons beside a number field: each press (repeated while held)
// steps the field up or down; the model decides by how much.
#include <QWidget>

class QToolButton;

namespace tw {

class TUpDownButton : public QWidget {
  Q_OBJECT
 public:
  explicit TUpDownButton(QWidget* parent = nullptr);

 signals:
  void Stepped(bool up);

 private:
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
};

}  // namespace tw
