#include "gui/platform/Platform.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProxyStyle>
#include <QSettings>
#include <QUrl>

namespace ostrel::gui {

namespace {

Platform* g_platform = nullptr;

QtPlatform& DesktopPlatform() {
    static QtPlatform platform;
    return platform;
}

QString FilterText(const FileFilter& filter) {
    // Qt reads the pattern from the parentheses of the description; the description of the
    // program's filters already carries it, so it is used as it stands.
    if (filter.description.contains('(')) return filter.description;
    return filter.description + " (" + filter.pattern + ")";
}

class ProgramStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay) return 200;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

void ApplyFileFilter(QFileDialog& dialog, const FileFilter& filter) {
    if (filter.pattern == "*.*") {
        // "*.*" names every file to the program's users, but Qt matches it literally and would
        // hide the files without an extension, as headerless rasters often are. The dialog
        // matches "*" and shows the description as it stands (Qt takes the patterns from the
        // last parentheses and, with the details hidden, shows the text before them).
        dialog.setNameFilter(filter.description + " (*)");
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    } else {
        dialog.setNameFilter(FilterText(filter));
    }
}

void InstallProgramStyle() { QApplication::setStyle(new ProgramStyle); }

Platform& CurrentPlatform() { return g_platform ? *g_platform : DesktopPlatform(); }

Platform* SetPlatform(Platform* platform) {
    Platform* previous = g_platform;
    g_platform = platform;
    return previous;
}

QtPlatform::QtPlatform() = default;
QtPlatform::~QtPlatform() { delete settings_; }

int QtPlatform::MessageBox(QWidget* parent, const QString& text, const QString& caption,
                           Buttons buttons, Icon icon) {
    QMessageBox box(parent);
    box.setWindowTitle(caption.isEmpty() ? QString(kProgramTitle) : caption);
    box.setText(text);
    switch (icon) {
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case Icon::Error: box.setIcon(QMessageBox::Critical); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::None: break;
    }
    switch (buttons) {
        case Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Yes);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        case Buttons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
    }
    const int result = box.exec();
    switch (result) {
        case QMessageBox::Yes: return kYes;
        case QMessageBox::No: return kNo;
        case QMessageBox::Cancel: return kCancel;
        case QMessageBox::Ok: return kOk;
        default:
            // A box closed by its title bar: No for Yes/No, Cancel otherwise.
            return buttons == Buttons::YesNo ? kNo : (buttons == Buttons::Ok ? kOk : kCancel);
    }
}

std::optional<QString> QtPlatform::GetOpenFileName(QWidget* parent, const QString& title,
                                                   const FileFilter& filter) {
    QFileDialog dialog(parent, title);
    ApplyFileFilter(dialog, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> QtPlatform::GetSaveFileName(QWidget* parent, const QString& title,
                                                   const FileFilter& filter,
                                                   const QString& defaultSuffix) {
    QFileDialog dialog(parent, title);
    ApplyFileFilter(dialog, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // With several filters ("Bitmap Files (*.bmp);;PNG Files (*.png)") a name typed without
    // extension takes the one of the chosen filter.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        const int open = f.lastIndexOf("(*.");
        if (open >= 0 && f.endsWith(')')) dialog.setDefaultSuffix(f.mid(open + 3, f.size() - open - 4));
    });
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> QtPlatform::BrowseForFolder(QWidget* parent, const QString& title) {
    const QString dir = QFileDialog::getExistingDirectory(parent, title, QString(),
                                                          QFileDialog::ShowDirsOnly);
    if (dir.isEmpty()) return std::nullopt;
    return dir;
}

std::optional<QColor> QtPlatform::ChooseColor(QWidget* parent, const QColor& initial) {
    const QColor color = QColorDialog::getColor(initial, parent);
    if (!color.isValid()) return std::nullopt;
    return color;
}

bool QtPlatform::ShellOpen(const QString& localPath) {
    // Always a local file URL: the path is never handed to a shell or taken as a command.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(localPath).absoluteFilePath()));
}

void QtPlatform::SetClipboardImage(const QImage& image) {
    QApplication::clipboard()->setImage(image);
}

void QtPlatform::SetClipboardText(const QString& text) { QApplication::clipboard()->setText(text); }

QSettings& QtPlatform::UserSettings() {
    if (!settings_) settings_ = new QSettings("Varnholt", "Ostrel");
    return *settings_;
}

}  // namespace ostrel::gui
