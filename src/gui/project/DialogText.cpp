/*
 * Converts between record values and edit-field text with the C library's printf and scanf
 * conversions, going through Latin-1 bytes in both directions.
 */
#include "gui/project/DialogText.h"

#include <cstdio>
#include <cstring>

namespace ostrel::gui {

namespace {

QString Printf(const char* format, double value) {
    // snprintf truncates the output to 511 characters; "%f" of 0.25 gives "0.250000".
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return QString::fromLatin1(buffer);
}

}  // namespace

QString FormatInt(int32_t value) { return QString::number(value); }
QString FormatFloat(float value) { return Printf("%f", static_cast<double>(value)); }
QString FormatDouble(double value) { return Printf("%f", value); }

bool ParseInt(const QString& text, int32_t& value) {
    const QByteArray bytes = text.toLatin1();
    int parsed = 0;
    // sscanf returns 1 only when a number was read. "12abc" yields 12, while "abc" yields 0 and an
    // empty text yields EOF; both of those leave `value` untouched.
    if (std::sscanf(bytes.constData(), "%d", &parsed) != 1) return false;
    value = parsed;
    return true;
}

bool ParseFloat(const QString& text, float& value) {
    const QByteArray bytes = text.toLatin1();
    float parsed = 0;
    if (std::sscanf(bytes.constData(), "%f", &parsed) != 1) return false;
    value = parsed;
    return true;
}

bool ParseDouble(const QString& text, double& value) {
    const QByteArray bytes = text.toLatin1();
    double parsed = 0;
    if (std::sscanf(bytes.constData(), "%lf", &parsed) != 1) return false;
    value = parsed;
    return true;
}

QString PathText(const char* field, std::size_t size) {
    // strnlen stops at the first NUL or after `size` bytes, so a field filled to its very end
    // still converts without reading past it.
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, size)));
}

}  // namespace ostrel::gui
