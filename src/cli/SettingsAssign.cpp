/*
 * Applies a batch of name=value assignments to a copy of the record and commits the copy only when
 * nothing is refused. ApplySettingsChanges works in three passes. It first parses every assignment
 * and default table name, collecting all syntax errors at once. It then loads the default tables
 * and writes each value into the copy. Last, CheckProblems compares the copy with the untouched
 * original through the wizard's page checks.
 */
#include "SettingsAssign.h"

#include <filesystem>
#include <set>

#include "SettingsFields.h"
#include "project/DefaultTables.h"
#include "project/SettingsChecks.h"

namespace ostrel::cli {

namespace {

struct Assignment {
    const SettingsField* field;
    std::string value;
};

void AppendLine(std::string& text, const std::string& line) {
    if (!text.empty()) text += '\n';
    text += line;
}

// A check is skipped unless one of its fields was assigned and it now fails. It is then reported
// if its first field, the one it belongs to, was assigned, or if it passed on the original record;
// a check that already failed before and was only read is left alone.
std::string CheckProblems(const ProjectSettings& before, const ProjectSettings& after,
                          const std::set<std::string>& assigned) {
    std::string problems;
    for (const auto* page : {&InputsPageChecks(), &OutputsPageChecks(), &VegetationPageChecks()}) {
        for (const SettingsCheck& check : *page) {
            const bool own = assigned.count(check.fields.front()) > 0;
            bool reads = false;
            for (const std::string& f : check.fields) reads = reads || assigned.count(f) > 0;
            if (!reads || check.passes(after)) continue;
            if (own || check.passes(before))
                AppendLine(problems, check.message + " (" + check.fields.front() + ")");
        }
    }
    return problems;
}

}  // namespace

std::optional<std::string> ApplySettingsChanges(ProjectSettings& settings,
                                                const std::vector<std::string>& defaults,
                                                const std::vector<std::string>& assignments) {
    std::string problems;
    std::vector<Assignment> parsed;
    for (const std::string& text : assignments) {
        const auto equals = text.find('=');
        // "=5" is refused for its empty name; the split is at the first '=', so "a=b=c" names a
        // with the value b=c.
        if (equals == std::string::npos || equals == 0) {
            AppendLine(problems, "\"" + text + "\": expected name=value.");
            continue;
        }
        const std::string name = text.substr(0, equals);
        const SettingsField* field = FindSettingsField(name);
        if (!field) {
            AppendLine(problems, "Unknown field \"" + name + "\" (did you mean \"" +
                                     ClosestFieldName(name) + "\"?).");
            continue;
        }
        parsed.push_back({field, text.substr(equals + 1)});
    }
    for (const std::string& table : defaults)
        if (table != "soil" && table != "veg")
            AppendLine(problems, "--defaults takes \"soil\" or \"veg\", not \"" + table + "\".");
    if (!problems.empty()) return problems;

    ProjectSettings changed = settings;
    // Tables load before any assignment, so a name=value given in the same command overrides the
    // table's entry.
    for (const std::string& table : defaults) {
        if (table == "soil") LoadDefaultSoilTable(changed.soilTextures);
        else LoadDefaultVegParams(changed.vegParams);
    }
    std::set<std::string> assigned;
    for (const Assignment& a : parsed) {
        // A path typed relative to the working directory is stored absolute, so that the
        // project means the same files wherever it is run from.
        std::string value = a.value;
        if (a.field->kind == FieldKind::Path && !value.empty() &&
            std::filesystem::path(value).is_relative()) {
            std::error_code ec;
            const std::filesystem::path absolute = std::filesystem::absolute(value, ec);
            if (!ec) value = absolute.lexically_normal().string();
        }
        if (auto problem = ParseFieldValue(changed, *a.field, value))
            AppendLine(problems, *problem);
        // A field assigned twice keeps its last value; the set records it once.
        assigned.insert(a.field->name);
    }
    if (!problems.empty()) return problems;
    if (assigned.count("outputDir"))
        if (auto problem = StoreOutputsPage(changed)) return problem;

    problems = CheckProblems(settings, changed, assigned);
    if (!problems.empty()) return problems;
    settings = changed;
    return std::nullopt;
}

}  // namespace ostrel::cli
