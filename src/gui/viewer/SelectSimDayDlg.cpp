/*
 * Builds a modal list of simulated days from firstDay to lastDay, where item i stands for day
 * firstDay + i, so ChosenDay maps the selection back by adding the first day. With DayListMarks,
 * days without a file are disabled and carry their reason as a tool tip, the first day with a file
 * is preselected, OK is disabled when no day has one, and a status line is added below. Ask runs
 * the dialog and returns the day only on OK.
 */
#include "gui/viewer/SelectSimDayDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ostrel::gui {

CSelectSimDayDlg::CSelectSimDayDlg(int firstDay, int lastDay, QWidget* parent,
                                   const DayListMarks* marks)
    : QDialog(parent), m_nFirstDay(firstDay) {
    setObjectName("CSelectSimDayDlg");
    setWindowTitle("Select Simulation Output Image");
    m_days = new QComboBox(this);
    m_days->setObjectName("days");
    // Days are right-aligned in four characters: a fixed-pitch font keeps them aligned.
    m_days->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // For lastDay < firstDay the list is empty; ChosenDay then clamps index -1 to 0 and returns
    // firstDay.
    for (int day = firstDay; day <= lastDay; ++day)
        m_days->addItem(QString::asprintf("%4d", day));
    m_days->setCurrentIndex(0);
    m_days->setMaxVisibleItems(20);

    auto* label = new QLabel("Select Simulation Day:", this);
    label->setBuddy(m_days);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_days, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    setMinimumWidth(320);
    if (!marks) return;

    // Days without a file cannot be chosen; their tool tip says why.
    auto* model = qobject_cast<QStandardItemModel*>(m_days->model());
    int firstWithFile = -1;
    for (int i = 0; i < m_days->count(); ++i) {
        // A flag past the end of hasFile counts as no file, and a reason past the end of reasons
        // leaves no tool tip.
        const bool has = i < static_cast<int>(marks->hasFile.size()) && marks->hasFile[i];
        if (has && firstWithFile < 0) firstWithFile = i;
        if (has || !model) continue;
        QStandardItem* item = model->item(i);
        item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        if (i < static_cast<int>(marks->reasons.size())) item->setToolTip(marks->reasons[i]);
    }
    // With no file at all, firstWithFile stays -1, so index 0 is selected but OK is disabled.
    m_days->setCurrentIndex(std::max(0, firstWithFile));
    buttons->button(QDialogButtonBox::Ok)->setEnabled(firstWithFile >= 0);
    m_status = new QStatusBar(this);
    m_status->setObjectName("dayStatus");
    m_status->setSizeGripEnabled(false);
    auto* statusText = new QLabel(marks->status, m_status);
    statusText->setObjectName("dayStatusText");
    statusText->setWordWrap(true);
    m_status->addWidget(statusText, 1);
    layout->addWidget(m_status);
    setMinimumWidth(440);
}

int CSelectSimDayDlg::ChosenDay() const { return m_nFirstDay + std::max(0, m_days->currentIndex()); }

std::optional<int> CSelectSimDayDlg::Ask(int firstDay, int lastDay, QWidget* parent,
                                         const DayListMarks* marks) {
    CSelectSimDayDlg dialog(firstDay, lastDay, parent, marks);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.ChosenDay();
}

}  // namespace ostrel::gui
