// The single point dialog: the user types a row and a column; OK checks them against the
// grid and writes PointData.txt of that pixel into the output directory. A message keeps the
// dialog open with the typed values; success closes it without a message.
#pragma once

#include <QDialog>

#include "project/ProjectSettings.h"

class QLineEdit;

namespace ostrel::gui {

class CGetPointDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGetPointDlg(QWidget* parent = nullptr);

    const ProjectSettings* m_pSettings = nullptr;  // the application record
    int m_nRow = 0;     // 1-based, after Validate
    int m_nColumn = 0;

    // Scans the two edits; false with "Invalid Row." or "Invalid Column." in `message`.
    bool Validate(QString& message);
    // Writes the record of (m_nRow, m_nColumn); false with the message when it cannot.
    bool RecordPoint(QString& message);

    QLineEdit* RowEdit() const { return m_row; }
    QLineEdit* ColumnEdit() const { return m_column; }

    void accept() override;

    // The "Single Point" command: runs the dialog on the application record.
    static void Run(const ProjectSettings& settings, QWidget* parent = nullptr);

private:
    QLineEdit* m_row = nullptr;     // "Rows or Lines"
    QLineEdit* m_column = nullptr;  // "Columns or Pixels"
};

}  // namespace ostrel::gui
