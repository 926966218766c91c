/*
 * Builds the About dialog: the program icon at 48 pixels, top-aligned beside the program name in a
 * bold font a quarter larger than the label's own, and an OK button that accepts the dialog, all
 * in a window of fixed size.
 */
#include "gui/app/AboutDlg.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "gui/platform/Icons.h"

namespace ostrel::gui {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About KOVA-Selvage V2.0.");
    setWindowIcon(ProgramIcon());

    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramPixmap(48));
    icon->setAlignment(Qt::AlignTop);

    auto* name = new QLabel("KOVA-Selvage V2.0 ", this);
    name->setObjectName("programName");
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    name->setFont(bold);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addLayout(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 12);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // Wide enough for the caption: the window manager shortens a title that does not fit
    // (room is left for the title bar's icon and buttons).
    QFont titleFont = font();
    titleFont.setBold(true);
    // The width of the title in a bold copy of the dialog font plus 160 pixels; expandedTo keeps
    // the wider of this and the layout's own width, and the height of 0 leaves the size hint's
    // height as it is.
    const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 160;
    setFixedSize(sizeHint().expandedTo(QSize(captionWidth, 0)));
}

}  // namespace ostrel::gui
