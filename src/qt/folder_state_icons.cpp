/*
 * Draws the folder-list state icons in code rather than loading image files. FolderStateIcon
 * clamps the state and asks Draw for a 1x and a 2x pixmap, so Qt can pick the sharper one for the
 * screen. Draw paints in a 16 x 16 logical box whatever the scale, using DrawFolder or DrawArchive
 * with the shared colours. States 0 to 3 are folders, 4 is a blue archive, and 5 falls to the
 * default grey archive.
 */
#include "qt/folder_state_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tw {

namespace {

const QColor kFolder(0xE8, 0xB4, 0x3A);
const QColor kFolderEdge(0x9A, 0x6C, 0x10);
const QColor kGrey(0xB8, 0xB8, 0xB8);
const QColor kGreyEdge(0x80, 0x80, 0x80);

// A folder in a 16 x 16 box, shifted by (dx, dy).
void DrawFolder(QPainter& p, qreal dx, qreal dy, const QColor& fill, const QColor& edge) {
  QPainterPath path;
  path.moveTo(1 + dx, 4 + dy);
  path.lineTo(6 + dx, 4 + dy);
  path.lineTo(7.5 + dx, 5.5 + dy);
  path.lineTo(14 + dx, 5.5 + dy);
  path.lineTo(14 + dx, 13 + dy);
  path.lineTo(1 + dx, 13 + dy);
  path.closeSubpath();
  p.setPen(QPen(edge, 1));
  p.setBrush(fill);
  p.drawPath(path);
}

// An archive: a box with a zipper down its middle.
void DrawArchive(QPainter& p, const QColor& fill, const QColor& edge) {
  p.setPen(QPen(edge, 1));
  p.setBrush(fill);
  p.drawRect(QRectF(2.5, 1.5, 11, 13));
  p.setPen(QPen(edge, 1));
  // Draws the zipper teeth at y 3, 5, 7, 9 and 11, five in all. The half-pixel offset puts the
  // 1-pixel pen on pixel centres at scale 1.
  for (int y = 3; y <= 12; y += 2) p.drawLine(QPointF(7, y + 0.5), QPointF(9, y + 0.5));
}

QPixmap Draw(int state, int scale) {
  // For scale 2 this makes a 32 x 32 pixmap with a device pixel ratio of 2, so the drawing
  // coordinates below stay in 16-unit space.
  QPixmap pixmap(16 * scale, 16 * scale);
  pixmap.setDevicePixelRatio(scale);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (state) {
    case 0:
      DrawFolder(p, 0, 0, kFolder, kFolderEdge);
      break;
    case 1:
      // A folder with another behind it: the subfolders come along.
      DrawFolder(p, 1, -2.5, kFolder.lighter(115), kFolderEdge);
      DrawFolder(p, -0.5, 1, kFolder, kFolderEdge);
      break;
    case 2:
      DrawFolder(p, 0, 0, kFolder, kFolderEdge);
      p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 2.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(4.5, 5.5), QPointF(11.5, 12.5));
      p.drawLine(QPointF(11.5, 5.5), QPointF(4.5, 12.5));
      break;
    case 3:
      DrawFolder(p, 0, 0, kGrey, kGreyEdge);
      break;
    case 4:
      DrawArchive(p, QColor(0x6F, 0x9F, 0xD8), QColor(0x2B, 0x55, 0x8A));
      break;
    default:
      DrawArchive(p, kGrey, kGreyEdge);
      break;
  }
  return pixmap;
}

}  // namespace

QIcon FolderStateIcon(int state) {
  // A state outside 0..5 falls back to the plain folder. For example, 7 or -1 draws state 0.
  const int index = state >= 0 && state < 6 ? state : 0;
  QIcon icon;
  icon.addPixmap(Draw(index, 1));
  icon.addPixmap(Draw(index, 2));
  return icon;
}

}  // namespace tw
