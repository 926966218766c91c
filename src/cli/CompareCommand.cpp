// ostrel-cli compare A.qxps B.qxps OUTPUT [--day D | --total] [-o diff.bin]: one output of two
// runs of the same grid, B - A per pixel, with the statistics of the difference over the
// active pixels of A (watershed mask and land cover not 0); optionally the difference as a
// raster of the output's type with its .hdr.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "SettingsFile.h"
#include "jobs/JobSettingsCheck.h"
#include "project/EsriHeader.h"
#include "project/Georeference.h"
#include "project/OutputCatalogue.h"
#include "project/ProjectSettings.h"
#include "project/RasterConventions.h"
#include "project/TargetFile.h"
#include "viewer/OutputMapCommands.h"

namespace ostrel::cli {

namespace {

struct CompareOptions {
    std::string projectA, projectB, output, out;
    int day = 0;
    bool total = false;
};

[[noreturn]] void Refuse(const std::string& reason) {
    std::cerr << "compare: " << reason << "\n";
    throw CLI::RuntimeError(1);
}

ProjectSettings Load(const std::string& path) {
    std::string error;
    auto loaded = LoadSettings(path, error);
    if (!loaded) Refuse(error);
    if (auto reason = CheckJobRecordValues(*loaded)) Refuse(path + ": " + *reason);
    return *loaded;
}

// The raster's values as doubles; refuses a file that is missing or of another size.
std::vector<double> ReadValues(const std::string& path, int typeCode, std::size_t cells) {
    const std::size_t size = static_cast<std::size_t>(ElementSize(typeCode));
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) Refuse("cannot open " + path);
    if (static_cast<std::size_t>(in.tellg()) != cells * size)
        Refuse(path + " holds " + std::to_string(static_cast<long long>(in.tellg())) +
               " bytes, not the " + std::to_string(cells * size) + " of its project's grid");
    in.seekg(0);
    std::vector<char> bytes(cells * size);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        Refuse("cannot read " + path);
    std::vector<double> values(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        const char* at = bytes.data() + i * size;
        if (typeCode == kFloat32) {
            float v;
            std::memcpy(&v, at, sizeof v);
            values[i] = v;
        } else if (typeCode == kInt16) {
            int16_t v;
            std::memcpy(&v, at, sizeof v);
            values[i] = v;
        } else {
            values[i] = static_cast<uint8_t>(*at);
        }
    }
    return values;
}

std::vector<uint8_t> ReadBytes(const std::string& path, std::size_t cells) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(cells);
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(cells)))
        Refuse("cannot read " + path + " (" + std::to_string(cells) + " bytes)");
    return bytes;
}

// The difference in the output's type: float32 as it is, integers saturated at their range.
std::string DifferenceBytes(const std::vector<double>& diff, int typeCode) {
    std::string bytes;
    for (double d : diff) {
        if (typeCode == kFloat32) {
            const float v = static_cast<float>(d);
            bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        } else if (typeCode == kInt16) {
            const auto v = static_cast<int16_t>(std::fmax(-32768.0, std::fmin(32767.0, d)));
            bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        } else {
            bytes.push_back(static_cast<char>(static_cast<uint8_t>(std::fmax(0.0, std::fmin(255.0, d)))));
        }
    }
    return bytes;
}

