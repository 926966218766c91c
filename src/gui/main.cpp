// The desktop program "ostrel".
#include <QApplication>

#include "app/VEROD_QX_WIN32.h"
#include "platform/Platform.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Ostrel");
    QApplication::setOrganizationName("Varnholt");
    ostrel::gui::InstallProgramStyle();
    ostrel::gui::COstrelApp app;
    if (!app.InitInstance(QApplication::arguments())) return 1;
    return QApplication::exec();
}
