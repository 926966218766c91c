// The modal progress dialog of a job. It owns the job object (kind, settings copy, flags),
// starts the kind's worker when it opens, shows the worker's progress and status, turns its
// button from "Cancel" into "OK" when the worker finishes, and closes only after that, with
// the modal result 1 (success) or 2 (failure or cancelled).
#pragma once

#include <QDialog>
#include <atomic>
#include <thread>

#include "jobs/Job.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace ostrel::gui {

class CProgressDlg : public QDialog, public JobSink {
    Q_OBJECT
public:
    explicit CProgressDlg(QWidget* parent = nullptr);
    ~CProgressDlg() override;

    // The job: jobKind, settings, keepRunning, running, succeeded, parameters.
    Job& job() { return m_job; }
    const Job& job() const { return m_job; }

    // Replaces the worker of the dialog's kind (tests; the later job kinds).
    void SetWorker(JobWorker worker) { m_worker = worker; }
    // The worker that the dialog starts for a kind when no other was set; nullptr when the
    // kind has no worker in this program yet.
    static JobWorker WorkerOfKind(int32_t kind);

    // The button handler, also reached by Escape: asks the worker to stop while it runs,
    // closes the dialog once it has finished.
    void OnButton();

    // Blocks (while processing events) until the worker thread has returned.
    void WaitForWorker();

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // JobSink, called on the worker thread; applied on the user-interface thread.
    void OnProgress(int position, const std::string& caption) override;
    void OnStatusText(const std::string& text) override;
    void OnFinish(bool ok, const std::string& caption, const std::string& status) override;
    template <typename F>
    void ApplyOnUiThread(F&& apply);

    void StartWorker();

    Job m_job;
    JobWorker m_worker = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_workerReturned{true};
    bool m_started = false;
    bool m_finishShown = false;

    QProgressBar* m_progressBar = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_reason = nullptr;  // why a job failed, shown under the outcome line
    QPushButton* m_button = nullptr;
};

}  // namespace ostrel::gui
