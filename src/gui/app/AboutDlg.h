// The About box: the program's icon, name and an OK button.
#pragma once

#include <QDialog>

namespace ostrel::gui {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace ostrel::gui
