// Tool bar icons of the map-window commands, drawn at run time like the program's others.
#pragma once

#include <QIcon>

namespace ostrel::gui {

QIcon OpenIcon();
QIcon SaveIcon();
QIcon PrintIcon();
QIcon CopyIcon();
QIcon MapDataIcon();
QIcon CursorControlIcon();
QIcon ZoomOutIcon();
QIcon ZoomInIcon();
QIcon IncreaseDecimalIcon();
QIcon DecreaseDecimalIcon();

}  // namespace ostrel::gui
