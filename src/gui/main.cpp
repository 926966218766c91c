// The desktop program "ostrel".
#include <QApplication>

#include "app/VEROD_QX_WIN32.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Ostrel");
    QApplication::setOrganizationName("Varnholt");
    ostrel::gui::COstrelApp app;
    if (!app.InitInstance(QApplication::arguments())) return 1;
    return QApplication::exec();
}
