/*
 * Fills a curve-points job from the project settings and one output, runs it to its end in the
 * terminal, and copies the averaged series out of the job's parameters. A preparation failure is
 * printed with the command's name and no job is run.
 */
#include "OutputSeries.h"

#include <iostream>
#include <memory>

#include "TerminalJobRunner.h"

namespace ostrel::cli {

int AverageOutputSeries(const std::string& command, const ProjectSettings& settings,
                        const DailyOutput& output, int x0, int y0, int x1, int y1,
                        std::vector<SeriesPoint>& points) {
    auto job = std::make_unique<Job>();
    job->jobKind = kJobCurvePoints;
    job->settings = settings;
    auto parameters = std::make_unique<CurvePointsParameters>();
    // One is subtracted from each corner because callers give 1-based columns and lines.
    if (auto reason = PrepareCurvePoints(settings, output.outputTemplate, output.typeCode, x0 - 1,
                                         y0 - 1, x1 - 1, y1 - 1, *parameters)) {
        std::cerr << command << ": " << *reason << "\n";
        return 1;
    }
    job->parameters = std::move(parameters);
    TerminalRunOptions run;
    run.out = &std::cerr;  // the series itself may go to standard output
    const int status = RunJobInTerminal(*job, RunCurvePointsThread, run);
    // The series is read back from the job's own parameters after the run; on a nonzero status
    // `points` is left as it was.
    if (status == 0) points = job->ParametersAs<CurvePointsParameters>()->m_fSeries;
    return status;
}

}  // namespace ostrel::cli
