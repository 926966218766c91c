// The time-series window: the list of a series' daily values beside its graph. The user can
// drop erroneous points from the graph, add them back, and save the graph's points as a
// tab-delimited text file. One window per application; it ignores Enter and Escape.
#pragma once

#include <QDialog>
#include <vector>

#include "viewer/TimeSeries.h"

class QListWidget;
class QPushButton;

namespace ostrel::gui {

class CGraphCtl;

class CListGraphDlg : public QDialog {
    Q_OBJECT
public:
    explicit CListGraphDlg(QWidget* parent = nullptr);

    // Shows a series: caption "Time Series: <name>", one list line per point, the graph.
    void ShowSeries(const QString& name, const std::vector<SeriesPoint>& points,
                    const QString& xTitle, const QString& yTitle, int decimals);

    void OnListSelection();   // a list line was selected
    void OnEditPoint();       // "Delete From Graph" / "Add To Graph"
    void OnGraphPoint(int day, float value);
    void OnSave();

    QListWidget* List() const { return m_list; }
    CGraphCtl* Graph() const { return m_graph; }
    QPushButton* EditButton() const { return m_edit; }

signals:
    void Closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Message(const QString& text, bool information = false);
    bool SelectedLine(int& day, float& value) const;

    QListWidget* m_list = nullptr;
    CGraphCtl* m_graph = nullptr;
    QPushButton* m_edit = nullptr;
    int m_decimals = 2;
};

}  // namespace ostrel::gui
