/*
 * Modal dialog that edits a RawFileLayout. The constructor puts the initial layout into number
 * edits and two radio groups. accept checks the header, pixels and lines edits in that order, then
 * the fill value. It stops at the first bad field with that field focused, and only a full pass
 * sets m_result. Ask runs the dialog and returns Result, or nothing on Cancel.
 */
#include "gui/project/RawFileDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "gui/platform/Platform.h"
#include "project/RasterConventions.h"

namespace ostrel::gui {

// byteOrder is not copied and stays 0. Decimals are derived from the element type, not read from
// the sidecar.
RawFileLayout LayoutOfSidecar(const RasterSidecar& sidecar) {
    RawFileLayout layout;
    layout.headerBytes = sidecar.headerBytes;
    layout.pixels = sidecar.pixels;
    layout.lines = sidecar.lines;
    layout.typeCode = sidecar.typeCode;
    layout.decimals = DefaultDecimals(sidecar.typeCode);
    layout.noData = sidecar.noData;
    return layout;
}

CRawFileDlg::CRawFileDlg(const QString& fileName, const RawFileLayout& initial, QWidget* parent)
    : QDialog(parent) {
    setObjectName("CRawFileDlg");
    setWindowTitle(QString("Raw File Specification for: %1").arg(fileName));

    auto* structure = new QGroupBox("Raw Imagery File Structure", this);

    // Right-aligned edits wide enough for seven digits plus 16 pixels.
    auto numberEdit = [this](const char* name, int value) {
        auto* edit = new QLineEdit(QString::number(value), this);
        edit->setObjectName(name);
        edit->setAlignment(Qt::AlignRight);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance("0000000") + 16);
        return edit;
    };
    m_header = numberEdit("headerBytes", initial.headerBytes);
    m_pixels = numberEdit("pixels", initial.pixels);
    m_lines = numberEdit("lines", initial.lines);

    auto* headerRow = new QHBoxLayout;
    auto* headerLabel = new QLabel("Header Bytes:", structure);
    headerLabel->setBuddy(m_header);
    headerRow->addWidget(headerLabel);
    headerRow->addWidget(m_header);
    headerRow->addStretch(1);

    // Seventeen significant digits let any double be written as text and parsed back to the same
    // value, so a fill value left untouched is returned unchanged.
    m_noData = new QLineEdit(initial.noData ? QString::number(*initial.noData, 'g', 17) : QString(),
                             this);
    m_noData->setObjectName("noData");
    m_noData->setAlignment(Qt::AlignRight);
    m_noData->setPlaceholderText("none");
    m_noData->setMinimumWidth(m_noData->fontMetrics().horizontalAdvance("-0000000") + 16);
    auto* noDataRow = new QHBoxLayout;
    auto* noDataLabel = new QLabel("No-Data Value:", structure);
    noDataLabel->setBuddy(m_noData);
    noDataRow->addWidget(noDataLabel);
    noDataRow->addWidget(m_noData);
    noDataRow->addStretch(1);

    auto* dimensions = new QGroupBox("File Dimensions", structure);
    auto* dimGrid = new QGridLayout(dimensions);
    auto* pixelsLabel = new QLabel("Pixels:", dimensions);
    auto* linesLabel = new QLabel("Lines:", dimensions);
    pixelsLabel->setBuddy(m_pixels);
    linesLabel->setBuddy(m_lines);
    dimGrid->addWidget(pixelsLabel, 0, 0);
    dimGrid->addWidget(m_pixels, 0, 1);
    dimGrid->addWidget(linesLabel, 1, 0);
    dimGrid->addWidget(m_lines, 1, 1);

    auto* typeBox = new QGroupBox("Data Type:", structure);
    auto* typeLayout = new QVBoxLayout(typeBox);
    auto* typeGroup = new QButtonGroup(this);
    // Each button's id in the group equals its type code, from 0 to 5.
    for (int code = 0; code < 6; ++code) {
        m_types[code] = new QRadioButton(ElementTypeLabel(code), typeBox);
        m_types[code]->setObjectName(QString("type%1").arg(code));
        typeGroup->addButton(m_types[code], code);
        typeLayout->addWidget(m_types[code]);
    }
    // An out-of-range code such as 9 falls back to 0, so exactly one type button starts checked.
    const int type = initial.typeCode >= 0 && initial.typeCode < 6 ? initial.typeCode : 0;
    m_types[type]->setChecked(true);

