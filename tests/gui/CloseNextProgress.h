// Presses "OK" on the next progress dialog once its job has finished, for tests that start a
// job from the desktop and wait for its modal progress window.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "gui/jobs/ProgressDlg.h"

namespace ostrel::gui::test {

inline void CloseNextProgress() {
    auto* timer = new QTimer;
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto* progress = qobject_cast<CProgressDlg*>(QApplication::activeModalWidget());
        if (!progress || !progress->isVisible()) return;
        auto* button = progress->findChild<QPushButton*>("button");
        if (button->text() != "OK") return;
        timer->stop();
        timer->deleteLater();
        button->click();
    });
    timer->start();
}

}  // namespace ostrel::gui::test
