/*
 * Lists the map's sorted value-table keys, formatted for display, in a single-selection list and
 * returns the key the user picks. The constructor fills the list and records whether the table
 * could be used. Ask builds the dialog and warns and returns nothing when the table could not be
 * used. Otherwise it runs the dialog modally and reads the key stored in the selected item.
 */
#include "gui/viewer/ColorBPointInsertDlg.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "gui/platform/Platform.h"
#include "viewer/Map.h"

namespace ostrel::gui {

CColorBPointInsertDlg::CColorBPointInsertDlg(const ostrel::CMap& map, QWidget* parent)
    : QDialog(parent), m_map(map) {
    setObjectName("CColorBPointInsertDlg");
    setWindowTitle("Select Value:");
    m_list = new QListWidget(this);
    m_list->setObjectName("values");
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    const CHashTable& table = map.GetHashTable();
    // Only a built table with at least one sorted entry counts, so the list is never offered
    // empty.
    m_bInitialized = table.IsBuilt() && table.GetSortedCount() > 0;
    if (m_bInitialized) {
        for (int32_t k = 0; k < table.GetSortedCount(); ++k) {
            const MapKey key = table.GetSorted(k).key;
            auto* item = new QListWidgetItem(QString::fromStdString(map.FormatKey(key)), m_list);
            // The raw key rides in the item's UserRole, so ChosenKey returns it without parsing
            // the displayed text.
            item->setData(Qt::UserRole, static_cast<qlonglong>(key));
        }
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click accepts with that item both current and selected, so ChosenKey finds it.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(260, 360);
}

std::optional<int64_t> CColorBPointInsertDlg::ChosenKey() const {
    const QListWidgetItem* item = m_list->currentItem();
    // A current item that is not selected counts as no choice.
    if (!item || !item->isSelected()) return std::nullopt;
    return item->data(Qt::UserRole).toLongLong();
}

std::optional<int64_t> CColorBPointInsertDlg::Ask(const ostrel::CMap& map, QWidget* parent) {
    CColorBPointInsertDlg dialog(map, parent);
    if (!dialog.IsInitialized()) {
        CurrentPlatform().MessageBox(
            parent, "Initialization error. Insert Color Breakpoint dialog will now close.",
            kProgramTitle, Buttons::Ok, Icon::Warning);
        return std::nullopt;
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // OK without a selection ends like Cancel.
    return dialog.ChosenKey();
}

}  // namespace ostrel::gui
