// "Select Value:": picks the value of a new colour breakpoint among the map's values.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

class QListWidget;

namespace ostrel {
class CMap;
}

namespace ostrel::gui {

class CColorBPointInsertDlg : public QDialog {
    Q_OBJECT
public:
    CColorBPointInsertDlg(const ostrel::CMap& map, QWidget* parent = nullptr);

    // False when the map has no value table (the dialog then tells the user and closes).
    bool IsInitialized() const { return m_bInitialized; }
    QListWidget* List() const { return m_list; }
    // The chosen key after OK with a selection.
    std::optional<int64_t> ChosenKey() const;

    // Runs the dialog; the chosen key on OK, nothing otherwise.
    static std::optional<int64_t> Ask(const ostrel::CMap& map, QWidget* parent);

private:
    const ostrel::CMap& m_map;
    QListWidget* m_list = nullptr;
    bool m_bInitialized = false;
};

}  // namespace ostrel::gui
