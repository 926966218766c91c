// The application's map-window side: opening documents (by hand, from the command line, the
// recent-file list and the map commands), the active map window, the recent files, and the
// modeless tool windows that follow the active map.
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>

#include "gui/app/DayFileMarks.h"
#include "gui/app/MainFrame.h"
#include "gui/app/MapCommands.h"
#include "gui/app/OstrelApp.h"
#include "gui/viewer/AnimationDlg.h"
#include "gui/viewer/AreaSelectDlg.h"
#include "gui/platform/Platform.h"
#include "gui/viewer/ColorTableDlg.h"
#include "gui/viewer/CursorControlDlg.h"
#include "gui/viewer/MapDataWnd.h"
#include "gui/viewer/MapSession.h"
#include "gui/viewer/OstrelChildFrame.h"
#include "gui/viewer/OstrelDoc.h"
#include "gui/viewer/OstrelView.h"
#include "gui/viewer/SelectSimDayDlg.h"
#include "project/RasterConventions.h"

namespace ostrel::gui {

namespace {

// When both files exist, compares canonical paths, so links and "." or ".." segments match.
// Otherwise it falls back to absolute paths, because Qt's canonical path is empty for a missing
// file.
bool SameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

}  // namespace

// Keeps only the MDI sub-windows that are map child frames, in the area's order; the list is empty
// while there is no main frame.
QList<COstrelChildFrame*> COstrelApp::ChildFrames() const {
    QList<COstrelChildFrame*> frames;
    if (!m_pMainFrame) return frames;
    for (QMdiSubWindow* window : m_pMainFrame->mdiArea()->subWindowList())
        if (auto* frame = qobject_cast<COstrelChildFrame*>(window)) frames << frame;
    return frames;
}

// Prefers the MDI area's current sub-window. When that is null or not a map frame, falls back to
// the frame recorded by OnChildFrameActivated, which OnChildFrameClosing clears.
COstrelChildFrame* COstrelApp::ActiveChildFrame() const {
    if (!m_pMainFrame) return nullptr;
    if (auto* frame = qobject_cast<COstrelChildFrame*>(m_pMainFrame->mdiArea()->currentSubWindow()))
        return frame;
    return m_pLastActiveFrame.data();
}

COstrelView* COstrelApp::ActiveView() const {
    COstrelChildFrame* frame = ActiveChildFrame();
    return frame ? frame->GetActiveView() : nullptr;
}

COstrelDoc* COstrelApp::ActiveDocument() const {
    COstrelChildFrame* frame = ActiveChildFrame();
    return frame ? frame->GetDocument() : nullptr;
}

// Needs m_pMainFrame to exist. Example: with a viewport of 800x600, a frame width of 4 and a title
// height of 20, the result is 800-8-12=780 by 600-30-8-12=550. The result is never below 1x1.
QSize COstrelApp::AvailableSizeForNewWindow() const {
    // The client area a new map window gets: the whole area of the main window less the
    // child frame's title bar and borders.
    QMdiArea* area = m_pMainFrame->mdiArea();
    QSize size = area->viewport()->size();
    // Before the area is laid out, its viewport can be tiny, so the whole area's size is used
    // instead.
    if (size.width() < 50 || size.height() < 50) size = area->size();
    const int frameWidth = area->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int titleHeight = area->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // Styles draw title bars taller than their metric says: keep a margin.
    return {std::max(1, size.width() - 2 * frameWidth - 12),
            std::max(1, size.height() - titleHeight * 3 / 2 - 2 * frameWidth - 12)};
}

// Returns the frame showing `path`, or null on failure. A file that is already open is only
// activated, and in that case `request` is ignored.
COstrelChildFrame* COstrelApp::OpenDocumentFile(const QString& path,
                                                const MapOpenRequest* request) {
    if (!m_pMainFrame || path.isEmpty()) return nullptr;
    for (COstrelChildFrame* frame : ChildFrames()) {
        if (SameFile(frame->GetDocument()->GetPathName(), path)) {
            m_pMainFrame->mdiArea()->setActiveSubWindow(frame);
            return frame;
        }
    }
    // A file that cannot be read is reported before its structure is asked for.
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        CurrentPlatform().MessageBox(m_pMainFrame,
                                     "Could not open new file!\n\n" + path +
                                         (info.exists() ? " is not a readable file."
                                                        : " does not exist."),
                                     kProgramTitle, Buttons::Ok, Icon::Warning);
        return nullptr;
    }
    QSize avail = AvailableSizeForNewWindow();
    // Files opened with a request (map commands, recent files) get the size remembered from the
    // first activated frame, so they open at a consistent size; the size is reset when the last
    // window closes.
    if (request && !m_rememberedAvail.isEmpty()) avail = m_rememberedAvail;

