// The one table of the settings record's fields that `ostrel-cli settings` shows, sets,
// exports and imports: every field's command-line name, its place in the JSON document, its
// type and its byte offset in the 32504-byte record.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/ProjectSettings.h"

namespace ostrel::cli {

enum class FieldKind { Int32, Float32, Double, UInt8, Path };

struct SettingsField {
    std::string name;     // "startDay", "soilTextures[3].porosity", "vegParams.Conifer.vmax25"
    std::string pointer;  // JSON pointer: "/startDay", "/soilTextures/3/porosity", ...
    FieldKind kind;
    std::size_t offset;   // byte offset inside the record
    std::string label;    // the wizard's label, where the field has one
};

// Every field of the record, in record order. Padding and the bytes behind a path's NUL
// are not fields.
const std::vector<SettingsField>& SettingsFields();

// The field of a name. Besides the canonical names this accepts the parameter table by row
// index ("vegParams.Conifer[8]", "vegParams.Conifer.8") and land-cover ranges by storage
// index ("landCoverRanges[6]").
const SettingsField* FindSettingsField(std::string_view name);

// The field whose JSON pointer is `pointer`.
const SettingsField* FindSettingsFieldByPointer(std::string_view pointer);

// The known name closest to `name` (edit distance), for "did you mean" hints.
std::string ClosestFieldName(std::string_view name);

// The known JSON pointer closest to `pointer`.
std::string ClosestFieldPointer(std::string_view pointer);

// The value as text: "%d" for integers, the shortest text that reads back to the same
// float32 or double, the path up to its NUL.
std::string FormatFieldValue(const ProjectSettings& settings, const SettingsField& field);

// Parses `text` and stores it. On failure returns a message and leaves the record unchanged:
// a number that does not parse whole or is out of the type's range, a path longer than 259
// bytes.
std::optional<std::string> ParseFieldValue(ProjectSettings& settings, const SettingsField& field,
                                           const std::string& text);

// The value of type T at a byte offset of the record, and its store (the record is a plain
// byte image, so a copy is the well-defined way to reach a field by offset).
template <typename T>
T Load(const ProjectSettings& s, std::size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(&s) + offset, sizeof value);
    return value;
}

template <typename T>
void Store(ProjectSettings& s, std::size_t offset, T value) {
    std::memcpy(reinterpret_cast<char*>(&s) + offset, &value, sizeof value);
}

}  // namespace ostrel::cli
