// "Cursor Control:": shows the active map's cursor in data coordinates (1-based pixel and
// line of the raster) and screen coordinates (0-based pixel and line of the displayed
// image), moves it to typed values, and copies the data cursor to every other open map of
// the same raster size.
#pragma once

#include <QDialog>
#include <QList>
#include <cstdint>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ostrel {
class CMap;
}

namespace ostrel::gui {

class COstrelView;

class CCursorControlDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCursorControlDlg(QWidget* parent = nullptr);
    ~CCursorControlDlg() override;

    void SetTarget(COstrelView* view);
    void SetMode(int mode);      // 0 data, 1 screen
    void OnRecomputeData();      // "Recompute" of the data row
    void OnRecomputeScreen();    // "Recompute" of the screen row
    void OnSynchronize();        // "Synchronize"

    QLineEdit* DataPixelEdit() const { return m_edits[0]; }
    QLineEdit* DataLineEdit() const { return m_edits[1]; }
    QLineEdit* ScreenPixelEdit() const { return m_edits[2]; }
    QLineEdit* ScreenLineEdit() const { return m_edits[3]; }

    COstrelView* m_pView = nullptr;
    ostrel::CMap* m_pMap = nullptr;
    int32_t m_nDataLine = 1;
    int32_t m_nDataPixel = 1;
    int32_t m_nScreenLine = 0;
    int32_t m_nScreenPixel = 0;
    int32_t m_nMode = 0;
    int32_t m_bChanged = 0;

signals:
    // Closed by the user (the window is deleted later).
    void Closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Reads the four edits with their ranges and the checks against the map; false (with
    // the message shown) when a value is refused. Nothing changes then.
    bool ReadAndValidate(int32_t values[4]);
    void FieldsToControls();
    // Follows the cursor, reloads and closing of `view`'s map (none for null).
    void Follow(COstrelView* view);

    QList<QMetaObject::Connection> m_connections;

    QLineEdit* m_edits[4] = {};  // data pixel, data line, screen pixel, screen line
    QRadioButton* m_dataMode = nullptr;
    QRadioButton* m_screenMode = nullptr;
    QPushButton* m_recomputeData = nullptr;
    QPushButton* m_recomputeScreen = nullptr;
};

}  // namespace ostrel::gui
