// Text drawn into an image needs the font database of a GUI application. A command that only
// draws into a file makes a window-less one for as long as it draws, unless the program has
// one already.
#pragma once

#include <QGuiApplication>

#include <memory>

namespace ostrel::cli {

class OffscreenGui {
public:
    OffscreenGui();
    ~OffscreenGui();
    OffscreenGui(const OffscreenGui&) = delete;
    OffscreenGui& operator=(const OffscreenGui&) = delete;

private:
    std::unique_ptr<QGuiApplication> m_app;
};

}  // namespace ostrel::cli
