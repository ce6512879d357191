#pragma once
// The state icons of the folder lists, one per folder-list state (0 simple, 1 recursive,
// 2 exclude, 3 inactive, 4 catalogue or archive, 5 inactive catalogue or archive), drawn
// rather than shipped so that they scale with the screen.
#include <QIcon>

namespace tw {

QIcon FolderStateIcon(int state);

}  // namespace tw