    auto document = std::make_unique<COstrelDoc>();
    document->m_map.SetNoDataAsBackground(m_bNoDataBackground, NoDataBackgroundColor());
    const QString absolutePath = info.absoluteFilePath();
    const auto remembered = m_recentStructures.constFind(absolutePath);
    // The proposed layout is built from the layout remembered for this file, the project settings
    // when a project is defined, and the last structure the user entered.
    const RawFileLayout proposed = ProposedStructure(
        path, remembered != m_recentStructures.cend() ? &remembered->layout : nullptr,
        m_state.defined ? &m_settings : nullptr, m_lastStructure);
    if (!document->OnOpenDocument(path, avail.width(), avail.height(), request, m_pMainFrame,
                                  proposed))
        return nullptr;
    // Only a structure the user was asked for becomes the new default, and it is synced so a later
    // session proposes it.
    if (document->StructureWasAsked()) {
        m_lastStructure = document->Layout();
        QSettings& settings = CurrentPlatform().UserSettings();
        WriteStructure(settings, "Raw File/Last Structure", {m_lastStructure, QString(), -1});
        settings.sync();
    }
    COstrelDoc* doc = document.get();
    auto* frame = new COstrelChildFrame(std::move(document));
    frame->setWindowTitle(QString::fromStdString(doc->m_map.m_strName));
    frame->setWindowIcon(m_pMainFrame->windowIcon());
    QMdiArea* area = m_pMainFrame->mdiArea();
    // New windows cascade from the top-left corner, as far as the area leaves room.
    const int step = area->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2;
    const int index = static_cast<int>(ChildFrames().size()) % 8;
    area->addSubWindow(frame);
    // The view is initialized once its frame is in the area, before the frame is sized and shown.
    frame->GetActiveView()->OnInitialUpdate();
    frame->resize(area->viewport()->size());
    frame->show();
    const QPoint corner(index * step, index * step);
    // The room left below and to the right of the corner, never less than 120x120, bounds the
    // window's final size.
    const QSize room = area->viewport()->size() - QSize(corner.x(), corner.y());
    frame->move(corner);
    frame->ShrinkToFit(room.expandedTo(QSize(120, 120)));
    FollowSession(frame);
    m_pMainFrame->mdiArea()->setActiveSubWindow(frame);
    frame->GetActiveView()->setFocus();
    // Recorded with no day (-1). OnMapCommand and OpenRecentFile store the day afterwards for
    // daily maps.
    m_recentStructures.insert(absolutePath,
                              {doc->Layout(), request ? request->title : QString(), -1});
    AddToRecentFileList(absolutePath);
    m_pMainFrame->UpdateCommandUI();
    return frame;
}

// An index outside the list gives null. A file with no remembered structure is opened as if by
// hand, which may ask for its layout.
COstrelChildFrame* COstrelApp::OpenRecentFile(int index) {
    if (index < 0 || index >= m_recentFiles.size()) return nullptr;
    const QString path = m_recentFiles[index];
    const auto kept = m_recentStructures.constFind(path);
    if (kept == m_recentStructures.cend()) return OpenDocumentFile(path);
    // Reopened as it was opened last: no question, same precision, title, fill and day.
    const RememberedStructure structure = *kept;
    const RawFileLayout& l = structure.layout;
    MapOpenRequest request;
    request.pixels = l.pixels;
    request.lines = l.lines;
    request.typeCode = l.typeCode;
    request.decimals = l.decimals;
    request.title = structure.title;
    request.noData = l.noData;
    request.headerBytes = l.headerBytes;
    COstrelChildFrame* frame = OpenDocumentFile(path, &request);
    // OpenDocumentFile has just replaced the entry with day -1, so the remembered day is written
    // back here.
    if (frame && structure.day != -1) {
        frame->GetDocument()->m_nDay = structure.day;
        RememberRecentStructure(path, structure);
        m_pMainFrame->UpdateCommandUI();
    }
    return frame;
}

// Keys are absolute paths, the same form AddToRecentFileList stores, so the cleanup there finds
// them.
void COstrelApp::RememberRecentStructure(const QString& path, const RememberedStructure& structure) {
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    m_recentStructures.insert(absolutePath, structure);
    SaveRecentFiles();
}

