/*
 * Runs the animation command. It checks the day, builds the frame job's parameters, and runs the
 * job behind a modal progress dialog. It then hands the frame files to the animation dialog,
 * creating and showing that dialog when none exists.
 */
#include "gui/viewer/AnimationCommand.h"

#include <memory>

#include "gui/jobs/ProgressDlg.h"
#include "project/PathRoutines.h"
#include "viewer/Map.h"
#include "viewer/SessionTempDirectory.h"
#include "viewer/TimeSeries.h"

namespace ostrel::gui {

bool RunAnimation(const ProjectSettings& settings, CMap* map, QWidget* frame,
                  const std::string& documentPath, int day, QPointer<CAnimationDlg>& dialog,
                  QWidget* parent) {
    // The day before the first simulated day is accepted, so with startDay 1, days 0 through
    // endDay pass.
    if (!map || !frame || day < settings.startDay - 1 || day > settings.endDay) return false;
    const std::string outputTemplate = StripNumberSuffix(documentPath, day);
    // Playback must not read frame files while the job rewrites them.
    if (dialog) dialog->StopPlayback();
    auto parameters = std::make_unique<AnimationFramesParameters>();
    parameters->m_szFrameTemplate = outputTemplate;
    parameters->m_szFrameDir = SessionTempDirectory();
    parameters->m_nFrameFirstDay = SeriesFirstDay(settings, outputTemplate);
    parameters->m_nFrameLastDay = settings.endDay;
    parameters->m_pFrameMap = map;
    // The first frame day is read here because the parameters are moved into the job below.
    const int first = parameters->m_nFrameFirstDay;
    std::vector<AnimationFrame> frames;
    {
        CProgressDlg progress(parent);
        progress.job().settings = settings;
        progress.job().jobKind = kJobAnimationFrames;
        progress.job().parameters = std::move(parameters);
        // An exec result other than 1 returns before the animation dialog is touched.
        if (progress.exec() != 1) return false;
        frames = progress.job().ParametersAs<AnimationFramesParameters>()->m_szFrameFiles;
    }
    // The QPointer is null when no dialog was made or the previous one was deleted after closing,
    // so a new one is created.
    if (!dialog) {
        dialog = new CAnimationDlg(parent);
        dialog->show();
    }
    return dialog->Start(first, settings.endDay, map, frame, outputTemplate, day, frames);
}

}  // namespace ostrel::gui
