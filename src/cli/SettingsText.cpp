/*
 * Builds the text that settings show prints, section by section. Name-and-value sections come from
 * ListFields, which walks the field table in record order between two names. The tables compose
 * each cell's field name from the label tables and read its value through ValueOf.
 */
#include "SettingsText.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "SettingsFields.h"
#include "project/SettingsLabels.h"

namespace ostrel::cli {

namespace {

std::string Padded(const std::string& text, std::size_t width) {
    // At least one space always follows the text, so an over-long entry never runs into the next
    // column. For example, "12" padded to 4 becomes "12  ", while "soilTextures" padded to 4
    // becomes "soilTextures ".
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

std::string ValueOf(const ProjectSettings& s, const std::string& name) {
    // The name must be a known field, because the lookup result is dereferenced unchecked.
    return FormatFieldValue(s, *FindSettingsField(name));
}

// Lists fields between two names (inclusive, record order) as "name = value  (label)".
void ListFields(std::ostringstream& out, const ProjectSettings& s, const std::string& first,
                const std::string& last) {
    const auto& fields = SettingsFields();
    // If first is never found, nothing is listed. If last is never reached, listing runs to the
    // end of the table.
    bool inside = false;
    for (const SettingsField& f : fields) {
        if (f.name == first) inside = true;
        if (!inside) continue;
        std::string line = "  " + Padded(f.name, 26) + "= ";
        if (f.kind == FieldKind::Path) line += '"';
        line += FormatFieldValue(s, f);
        if (f.kind == FieldKind::Path) line += '"';
        // Labels of non-path lines line up at column 44. Quoted paths vary in length, so their
        // label follows after two spaces.
        if (!f.label.empty() && f.kind != FieldKind::Path) line = Padded(line, 44) + "(" + f.label + ")";
        else if (!f.label.empty()) line += "  (" + f.label + ")";
        out << line << '\n';
        if (f.name == last) break;
    }
}

}  // namespace

std::string FormatSettingsText(const ProjectSettings& s) {
    std::ostringstream out;
    out << "Simulation, grid and site:\n";
    ListFields(out, s, "startDay", "usePedotransfer");
    out << "\nInput files:\n";
    ListFields(out, s, "sandFile", "biomassFiles[3]");

    out << "\nSoil texture table (soilTextures[i]):\n  " << Padded("i", 4);
    for (int c = 0; c < kSoilListColumns; ++c) out << Padded(SoilListColumnAt(c).heading, 18);
    out << '\n';
    for (int r = 0; r < kSoilTextureRows; ++r) {
        out << "  " << Padded(std::to_string(r), 4);
        for (int c = 0; c < kSoilListColumns; ++c)
            out << Padded(ValueOf(s, "soilTextures[" + std::to_string(r) + "]." + SoilListColumnAt(c).key), 18);
        out << '\n';
    }

    out << "\nOutputs:\n";
    // outputDir goes through ListFields to get its label. The output slots below are printed
    // without labels.
    ListFields(out, s, "outputDir", "outputDir");
    for (int k = 0; k < kOutputSlots; ++k) {
        const std::string name = "outputPaths[" + std::to_string(k) + "]";
        out << "  " << Padded(name, 26) << "= \"" << ValueOf(s, name) << "\"\n";
    }
    out << "\nOutput intervals (0 = no files, 1 = daily, n = every n'th day) and annual totals:\n";
    ListFields(out, s, "etInterval", "saveTotalEt");

    out << "\nLand-cover ranges (landCoverRanges.<class>.min/max):\n  "
        << Padded("class", 14) << Padded("label", 22) << Padded("min", 12) << "max\n";
    for (int row = 0; row < kLandCoverRangeRows; ++row) {
        const LandCoverRangeRow& r = LandCoverRangeRowAt(row);
        // The class key comes from the row's class column and forms the names
        // "landCoverRanges.<class>.min" and "landCoverRanges.<class>.max".
        const std::string cls = VegClassKey(r.classColumn);
        out << "  " << Padded(cls, 14) << Padded(r.label, 22)
            << Padded(ValueOf(s, "landCoverRanges." + cls + ".min"), 12)
            << ValueOf(s, "landCoverRanges." + cls + ".max") << '\n';
    }

    out << "\nEcophysiological parameters (vegParams.<class>.<name>):\n  "
        << Padded("#", 4) << Padded("Parameter Name", 54);
    for (int c = 0; c < kVegClasses; ++c) out << Padded(VegClassColumnHeading(c), 14);
    out << "name\n";
    for (int r = 0; r < kVegParamRows; ++r) {
        out << "  " << Padded(std::to_string(r), 4) << Padded(VegParamLabel(r), 54);
        for (int c = 0; c < kVegClasses; ++c)
            out << Padded(ValueOf(s, std::string("vegParams.") + VegClassKey(c) + "." + VegParamKey(r)), 14);
        out << VegParamKey(r) << '\n';
    }
    return out.str();
}

}  // namespace ostrel::cli
