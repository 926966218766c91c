// Runs a piece of a test inside the next modal loop: the script starts only once the loop
// is running (not while the dialog is still being shown), so that closing the dialog from
// the script always ends that loop.
#pragma once

#include <QList>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

namespace ostrel::gui::test {

// Scripts still waiting for their modal loop.
inline QList<QPointer<QTimer>>& PendingModalScripts() {
    static QList<QPointer<QTimer>> pending;
    return pending;
}

// Drops the scripts whose dialog never came (run after each test), so that none of them
// answers a dialog of a later test.
inline void CancelPendingModalScripts() {
    for (const QPointer<QTimer>& timer : PendingModalScripts()) delete timer.data();
    PendingModalScripts().clear();
}

inline void WhenModal(std::function<void()> script, int depth = 1) {
    auto* timer = new QTimer;
    PendingModalScripts().append(timer);
    timer->setInterval(2);
    auto shared = std::make_shared<std::function<void()>>(std::move(script));
    QObject::connect(timer, &QTimer::timeout, [timer, shared, depth] {
        if (QThread::currentThread()->loopLevel() < depth) return;
        timer->stop();
        timer->deleteLater();
        (*shared)();
    });
    timer->start();
}

}  // namespace ostrel::gui::test
