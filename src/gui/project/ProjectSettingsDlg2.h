// Page 3 of the project settings wizard: the land-cover code ranges of the eight vegetation
// classes and the 36 ecophysiological parameters of the nine classes; "Save" writes the
// project settings file and "Finish" ends the wizard.
#pragma once

#include <set>
#include <string>

#include "gui/project/ProjectSettingsPage.h"

class QLineEdit;
class QTreeWidget;

namespace ostrel::gui {

class CProjectSettingsDlg2 : public CProjectSettingsPage {
    Q_OBJECT
public:
    explicit CProjectSettingsDlg2(QWidget* parent = nullptr);

    void OnInitDialog() override;

    void OnFinish();        // "Finish"
    void OnBack();          // "< Back"
    void OnSave();          // "Save"
    void OnLoadDefaults();  // "Load All Default Values"
    void OnResetRow();      // "Reset To Default"
    void OnEditRow();       // "Edit This Line"

    void SelectRow(int row);
    int m_nCurRow = -1;
    double m_params[kVegParamRows][kVegClasses];  // the working parameter table

    // The range edit of page row `row` (0..7 in the page's order), minimum or maximum.
    QLineEdit* RangeEdit(int row, bool maximum) const {
        return maximum ? m_maxEdits[row] : m_minEdits[row];
    }
    QLineEdit* ValueEdit(int column) const { return m_valueEdits[column]; }

protected:
    bool StorePage() override;

private:
    void ReadRanges(ProjectSettings& record, std::set<std::string>* unparsed);
    void FillList();
    void FillListRow(int row);
    void FillRowEdits();
    void ResizeColumns();
    bool SaveSettings();

    QLineEdit* m_minEdits[8] = {};
    QLineEdit* m_maxEdits[8] = {};
    QLineEdit* m_valueEdits[kVegClasses] = {};
    QTreeWidget* m_list = nullptr;
    bool m_filling = false;
};

}  // namespace ostrel::gui