// A cancelled dialog opens nothing.
void COstrelApp::OnFileOpen() {
    const std::optional<QString> path = CurrentPlatform().GetOpenFileName(
        m_pMainFrame, "Open", {"All Files (*.*)", "*.*"});
    if (path) OpenDocumentFile(*path);
}

// Does nothing without an active map; a failed Serialize is reported as a failure to save the
// colour file.
void COstrelApp::OnFileSave() {
    COstrelDoc* doc = ActiveDocument();
    if (!doc) return;
    if (!doc->Serialize())
        CurrentPlatform().MessageBox(m_pMainFrame, "Could not save the map's color file.",
                                     kProgramTitle, Buttons::Ok, Icon::Warning);
}

// Moves `path` to the front without duplicates and trims the list to kRecentFileCount. Paths are
// compared as exact strings.
void COstrelApp::AddToRecentFileList(const QString& path) {
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentFileCount) m_recentFiles.removeLast();
    // Structures of files that left the list are forgotten.
    for (auto it = m_recentStructures.begin(); it != m_recentStructures.end();)
        it = m_recentFiles.contains(it.key()) ? std::next(it) : m_recentStructures.erase(it);
    SaveRecentFiles();
}

// ---------------------------------------------------------------- map commands

bool COstrelApp::IsInputFileValid(CommandId id) const {
    // False when no project is defined or the command has no path. Otherwise the file is checked
    // against the project's lines and pixels.
    if (!m_state.defined) return false;
    const std::string path = MapCommandPath(m_settings, id, 0);
    return !path.empty() && IsValidRasterFile(path, m_settings.lines, m_settings.pixels, 4);
}

// Returns false for an id that opens no map, a cancelled day choice, a missing day file or a
// failed open.
bool COstrelApp::OnMapCommand(CommandId id, int day) {
    MapCommandInfo info;
    if (!FindMapCommand(id, info)) return false;
    // A negative day means "ask". Each day from the first to the last marked day is listed with
    // whether its file exists and the reason why not.
    if (info.kind == MapCommandKind::Day && day < 0) {
        const DayFileMarks marks = MarkDayFiles(m_settings, id);
        DayListMarks listed;
        listed.status = DayFilesStatus(marks);
        for (int d = marks.firstDay; d <= marks.lastDay; ++d) {
            listed.hasFile.push_back(marks.State(d) == DayFileState::HasFile);
            listed.reasons.push_back(DayFileReason(marks, d));
        }
        const std::optional<int> chosen =
            CSelectSimDayDlg::Ask(m_settings.startDay, m_settings.endDay, m_pMainFrame, &listed);
        if (!chosen) return false;
        day = *chosen;
    }
    // Negative days are clamped to 0; input and static paths ignore the day.
    const QString path =
        QString::fromStdString(MapCommandPath(m_settings, id, std::max(0, day)));
    // A day without a file: say why there is none (retention, an incomplete run).
    if (info.kind == MapCommandKind::Day && !path.isEmpty() && !QFileInfo(path).isFile()) {
        const DayFileMarks marks = MarkDayFiles(m_settings, id);
        CurrentPlatform().MessageBox(m_pMainFrame,
                                     "Could not open new file!\n\n" + path + " does not exist.\n" +
                                         DayFileReason(marks, day),
                                     kProgramTitle, Buttons::Ok, Icon::Warning);
        return false;
    }
    MapOpenRequest request;
    request.pixels = m_settings.pixels;
    request.lines = m_settings.lines;
    request.typeCode = info.typeCode;
    request.decimals = info.decimals;
    request.title = info.title;
    // Input commands get no fill value, name or units, since those lookups return nothing for
    // them.
    request.noData = MapCommandNoData(m_settings, id);
    if (const std::optional<OutputDescription> described = MapCommandDescription(m_settings, id)) {
        request.outputName = QString::fromStdString(described->longName);
        request.units = QString::fromStdString(described->units);
    }
    // An empty path, such as an input left unset in the settings, is reported here because
    // OpenDocumentFile would return null silently.
    COstrelChildFrame* frame = path.isEmpty() ? nullptr : OpenDocumentFile(path, &request);
    if (path.isEmpty())
        CurrentPlatform().MessageBox(m_pMainFrame, "Could not open new file!", kProgramTitle,
                                     Buttons::Ok, Icon::Warning);
    if (!frame) return false;
    if (info.kind == MapCommandKind::Day) {
        COstrelDoc* doc = frame->GetDocument();
        // A window whose day already equals this day counts as one that was already open, and is
        // not offered colours again.
        const bool reopened = doc->m_nDay == day;  // the window was open already
        doc->m_nDay = day;
        // The command id stored here is the key OfferPreviousDayColours and OnChildFrameClosing
        // use to match days of the same output.
        doc->m_nMapCommand = static_cast<int32_t>(id);
        RememberRecentStructure(path, {doc->Layout(), info.title, day});
        if (!reopened) OfferPreviousDayColours(frame, id);
    }
    m_pMainFrame->UpdateCommandUI();
    return true;
}

