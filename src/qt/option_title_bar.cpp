/*
 * Builds an option page's title label: a centred bold caption, 33 pixels high, in a plain box
 * frame, with the palette's dark colour as background and its light colour as text.
 */
#include "qt/option_title_bar.h"

#include <QFont>
#include <QPalette>

namespace tw {

QLabel* MakeOptionTitleBar(const QString& caption, const char* name, QWidget* parent) {
  auto* title = new QLabel(caption, parent);
  title->setObjectName(name);
  title->setAlignment(Qt::AlignCenter);
  title->setFixedHeight(33);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  title->setAutoFillBackground(true);
  QPalette palette = title->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Dark));
  palette.setColor(QPalette::WindowText, palette.color(QPalette::Light));
  title->setPalette(palette);
  title->setFrameStyle(QFrame::Box | QFrame::Plain);
  return title;
}

}  // namespace tw
