// `ostrel-cli settings new|show|set|export|import`: create, inspect and edit project settings
// files (.qxps) from scripts.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "CliCommands.h"
#include "SettingsAssign.h"
#include "SettingsFields.h"
#include "SettingsFile.h"
#include "SettingsJson.h"
#include "SettingsText.h"
#include "project/FiniteSettings.h"
#include "project/OutputCatalogue.h"
#include "project/TargetFile.h"

namespace ostrel::cli {

namespace {

// One options record is shared by all five subcommands; each reads only the members its own
// arguments fill, such as json for import or output for export.
struct SettingsOptions {
    std::string file;
    std::string json;
    std::string output;
    bool force = false;
    bool asJson = false;
    std::vector<std::string> assignments;
    std::vector<std::string> defaults;
};

// Returns a copy of the loaded record; on failure the loader's message goes to
// FailSettingsCommand.
ProjectSettings LoadOrFail(const std::string& path) {
    std::string error;
    auto settings = LoadSettings(path, error);
    if (!settings) FailSettingsCommand(error);
    return *settings;
}

void SaveOrFail(const std::string& path, const ProjectSettings& settings,
                const std::vector<ProtectedFile>& inputs = {}) {
    std::string error;
    if (!SaveSettings(path, settings, error, inputs)) FailSettingsCommand(error);
}

// An empty path (export without -o) or "-" prints to standard output; any other path goes through
// WriteTargetFile, which refuses to overwrite the files in inputs and returns its message on
// failure.
void WriteTextOrFail(const std::string& path, const std::string& text,
                     const std::vector<ProtectedFile>& inputs) {
    if (path.empty() || path == "-") {
        std::cout << text;
        return;
    }
    if (auto failed = WriteTargetFile(path, text, inputs))
        FailSettingsCommand("Cannot write " + path + ": " + *failed + ".");
}

std::string ReadTextOrFail(const std::string& path) {
    // "-" reads standard input to its end; a file is opened in binary so its bytes reach the JSON
    // parser unchanged.
    if (path == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
    std::ifstream in(path, std::ios::binary);
    if (!in) FailSettingsCommand("Cannot read " + path + ".");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void RunNew(const SettingsOptions& o) {
    std::error_code ec;
    // exists() with an error code yields false when the check itself fails, so a file whose
    // existence cannot be checked does not stop the command here.
    if (!o.force && std::filesystem::exists(o.file, ec))
        FailSettingsCommand(o.file + " already exists; use --force to replace it.");
    SaveOrFail(o.file, MakeStartupSettings());
}

void RunShow(const SettingsOptions& o) {
    const ProjectSettings settings = LoadOrFail(o.file);
    if (o.asJson) std::cout << SettingsToJson(settings).dump(2) << '\n';
    else std::cout << FormatSettingsText(settings);
}

// Assignments run on the loaded copy and the file is saved only when ApplySettingsChanges reports
// no problem, so a refused command leaves the file as it was.
void RunSet(const SettingsOptions& o) {
    if (o.assignments.empty() && o.defaults.empty())
        FailSettingsCommand("Nothing to set: give name=value pairs or --defaults soil|veg.");
    ProjectSettings settings = LoadOrFail(o.file);
    if (auto problems = ApplySettingsChanges(settings, o.defaults, o.assignments))
        FailSettingsCommand(*problems + "\nNothing was changed.");
    SaveOrFail(o.file, settings);
}

void RunExport(const SettingsOptions& o) {
    // The settings file is protected so that -o naming it cannot overwrite the record being
    // exported.
    WriteTextOrFail(o.output, SettingsToJson(LoadOrFail(o.file)).dump(2) + "\n",
                    {{o.file, "the project file"}});
}

// True when the record's output templates do not follow its outputDir: they were built below
// another directory (the JSON changed outputDir), or the JSON names none. The templates then
// follow the directory, as they do when outputDir is set by name. Templates that follow no
// catalogue rule (edited by hand) are kept.
bool OutputDirectoryChanged(const ProjectSettings& settings) {
    std::string wanted = PathField(settings.outputDir);
    // With no outputDir there is nothing to follow, so the templates are left as they are.
    if (wanted.empty()) return false;
    auto trim = [](std::string& dir) {
        while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    };
    trim(wanted);
    bool anyTemplate = false;
    for (int slot = 0; slot < kOutputSlots; ++slot) {
        const std::string text = CatalogueEntryOf(slot).text;
        // Slots with no catalogue text hold no template rule and are skipped.
        if (text.empty()) continue;
        const std::string outputTemplate = PathField(settings.outputPaths[slot]);
        anyTemplate = anyTemplate || !outputTemplate.empty();
        const std::string tail = JoinCatalogueText("", text) + ".bin";
        // A template counts only if it is longer than its catalogue tail and ends with it; a
        // template equal to the tail, or with another ending, follows no rule and cannot tell
        // which directory it was built below.
        if (outputTemplate.size() <= tail.size() ||
            outputTemplate.compare(outputTemplate.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        // The directory this template was built below.
        std::string builtBelow = outputTemplate.substr(0, outputTemplate.size() - tail.size());
        trim(builtBelow);
        // One template below a different directory is enough to rebuild them all.
        if (builtBelow != wanted) return true;
    }
    // Reached when every rule-following template lies below outputDir, which gives false, or when
    // no catalogue slot holds any template, which gives true so the empty templates get built.
    return !anyTemplate;
}

// The steps run in a fixed order: read, parse, convert, check the intervals, refuse an existing
// file, rebuild the templates, save, then warn. Every refusal comes before the save, so a failing
// import writes nothing.
void RunImport(const SettingsOptions& o) {
    nlohmann::json document;
    // The last name read, so that a value the parser refuses (a number beyond the range of a
    // double such as 1e400) is reported with its field.
    std::string lastName;
    const auto noteNames = [&lastName](int, nlohmann::json::parse_event_t event,
                                       nlohmann::json& parsed) {
        // Each object key is kept as it is met; returning true keeps every parsed value in the
        // document.
        if (event == nlohmann::json::parse_event_t::key) lastName = parsed.get<std::string>();
        return true;
    };
    const std::string text = ReadTextOrFail(o.json);
    try {
        document = nlohmann::json::parse(text, noteNames);
    } catch (const nlohmann::json::out_of_range& e) {
        FailSettingsCommand(o.json + ": the value of \"" + lastName + "\" cannot be read: " +
                            e.what() + "\nNothing was written.");
    } catch (const nlohmann::json::exception& e) {
        FailSettingsCommand(o.json + " is not valid JSON: " + e.what() + "\nNothing was written.");
    }
    std::string error;
    auto settings = SettingsFromJson(document, error);
    if (!settings) FailSettingsCommand(error + "\nNothing was written.");
    // An output interval below 0 means nothing to the run (the pages refuse it); a negative
    // remainder in the retention rule would delete every day file of that output.
    for (const SettingsField& field : SettingsFields()) {
        const std::string_view name = field.name;
        // Picks the Int32 fields whose names end in "Interval", such as etInterval; the size test
        // keeps substr within the name, as "Interval" has 8 characters.
        if (field.kind != FieldKind::Int32 || name.size() < 8 ||
            name.substr(name.size() - 8) != "Interval")
            continue;
        const int32_t value = Load<int32_t>(*settings, field.offset);
        if (value < 0)
            FailSettingsCommand(o.json + ": " + field.name + " is " + std::to_string(value) +
                                "; an output interval is 0 or more.\nNothing was written.");
    }
    std::error_code ec;
    // The existence check follows every content check, so a bad JSON is reported even when the
    // target exists.
    if (!o.force && std::filesystem::exists(o.file, ec))
        FailSettingsCommand(o.file + " already exists; use --force to replace it.");
    if (OutputDirectoryChanged(*settings)) {
        // A failure here stops the import before the save, so an over-long template is never
        // written.
        if (!BuildOutputTemplates(*settings))
            FailSettingsCommand("The output templates below " + PathField(settings->outputDir) +
                                " would be longer than 259 bytes.\nNothing was written.");
        std::cerr << "note: the output templates were rebuilt below "
                  << PathField(settings->outputDir) << "\n";
    }
    // The JSON file is protected, so naming it as FILE cannot overwrite the input.
    SaveOrFail(o.file, *settings, {{o.json, "the JSON file"}});
    // The import carries the record as it is; a value that is not a finite number is kept,
    // but the run refuses it, so say so now.
    if (auto nonFinite = FirstNonFiniteValue(*settings))
        std::cerr << "warning: " << *nonFinite << "; the climate interpolation and the model "
                  << "run refuse this project until it is set.\n";
}

// One text shared by the help of export and import, since both describe the same mapping between
// record and JSON.
constexpr const char* kNotRepresented =
    "Padding bytes and the bytes behind a path's terminating NUL are not part of the JSON; a "
    "file written by import holds zeros there. A NaN is written as \"NaN\" and comes back "
    "as the default quiet NaN; the model run refuses a record that holds one (or an "
    "infinity).";

}  // namespace

void AddSettingsCommands(CLI::App& app) {
    // All subcommands write into one shared options object; each callback reads it for its own
    // subcommand.
    auto options = std::make_shared<SettingsOptions>();
    CLI::App* settings = app.add_subcommand(
        "settings", "Create, inspect and edit project settings files (.qxps)");
    // Exactly one of new, show, set, export or import must be given.
    settings->require_subcommand(1);

    CLI::App* create = settings->add_subcommand(
        "new", "Write a new settings file: all zeros except the 29 output intervals, which are 1");
    create->add_option("FILE", options->file, "Settings file to create")->required();
    create->add_flag("--force", options->force, "Replace an existing file");
    create->callback([options] { RunNew(*options); });

    CLI::App* show = settings->add_subcommand(
        "show", "Print every field by name: header values, paths, soil table, outputs, "
                "intervals, flags, land-cover ranges (min and max per class) and the parameter "
                "table");
    show->add_option("FILE", options->file, "Settings file")->required();
    show->add_flag("--json", options->asJson, "Print the record as JSON (as export does)");
    show->callback([options] { RunShow(*options); });

    CLI::App* set = settings->add_subcommand(
        "set",
        "Set fields by name, e.g. startDay=1 lines=480 demFile=/data/dem.bin "
        "landCoverRanges.Agricultural.min=23 vegParams.Conifer.vmax25=22 (or "
        "vegParams.Conifer[8]=22) soilTextures[3].porosity=0.5 etInterval=1 outputDir=/data/run "
        "(rebuilds the output templates). Values are checked as the settings wizard checks its "
        "pages, on the record after all assignments of the command; a refused value changes "
        "nothing.");
    set->add_option("FILE", options->file, "Settings file to change")->required();
    set->add_option("ASSIGNMENTS", options->assignments, "name=value pairs");
    // IsMember refuses any other table name at parse time, before RunSet runs.
    set->add_option("--defaults", options->defaults,
                    "Load a default table first: soil (soil texture table) or veg "
                    "(ecophysiological parameters; land-cover ranges are kept)")
        ->check(CLI::IsMember({"soil", "veg"}));
    set->callback([options] { RunSet(*options); });

    CLI::App* exportCommand = settings->add_subcommand(
        "export", std::string("Write the whole record as JSON. ") + kNotRepresented);
    exportCommand->add_option("FILE", options->file, "Settings file")->required();
    exportCommand->add_option("-o,--output", options->output, "JSON file (default: standard output)");
    exportCommand->callback([options] { RunExport(*options); });

    CLI::App* importCommand = settings->add_subcommand(
        "import",
        std::string("Write a settings file from JSON (as written by export). Fields the JSON "
                    "does not name keep their start-up values. Every field it names reads "
                    "back byte for byte. ") + kNotRepresented);
    // "-" is accepted here and read from standard input by ReadTextOrFail.
    importCommand->add_option("JSON", options->json, "JSON file, or - for standard input")->required();
    importCommand->add_option("FILE", options->file, "Settings file to write")->required();
    importCommand->add_flag("--force", options->force, "Replace an existing file");
    importCommand->callback([options] { RunImport(*options); });
}

}  // namespace ostrel::cli
