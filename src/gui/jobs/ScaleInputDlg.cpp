/*
 * Runs the scaling of a project's inputs. CScaleInputDlg shows the project's grid, takes a factor
 * and the input and output folders, and shows the scaled grid. Its accept checks everything before
 * closing. RunScalingModule asks for confirmation, runs the dialog, and builds the scaled settings
 * record and the job parameters. It then runs the scaling job in a progress dialog, copies the
 * climate file, and saves the new settings file. The dialog's values are taken from the edit texts
 * only by TakeOverTexts, so the accessors reflect the last check, not live typing.
 */
#include "gui/jobs/ScaleInputDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <memory>

#include "gui/jobs/ProgressDlg.h"
#include "gui/platform/Platform.h"
#include "scaling/ScaledProject.h"
#include "scaling/ScalingJob.h"

namespace ostrel::gui {

namespace {

// Row order is vertical resolution, horizontal resolution, lines, pixels. Both value arrays and
// ScaledEdit use the same order.
const char* const kGridLabels[4] = {
    "Vertical Pixel Resolution                                       (meters): ",
    "Horizontal Pixel Resolution                                   (meters):",
    "Lines (PCI Coordintate System)                            [1,4800]:",
    "Pixels (PCI Coordintate System)                           [1,5700]:",
};

const FileFilter kSettingsFilter{"Ostrel Project Settings File (*.qxps)", "*.qxps"};

QLineEdit* ReadOnlyNumber(QWidget* parent, int value, const QString& name) {
    auto* edit = new QLineEdit(QString::number(value), parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(90);
    return edit;
}

// Fills `edits` with four read-only fields named prefix plus row index, such as "scaled0" to
// "scaled3". The box and layout own the widgets.
QGroupBox* GridBox(const QString& title, QWidget* parent, QLineEdit* (&edits)[4],
                   const int (&values)[4], const QString& prefix) {
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < 4; ++i) {
        edits[i] = ReadOnlyNumber(box, values[i], prefix + QString::number(i));
        grid->addWidget(new QLabel(kGridLabels[i], box), i, 0);
        grid->addWidget(edits[i], i, 1);
    }
    return box;
}

}  // namespace

CScaleInputDlg::CScaleInputDlg(const ProjectSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setObjectName("CScaleInputDlg");
    setWindowTitle("Scaling Module");
    // Same order as kGridLabels.
    const int grid[4] = {settings.vertResolution, settings.horzResolution, settings.lines,
                         settings.pixels};
    // The source fields are never updated again, so the pointers are kept only locally.
    QLineEdit* source[4];
    auto* sourceBox =
        GridBox("Original Input Data Dimensions and Resolution", this, source, grid, "source");

    auto* factorBox = new QGroupBox("Desired Scaling:", this);
    auto* factorRow = new QHBoxLayout(factorBox);
    m_factorEdit = new QLineEdit("1", factorBox);
    m_factorEdit->setObjectName("factor");
    // At most nine digits and no sign, so any accepted text fits an int (999999999 is below
    // 2147483647). Empty text is also accepted and fails to parse later.
    m_factorEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), m_factorEdit));
    m_factorEdit->setAlignment(Qt::AlignRight);
    m_factorEdit->setMaximumWidth(90);
    factorRow->addWidget(
        new QLabel("Scaling Factor                                         (positive integer):",
                   factorBox));
    factorRow->addWidget(m_factorEdit);

    // Shows the unscaled grid at first, which is the grid for the initial factor 1.
    auto* scaledBox = GridBox("Scaled Data Dimensions and Resolution", this, m_scaled, grid, "scaled");

    auto* places = new QGroupBox("Scaled Input/Output Data Locations:", this);
    auto* placeGrid = new QGridLayout(places);
    m_inputEdit = new QLineEdit(places);
    m_inputEdit->setObjectName("inputDirectory");
    m_outputEdit = new QLineEdit(places);
    m_outputEdit->setObjectName("outputDirectory");
    auto* browseIn = new QPushButton("Browse", places);
    browseIn->setObjectName("browseInput");
    auto* browseOut = new QPushButton("Browse", places);
    browseOut->setObjectName("browseOutput");
    placeGrid->addWidget(new QLabel("Input Directory:", places), 0, 0);
    placeGrid->addWidget(m_inputEdit, 0, 1);
    placeGrid->addWidget(browseIn, 0, 2);
    placeGrid->addWidget(new QLabel("Output Directory:", places), 1, 0);
    placeGrid->addWidget(m_outputEdit, 1, 1);
    placeGrid->addWidget(browseOut, 1, 2);
    m_inputEdit->setMinimumWidth(320);
    connect(browseIn, &QPushButton::clicked, this, &CScaleInputDlg::OnBrowseInput);
    connect(browseOut, &QPushButton::clicked, this, &CScaleInputDlg::OnBrowseOutput);

    m_show = new QPushButton("Show Scaled Data Dimensions And Resolution", this);
    m_show->setObjectName("showScaled");
    // Keeps this button from becoming the default when focused, so Enter still triggers "Scale".
    m_show->setAutoDefault(false);
    connect(m_show, &QPushButton::clicked, this, [this] { OnShowScaled(); });
    auto* buttons = new QDialogButtonBox(this);
    auto* scale = buttons->addButton("Scale", QDialogButtonBox::AcceptRole);
    scale->setObjectName("scale");
    scale->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    // Goes through the overridden accept, so the checks run before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &CScaleInputDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(sourceBox);
    left->addWidget(factorBox);
    top->addLayout(left);
    auto* right = new QVBoxLayout;
    right->addWidget(scaledBox);
    right->addWidget(m_show);
    right->addStretch(1);
    top->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(places);
    layout->addWidget(buttons);
}