void Compare(const CompareOptions& o) {
    const ProjectSettings a = Load(o.projectA);
    const ProjectSettings b = Load(o.projectB);
    if (a.lines != b.lines || a.pixels != b.pixels)
        Refuse("the grids differ: " + o.projectA + " is " + std::to_string(a.lines) + " x " +
               std::to_string(a.pixels) + ", " + o.projectB + " is " + std::to_string(b.lines) +
               " x " + std::to_string(b.pixels) + " (lines x pixels)");
    const int slot = FindOutputSlotByName(o.output);
    if (slot < 0) Refuse("no output named \"" + o.output + "\" (use a file prefix such as Daily_NPP)");
    if (o.total == (o.day != 0)) Refuse("give either --day D or --total");
    const OutputFileKind kind = o.total ? OutputFileKind::Total : OutputFileKind::Day;
    const OutputMapCommand* command = FindOutputMapCommand(slot, kind);
    if (o.total && !command) Refuse("output " + o.output + " has no annual total");
    const bool climate = std::string(CatalogueEntryOf(slot).text).rfind("climate\\", 0) == 0;
    const int type = command ? command->typeCode : (climate ? kInt16 : kFloat32);

    const std::size_t cells = static_cast<std::size_t>(a.lines) * static_cast<std::size_t>(a.pixels);
    const std::string pathA = OutputMapPath(a, slot, kind, o.day);
    const std::string pathB = OutputMapPath(b, slot, kind, o.day);
    const std::vector<double> va = ReadValues(pathA, type, cells);
    const std::vector<double> vb = ReadValues(pathB, type, cells);
    const std::vector<uint8_t> mask = ReadBytes(PathField(a.watershedFile), cells);
    const std::vector<uint8_t> cover = ReadBytes(PathField(a.landCoverFile), cells);

    std::vector<double> diff(cells);
    long long active = 0, differing = 0;
    double sum = 0, low = std::numeric_limits<double>::infinity(), high = -low, largest = 0;
    std::size_t largestAt = 0;
    for (std::size_t i = 0; i < cells; ++i) {
        diff[i] = vb[i] - va[i];
        if (mask[i] == 0 || cover[i] == 0) continue;
        ++active;
        sum += diff[i];
        low = std::fmin(low, diff[i]);
        high = std::fmax(high, diff[i]);
        if (diff[i] != 0) ++differing;
        if (std::fabs(diff[i]) > std::fabs(largest)) {
            largest = diff[i];
            largestAt = i;
        }
    }
    if (active == 0) Refuse(o.projectA + " has no active pixel (mask and land cover not 0)");
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s, B - A over %lld active pixels: mean %.9g, min %.9g, max %.9g; %lld "
                  "pixels differ; largest difference %.9g at line %zu, pixel %zu\n",
                  o.output.c_str(), active, sum / static_cast<double>(active), low, high,
                  differing, largest, largestAt / static_cast<std::size_t>(a.pixels) + 1,
                  largestAt % static_cast<std::size_t>(a.pixels) + 1);
    std::cout << "A: " << pathA << "\nB: " << pathB << "\n" << text;

    if (!o.out.empty()) {
        if (auto failed = WriteTargetFile(o.out, DifferenceBytes(diff, type),
                                          {{pathA, "the raster of A"}, {pathB, "the raster of B"}}))
            Refuse(*failed);
        if (auto failed = WriteEsriSidecar(o.out, GeoreferenceOf(a), type, std::nullopt))
            Refuse(*failed);
        std::cout << "difference written to " << o.out << "\n";
    }
}

}  // namespace

void AddCompareCommand(CLI::App& app) {
    auto options = std::make_shared<CompareOptions>();
    auto* cmd = app.add_subcommand(
        "compare", "One output of two runs on the same grid: B - A per pixel and its statistics");
    cmd->add_option("A", options->projectA, "Project settings file of run A (.qxps)")->required();
    cmd->add_option("B", options->projectB, "Project settings file of run B (.qxps)")->required();
    cmd->add_option("OUTPUT", options->output, "Output, by its file prefix, e.g. Daily_NPP")
        ->required();
    auto* day = cmd->add_option("--day", options->day, "Day of year of a daily output")
                    ->check(CLI::Range(1, 366));
    cmd->add_flag("--total", options->total, "The annual total of the output")->excludes(day);
    cmd->add_option("-o,--out", options->out, "Write the difference as a raster with its .hdr");
    cmd->callback([options] { Compare(*options); });
}

}  // namespace ostrel::cli