    auto* orderBox = new QGroupBox("Byte Order:", structure);
    auto* orderLayout = new QVBoxLayout(orderBox);
    m_orders[0] = new QRadioButton("LSB: Intel/VAX", orderBox);
    m_orders[1] = new QRadioButton("MSB: Sun/Motorola", orderBox);
    auto* orderGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        m_orders[i]->setObjectName(QString("byteOrder%1").arg(i));
        orderGroup->addButton(m_orders[i], i);
        orderLayout->addWidget(m_orders[i]);
    }
    m_orders[0]->setChecked(true);
    // Rasters are always read little-endian: the other order cannot be chosen.
    m_orders[1]->setEnabled(false);
    orderLayout->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addLayout(headerRow);
    left->addWidget(dimensions);
    left->addWidget(orderBox);
    left->addLayout(noDataRow);
    auto* columns = new QHBoxLayout(structure);
    columns->addLayout(left);
    columns->addWidget(typeBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRawFileDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(structure);
    layout->addWidget(buttons);
    // The dialog cannot be resized and is never narrower than 420 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

bool CRawFileDlg::ReadNumber(QLineEdit* edit, int minimum, int maximum, int& value) {
    bool ok = false;
    // The value is parsed as 64-bit before the range check. For example, "5000000000" gets the
    // range message instead of wrapping when narrowed to int. Empty text fails to parse and gets
    // "Please enter an integer."
    const qlonglong number = edit->text().trimmed().toLongLong(&ok);
    QString message;
    if (!ok)
        message = "Please enter an integer.";
    else if (number < minimum || number > maximum)
        message = QString("Please enter an integer between %1 and %2.").arg(minimum).arg(maximum);
    if (!message.isEmpty()) {
        CurrentPlatform().MessageBox(this, message, kProgramTitle, Buttons::Ok, Icon::Warning);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    // The number is within [minimum, maximum] here, so the cast keeps its value.
    value = static_cast<int>(number);
    return true;
}

void CRawFileDlg::accept() {
    RawFileLayout structure;
    // Each failure returns with the dialog still open and m_result unchanged.
    if (!ReadNumber(m_header, 0, 10000, structure.headerBytes)) return;
    if (!ReadNumber(m_pixels, 1, 100000, structure.pixels)) return;
    if (!ReadNumber(m_lines, 1, 100000, structure.lines)) return;
    structure.typeCode = 0;
    // The group is exclusive, so at most one button matches; 0 is kept when none is checked.
    for (int code = 0; code < 6; ++code)
        if (m_types[code]->isChecked()) structure.typeCode = code;
    structure.byteOrder = m_orders[1]->isChecked() ? 1 : 0;
    structure.decimals = DefaultDecimals(structure.typeCode);
    // Empty or blank text leaves noData unset, meaning no fill value.
    if (const QString text = m_noData->text().trimmed(); !text.isEmpty()) {
        bool ok = false;
        const double fill = text.toDouble(&ok);
        // Text that parses to infinity or NaN is refused along with text that does not parse.
        if (!ok || !std::isfinite(fill)) {
            CurrentPlatform().MessageBox(this, "Please enter a number, or leave the field empty.",
                                         kProgramTitle, Buttons::Ok, Icon::Warning);
            m_noData->setFocus();
            m_noData->selectAll();
            return;
        }
        structure.noData = fill;
    }
    // The result is set only after every field has passed.
    m_result = structure;
    QDialog::accept();
}

std::optional<RawFileLayout> CRawFileDlg::Ask(const QString& fileName, const RawFileLayout& initial,
                                            QWidget* parent) {
    // Only the file's name is shown in the title; for example, "/data/a.raw" shows as "a.raw".
    CRawFileDlg dialog(QFileInfo(fileName).fileName(), initial, parent);
    // OK is the only way to get a result; Cancel, Escape and closing the window all return
    // nothing.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Result();
}

}  // namespace ostrel::gui
