// ostrel-cli export PROJECT.qxps OUTPUT: the daily rasters of one output (or its annual
// total) as one georeferenced GeoTIFF or CF NetCDF file that GIS and analysis tools open.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "GisCommandTexts.h"
#include "SettingsFile.h"
#include "gis/RasterExport.h"
#include "project/CompletedDays.h"
#include "project/OutputCatalogue.h"
#include "project/OutputDescriptions.h"
#include "project/TargetFile.h"

namespace ostrel::cli {

namespace {

// Raw command-line values; RunExport checks them. A year of 0 means no --year was given.
struct ExportOptions {
    std::string project, days, format, path, input;
    std::vector<std::string> outputs;
    bool total = false, cog = false;
    int year = 0;
    int deflate = 6;
};

// Reads one day or an inclusive range: "5" gives 5..5 and "3-10" gives 3..10, while "10-3",
// trailing text or a non-number give false. Exceptions from stoi are caught, so bad text returns
// false instead of throwing. The range limits are checked by the caller.
bool ParseDays(const std::string& text, int& first, int& last) {
    try {
        std::size_t used = 0;
        first = std::stoi(text, &used);
        if (used == text.size()) {
            last = first;
            return true;
        }
        // Anything after the first number other than a hyphen, such as "3x", is refused.
        if (text[used] != '-') return false;
        const std::string rest = text.substr(used + 1);
        last = std::stoi(rest, &used);
        // first and last may already be overwritten when false is returned, so callers must not
        // use them then.
        return used == rest.size() && first <= last;
    } catch (const std::exception&) {
        return false;
    }
}

// Lower-cases each byte so that format names and file extensions compare without regard to case.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), ::tolower);
    return text;
}

// Splits the days without a file into those the retention rule deletes and those the run
// never wrote (not reached yet, stopped early, or removed since), so neither is blamed on
// the other.
std::string MissingDaysNote(const ProjectSettings& s, int slot, const std::vector<int>& missing) {
    // RetentionInterval sets previousDay; when it is true, a day's file is removed on the
    // following day, so the test below uses day + 1.
    bool previousDay = false;
    const int32_t* interval = RetentionInterval(s, slot, &previousDay);
    std::vector<int> retained, unwritten;
    for (int day : missing) {
        // Example: with previousDay set, missing day 12 is tested against deleting day 13; without
        // it, against day 12.
        const int deletingDay = previousDay ? day + 1 : day;
        // A day counts as retained only when an interval exists, the day lies in the run, the
        // deleting day was reached by the run's end, and the retention rule names exactly this
        // day. Every other missing day counts as unwritten.
        const bool deleted = interval && day >= s.startDay && deletingDay <= s.endDay &&
                             RetentionDayToDelete(slot, *interval, deletingDay, s.startDay) == day;
        (deleted ? retained : unwritten).push_back(day);
    }
    std::string note;
    // Only the count and the first day of each group are reported, so the note is at most two
    // lines.
    if (!retained.empty())
        note += "note: " + std::to_string(retained.size()) +
                " day(s) of the range have no file and are left out (the output's retention "
                "interval), first: day " + std::to_string(retained.front()) + "\n";
    if (!unwritten.empty())
        note += "note: " + std::to_string(unwritten.size()) +
                " day(s) of the range have no file and are left out (the run has not written "
                "them), first: day " + std::to_string(unwritten.front()) + "\n";
    return note;
}

// Settings load first, then the target path is checked, then each option in turn. Every failure
// prints an error and returns 1 before ExportOutput is called.
int RunExport(const ExportOptions& o) {
    std::string error;
    auto settings = LoadSettings(o.project, error);
    if (!settings) {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    // The project file is the one protected path here; a refusal ends the command before any
    // option is examined.
    if (auto refused = CheckWriteTarget(o.path, {{o.project, "the project file"}})) {
        std::cerr << "error: " << *refused << "\n";
        return 1;
    }
    ExportRequest request;
    // Exactly one source is required: both empty and both given are refused.
    if (o.outputs.empty() == o.input.empty()) {
        std::cerr << "error: name the output(s) to export, or an input with --input KIND "
                     "(not both)\n";
        return 1;
    }
    request.inputKind = o.input;
    // Every name must resolve to a slot; the first unknown name ends the command.
    for (const std::string& output : o.outputs) {
        const auto slot = FindOutputSlot(output);
        if (!slot) {
            std::cerr << "error: '" << output << "' is no output of the model; name one by its "
                      << "file prefix, e.g. Daily_NPP, ET, Soil_WaterTable, Climate_Tm\n";
            return 1;
        }
        request.slots.push_back(*slot);
    }
    request.total = o.total;
    request.deflateLevel = o.deflate;
    request.cog = o.cog;
    request.path = o.path;
    std::string format = Lower(o.format);
    // Without --format the extension decides, ignoring case: OUT.TIF gives gtiff, data.nc gives
    // netcdf, and anything else is an error.
    if (format.empty()) {
        const std::string lower = Lower(o.path);
        auto endsWith = [&](const char* e) {
            const std::string ext = e;
            return lower.size() >= ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0;
        };
        if (endsWith(".tif") || endsWith(".tiff")) format = "gtiff";
        else if (endsWith(".nc")) format = "netcdf";
        else {
            std::cerr << "error: give --format gtiff|netcdf (the name " << o.path
                      << " does not end in .tif or .nc)\n";
            return 1;
        }
    }
    // Only gtiff or netcdf can reach here, because --format is limited to those and the inference
    // sets nothing else.
    request.format = format == "netcdf" ? ExportFormat::NetCdf : ExportFormat::GeoTiff;
    if (o.cog && request.format != ExportFormat::GeoTiff) {
        std::cerr << "error: --cog writes a GeoTIFF; it does not apply to NetCDF\n";
        return 1;
    }
    // The project's days are the default; --days replaces them and is checked only against 0..366,
    // not against the project's range.
    request.firstDay = settings->startDay;
    request.lastDay = settings->endDay;
    if (!o.days.empty()) {
        if (o.total) {
            std::cerr << "error: --days and --total exclude each other\n";
            return 1;
        }
        if (!ParseDays(o.days, request.firstDay, request.lastDay) || request.firstDay < 0 ||
            request.lastDay > 366) {
            std::cerr << "error: --days takes a day A or a range A-B of days 0..366, not '"
                      << o.days << "'\n";
            return 1;
        }
    }
    // Days the run was writing when it stopped are never exported as if complete.
    const int lastRunDay = std::min(request.lastDay, static_cast<int>(settings->endDay));
    // Input rasters and annual totals are not trimmed. Neither is a request whose capped end falls
    // before the run's first day.
    if (o.input.empty() && !o.total && lastRunDay >= settings->startDay) {
        const int last = LastCompleteDay(*settings);
        if (last < lastRunDay) {
            // Example: run days 1..100 with last complete day 40. --days 50-60 fails here, while
            // --days 30-60 is trimmed to 30..40 below.
            if (last < request.firstDay) {
                // The reason is asked for the first requested day that is not complete, which is
                // never earlier than last + 1.
                std::cerr << "error: "
                          << *CheckDayComplete(*settings, std::max(request.firstDay, last + 1))
                          << "; nothing was exported\n";
                return 1;
            }
            std::cerr << "note: days " << last + 1 << ".." << request.lastDay
                      << " are left out: the run stopped during day " << last + 1 << "\n";
            request.lastDay = last;
        }
    }
    request.year = o.year;
    if (request.year == 0) {
        // The project record holds no year; a non-leap year unless the run reaches day 366.
        request.year = settings->endDay >= 366 ? 2000 : 2001;
        // The year note is printed only for output exports, not for an input raster.
        if (request.inputKind.empty())
            std::cerr << "note: the dates use the year " << request.year
                      << " (give --year for the year of the simulation)\n";
    }
    const auto result = ExportOutput(*settings, request, error);
    if (!result) {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    // Missing days are explained against the first slot only, even when several outputs are
    // exported.
    if (!result->missingDays.empty())
        std::cerr << MissingDaysNote(*settings, request.slots.front(), result->missingDays);
    // The summary names the input kind or the outputs, then either the annual total or the count
    // and span of the days written.
    std::cout << o.path << ": " << (o.input.empty() ? "" : "input " + o.input);
    for (std::size_t k = 0; k < request.slots.size(); ++k)
        std::cout << (k ? ", " : "") << DescribeOutput(request.slots[k], *settings).name;
    if (o.total) std::cout << " annual total";
    else if (!result->days.empty())
        std::cout << ", " << result->days.size() << " day(s) " << result->days.front() << ".."
                  << result->days.back();
    std::cout << "\n";
    return 0;
}

}  // namespace

// Options live in one shared ExportOptions, so the callback that runs after parsing sees the
// parsed values. A nonzero status becomes CLI::RuntimeError so the app exits with it.
void AddExportCommand(CLI::App& app) {
    auto o = std::make_shared<ExportOptions>();
    auto* command = app.add_subcommand("export", kExportDescription);
    command->add_option("project", o->project, "Project settings file (.qxps)")
        ->required()
        ->check(CLI::ExistingFile);
    // A vector positional, so every word after the project file is collected as an output name.
    command->add_option("output", o->outputs,
                        "Output(s) by file prefix: Daily_NPP, Daily_GPP, ET, Soil_WaterTable, "
                        "Climate_Tm, ... (several only into NetCDF)");
    command->add_option("--input", o->input,
                        "Instead of outputs, an input raster of the project by its import kind: "
                        "dem, landcover, lai, mask, slope, aspect, soildepth, c-cd, wood, ...");
    command->add_option("--days", o->days, "Day A or days A-B (default: the project's days)");
    command->add_flag("--total", o->total, "The annual total (Daily_GPP, Daily_NPP, Daily_NEP, ET)");
    command->add_option("--format", o->format, "gtiff or netcdf (default: from the file name)")
        ->check(CLI::IsMember({"gtiff", "netcdf"}));
    command->add_option("-o,--output-file", o->path, "File to write")->required();
    command->add_option("--deflate", o->deflate,
                        "Compression level 0 (none) .. 9 (DEFLATE; default 6)")
        ->check(CLI::Range(0, 9));
    command->add_flag("--cog", o->cog,
                      "A cloud-optimised GeoTIFF with overviews (GeoTIFF only)");
    command->add_option("--year", o->year,
                        "Calendar year of the time axis (the project record holds none; "
                        "default 2001, or 2000 when the run reaches day 366)")
        ->check(CLI::Range(1, 9999));
    command->callback([o] {
        const int status = RunExport(*o);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace ostrel::cli
