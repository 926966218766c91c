/*
 * Edits a colour legend in place. A two-column list shows each map interval's formatted start
 * value and, for shown rows, its legend text. Buttons add, remove or retext the selected row. The
 * row index m_nCurrent is shared by every handler and set by clicks or the Up and Down keys. Each
 * handler changes the legend at once and repaints the view, and the dialog has no Cancel to undo.
 * Two combo boxes and a spin box set the text colour, the background colour and its opacity.
 */
#include "gui/viewer/ColorLegendEditDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <cstdio>

#include "gui/viewer/ColorLegend.h"
#include "gui/viewer/OstrelView.h"
#include "viewer/Map.h"

namespace ostrel::gui {

CColorLegendEditDlg::CColorLegendEditDlg(COstrelView* view, CColorLegend* legend,
                                         QWidget* parent)
    : QDialog(parent), m_pView(view), m_pLegend(legend) {
    setObjectName("CColorLegendEditDlg");
    setWindowTitle(" ");
    m_list = new QTreeWidget(this);
    m_list->setObjectName("list");
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSortingEnabled(false);
    m_list->setHeaderLabels({"Available", "Displayed"});
    // The list and the edit are both filtered so that Enter in either closes the dialog.
    m_list->installEventFilter(this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName("text");
    m_edit->installEventFilter(this);
    auto* update = new QPushButton("Update", this);
    update->setObjectName("update");
    // No button becomes the default, so Enter is left to the event filter.
    update->setAutoDefault(false);
    auto* add = new QPushButton("Add Selected >", this);
    add->setObjectName("add");
    add->setAutoDefault(false);
    auto* remove = new QPushButton("< Remove Selected", this);
    remove->setObjectName("remove");
    remove->setAutoDefault(false);
    m_colorBox = new QComboBox(this);
    m_colorBox->setObjectName("textColor");
    m_colorBox->addItems({"Black", "White"});
    m_backgroundBox = new QComboBox(this);
    m_backgroundBox->setObjectName("background");
    m_backgroundBox->addItems({"White", "Black", "None"});
    m_opacityBox = new QSpinBox(this);
    m_opacityBox->setObjectName("opacity");
    // 10 % is the lowest opacity, so only None gives the background zero alpha.
    m_opacityBox->setRange(10, 100);
    m_opacityBox->setSuffix(" %");

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_list, 0, 0, 1, 3);
    layout->addWidget(new QLabel("Displayed Text: ", this), 1, 0);
    layout->addWidget(m_edit, 1, 1);
    layout->addWidget(update, 1, 2);
    layout->addWidget(add, 2, 0, 1, 2);
    layout->addWidget(remove, 2, 2);
    layout->addWidget(new QLabel("Legend Text Color: ", this), 3, 0);
    layout->addWidget(m_colorBox, 3, 1, 1, 2);
    layout->addWidget(new QLabel("Legend Background: ", this), 4, 0);
    layout->addWidget(m_backgroundBox, 4, 1);
    layout->addWidget(m_opacityBox, 4, 2);
    resize(380, 420);

    if (m_pLegend && m_pLegend->Map()) {
        CMap* map = m_pLegend->Map();
        // List row i is interval i, the same index the legend uses, so one index addresses both.
        for (int i = 0; i < map->GetIntervalCount(); ++i) {
            auto* item = new QTreeWidgetItem(m_list);
            item->setText(0, QString::fromStdString(map->FormatKey(map->GetIntervalStart(i))));
            if (m_pLegend->IsShown(i))
                item->setText(1, QString::fromStdString(m_pLegend->Label(i)));
        }
        m_list->resizeColumnToContents(0);
        m_list->resizeColumnToContents(1);
        // Any text colour other than exact black shows as White.
        m_colorBox->setCurrentText(m_pLegend->TextColor() == QColor(Qt::black) ? "Black"
                                                                                : "White");
    }
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        SelectRow(m_list->indexOfTopLevelItem(item));
    });
    connect(update, &QPushButton::clicked, this, &CColorLegendEditDlg::OnUpdate);
    connect(add, &QPushButton::clicked, this, &CColorLegendEditDlg::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CColorLegendEditDlg::OnRemove);
    connect(m_colorBox, &QComboBox::currentTextChanged, this, &CColorLegendEditDlg::OnTextColor);
    const QColor background = m_pLegend ? m_pLegend->Background() : CColorLegend::DefaultBackground();
    m_backgroundBox->setCurrentText(background.alpha() == 0 ? "None"
                                    : background.lightness() < 128 ? "Black"
                                                                   : "White");
    // Alpha becomes a rounded percentage: 204 gives (20400+127)/255 = 80. A transparent background
    // shows 80, ready for when another choice enables the spinner.
    m_opacityBox->setValue(background.alpha() == 0 ? 80 : (background.alpha() * 100 + 127) / 255);
    // These are connected after the initial values are set, so setting them does not write back to
    // the legend.
    connect(m_backgroundBox, &QComboBox::currentTextChanged, this, &CColorLegendEditDlg::OnBackground);
    connect(m_opacityBox, &QSpinBox::valueChanged, this, &CColorLegendEditDlg::OnBackground);
}

