// The colour table: a modeless dialog that edits the classification of one map window's
// map in place: the number of colour intervals, their breakpoints and colours. OK keeps
// the edits (the colour file is rewritten), Cancel returns to the colours last kept.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;

namespace ostrel {
class CMap;
}

namespace ostrel::gui {

class CColorTableCtl;
class COstrelChildFrame;
class COstrelView;

class CColorTableDlg : public QDialog {
    Q_OBJECT
public:
    explicit CColorTableDlg(QWidget* parent = nullptr);
    ~CColorTableDlg() override;

    // Whether a colour table is open (the program keeps at most one): zoom and precision
    // wait until its editing has ended.
    static bool IsOpen();

    // Makes the dialog edit the map of `frame`.
    bool SetTarget(COstrelChildFrame* frame);
    void ShowSelection(int index);

    // Buttons.
    void OnReset();
    void OnInsert();
    void OnDelete();
    void OnUpdate();
    void OnChoose();
    void accept() override;  // "OK"
    void reject() override;  // "Cancel"

    CColorTableCtl* Control() const { return m_ctl; }
    QLineEdit* IntervalsEdit() const { return m_intervalsEdit; }
    QLineEdit* ColorEdit(int component) const { return m_colorEdits[component]; }
    QLabel* BreakpointLabel() const { return m_breakpoint; }
    QLabel* Sample() const { return m_sample; }

    COstrelChildFrame* m_pFrame = nullptr;
    COstrelView* m_pView = nullptr;
    ostrel::CMap* m_pMap = nullptr;
    int32_t m_nIntervals = 0;
    QString m_strBreakpoint;
    int32_t m_nRed = 0, m_nGreen = 0, m_nBlue = 0;
    int32_t m_nSel = -1;

signals:
    // Closed by the user (the window is deleted later).
    void Closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Reads an edit in [minimum, maximum]; the range message otherwise.
    bool ReadNumber(QLineEdit* edit, int minimum, int maximum, int32_t& value);
    void PaintSample(int red, int green, int blue);
    void FieldsToControls();
    // After an interval change: refill the list, rebuild the legend, redraw the map.
    void Refresh(int selection);
    void ReportError();
    // Cancel and close: the colours last kept come back.
    void RevertAndEnd();

    CColorTableCtl* m_ctl = nullptr;
    QLineEdit* m_intervalsEdit = nullptr;
    QLineEdit* m_colorEdits[3] = {};
    QLabel* m_breakpoint = nullptr;
    QLabel* m_sample = nullptr;
    bool m_bEnding = false;

    QMetaObject::Connection m_frameClosing;
    static CColorTableDlg* s_open;
};

}  // namespace ostrel::gui
