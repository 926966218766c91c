// The legend edit dialog: which intervals the legend lists, the text of each row and the
// text colour. Every change takes effect in the legend at once.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QSpinBox;
class QLineEdit;
class QTreeWidget;

namespace ostrel::gui {

class CColorLegend;
class COstrelView;

class CColorLegendEditDlg : public QDialog {
    Q_OBJECT
public:
    CColorLegendEditDlg(COstrelView* view, CColorLegend* legend, QWidget* parent = nullptr);

    void SelectRow(int row);   // a click on a row of the list
    void OnUpdate();           // "Update"
    void OnAdd();              // "Add Selected >"
    void OnRemove();           // "< Remove Selected"
    void OnTextColor(const QString& text);
    // The box behind the rows: its colour ("None" for no box) and opacity in per cent.
    void OnBackground();

    QTreeWidget* List() const { return m_list; }
    QLineEdit* TextEdit() const { return m_edit; }
    QComboBox* TextColorBox() const { return m_colorBox; }
    QComboBox* BackgroundBox() const { return m_backgroundBox; }
    QSpinBox* OpacityBox() const { return m_opacityBox; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RepaintView();

    COstrelView* m_pView;
    CColorLegend* m_pLegend;
    int m_nCurrent = -1;  // the row being edited, -1 before one is chosen
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_edit = nullptr;
    QComboBox* m_colorBox = nullptr;
    QComboBox* m_backgroundBox = nullptr;
    QSpinBox* m_opacityBox = nullptr;
};

}  // namespace ostrel::gui
