// Page 1 of the project settings wizard: run period, grid, site, initial snow, the input
// files and the soil texture parameter table.
#pragma once

#include <QString>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gui/project/ProjectSettingsPage.h"
#include "project/RasterConventions.h"

class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QLabel;
class QGridLayout;

namespace ostrel::gui {

class CProjectSettingsDlg1 : public CProjectSettingsPage {
    Q_OBJECT
public:
    explicit CProjectSettingsDlg1(QWidget* parent = nullptr);

    void OnInitDialog() override;

    // Buttons.
    void OnNext();                 // "Next >"
    void OnLoadSettingsFile();     // "Load  .qxp file"
    void OnDefaultTable();         // "Default"
    void OnResetRow();             // "Reset To Deaults"
    void OnEditRow();              // "Edit This Line"
    void OnBrowse(int row);        // the "Browse" of input row `row`

    // Selects a soil row (-1 for none) as a click in the list does.
    void SelectRow(int row);
    int m_nCurRow = -1;
    SoilTextureRow m_soilRows[kSoilTextureRows];  // the working soil table

    // One input file row of the page.
    using PathRef = char (&)[kPathSize];
    struct InputRow {
        QString label;
        QString browseTitle;
        std::function<PathRef(ProjectSettings&)> field;
        InputKind kind;
        QLineEdit* edit = nullptr;
        QLabel* labelWidget = nullptr;
    };
    const std::vector<InputRow>& InputRows() const { return m_inputs; }

protected:
    bool StorePage() override;

private:
    // Parses the page into `record`: numbers that parse, the radio, the paths, the soil
    // table. Collects the names of numeric fields whose text did not parse.
    bool ReadPage(ProjectSettings& record, std::set<std::string>* unparsed);
    void FillSoilList();
    void FillSoilListRow(int row);
    void FillRowEdits();
    void OnCurrentRowChanged();

    QWidget* BuildSimulationGroup();
    QWidget* BuildPedotransferGroup();
    QWidget* BuildInputsGroup();
    QWidget* BuildPoolsGroup();
    // One raster row: label, "Browse" button and path field at grid row `row`.
    void AddInputRow(QGridLayout* grid, QWidget* group, int row, std::size_t input, int editChars);
    QWidget* BuildSoilGroup();
    QWidget* BuildModifyGroup();

    struct NumberField {
        const char* name;  // field name, as the shared checks know it
        QLineEdit* edit;
    };
    QLineEdit* m_startDay = nullptr;
    QLineEdit* m_endDay = nullptr;
    QLineEdit* m_nppFactor = nullptr;
    QLineEdit* m_initSwe = nullptr;
    QLineEdit* m_initDensity = nullptr;
    QLineEdit* m_lines = nullptr;
    QLineEdit* m_pixels = nullptr;
    QLineEdit* m_vertRes = nullptr;
    QLineEdit* m_horzRes = nullptr;
    QLineEdit* m_ulLat = nullptr;
    QLineEdit* m_ulLon = nullptr;
    QLineEdit* m_lrLat = nullptr;
    QLineEdit* m_lrLon = nullptr;
    QRadioButton* m_useSoilFile = nullptr;
    QRadioButton* m_usePedotransfer = nullptr;
    std::vector<InputRow> m_inputs;
    QTreeWidget* m_soilList = nullptr;
    QLineEdit* m_rowEdits[10] = {};
    bool m_filling = false;
};

}  // namespace ostrel::gui
