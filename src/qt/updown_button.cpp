/*
 * A vertical pair of auto-repeating arrow buttons that turns each click into a Stepped signal,
 * true for up and false for down; the receiver decides the step size.
 */
#include "qt/updown_button.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace tw {

namespace {

QToolButton* ArrowButton(QWidget* parent, Qt::ArrowType arrow, const char* name) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setArrowType(arrow);
  button->setAutoRepeat(true);
  // NoFocus leaves keyboard focus in the number field while the arrows are clicked.
  button->setFocusPolicy(Qt::NoFocus);
  // The width is fixed at 16, and the buttons split whatever height the layout gives them.
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  button->setFixedWidth(16);
  button->setIconSize(QSize(7, 7));
  return button;
}

}  // namespace

TUpDownButton::TUpDownButton(QWidget* parent) : QWidget(parent) {
  up_ = ArrowButton(this, Qt::UpArrow, "Up");
  down_ = ArrowButton(this, Qt::DownArrow, "Down");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(up_);
  layout->addWidget(down_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  connect(up_, &QToolButton::clicked, this, [this] { emit Stepped(true); });
  connect(down_, &QToolButton::clicked, this, [this] { emit Stepped(false); });
}

}  // namespace tw
