/*
 * Runs the single point dialog. The constructor lays out two labelled edits with OK and Cancel. OK
 * runs Validate and then RecordPoint on the settings that Run attaches, and it keeps the dialog
 * open with a warning if either step returns a message. Run is the only shown path that sets
 * m_pSettings; without it, both steps return false.
 */
#include "gui/viewer/GetPointDlg.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "gui/platform/Platform.h"
#include "viewer/PointRecord.h"

namespace ostrel::gui {

CGetPointDlg::CGetPointDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("CGetPointDlg");
    setWindowTitle("Dialog");
    auto* title = new QLabel("Select a Point to Record Data", this);
    m_row = new QLineEdit(this);
    m_row->setObjectName("row");
    m_column = new QLineEdit(this);
    m_column->setObjectName("column");
    auto* rowLabel = new QLabel("Rows or Lines", this);
    auto* columnLabel = new QLabel("Columns or Pixels", this);
    rowLabel->setBuddy(m_row);
    columnLabel->setBuddy(m_column);

    auto* grid = new QGridLayout;
    grid->addWidget(rowLabel, 0, 0);
    grid->addWidget(columnLabel, 0, 1);
    grid->addWidget(m_row, 1, 0);
    grid->addWidget(m_column, 1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGetPointDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // The width is at least 300 pixels, and the fixed size stops the user from resizing the
    // dialog.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}

bool CGetPointDlg::Validate(QString& message) {
    // Without settings the result is false and `message` is left unchanged, so accept would show
    // an empty warning.
    if (!m_pSettings) return false;
    const std::string invalid =
        ValidatePoint(*m_pSettings, m_row->text().toStdString(), m_column->text().toStdString(),
                      m_nRow, m_nColumn);
    message = QString::fromStdString(invalid);
    return invalid.empty();
}

bool CGetPointDlg::RecordPoint(QString& message) {
    if (!m_pSettings) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string failed = ostrel::RecordPoint(*m_pSettings, m_nRow, m_nColumn);
    QApplication::restoreOverrideCursor();
    message = QString::fromStdString(failed);
    return failed.empty();
}

void CGetPointDlg::accept() {
    QString message;
    // Thanks to short-circuiting, RecordPoint runs only after Validate has set the row and column.
    // The message shown is the one from whichever step failed.
    if (!Validate(message) || !RecordPoint(message)) {
        CurrentPlatform().MessageBox(this, message, kProgramTitle, Buttons::Ok, Icon::Warning);
        return;
    }
    QDialog::accept();
}

void CGetPointDlg::Run(const ProjectSettings& settings, QWidget* parent) {
    CGetPointDlg dialog(parent);
    dialog.m_pSettings = &settings;
    // exec blocks until the dialog closes, so the dialog and the settings pointer live only for
    // this call.
    dialog.exec();
}

}  // namespace ostrel::gui