void CScaleInputDlg::Message(const QString& text) {
    CurrentPlatform().MessageBox(this, text, kProgramTitle, Buttons::Ok, Icon::Warning);
}

void CScaleInputDlg::TakeOverTexts() {
    bool ok = false;
    const int factor = m_factorEdit->text().toInt(&ok);
    // For example, clearing the field and checking again keeps the previous factor, such as 1.
    if (ok) m_factor = factor;  // a text that does not parse leaves the factor as it was
    m_inputDir = m_inputEdit->text();
    m_outputDir = m_outputEdit->text();
}

// CheckScalingFactor returns an empty text when the factor suits the project's lines and pixels.
// Anything else is shown as the refusal. Only after that are the four scaled fields refreshed from
// ScaleGrid.
bool CScaleInputDlg::OnShowScaled() {
    TakeOverTexts();
    const std::string message =
        CheckScalingFactor(m_factor, m_settings.lines, m_settings.pixels);
    if (!message.empty()) {
        Message(QString::fromStdString(message));
        return false;
    }
    const ScaledGrid g = ScaleGrid(m_settings, m_factor);
    const int values[4] = {g.vertResolution, g.horzResolution, g.lines, g.pixels};
    for (int i = 0; i < 4; ++i) m_scaled[i]->setText(QString::number(values[i]));
    return true;
}

// A cancelled or empty choice only warns and leaves the field's text as it was.
void CScaleInputDlg::Browse(QLineEdit* edit, const QString& title) {
    const std::optional<QString> folder = CurrentPlatform().BrowseForFolder(this, title);
    if (!folder || folder->isEmpty()) {
        Message("Error calculating path. Please try again.");
        return;
    }
    edit->setText(*folder);
}

void CScaleInputDlg::OnBrowseInput() { Browse(m_inputEdit, "Scaled Input Directory:"); }
void CScaleInputDlg::OnBrowseOutput() { Browse(m_outputEdit, "Scaled Output Directory:"); }

