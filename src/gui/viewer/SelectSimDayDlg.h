// "Select Simulation Output Image": picks the simulated day of a daily output map.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

class QComboBox;
class QStatusBar;

namespace ostrel::gui {

// Which listed days have a file: one flag and, for a day without, the reason (the item's
// tool tip) per day from the first; the status line below the list.
struct DayListMarks {
    std::vector<bool> hasFile;
    std::vector<QString> reasons;
    QString status;
};

class CSelectSimDayDlg : public QDialog {
    Q_OBJECT
public:
    // Without `marks` every day is offered; with them the days without a file are greyed,
    // the first day with one is selected, and OK is offered only when there is one.
    CSelectSimDayDlg(int firstDay, int lastDay, QWidget* parent = nullptr,
                     const DayListMarks* marks = nullptr);

    // The chosen day on OK, nothing on Cancel.
    static std::optional<int> Ask(int firstDay, int lastDay, QWidget* parent = nullptr,
                                  const DayListMarks* marks = nullptr);

    QComboBox* DayBox() const { return m_days; }
    QStatusBar* StatusLine() const { return m_status; }
    int ChosenDay() const;

private:
    int m_nFirstDay;
    QComboBox* m_days = nullptr;
    QStatusBar* m_status = nullptr;
};

}  // namespace ostrel::gui
