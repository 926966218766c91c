// The scaling dialog: shows the project's grid, takes the scaling factor and the two folders
// of the scaled project, shows the scaled grid, and checks all of it before "Scale" closes it.
// Messages leave the dialog open.
#pragma once

#include <QDialog>

#include "project/ProjectSettings.h"

class QLineEdit;
class QPushButton;

namespace ostrel::gui {

class CScaleInputDlg : public QDialog {
    Q_OBJECT
public:
    // Fills the source and scaled grid from the project, factor 1.
    explicit CScaleInputDlg(const ProjectSettings& settings, QWidget* parent = nullptr);

    int Factor() const { return m_factor; }
    QString InputDirectory() const { return m_inputDir; }
    QString OutputDirectory() const { return m_outputDir; }

    // "Show Scaled Data Dimensions And Resolution": checks the factor and shows the scaled
    // grid; false after a message.
    bool OnShowScaled();
    void OnBrowseInput();
    void OnBrowseOutput();
    void accept() override;  // "Scale"

    QLineEdit* FactorEdit() const { return m_factorEdit; }
    QLineEdit* InputEdit() const { return m_inputEdit; }
    QLineEdit* OutputEdit() const { return m_outputEdit; }
    QLineEdit* ScaledEdit(int i) const { return m_scaled[i]; }  // vert, horz, lines, pixels
    QPushButton* ShowButton() const { return m_show; }

private:
    void Message(const QString& text);
    void TakeOverTexts();
    void Browse(QLineEdit* edit, const QString& title);

    const ProjectSettings& m_settings;
    int m_factor = 1;
    QString m_inputDir;
    QString m_outputDir;
    QLineEdit* m_factorEdit = nullptr;
    QLineEdit* m_inputEdit = nullptr;
    QLineEdit* m_outputEdit = nullptr;
    QLineEdit* m_scaled[4] = {};
    QPushButton* m_show = nullptr;
};

// The Input menu's "**SCALING MODULE**": asks, runs the dialog and the scaling job, copies the
// climate file, and saves the scaled project's settings file. The project itself is not
// changed.
void RunScalingModule(const ProjectSettings& settings, QWidget* parent = nullptr);

}  // namespace ostrel::gui
