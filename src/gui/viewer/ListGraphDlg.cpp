/*
 * Keeps a list of text lines and a CGraphCtl in step. ShowSeries fills both from the same points.
 * Selecting a list line sets the edit button's caption from HasPoint, the button removes or
 * re-adds that line's point, and a click on the graph selects the matching list line. The list
 * text is the only record of removed points, because SelectedLine parses the day and value back
 * out of it. OnSave writes only the points the graph still holds.
 */
#include "gui/viewer/ListGraphDlg.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "gui/platform/Platform.h"
#include "gui/viewer/GraphCtl.h"

namespace ostrel::gui {

CListGraphDlg::CListGraphDlg(QWidget* parent) : QDialog(parent, kOwnedToolWindow) {
    setObjectName("CListGraphDlg");
    // The window deletes itself when closed; its owner learns of that through Closed.
    setAttribute(Qt::WA_DeleteOnClose);
    m_list = new QListWidget(this);
    m_list->setObjectName("list");
    m_list->setMaximumWidth(200);
    m_graph = new CGraphCtl(this);
    m_edit = new QPushButton("<No Selection>", this);
    m_edit->setObjectName("editPoint");
    // With autoDefault off on both buttons, Enter does not press them, and keyPressEvent also
    // swallows Enter.
    m_edit->setAutoDefault(false);
    auto* save = new QPushButton("Save", this);
    save->setObjectName("save");
    save->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_list, 0, 0, 1, 2);
    layout->addWidget(m_graph, 0, 2, 1, 2);
    layout->addWidget(new QLabel("Edit erroneous points:", this), 1, 0);
    layout->addWidget(m_edit, 1, 1);
    layout->addWidget(new QLabel("Save this time series to text file:", this), 1, 2, Qt::AlignRight);
    layout->addWidget(save, 1, 3);
    layout->setColumnStretch(2, 1);
    resize(820, 420);

    // currentRowChanged is blocked during ShowSeries and OnGraphPoint, so this handler runs only
    // for selections made by the user.
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnListSelection(); });
    connect(m_edit, &QPushButton::clicked, this, &CListGraphDlg::OnEditPoint);
    connect(save, &QPushButton::clicked, this, &CListGraphDlg::OnSave);
    connect(m_graph, &CGraphCtl::PointSelected, this, &CListGraphDlg::OnGraphPoint);
}

void CListGraphDlg::ShowSeries(const QString& name, const std::vector<SeriesPoint>& points,
                               const QString& xTitle, const QString& yTitle, int decimals) {
    setWindowTitle(QString("Time Series: %1").arg(name));
    m_decimals = decimals;
    // Blocking signals while rebuilding stops clearing and filling the list from calling
    // OnListSelection for every row change.
    m_list->blockSignals(true);
    m_list->clear();
    m_graph->Reset(decimals);
    char line[512];
    for (const SeriesPoint& p : points) {
        // Each line is the day, four spaces and the value with `decimals` places. For example, day
        // 12, value 3.456 and decimals 2 give "12    3.46".
        std::snprintf(line, sizeof line, "%d    %.*f", p.day, decimals, static_cast<double>(p.value));
        m_list->addItem(QString::fromLatin1(line));
        m_graph->AddPoint(p.day, p.value);
    }
    // The rebuilt list starts with no selection, which matches the "<No Selection>" caption set
    // below.
    m_list->setCurrentRow(-1);
    m_list->blockSignals(false);
    m_graph->SetTitles(xTitle, yTitle);
    m_edit->setText("<No Selection>");
}

bool CListGraphDlg::SelectedLine(int& day, float& value) const {
    const QListWidgetItem* item = m_list->currentItem();
    if (!item) return false;
    const QStringList parts =
        item->text().split(QRegularExpression("[ ,\t\n]+"), Qt::SkipEmptyParts);
    // A line with fewer than two parts, or with parts that are not numbers, counts as no
    // selection.
    if (parts.size() < 2) return false;
    bool dayOk = false, valueOk = false;
    day = parts[0].toInt(&dayOk);
    value = parts[1].toFloat(&valueOk);
    return dayOk && valueOk;
}

void CListGraphDlg::OnListSelection() {
    int day = 0;
    float value = 0.0f;
    if (!SelectedLine(day, value)) {
        m_edit->setText("<No Selection>");
        return;
    }
    m_edit->setText(m_graph->HasPoint(day) ? "Delete From Graph" : "Add To Graph");
}

void CListGraphDlg::OnEditPoint() {
    int day = 0;
    float value = 0.0f;
    if (!SelectedLine(day, value)) return;
    // HasPoint also selects the day's point on the graph before it is removed.
    if (m_graph->HasPoint(day)) {
        m_graph->RemovePoint(day);
        m_edit->setText("Add To Graph");
    } else if (m_graph->AddPoint(day, value)) {
        // HasPoint is called here only to select the point just added. If AddPoint refuses the
        // point, the caption stays as it was.
        m_graph->HasPoint(day);
        m_edit->setText("Delete From Graph");
    }
}

void CListGraphDlg::OnGraphPoint(int day, float) {
    // The trailing space stops day 1 from matching the line of day 12. The first matching line is
    // selected with signals blocked, so OnListSelection does not run again.
    const QString prefix = QString::number(day) + " ";
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->text().startsWith(prefix)) {
            m_list->blockSignals(true);
            m_list->setCurrentRow(i);
            m_list->blockSignals(false);
            break;
        }
    }
    m_edit->setText("Delete From Graph");
}

void CListGraphDlg::Message(const QString& text, bool information) {
    CurrentPlatform().MessageBox(this, text, kProgramTitle, Buttons::Ok,
                                 information ? Icon::Information : Icon::Warning);
}

void CListGraphDlg::OnSave() {
    const std::optional<QString> path = CurrentPlatform().GetSaveFileName(
        this, "Save As", {"Text (Tab delimited) (*.txt)", "*.txt"}, "txt");
    if (!path) return;
    // The directory that would contain the chosen file must already exist.
    if (!QFileInfo(QFileInfo(*path).absolutePath()).isDir()) {
        Message("Invalid File Path!");
        return;
    }
    // Binary mode writes the formatted text byte for byte, with no newline translation.
    std::FILE* file = std::fopen(path->toLocal8Bit().constData(), "wb");
    if (!file) {
        Message("Could not open file for writing!");
        return;
    }
    // Only the graph's points: points removed from the graph are left out.
    const std::string text = FormatSeriesText(m_graph->Graph().Points());
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose runs even when fwrite wrote too few bytes, and a failure of either one shows the same
    // message.
    if (std::fclose(file) != 0 || !written) {
        Message("Error writing time series to file!");
        return;
    }
    Message("Time series saved successfully!", true);
}

void CListGraphDlg::keyPressEvent(QKeyEvent* event) {
    // A tool window: Enter and Escape do not close it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CListGraphDlg::closeEvent(QCloseEvent* event) {
    emit Closed();
    QDialog::closeEvent(event);
}

}  // namespace ostrel::gui