// ---------------------------------------------------------------- tool windows

void COstrelApp::FollowSession(COstrelChildFrame* frame) {
    // The frame's session drives the app: closing updates the day-colour memory and the tool
    // windows, a map data request turns the data window on and fills it, and a cursor request
    // retargets the cursor control.
    CMapSession& session = frame->Session();
    connect(&session, &CMapSession::Closing, this, [this, frame] { OnChildFrameClosing(frame); });
    connect(&session, &CMapSession::MapDataRequested, this, [this] {
        SetMapDataOn(true);
        UpdateMapData();
    });
    connect(&session, &CMapSession::CursorControlRequested, this,
            &COstrelApp::UpdateCursorControl);
}

void COstrelApp::OnColorTable() {
    COstrelChildFrame* frame = ActiveChildFrame();
    if (!frame) return;
    // The colour table changes the map's image: an animation of it ends first.
    emit frame->Session().AnimationMustEnd();
    if (!m_pColorTableDlg) {
        m_pColorTableDlg = new CColorTableDlg(m_pMainFrame);
        ForgetWhenGone(m_pColorTableDlg, m_pColorTableDlg);
        connect(m_pColorTableDlg, &CColorTableDlg::Closed, this,
                [this] { m_pColorTableDlg = nullptr; });
        m_pColorTableDlg->show();
    }
    // If the dialog cannot take the frame, it is deleted; the command UI is refreshed either way.
    if (!m_pColorTableDlg->SetTarget(frame)) {
        CurrentPlatform().MessageBox(
            m_pMainFrame,
            "Encountered errors with color management. Color management window has to close.",
            kProgramTitle, Buttons::Ok, Icon::Warning);
        delete m_pColorTableDlg;  // clears the pointer
    }
    m_pMainFrame->UpdateCommandUI();
}

// Does nothing without an active view or while map data is off. The window is created lazily; if
// creation fails it is deleted and the pointer stays null, so the next call tries again.
void COstrelApp::UpdateMapData() {
    COstrelView* view = ActiveView();
    if (!view || !m_bMapDataOn) return;
    CMap& map = view->GetDocument()->m_map;
    if (!m_pMapDataWnd) {
        auto* window = new CMapDataWnd(m_pMainFrame);
        if (!window->Create(&map)) {
            delete window;
            CurrentPlatform().MessageBox(m_pMainFrame, "Could not retrieve point data!",
                                         kProgramTitle, Buttons::Ok, Icon::Warning);
            return;
        }
        m_pMapDataWnd = window;
        ForgetWhenGone(m_pMapDataWnd, m_pMapDataWnd);
        // Closing the window also switches map data off, so later activations do not reopen it.
        connect(window, &CMapDataWnd::Closed, this, [this] {
            m_pMapDataWnd = nullptr;
            SetMapDataOn(false);
        });
        window->show();
    }
    if (!m_pMapDataWnd->Update(&map, view))
        CurrentPlatform().MessageBox(m_pMainFrame, "Could not retrieve point data!",
                                     kProgramTitle, Buttons::Ok, Icon::Warning);
}

// Created on the first request and retargeted to the active view on every call.
void COstrelApp::UpdateCursorControl() {
    COstrelView* view = ActiveView();
    if (!view) return;
    if (!m_pCursorControlDlg) {
        m_pCursorControlDlg = new CCursorControlDlg(m_pMainFrame);
        ForgetWhenGone(m_pCursorControlDlg, m_pCursorControlDlg);
        connect(m_pCursorControlDlg, &CCursorControlDlg::Closed, this,
                [this] { m_pCursorControlDlg = nullptr; });
        m_pCursorControlDlg->show();
    }
    m_pCursorControlDlg->SetTarget(view);
}

void COstrelApp::DestroyToolWindows() {
    // Each window clears its own pointer when it is destroyed.
    delete m_pMapDataWnd;
    delete m_pCursorControlDlg;
    delete m_pListGraphDlg;
    delete m_pAnimationDlg;
    delete m_pAreaSelectDlg;
    delete m_pColorTableDlg;
    m_pMapDataWnd = nullptr;
    m_pCursorControlDlg = nullptr;
    m_pListGraphDlg = nullptr;
    m_pAnimationDlg = nullptr;
    m_pAreaSelectDlg = nullptr;
    m_pColorTableDlg = nullptr;
}

