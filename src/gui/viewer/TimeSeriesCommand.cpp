/*
 * Collects a series of values over the project's days for a rectangle of the map and shows it in a
 * list-graph window held by the caller. It derives the output file template from the document's
 * path, prepares the job parameters, runs the job through a modal progress dialog, and reuses the
 * window while it still exists.
 */
#include "gui/viewer/TimeSeriesCommand.h"

#include <memory>

#include "gui/jobs/ProgressDlg.h"
#include "project/PathRoutines.h"
#include "viewer/Map.h"
#include "viewer/TimeSeries.h"

namespace ostrel::gui {

bool TimeSeries(const ProjectSettings& settings, const SeriesSource& source, int x0, int y0,
                int x1, int y1, QPointer<CListGraphDlg>& window, QWidget* parent) {
    // Refuses without a map, or when the shown day falls outside startDay - 1 .. endDay.
    if (!source.map || source.day < settings.startDay - 1 || source.day > settings.endDay)
        return false;
    // The template comes from the document's path: playback changes the map's own path.
    const std::string outputTemplate = StripNumberSuffix(source.documentPath, source.day);
    auto parameters = std::make_unique<CurvePointsParameters>();
    // A true result from PrepareCurvePoints stops the command here, and the prepared parameters
    // are discarded.
    if (PrepareCurvePoints(settings, outputTemplate, source.map->GetDataType(), x0, y0, x1, y1,
                           *parameters))
        return false;
    std::vector<SeriesPoint> points;
    {
        CProgressDlg progress(parent);
        progress.job().settings = settings;
        progress.job().jobKind = kJobCurvePoints;
        progress.job().parameters = std::move(parameters);
        // Only an exec result of 1 continues; the points are copied out of the job before the
        // dialog is destroyed at the end of the block.
        if (progress.exec() != 1) return false;
        points = progress.job().ParametersAs<CurvePointsParameters>()->m_fSeries;
    }
    // The QPointer is null when no window exists or when it has been deleted; a new window is then
    // created and stored in the caller's pointer.
    if (!window) {
        window = new CListGraphDlg(parent);
        window->show();
    }
    window->ShowSeries(QString::fromStdString(FileNameOfPath(outputTemplate)), points,
                       "Day of Year", QString::fromStdString(source.map->m_strTitle),
                       source.map->GetDecimals());
    window->raise();
    return true;
}

}  // namespace ostrel::gui
