#include "gui/jobs/ProgressDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <chrono>

#include "gui/platform/Icons.h"
#include "climate/ClimateInterpolation.h"
#include "model/ModelRun.h"
#include "scaling/ScalingJob.h"
#include "viewer/AnimationFrames.h"
#include "viewer/TimeSeries.h"

namespace ostrel::gui {

namespace {

int NoWorkerYet(Job& job) {
    job.Fail("this kind of job is not available in this program");
    job.Finish(false);
    return 1;
}

}  // namespace

CProgressDlg::CProgressDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setModal(true);
    setWindowTitle(QString());
    setWindowIcon(ProgramIcon());

    auto* icon = new QLabel(this);
    icon->setPixmap(JobPixmap(32));
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName("progressBar");
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);  // a plain, smooth bar; the caption carries the %
    m_progressBar->setMinimumWidth(440);

    m_status = new QLabel(this);
    m_status->setObjectName("statusText");
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setMinimumHeight(m_status->fontMetrics().height() + 4);

    m_reason = new QLabel(this);
    m_reason->setObjectName("failureReason");
    m_reason->setWordWrap(true);
    m_reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_reason->hide();

    m_button = new QPushButton(tr("Cancel"), this);
    m_button->setObjectName("button");
    m_button->setDefault(true);
    m_button->setAutoDefault(true);
    m_button->setMinimumWidth(96);
    connect(m_button, &QPushButton::clicked, this, &CProgressDlg::OnButton);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(8);
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(m_progressBar, 0, 1);
    layout->addWidget(m_button, 0, 2, 2, 1, Qt::AlignVCenter);
    layout->addWidget(m_status, 1, 1);
    layout->addWidget(m_reason, 2, 1);
    layout->setColumnStretch(1, 1);
    setSizeGripEnabled(false);
    setMinimumWidth(620);
    setFixedHeight(sizeHint().height());

    m_job.SetSink(this);
}

CProgressDlg::~CProgressDlg() {
    if (m_thread.joinable()) {
        // Normally the dialog has seen the worker finish; if it is destroyed earlier the
        // worker is asked to stop and its pending notifications are still served here.
        m_job.RequestStop();
        WaitForWorker();
    }
    m_job.SetSink(nullptr);
}

JobWorker CProgressDlg::WorkerOfKind(int32_t kind) {
    switch (kind) {
        case kJobModelRun: return &RunModelThread;
        case kJobClimate: return &RunClimateThread;
        case kJobCurvePoints: return &RunCurvePointsThread;
        case kJobAnimationFrames: return &RunAnimationFramesThread;
        case kJobScaling: return &RunScalingThread;
        default: return nullptr;
    }
}

void CProgressDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_started) StartWorker();
}

void CProgressDlg::StartWorker() {
    m_started = true;
    JobWorker worker = m_worker ? m_worker : WorkerOfKind(m_job.jobKind);
    if (!worker) worker = &NoWorkerYet;
    m_job.Begin();
    m_workerReturned = false;
    m_thread = std::thread([this, worker] {
        worker(m_job);
        // A worker that returned without ending its job still ends it, so that the dialog
        // can always be closed.
        m_job.Finish(false);
        m_workerReturned = true;
    });
}

void CProgressDlg::WaitForWorker() {
    while (!m_workerReturned.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (m_thread.joinable()) m_thread.join();
}

template <typename F>
void CProgressDlg::ApplyOnUiThread(F&& apply) {
    if (QThread::currentThread() == thread()) {
        apply();
        return;
    }
    // The worker waits until the user-interface thread has applied the change, as with a
    // synchronous window message.
    QMetaObject::invokeMethod(this, std::forward<F>(apply), Qt::BlockingQueuedConnection);
}

void CProgressDlg::OnProgress(int position, const std::string& caption) {
    ApplyOnUiThread([this, position, caption] {
        m_progressBar->setValue(position);
        if (!caption.empty()) setWindowTitle(QString::fromStdString(caption));
    });
}

void CProgressDlg::OnStatusText(const std::string& text) {
    ApplyOnUiThread([this, text] { m_status->setText(QString::fromStdString(text)); });
}

void CProgressDlg::OnFinish(bool ok, const std::string& caption, const std::string& status) {
    const std::string reason = ok ? std::string() : m_job.FailureReason();
    ApplyOnUiThread([this, caption, status, reason] {
        m_progressBar->setValue(100);
        m_button->setText(tr("OK"));
        setWindowTitle(QString::fromStdString(caption));
        m_status->setText(QString::fromStdString(status));
        // The outcome line stays as it is; below it the reason says what failed (which
        // file, which step), so that the user learns what to do next.
        m_status->setToolTip(QString::fromStdString(reason));
        if (!reason.empty()) {
            m_reason->setText(QString::fromStdString(reason));
            m_reason->show();
            layout()->activate();
            setFixedHeight(sizeHint().height());
        }
        m_finishShown = true;
    });
}

void CProgressDlg::OnButton() {
    if (!m_finishShown) {
        m_job.RequestStop();
        return;
    }
    done(m_job.succeeded.load() == 1 ? 1 : 2);
}

void CProgressDlg::done(int result) {
    // The dialog never closes while its worker may still use it.
    if (m_started && !m_finishShown) return;
    if (m_thread.joinable()) WaitForWorker();
    QDialog::done(result);
}

void CProgressDlg::reject() { OnButton(); }

void CProgressDlg::closeEvent(QCloseEvent* event) {
    // There is no close box; a close request from the window manager acts as the button
    // only once the job has finished.
    event->ignore();
    if (m_finishShown) OnButton();
}

}  // namespace ostrel::gui
