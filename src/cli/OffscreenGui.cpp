#include "OffscreenGui.h"

#include <cstdio>

namespace ostrel::cli {

OffscreenGui::OffscreenGui() {
    if (QGuiApplication::instance()) return;
    // The window system's start-up notes (run-time directory and the like) are of no concern
    // to a command that only draws into a file.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    });
    static int argc = 3;
    static char arg0[] = "ostrel-cli", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    m_app = std::make_unique<QGuiApplication>(argc, argv);
}

OffscreenGui::~OffscreenGui() = default;

}  // namespace ostrel::cli
