// Draws the time-series graph into an image with Qt's painter, as the desktop's graph
// control draws it on screen.
#pragma once

#include <string>

#include "viewer/SeriesGraph.h"

namespace ostrel::cli {

// Writes the graph as a PNG of width x height pixels; false when the file cannot be written.
bool WriteGraphPng(const SeriesGraph& graph, const std::string& path, int width, int height);

}  // namespace ostrel::cli
