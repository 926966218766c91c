// The desktop program "ostrel".
#include <QApplication>

#include "gui/app/OstrelApp.h"
#include "gui/platform/Platform.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Ostrel");
    QApplication::setOrganizationName("Varnholt");
    // Ties the windows to the installed desktop entry (its icon and name).
    QGuiApplication::setDesktopFileName("ostrel");
    ostrel::gui::InstallProgramStyle();
    ostrel::gui::COstrelApp app;
    if (!app.InitInstance(QApplication::arguments())) return 1;
    return QApplication::exec();
}
