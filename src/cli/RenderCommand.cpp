// ostrel-cli render: draws a raster exactly as a map window classifies and colours it, into
// a PNG (through Qt's image writer) or a bitmap file (through the core writer).
#include <QImage>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "StopSignals.h"
#include "NumberLists.h"
#include "PngFile.h"
#include "QgisStyle.h"
#include "SettingsFile.h"
#include "jobs/JobSettingsCheck.h"
#include "project/OutputCatalogue.h"
#include "project/OutputDescriptions.h"
#include "project/ProjectSettings.h"
#include "project/RasterConventions.h"
#include "project/TargetFile.h"
#include "viewer/BitmapFiles.h"
#include "viewer/Map.h"
#include "viewer/OutputMapCommands.h"
#include "viewer/RasterSidecar.h"
#include "viewer/SessionTempDirectory.h"

namespace ostrel::cli {

namespace {

// Everything the render subcommand collects. CLI11 writes the given options here, and
// ResolveFromProject fills the rest from a project. A type or decimals of -1 means not given;
// pixels and lines stay 0 until given or taken from the project.
struct RenderOptions {
    std::string raster;
    std::string out;
    int type = -1;
    int pixels = 0;
    int lines = 0;
    int header = 0;
    int decimals = -1;
    std::string project;
    std::string output;
    int day = 0;  // 0: not given
    bool total = false;
    std::string size;
    int intervals = 0;
    bool legend = false;
    std::string qml;
    double valueScale = 1.0;  // stored value x this = the value GDAL and QGIS show
    bool noDataBackground = false;
    std::optional<double> noData;  // the output's fill, or the NODATA of the raster's .hdr
};

// Every refusal prints one line and throws out of the command with status 1, so no statement after
// a Refuse call runs.
[[noreturn]] void Refuse(const std::string& reason) {
    std::cerr << "render: " << reason << "\n";
    throw CLI::RuntimeError(1);
}

// Lowercased so that "MAP.PNG" is accepted like "map.png". A path without an extension gives an
// empty string, which Render refuses for -o.
std::string Extension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Structure, path and title of the raster named by a project and an output.
void ResolveFromProject(RenderOptions& o, std::string& title) {
    std::string error;
    const auto loaded = LoadSettings(o.project, error);
    if (!loaded) Refuse(error);
    const ProjectSettings& settings = *loaded;
    if (auto reason = CheckJobRecordValues(settings)) Refuse(o.project + ": " + *reason);
    // The output is found by its file prefix. With --total only its annual total is taken;
    // otherwise a daily map is tried first and a static map second, so an output that has only a
    // static map needs no --day.
    const int slot = FindOutputSlotByName(o.output);
    if (slot < 0) Refuse("no output named \"" + o.output + "\" (use a file prefix such as Daily_NPP)");
    OutputFileKind kind = o.total ? OutputFileKind::Total : OutputFileKind::Day;
    const OutputMapCommand* command = FindOutputMapCommand(slot, kind);
    if (!command && !o.total) {
        command = FindOutputMapCommand(slot, OutputFileKind::Static);
        if (command) kind = OutputFileKind::Static;
    }
    if (o.total && !command) Refuse("output " + o.output + " has no annual total");
    // --day is required exactly for daily maps and refused for totals and static maps.
    if (kind == OutputFileKind::Day && o.day == 0) Refuse("output " + o.output + " needs --day");
    if (kind != OutputFileKind::Day && o.day != 0)
        Refuse("--day does not go with " + std::string(o.total ? "--total" : "a static output"));
    // Outputs without a map command: climate rasters are int16, everything else float32.
    const bool climate = std::string(CatalogueEntryOf(slot).text).rfind("climate\\", 0) == 0;
    // A type given with --type wins. Otherwise the map command's type is used, then the climate or
    // float32 fallback.
    const int type = command ? command->typeCode : (climate ? kInt16 : kFloat32);
    if (o.type < 0) o.type = type;
    // Climate rasters store tenths, so a stored 253 is shown by QGIS as 25.3.
    if (climate) o.valueScale = 0.1;  // tenths, scaled by their .aux.xml
    if (o.decimals < 0) o.decimals = command ? command->decimals : 2;
    o.pixels = settings.pixels;
    o.lines = settings.lines;
    o.raster = OutputMapPath(settings, slot, kind, o.day);
    // Annual totals have their own fill value; daily and static maps take the output's described
    // one.
    o.noData = kind == OutputFileKind::Total ? TotalNoDataValue(slot, settings)
                                             : DescribeOutput(slot, settings).noData;
    if (command) title = command->title;
}

// Copies the drawn bitmap into an 8-bit indexed QImage one row at a time, taking each row from
// TopRow. The colour table comes from the bitmap's palette, so the PNG keeps the same indices and
// colours.
std::optional<std::string> WritePng(const std::string& path, const DeviceBitmap& image,
                                    const std::vector<ProtectedFile>& inputs) {
    QImage png(image.width, image.height, QImage::Format_Indexed8);
    // Qt gives a null image when it cannot allocate the pixels.
    if (png.isNull()) return "no memory for an image of " + std::to_string(image.width) + " x " +
                             std::to_string(image.height) + " pixels";
    QList<QRgb> colors;
    for (const RgbQuad& q : image.palette) colors.push_back(qRgb(q.red, q.green, q.blue));
    png.setColorTable(colors);
    for (int y = 0; y < image.height; ++y) {
        std::copy_n(image.TopRow(y), image.width, png.scanLine(y));
    }
    return SavePng(png, path, inputs);
}

// A structure that covers only part of the file draws, but the user most likely gave the
// wrong type or size: say so.
void WarnAboutSize(const RenderOptions& o) {
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(o.raster, ec);
    if (ec) return;  // the load names the problem
    // The expected size is the header plus lines x pixels x element size, computed in long long so
    // it cannot overflow int. For example, no header, 100 lines and 200 pixels of a 4-byte type
    // expect 80000 bytes. Only a larger file is warned about here.
    const long long expected = o.header + static_cast<long long>(o.lines) * o.pixels *
                                              ElementSize(o.type);
    if (static_cast<long long>(fileSize) > expected)
        std::cerr << "render: warning: " << o.raster << " holds " << fileSize << " bytes; "
                  << o.lines << " lines x " << o.pixels << " pixels of type " << o.type
                  << " (and " << o.header << " header bytes) use only " << expected
                  << " of them; are the type and size right?\n";
}

// Prints tab-separated lines, one per interval, with the breakpoint formatted as the legend
// formats it. int{} makes the colour bytes print as numbers rather than characters.
void PrintLegend(const CMap& map) {
    std::cout << "Breakpoint\tR\tG\tB\n";
    for (int32_t i = 0; i < map.GetIntervalCount(); ++i) {
        const MapKey start = map.GetIntervalStart(i);
        const RgbQuad c = map.GetIntervalColor(start);
        std::cout << map.FormatKey(start) << '\t' << int{c.red} << '\t' << int{c.green} << '\t'
                  << int{c.blue} << '\n';
    }
}

// Takes the options by value, so the defaults filled in below never touch the shared options the
// callback holds.
void Render(RenderOptions o) {
    // Ctrl-C or SIGTERM waits until the private temporary directory with the colour file is
    // gone.
    StopSignals interrupts;
    SessionTempDirectoryScope sessionFiles;
    std::string title;
    // There are two modes. A project with an output derives the structure, path, fill and title; a
    // bare raster needs its structure from --type, --pixels and --lines.
    if (!o.project.empty()) {
        if (o.output.empty()) Refuse("--project needs --output");
        if (!o.raster.empty()) Refuse("give either a RASTER or --project with --output, not both");
        ResolveFromProject(o, title);
    } else {
        if (o.raster.empty()) Refuse("give a RASTER or --project with --output");
        if (o.type < 0 || o.pixels < 1 || o.lines < 1) {
            Refuse("give the raster structure: --type 0..5, --pixels and --lines");
        }
        if (o.decimals < 0) o.decimals = DefaultDecimals(o.type);
        if (!o.output.empty() || o.day != 0 || o.total)
            Refuse("--output, --day and --total go with --project");
        // In raster mode a .hdr beside the raster is the only source of a fill value.
        if (const auto sidecar = ReadRasterSidecar(o.raster)) o.noData = sidecar->noData;
    }
    // This is only a warning: the drawing goes on, with every value coloured.
    if (o.noDataBackground && !o.noData)
        std::cerr << "render: warning: no fill value is known for " << o.raster
                  << " (no output fill, no NODATA in a .hdr beside it); every value is drawn\n";
    WarnAboutSize(o);
    // At least one of image and style is required. With a style alone, nothing is drawn into an
    // image.
    if (o.out.empty() && o.qml.empty()) Refuse("give the image to write (-o) or a style (--qml)");
    const std::string ext = Extension(o.out);
    if (!o.out.empty() && ext != ".png" && ext != ".bmp")
        Refuse("the output must end in .png or .bmp: " + o.out);
    // Checked again because decimals taken from a project's map command do not pass the option's
    // range check.
    if (o.decimals > CMap::kDecimalsLimit) Refuse("--decimals must be 0..9");

    // Without --size, the available area is the raster's own size, which the help calls 100 %.
    int availWidth = o.pixels;
    int availHeight = o.lines;
    if (!o.size.empty()) {
        if (auto bad = ParseImageSize(o.size, "--size", kMaxRenderSide, availWidth, availHeight))
            Refuse(*bad);
    }
    // The image never replaces the raster it draws, nor the project file; a directory, pipe
    // or device of that name is refused before anything is drawn.
    std::vector<ProtectedFile> inputs{{o.raster, "the raster drawn"}};
    if (!o.project.empty()) inputs.push_back({o.project, "the project file"});
    // Both targets are checked before the raster is loaded, so a refused path costs no loading or
    // drawing.
    if (!o.out.empty())
        if (auto refused = CheckWriteTarget(o.out, inputs)) Refuse(*refused);
    if (!o.qml.empty())
        if (auto refused = CheckWriteTarget(o.qml, inputs)) Refuse(*refused);

    CMap map;
    map.m_strPath = o.raster;
    map.m_strName = std::filesystem::path(o.raster).filename().string();
    // The colour file goes in the session's private temporary directory. An empty path means that
    // directory could not be created.
    map.m_strColorFile = ColorFilePath(map.m_strName);
    if (map.m_strColorFile.empty()) Refuse("cannot create a private temporary directory");
    // SetAvailableSize takes the height first, then the width.
    map.SetAvailableSize(availHeight, availWidth);
    map.SetSpecs(o.header, o.pixels, o.lines, o.type, 0, o.decimals, title);
    map.SetNoData(o.noData);
    map.SetNoDataAsBackground(o.noDataBackground);
    // The raster is loaded only after every option and target has passed its checks.
    if (!map.Serialize(false)) Refuse("cannot load " + o.raster + ": " + map.GetErrorReason());

    // Regrouping happens only when --intervals asks for a count different from the map's own; 0
    // means the option was not given.
    if (o.intervals > 0 && o.intervals != map.GetIntervalCount()) {
        if (o.intervals > 256) Refuse("--intervals must be 1..256");
        // With the fill drawn as background, at most 255 classes are accepted instead of 256.
        if (o.intervals > 255 && map.ShowsNoDataAsBackground())
            Refuse("--intervals must be 1..255 when the fill is drawn as background");
        int32_t n = o.intervals;
        // The three calls short-circuit in this order, so the first one that fails ends the chain
        // and the map's reason is reported.
        if (!map.BeginColorEdit() || !map.SetClassCount(n) || !map.EndColorEdit(true)) {
            Refuse("cannot regroup the colours: " + map.GetErrorReason());
        }
    }

    // The style is written after any regrouping, so its classes match the image's. Without -o the
    // command ends here, after the optional legend.
    if (!o.qml.empty()) {
        if (auto failed = WriteTargetFile(o.qml, QgisStyleText(map, o.valueScale), inputs))
            Refuse(*failed);
        std::cerr << "render: " << o.qml << " (" << map.GetIntervalCount()
                  << " colour classes for QGIS)\n";
        if (o.out.empty()) {
            if (o.legend) PrintLegend(map);
            return;
        }
    }
    DeviceBitmap image;
    if (!map.CopyBitmapTo(image)) Refuse("no image was made");
    // A PNG goes through Qt's encoder. A BMP is written to the target's temporary path and
    // committed only after that write succeeds.
    if (ext == ".png") {
        if (auto failed = WritePng(o.out, image, inputs)) Refuse(*failed);
    } else {
        TargetFile target(o.out);
        if (!WriteBitmapFile(target.TemporaryPath(), image)) Refuse("cannot write " + o.out);
        if (auto failed = target.Commit()) Refuse(*failed);
    }

    if (o.legend) PrintLegend(map);
    // A Ctrl-C or SIGTERM that arrived while drawing is reported only after the image is written,
    // with exit status 130.
    if (interrupts.Take()) {
        std::cerr << "render: stopped by the user after writing " << o.out << "\n";
        throw CLI::RuntimeError(130);
    }
    // The zoom reads 1/N when the zoom mode is 1, and xN otherwise.
    std::cerr << "render: " << o.out << " " << image.width << " x " << image.height << " ("
              << (map.GetZoomMode() == 1 ? "1/" : "x") << map.GetZoomFactor() << ", "
              << map.GetIntervalCount() << " colour intervals)\n";
}

}  // namespace

// One shared RenderOptions is captured by the callback, so the parsed values outlive this
// function. The range checks here limit single options; Render checks how the options combine.
void AddRenderCommand(CLI::App& app) {
    auto options = std::make_shared<RenderOptions>();
    CLI::App* cmd = app.add_subcommand(
        "render", "Draw a raster as the map window shows it, into a PNG or BMP file");
    cmd->add_option("raster", options->raster, "Headerless raster file (not with --project)");
    cmd->add_option("-o,--out", options->out, "Output image, .png or .bmp");
    cmd->add_option("--qml", options->qml,
                    "Also (or only) write a QGIS style (.qml) with the map's colour classes");
    cmd->add_option("--type", options->type,
                    "Element type: 0 uint8, 1 uint16, 2 int16, 3 int32, 4 float32, 5 double")
        ->check(CLI::Range(0, 5));
    cmd->add_option("--pixels", options->pixels, "Raster columns")->check(CLI::Range(1, 100000));
    cmd->add_option("--lines", options->lines, "Raster rows")->check(CLI::Range(1, 100000));
    cmd->add_option("--header", options->header, "Bytes to skip at the start")
        ->check(CLI::Range(0, 10000));
    cmd->add_option("--decimals", options->decimals,
                    "Decimal precision of float rasters (default 2; 0 for integers)")
        ->check(CLI::Range(0, 9));
    cmd->add_option("--project", options->project, "Project settings file (.qxps)");
    cmd->add_option("--output", options->output, "Output of the project, e.g. Daily_NPP");
    // The range 1..366 leaves room for the last day of a leap year.
    cmd->add_option("--day", options->day, "Day of year of a daily output")
        ->check(CLI::Range(1, 366));
    cmd->add_flag("--total", options->total, "The annual total of the output");
    cmd->add_option("--size", options->size,
                    "Available size WIDTHxHEIGHT the map is fitted into (default: 100 %)");
    cmd->add_option("--intervals", options->intervals, "Regroup into N colour intervals")
        ->check(CLI::Range(1, 256));
    cmd->add_flag("--legend", options->legend,
                  "Print the colour intervals (breakpoint, R, G, B) on stdout");
    cmd->add_flag("--nodata-background", options->noDataBackground,
                  "Draw fill pixels (the output's fill, or NODATA of a .hdr beside the raster) "
                  "in white and leave them out of the colour classes");
    cmd->callback([options] { Render(*options); });
}

}  // namespace ostrel::cli
