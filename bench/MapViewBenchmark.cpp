// Navigating a large map as the map window does: open (classify, fitted to the window), zoom
// in step by step to x8 and back out, and scroll across the map at x8, drawing one window of
// the map after every step the way the view paints it. Prints every step's time, the slowest,
// and the process's peak resident memory against the bound of twice the raster's bytes plus
// the window's pixels.
//
//   ostrel_map_view_bench RASTER PIXELS LINES [TYPE [DECIMALS [WIDTH HEIGHT]]]
//
// TYPE is the element type code (4 = float32, the default).
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui/viewer/MapPainter.h"
#include "project/RasterConventions.h"
#include "viewer/Map.h"
#include "viewer/SessionTempDirectory.h"

namespace {

long StatusKiB(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kib = 0;
    const std::string format = std::string(field) + ": %ld kB";
    while (f && std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, format.c_str(), &kib) == 1) break;
    }
    if (f) std::fclose(f);
    return kib;
}

using Clock = std::chrono::steady_clock;

struct Window {
    ostrel::CMap& map;
    QImage image;
    int x = 0;
    int y = 0;

    // What the view's paint event does: background, then the visible part of the map.
    void Paint() {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::lightGray);
        painter.translate(-x, -y);
        ostrel::gui::CPainterCanvas canvas(painter);
        map.Draw(canvas, x, y, image.width(), image.height());
    }
    // Keeps the window's centre on the same map point through a zoom, as the view does.
    void Centre(double fx, double fy) {
        const ostrel::MapSize s = map.GetDisplaySize();
        x = std::max(0, std::min(static_cast<int>(fx * s.width) - image.width() / 2,
                                 s.width - image.width()));
        y = std::max(0, std::min(static_cast<int>(fy * s.height) - image.height() / 2,
                                 s.height - image.height()));
    }
};

std::string Scale(const ostrel::CMap& map) {
    return (map.GetZoomMode() == 1 ? "1/" : "x") + std::to_string(map.GetZoomFactor());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RASTER PIXELS LINES [TYPE [DECIMALS [WIDTH HEIGHT]]]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const int pixels = std::atoi(argv[2]);
    const int lines = std::atoi(argv[3]);
    const int type = argc > 4 ? std::atoi(argv[4]) : ostrel::kFloat32;
    const int decimals = argc > 5 ? std::atoi(argv[5]) : ostrel::DefaultDecimals(type);
    const int width = argc > 7 ? std::atoi(argv[6]) : 1600;
    const int height = argc > 7 ? std::atoi(argv[7]) : 1000;
    const long baseKiB = StatusKiB("VmRSS");

    ostrel::CMap map;
    map.m_strPath = path;
    map.m_strName = std::filesystem::path(path).filename().string();
    map.m_strColorFile = ostrel::ColorFilePath(map.m_strName + ".bench");
    map.SetAvailableSize(height, width);
    map.SetSpecs(0, pixels, lines, type, 0, decimals, "");
    Window window{map, QImage(width, height, QImage::Format_RGB32)};

    double slowest = 0.0;
    std::string slowestStep;
    const auto step = [&](const std::string& name, auto&& action) {
        const auto start = Clock::now();
        const bool ok = action();
        window.Paint();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%-28s %-6s %8.3f s%s\n", name.c_str(), Scale(map).c_str(), seconds,
                    ok ? "" : "  FAILED");
        if (!ok) {
            std::fprintf(stderr, "%s\n", map.GetErrorReason().c_str());
            std::exit(1);
        }
        return seconds;
    };
    const double open = step("open (classify, fit)", [&] { return map.Load(path, true); });
    const auto track = [&](const std::string& name, auto&& action) {
        const double seconds = step(name, action);
        if (seconds > slowest) {
            slowest = seconds;
            slowestStep = name + " " + Scale(map);
        }
    };
    const int fitMode = map.GetZoomMode();
    const int fitFactor = map.GetZoomFactor();
    // In to x8, centred on the middle of the map.
    while (!(map.GetZoomMode() == -1 && map.GetZoomFactor() >= 8)) {
        track("zoom in", [&] {
            const bool ok = map.ZoomIn();
            window.Centre(0.5, 0.5);
            return ok;
        });
    }
    // Across the map at x8: from the top-left corner to the bottom-right one, a window's
    // width and height at a time.
    const ostrel::MapSize big = map.GetDisplaySize();
    const int scrolls = std::max(big.width / width, big.height / height);
    for (int i = 0; i <= scrolls; ++i) {
        track("scroll", [&] {
            window.x = static_cast<int>(static_cast<int64_t>(big.width - width) * i / scrolls);
            window.y = static_cast<int>(static_cast<int64_t>(big.height - height) * i / scrolls);
            return true;
        });
    }
    // And back out to the fitted view.
    while (!(map.GetZoomMode() == fitMode && map.GetZoomFactor() >= fitFactor)) {
        track("zoom out", [&] {
            const bool ok = map.ZoomOut();
            window.Centre(0.5, 0.5);
            return ok;
        });
    }
    const double rasterMiB = static_cast<double>(pixels) * lines * ostrel::ElementSize(type) / 1048576.0;
    const double windowMiB = static_cast<double>(width) * height * 4 / 1048576.0;
    const double peakMiB = StatusKiB("VmHWM") / 1024.0;
    std::printf("\nraster %d x %d, %.1f MiB; window %d x %d\n", pixels, lines, rasterMiB, width, height);
    std::printf("open: %.3f s; slowest zoom or scroll step: %.3f s (%s)\n", open, slowest,
                slowestStep.c_str());
    std::printf("peak resident memory: %.1f MiB (%.1f MiB before opening); bound 2 x raster + "
                "window: %.1f MiB\n",
                peakMiB, baseKiB / 1024.0, 2 * rasterMiB + windowMiB);
    std::filesystem::remove(map.m_strColorFile);
    return 0;
}
