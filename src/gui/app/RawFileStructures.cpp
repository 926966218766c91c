/*
 * Proposes the structure (header size, grid, element type, decimals, fill) that the raw file
 * dialog first offers for a file, and stores and restores remembered structures in QSettings
 * groups. ProposedStructure takes the first source that knows the file: a sidecar hint, a
 * remembered structure, the loaded project, or the last used structure. For the project case,
 * FindProjectOutput matches the file against the project's output templates, and ProjectStructure
 * adds that output's type, precision and fill to the project's grid. ReadStructure accepts only
 * structures within the dialog's limits; WriteStructure replaces a group completely.
 */
#include "gui/app/RawFileStructures.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "project/OutputCatalogue.h"
#include "project/OutputDescriptions.h"
#include "project/RasterConventions.h"
#include "viewer/OutputMapCommands.h"
#include "viewer/RasterSidecar.h"

namespace ostrel::gui {

namespace {

// The output of `project` whose file `path` is: a template itself, a day file (the day
// inserted before the extension) or a run total.
struct ProjectOutput {
    // Index into the project's outputPaths of the template that matched.
    int slot = 0;
    OutputFileKind kind = OutputFileKind::Day;
};

// Returns the first slot, in slot order, whose template lies in the same folder and matches the
// file name. For a template "/out/et.bin", "et.bin.total" is a Total, "et12.bin" is a Day and
// "et.bin" is Static only when a static map command exists for the slot. "et-3.bin" and "etx.bin"
// match nothing.
std::optional<ProjectOutput> FindProjectOutput(const QString& path, const ProjectSettings& project) {
    const QFileInfo file(path);
    const QString name = file.fileName();
    // cleanPath makes spellings with "." or doubled separators compare equal.
    const QString folder = QDir::cleanPath(file.absolutePath());
    for (int slot = 0; slot < kOutputSlots; ++slot) {
        const std::string text = PathField(project.outputPaths[slot]);
        if (text.empty()) continue;
        const QFileInfo output(QString::fromStdString(text));
        if (QDir::cleanPath(output.absolutePath()) != folder) continue;
        const QString stem = output.completeBaseName();
        // Keeps the dot so that a template without an extension needs nothing at the end of the
        // name.
        const QString suffix = output.suffix().isEmpty() ? QString() : "." + output.suffix();
        if (name == output.fileName() + ".total") return ProjectOutput{slot, OutputFileKind::Total};
        if (name == output.fileName()) {
            // Static rasters are the template itself; a daily output has no file of that name.
            if (FindOutputMapCommand(slot, OutputFileKind::Static))
                return ProjectOutput{slot, OutputFileKind::Static};
            // A daily output's bare template name belongs to no file, so the other slots are still
            // tried.
            continue;
        }
        if (!name.startsWith(stem) || !name.endsWith(suffix)) continue;
        // The text between stem and suffix; for "et12.bin" with stem "et" and suffix ".bin" that
        // is mid(2, 8 - 2 - 4), which is "12".
        const QString day = name.mid(stem.size(), name.size() - stem.size() - suffix.size());
        bool isNumber = false;
        day.toInt(&isNumber);
        // toInt accepts a leading sign, so signed texts are refused here to keep the day purely
        // digits.
        if (isNumber && !day.startsWith('-') && !day.startsWith('+'))
            return ProjectOutput{slot, OutputFileKind::Day};
    }
    return std::nullopt;
}

// Starts from the last used structure, then sets the header and byte order to 0 and the grid to
// the project's. Only a recognised output also changes type, decimals and fill. The output
// description gives the defaults, and a map command for that slot and kind overrides type and
// decimals. A run total takes its own fill value.
RawFileLayout ProjectStructure(const QString& path, const ProjectSettings& project,
                               const RawFileLayout& lastUsed) {
    RawFileLayout layout = lastUsed;
    layout.headerBytes = 0;
    layout.byteOrder = 0;
    layout.pixels = project.pixels;
    layout.lines = project.lines;
    if (const std::optional<ProjectOutput> output = FindProjectOutput(path, project)) {
        const OutputDescription described = DescribeOutput(output->slot, project);
        layout.typeCode = described.typeCode;
        layout.decimals = DefaultDecimals(described.typeCode);
        if (const OutputMapCommand* command = FindOutputMapCommand(output->slot, output->kind)) {
            layout.typeCode = command->typeCode;
            layout.decimals = command->decimals;
        }
        layout.noData = output->kind == OutputFileKind::Total
                            ? TotalNoDataValue(output->slot, project)
                            : described.noData;
    }
    return layout;
}

}  // namespace

// The project is used only when it has a positive grid. Otherwise the last used structure is
// returned unchanged.
RawFileLayout ProposedStructure(const QString& path, const RawFileLayout* remembered,
                                const ProjectSettings* project, const RawFileLayout& lastUsed) {
    if (const std::optional<RasterSidecar> sidecar = ReadRasterSidecarHint(path.toStdString()))
        return LayoutOfSidecar(*sidecar);
    if (remembered) return *remembered;
    if (project && project->pixels > 0 && project->lines > 0)
        return ProjectStructure(path, *project, lastUsed);
    return lastUsed;
}

// All keys are read and the group is closed before any check, so an early return never leaves the
// settings inside the group. A missing or unparsable No-Data Value leaves the fill unset, a
// missing title is empty, and a missing day is -1.
std::optional<RememberedStructure> ReadStructure(QSettings& settings, const QString& group) {
    settings.beginGroup(group);
    RememberedStructure kept;
    bool ok[5] = {};
    kept.layout.headerBytes = settings.value("Header Bytes").toInt(&ok[0]);
    kept.layout.pixels = settings.value("Pixels").toInt(&ok[1]);
    kept.layout.lines = settings.value("Lines").toInt(&ok[2]);
    kept.layout.typeCode = settings.value("Data Type").toInt(&ok[3]);
    kept.layout.decimals = settings.value("Decimals").toInt(&ok[4]);
    if (settings.contains("No-Data Value")) {
        bool fillOk = false;
        const double fill = settings.value("No-Data Value").toDouble(&fillOk);
        if (fillOk) kept.layout.noData = fill;
    }
    kept.title = settings.value("Title").toString();
    kept.day = settings.value("Day", -1).toInt();
    settings.endGroup();
    // Only what the dialog itself would accept is proposed again.
    const RawFileLayout& l = kept.layout;
    // Each of the five integer keys must have parsed. A missing key makes toInt report failure.
    for (bool read : ok)
        if (!read) return std::nullopt;
    if (l.headerBytes < 0 || l.headerBytes > 10000 || l.pixels < 1 || l.pixels > 100000 ||
        l.lines < 1 || l.lines > 100000 || l.typeCode < 0 || l.typeCode > 5 || l.decimals < 0 ||
        l.decimals > 8)
        return std::nullopt;
    return kept;
}

void WriteStructure(QSettings& settings, const QString& group,
                    const RememberedStructure& structure) {
    // Removing the group first stops a fill, title or day from an earlier write from surviving
    // when this structure has none.
    settings.remove(group);
    settings.beginGroup(group);
    const RawFileLayout& l = structure.layout;
    settings.setValue("Header Bytes", l.headerBytes);
    settings.setValue("Pixels", l.pixels);
    settings.setValue("Lines", l.lines);
    settings.setValue("Data Type", l.typeCode);
    settings.setValue("Decimals", l.decimals);
    // Seventeen significant digits let the double read back as the same value.
    if (l.noData) settings.setValue("No-Data Value", QString::number(*l.noData, 'g', 17));
    if (!structure.title.isEmpty()) settings.setValue("Title", structure.title);
    if (structure.day != -1) settings.setValue("Day", structure.day);
    settings.endGroup();
}

}  // namespace ostrel::gui