// Prefers an open window of the same command showing another day with edited colours; when several
// qualify, the last one in ChildFrames order wins. Otherwise it uses the table left by a closed
// window of that command. Nothing is offered when neither exists or the user answers No.
void COstrelApp::OfferPreviousDayColours(COstrelChildFrame* frame, CommandId id) {
    COstrelDoc* doc = frame->GetDocument();
    const DayColours* previous = nullptr;
    DayColours open;
    for (COstrelChildFrame* f : ChildFrames()) {
        const COstrelDoc* other = f->GetDocument();
        if (f == frame || other->m_nMapCommand != static_cast<int32_t>(id) ||
            other->m_nDay == doc->m_nDay || !other->m_map.ColorsEdited())
            continue;
        open = {other->m_map.m_strName, other->m_map.GetColorTable()};
        previous = &open;
    }
    if (!previous) {
        const auto closed = m_closedDayColours.find(static_cast<int>(id));
        if (closed == m_closedDayColours.end()) return;
        previous = &closed->second;
    }
    if (CurrentPlatform().MessageBox(
            m_pMainFrame,
            QString("Use the colour table of %1 for %2, so that the days compare?")
                .arg(QString::fromStdString(previous->name),
                     QString::fromStdString(doc->m_map.m_strName)),
            kProgramTitle, Buttons::YesNo, Icon::Question) != kYes)
        return;
    // On failure the map keeps its colours and the map's error reason, if any, is shown; the
    // legend is rebuilt and repainted in both cases.
    if (!doc->m_map.ApplyColorTable(previous->table)) {
        CurrentPlatform().MessageBox(
            m_pMainFrame,
            "The colour table could not be taken over; the map keeps its own colours." +
                (doc->m_map.HasError()
                     ? "\n\n" + QString::fromStdString(doc->m_map.GetErrorReason())
                     : QString()),
            kProgramTitle, Buttons::Ok, Icon::Warning);
    }
    frame->GetActiveView()->RebuildLegendKeepingTexts();
    frame->GetActiveView()->Repaint();
}

// OnMapCommand sets m_nMapCommand for day maps; a nonzero value with edited colours stores this
// table under that command, replacing any earlier one.
void COstrelApp::OnChildFrameClosing(COstrelChildFrame* frame) {
    // An edited day map leaves its colour table for the next day opened.
    if (const COstrelDoc* doc = frame->GetDocument();
        doc && doc->m_nMapCommand != 0 && doc->m_map.ColorsEdited())
        m_closedDayColours[doc->m_nMapCommand] = {doc->m_map.m_strName, doc->m_map.GetColorTable()};
    // The colour table, cursor control, sub-region and animation windows follow the
    // window's session themselves; the map data window shows the active map.
    if (m_pLastActiveFrame == frame) m_pLastActiveFrame = nullptr;
    // The data window is detached only when it shows this frame's view.
    if (m_pMapDataWnd && m_pMapDataWnd->m_pView == frame->GetActiveView())
        m_pMapDataWnd->Detach();
    // The closing frame may still be listed, so it is skipped when checking for other windows.
    bool others = false;
    for (COstrelChildFrame* f : ChildFrames())
        if (f != frame) others = true;
    if (!others) {
        DestroyToolWindows();
        // An empty size lets the next activated frame set the remembered size again.
        m_rememberedAvail = QSize(0, 0);
    }
}

// `window` may be null or not a map frame; the command UI is refreshed in every case.
void COstrelApp::OnChildFrameActivated(QMdiSubWindow* window) {
    auto* frame = qobject_cast<COstrelChildFrame*>(window);
    if (frame) {
        m_pLastActiveFrame = frame;
        // Only the first frame activated after a reset sets the size used for request-opened maps.
        if (m_rememberedAvail.isEmpty()) {
            const MapSize avail = frame->GetDocument()->m_map.GetAvailableSize();
            m_rememberedAvail = QSize(avail.width, avail.height);
        }
        if (m_pCursorControlDlg) UpdateCursorControl();
        if (IsMapDataOn() && m_pMapDataWnd) UpdateMapData();
    }
    if (m_pMainFrame) m_pMainFrame->UpdateCommandUI();
}

}  // namespace ostrel::gui
