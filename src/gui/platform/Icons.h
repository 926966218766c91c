// The program's icons, drawn at run time so that no image files have to be shipped.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace ostrel::gui {

QPixmap ProgramPixmap(int size);       // the program icon: a watershed under a leaf
QIcon ProgramIcon();
QIcon ProjectSettingsIcon();            // tool bar: "Project Settings"
QIcon AboutIcon();                      // tool bar: "About"
QIcon UnassignedIcon();                 // tool bar: the last button, which no command serves
QIcon ClimateIcon();                    // Run menu: climate interpolation
QIcon ModelRunIcon();                   // Run menu: model run
QPixmap JobPixmap(int size);            // the progress dialog's icon

}  // namespace ostrel::gui
