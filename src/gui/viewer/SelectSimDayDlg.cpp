#include "gui/viewer/SelectSimDayDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ostrel::gui {

CSelectSimDayDlg::CSelectSimDayDlg(int firstDay, int lastDay, QWidget* parent)
    : QDialog(parent), m_nFirstDay(firstDay) {
    setObjectName("CSelectSimDayDlg");
    setWindowTitle("Select Simulation Output Image");
    m_days = new QComboBox(this);
    m_days->setObjectName("days");
    // Days are right-aligned in four characters: a fixed-pitch font keeps them aligned.
    m_days->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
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
}

int CSelectSimDayDlg::ChosenDay() const { return m_nFirstDay + std::max(0, m_days->currentIndex()); }

std::optional<int> CSelectSimDayDlg::Ask(int firstDay, int lastDay, QWidget* parent) {
    CSelectSimDayDlg dialog(firstDay, lastDay, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.ChosenDay();
}

}  // namespace ostrel::gui
