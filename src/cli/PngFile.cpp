/*
 * Checks the target against the protected inputs before encoding, so nothing is encoded for a
 * refused path. It then encodes the image as PNG into a byte buffer and hands those bytes to
 * WriteTargetFile.
 */
#include "PngFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>

#include <string_view>

namespace ostrel::cli {

std::optional<std::string> SavePng(const QImage& image, const std::string& path,
                                   const std::vector<ProtectedFile>& inputs) {
    if (auto refused = CheckWriteTarget(path, inputs)) return refused;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    // A null image is refused here, with the writer's error text, instead of being written.
    if (image.isNull() || !writer.write(image))
        return "cannot encode '" + path + "' as PNG: " + writer.errorString().toStdString();
    return WriteTargetFile(path, std::string_view(bytes.constData(), bytes.size()), inputs);
}

}  // namespace ostrel::cli