// Checks run in a fixed order: factor, then input folder, then output folder. The folders come
// from the texts that OnShowScaled has just taken over.
void CScaleInputDlg::accept() {
    if (!OnShowScaled()) return;
    if (!IsValidScaledInputDirectory(m_settings, m_inputDir.toStdString())) {
        Message("Invalid scaled input files' directory. Select another directory.");
        return;
    }
    if (!IsValidScaledOutputDirectory(m_settings, m_outputDir.toStdString())) {
        Message("Invalid scaled output files' directory. Select another directory.");
        return;
    }
    QDialog::accept();
}

// Leaves `settings` untouched. Every failure ends with a message, and a refusal before the job
// writes no files.
void RunScalingModule(const ProjectSettings& settings, QWidget* parent) {
    Platform& platform = CurrentPlatform();
    if (platform.MessageBox(parent,
                            "This option will scale current program inputs\nand create a new "
                            "Ostrel Project Settings file (*.qxps).\nSelect OK to continue.",
                            kProgramTitle, Buttons::OkCancel, Icon::Question) != kOk) {
        return;
    }
    // The dialog keeps a reference to `settings`, which outlives it here.
    CScaleInputDlg dialog(settings, parent);
    if (dialog.exec() != QDialog::Accepted) {
        platform.MessageBox(parent, "No scaling will be performed.", kProgramTitle, Buttons::Ok,
                            Icon::Information);
        return;
    }
    const std::string inputDir = dialog.InputDirectory().toStdString();
    const std::string outputDir = dialog.OutputDirectory().toStdString();

    // The new record first: a path that would not fit is refused before any file is written.
    ProjectSettings scaled{};
    // Owned here until it is moved into the job. It is filled by PrepareScaling only after
    // BuildScaledSettings has not refused.
    auto parameters = std::make_unique<ScalingParameters>();
    std::optional<std::string> refused =
        BuildScaledSettings(settings, dialog.Factor(), inputDir, outputDir, scaled);
    if (!refused) refused = PrepareScaling(settings, dialog.Factor(), inputDir, *parameters);
    if (refused) {
        platform.MessageBox(parent, QString::fromStdString(*refused), kProgramTitle, Buttons::Ok,
                            Icon::Warning);
        return;
    }
    {
        CProgressDlg progress(parent);
        progress.job().settings = settings;
        progress.job().jobKind = kJobScaling;
        progress.job().parameters = std::move(parameters);
        // The progress dialog's result is 1 only for success. A failure or cancel ends the module
        // without saving settings.
        if (progress.exec() != 1) return;  // the scaled rasters written so far stay
    }
    // A failed copy only warns; the settings file is still offered for saving.
    if (!CopyClimateFile(settings, inputDir)) {
        platform.MessageBox(parent,
                            "Could not copy Base Station Climate file to new location. Try "
                            "copying it manually.",
                            kProgramTitle, Buttons::Ok, Icon::Warning);
    }
    // No path (the save dialog was cancelled) and a failed write both lead to the message below. A
    // failed write shows its own message first.
    const std::optional<QString> path = platform.GetSaveFileName(
        parent, "Saving Ostrel Project Settings File", kSettingsFilter, "qxps");
    bool saved = false;
    if (path) {
        saved = WriteSettingsFile(path->toStdString(), scaled);
        if (!saved)
            platform.MessageBox(parent, "Error Writing Ostrel Project Settings File.",
                                kProgramTitle, Buttons::Ok, Icon::Warning);
    }
    if (!saved) {
        platform.MessageBox(parent,
                            QString("Error saving scaled project settings to file.\nThe input "
                                    "files were still properly scaled and placed in the "
                                    "directory:\n\"%1\".")
                                .arg(dialog.InputDirectory()),
                            kProgramTitle, Buttons::Ok, Icon::Warning);
        return;
    }
    platform.MessageBox(parent, "Project Settings File Saved Successfully!", kProgramTitle,
                        Buttons::Ok, Icon::Information);
}

}  // namespace ostrel::gui
