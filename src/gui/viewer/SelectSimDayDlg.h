// "Select Simulation Output Image": picks the simulated day of a daily output map.
#pragma once

#include <QDialog>
#include <optional>

class QComboBox;

namespace ostrel::gui {

class CSelectSimDayDlg : public QDialog {
    Q_OBJECT
public:
    CSelectSimDayDlg(int firstDay, int lastDay, QWidget* parent = nullptr);

    // The chosen day on OK, nothing on Cancel.
    static std::optional<int> Ask(int firstDay, int lastDay, QWidget* parent = nullptr);

    QComboBox* DayBox() const { return m_days; }
    int ChosenDay() const;

private:
    int m_nFirstDay;
    QComboBox* m_days = nullptr;
};

}  // namespace ostrel::gui
