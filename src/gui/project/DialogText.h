// Text conventions of the settings dialogs: every edit field is kept as text and converted
// to and from the record only when a page opens or is left. Integers use "%d", float32
// "%f", doubles "%lf" and paths "%s"; a text that does not parse leaves the field unchanged.
#pragma once

#include <QString>
#include <cstdint>

namespace ostrel::gui {

QString FormatInt(int32_t value);      // "%d"
QString FormatFloat(float value);      // "%f": six decimals
QString FormatDouble(double value);    // "%lf": six decimals

// Parse as the C library's scanf does (leading blanks skipped, trailing text ignored);
// false when nothing could be read, and the target is then left as it was.
bool ParseInt(const QString& text, int32_t& value);
bool ParseFloat(const QString& text, float& value);
bool ParseDouble(const QString& text, double& value);

// Path fields hold 8-bit text; the program's paths are kept as UTF-8 bytes.
QString PathText(const char* field, std::size_t size);
template <std::size_t N>
QString PathText(const char (&field)[N]) { return PathText(field, N); }

}  // namespace ostrel::gui
