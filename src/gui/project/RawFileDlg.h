// The raw file structure dialog: asks for the structure of a headerless raster that is not
// part of a project (header bytes to skip, pixels, lines, element type, byte order) and,
// optionally, the fill value its pixels hold where there is no data.
#pragma once

#include <QDialog>
#include <optional>

#include "viewer/RasterSidecar.h"

class QLineEdit;
class QRadioButton;

namespace ostrel::gui {

// How a headerless raster file is laid out, as the user describes it: header bytes, size,
// element type, byte order and the decimals shown.
struct RawFileLayout {
    int headerBytes = 0;
    int pixels = 5300;
    int lines = 4300;
    int typeCode = 0;   // element type code, 0 "Unsigned Character" .. 5 "Double"
    int byteOrder = 0;  // 0 LSB (the only order read), 1 MSB
    int decimals = 0;   // 2 for Float and Double, 0 otherwise
    std::optional<double> noData;  // the fill value, when known
};

// The layout a .hdr sidecar describes, with the decimals its element type shows by default.
RawFileLayout LayoutOfSidecar(const RasterSidecar& sidecar);

class CRawFileDlg : public QDialog {
    Q_OBJECT
public:
    CRawFileDlg(const QString& fileName, const RawFileLayout& initial, QWidget* parent = nullptr);

    // Shows the dialog; the structure on OK, nothing on Cancel.
    static std::optional<RawFileLayout> Ask(const QString& fileName,
                                          const RawFileLayout& initial = RawFileLayout(),
                                          QWidget* parent = nullptr);

    // The structure accepted by the last OK.
    const RawFileLayout& Result() const { return m_result; }

    void accept() override;  // "OK": range checks, then the decimals rule

    QLineEdit* HeaderEdit() const { return m_header; }
    QLineEdit* PixelsEdit() const { return m_pixels; }
    QLineEdit* LinesEdit() const { return m_lines; }
    QLineEdit* NoDataEdit() const { return m_noData; }
    QRadioButton* TypeButton(int code) const { return m_types[code]; }
    QRadioButton* ByteOrderButton(int order) const { return m_orders[order]; }

private:
    bool ReadNumber(QLineEdit* edit, int minimum, int maximum, int& value);

    QLineEdit* m_header = nullptr;
    QLineEdit* m_pixels = nullptr;
    QLineEdit* m_lines = nullptr;
    QLineEdit* m_noData = nullptr;  // empty: no fill
    QRadioButton* m_types[6] = {};
    QRadioButton* m_orders[2] = {};
    RawFileLayout m_result;
};

}  // namespace ostrel::gui