void CColorLegendEditDlg::SelectRow(int row) {
    // Reselecting the current row is ignored, so text typed but not yet applied stays in the edit.
    if (row < 0 || row == m_nCurrent || !m_pLegend) return;
    m_nCurrent = row;
    if (QTreeWidgetItem* item = m_list->topLevelItem(row)) m_list->setCurrentItem(item);
    m_edit->setText(QString::fromStdString(m_pLegend->Label(row)));
}

bool CColorLegendEditDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress && m_pLegend) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The row comes from the index before the list handles the key, and the event is passed
        // on, so the list still moves its focus; at either end nothing changes.
        const int focused = m_list->currentIndex().row();
        int next = -1;
        if (key == Qt::Key_Up && focused >= 1) next = focused - 1;
        if (key == Qt::Key_Down && focused >= 0 && focused < m_list->topLevelItemCount() - 1)
            next = focused + 1;
        if (next >= 0) {
            m_nCurrent = next;
            m_edit->setText(QString::fromStdString(m_pLegend->Label(next)));
        }
    }
    // Enter ends the dialog (it has no OK button); every change is already in the legend.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CColorLegendEditDlg::RepaintView() {
    if (m_pView) m_pView->Repaint();
}

void CColorLegendEditDlg::OnUpdate() {
    // Only shown rows take a text.
    if (!m_pLegend || m_nCurrent < 0 || !m_pLegend->IsShown(m_nCurrent)) return;
    // A row keeps at most 255 characters; a longer text is cut.
    m_pLegend->SetLabel(m_nCurrent, m_edit->text().toStdString());
    // The list shows the stored text, that is, after any cut.
    m_list->topLevelItem(m_nCurrent)->setText(
        1, QString::fromStdString(m_pLegend->Label(m_nCurrent)));
    // TextChanged measures the new text only after SetLabel has stored it.
    m_pLegend->TextChanged(m_nCurrent);
    RepaintView();
}

void CColorLegendEditDlg::OnAdd() {
    if (!m_pLegend || m_nCurrent < 0 || m_pLegend->IsShown(m_nCurrent)) return;
    m_pLegend->AddEntry(m_nCurrent);
    RepaintView();
    // The edit and the list take the default text AddEntry gave the row.
    const QString text = QString::fromStdString(m_pLegend->Label(m_nCurrent));
    m_edit->setText(text);
    m_list->topLevelItem(m_nCurrent)->setText(1, text);
}

void CColorLegendEditDlg::OnRemove() {
    if (!m_pLegend || m_nCurrent < 0 || !m_pLegend->IsShown(m_nCurrent)) return;
    m_pLegend->RemoveEntry(m_nCurrent);
    RepaintView();
    m_edit->clear();
    // The available text in column 0 stays; only the displayed text is cleared.
    m_list->topLevelItem(m_nCurrent)->setText(1, QString());
}

void CColorLegendEditDlg::OnBackground() {
    if (!m_pLegend) return;
    const QString choice = m_backgroundBox->currentText();
    m_opacityBox->setEnabled(choice != "None");
    QColor color = choice == "Black" ? QColor(Qt::black) : QColor(Qt::white);
    // 80 % gives (80*255+50)/100 = 204, undoing the rounding done in the constructor.
    color.setAlpha(choice == "None" ? 0 : (m_opacityBox->value() * 255 + 50) / 100);
    m_pLegend->SetBackground(color);
    if (m_pView) m_pView->Repaint();
}

void CColorLegendEditDlg::OnTextColor(const QString& text) {
    if (!m_pLegend) return;
    m_pLegend->SetTextColor(text == "Black" ? QColor(Qt::black) : QColor(Qt::white));
    // Text of the box's own colour would vanish: the box takes the other one.
    if (m_backgroundBox->currentText() != "None" && m_backgroundBox->currentText() == text)
        m_backgroundBox->setCurrentText(text == "Black" ? "White" : "Black");
    RepaintView();
}

}  // namespace ostrel::gui
