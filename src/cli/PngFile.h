// Saving an image the command line drew as a PNG file: encoded in memory, then written
// through a temporary file beside the target, so a full disk (even one that shows only at
// close) is a failure and an earlier file of that name stays as it was.
#pragma once

#include <QImage>

#include <optional>
#include <string>
#include <vector>

#include "project/TargetFile.h"

namespace ostrel::cli {

// Nothing on success; otherwise the reason, naming the file.
std::optional<std::string> SavePng(const QImage& image, const std::string& path,
                                   const std::vector<ProtectedFile>& inputs = {});

}  // namespace ostrel::cli
