// Page 2 of the project settings wizard: the output directory, how often each output is
// written, and which annual totals are written. Leaving the page rebuilds the project's
// output path templates from the output directory.
#pragma once

#include <vector>

#include "gui/project/ProjectSettingsPage.h"

class QCheckBox;
class QLineEdit;

namespace ostrel::gui {

class CProjectSettingsDlg1A : public CProjectSettingsPage {
    Q_OBJECT
public:
    explicit CProjectSettingsDlg1A(QWidget* parent = nullptr);

    void OnInitDialog() override;

    void OnNext();    // "Next >"
    void OnBack();    // "< Back"
    void OnBrowse();  // "Browse": the folder picker

    struct IntervalField {
        const char* label;
        int32_t ProjectSettings::*field;
        QLineEdit* edit = nullptr;
    };
    struct TotalFlag {
        const char* label;
        int32_t ProjectSettings::*field;
        QCheckBox* box = nullptr;
    };
    const std::vector<IntervalField>& Intervals() const { return m_intervals; }
    const std::vector<TotalFlag>& Totals() const { return m_totals; }
    QLineEdit* OutputDirEdit() const { return m_outputDir; }

protected:
    bool StorePage() override;

private:
    // The directory and the four flags into `record`; then the intervals that parse.
    bool ReadDirectoryAndFlags(ProjectSettings& record);
    void ReadIntervals(ProjectSettings& record);
    // A frame of `count` interval rows from `firstInterval`, with the check boxes of
    // `totals` annual totals from `firstTotal` placed after its first `totalsAfter` rows.
    QWidget* BuildGroup(const char* title, int firstInterval, int count, int firstTotal,
                        int totals, int totalsAfter);

    QLineEdit* m_outputDir = nullptr;
    std::vector<IntervalField> m_intervals;
    std::vector<TotalFlag> m_totals;
};

}  // namespace ostrel::gui
