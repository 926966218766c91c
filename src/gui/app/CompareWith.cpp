// "Compare With..." on a map window: the same output and day of another project, taken
// from this window's map (this minus the chosen one, as "ostrel-cli compare CHOSEN THIS"
// gives it), shown in a new map window coloured blue below 0, white at 0 and red above.
#include <QFileInfo>
#include <QSettings>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "gui/app/MainFrame.h"
#include "gui/app/OstrelApp.h"
#include "gui/platform/Platform.h"
#include "gui/viewer/OstrelChildFrame.h"
#include "gui/viewer/OstrelDoc.h"
#include "gui/viewer/OstrelView.h"
#include "jobs/JobSettingsCheck.h"
#include "project/TargetFile.h"
#include "viewer/DivergingColors.h"
#include "viewer/RunComparison.h"
#include "viewer/SessionTempDirectory.h"

namespace ostrel::gui {

namespace {

// A fresh directory of its own in the session's private directory: every comparison gets
// its own raster, so two of them never share a window or a file.
std::string FreshDifferenceDirectory() {
    const std::string session = SessionTempDirectory();
    if (session.empty()) return {};
    for (int n = 1; n < 100000; ++n) {
        const std::string directory = session + "difference" + std::to_string(n);
        std::error_code ec;
        if (std::filesystem::create_directory(directory, ec)) return directory + "/";
        if (ec) return {};
    }
    return {};
}

}  // namespace

void COstrelApp::OnCompareWith() {
    COstrelChildFrame* frame = ActiveChildFrame();
    COstrelDoc* doc = frame ? frame->GetDocument() : nullptr;
    if (!doc) return;
    const auto warn = [this](const QString& text) {
        CurrentPlatform().MessageBox(m_pMainFrame, text, kProgramTitle, Buttons::Ok, Icon::Warning);
    };
    const std::string thisMap = doc->GetPathName().toStdString();
    const QString mapName = QFileInfo(doc->GetPathName()).fileName();
    const std::optional<ComparedOutput> output =
        m_state.defined ? FindOutputOfPath(m_settings, thisMap, doc->m_nDay) : std::nullopt;
    if (!output) {
        warn(
            "Compare With... compares an output map of the current project with the same "
            "map of another project; " +
            mapName + " is no output map of the current project.");
        return;
    }
    const std::optional<QString> chosen = CurrentPlatform().GetOpenFileName(
        m_pMainFrame, "Compare With", {"Ostrel Project Settings File (*.qxps)", "*.qxps"});
    if (!chosen) return;
    ProjectSettings other;
    std::memset(static_cast<void*>(&other), 0, sizeof other);
    if (!ReadSettingsFile(chosen->toStdString(), other)) {
        warn("Error Reading Ostrel Project Settings File.\n\n" + *chosen);
        return;
    }
    if (auto reason = CheckJobRecordValues(other)) {
        warn(*chosen + ": " + QString::fromStdString(*reason));
        return;
    }
    const QString thisProject = m_strSettingsPath.empty()
                                    ? QString("the current project")
                                    : QString::fromStdString(m_strSettingsPath);
    if (auto mismatch =
            GridMismatch(other, chosen->toStdString(), m_settings, thisProject.toStdString())) {
        warn("Cannot compare: " + QString::fromStdString(*mismatch) + ".");
        return;
    }

    // This window's map is B, the chosen project's is A.
    const int type = OutputTypeCode(output->slot, output->kind);
    const std::string otherMap = OutputMapPath(other, output->slot, output->kind, output->day);
    MapDifference difference;
    if (auto failed = DifferenceOfMaps(other, otherMap, thisMap, type, difference)) {
        warn("Cannot compare: " + QString::fromStdString(*failed) + ".");
        return;
    }
    const std::string directory = FreshDifferenceDirectory();
    const std::string raster =
        directory + QFileInfo(mapName).completeBaseName().toStdString() + "-difference.bin";
    std::optional<std::string> failed =
        directory.empty()
            ? std::optional<std::string>("cannot create a private temporary directory")
            : WriteTargetFile(raster, DifferenceBytes(difference.values, type));
    if (failed) {
        warn("Cannot compare: " + QString::fromStdString(*failed) + ".");
        return;
    }

    const OutputMapCommand* command = FindOutputMapCommand(output->slot, output->kind);
    const int decimals =
        DifferenceMapDecimals(output->slot, output->kind, std::fabs(difference.largest));
    const QString title = QString("%1 minus %2").arg(thisProject, *chosen);
    MapOpenRequest request;
    request.pixels = m_settings.pixels;
    request.lines = m_settings.lines;
    request.typeCode = type;
    request.decimals = decimals;
    request.title = QString::fromLatin1(command ? command->title : "") + " difference";
    // The difference lives in the private directory and goes with the program: it stays out
    // of the recent files.
    const QStringList recent = m_recentFiles;
    COstrelChildFrame* opened = OpenDocumentFile(QString::fromStdString(raster), &request);
    if (m_recentFiles != recent) {
        m_recentFiles = recent;
        if (!recent.isEmpty())
            AddToRecentFileList(recent.front());
        else
            CurrentPlatform().UserSettings().remove("Recent File List/File1");
    }
    if (!opened) return;
    CMap& map = opened->GetDocument()->m_map;
    if (!ApplyDivergingColors(map))
        warn("The difference map keeps its usual colours: " +
             QString::fromStdString(map.GetErrorReason()));
    opened->setWindowTitle(mapName + ": " + title);
    opened->GetActiveView()->Repaint();
    m_pMainFrame->UpdateCommandUI();
}

}  // namespace ostrel::gui
