/*
 * Converts the settings record to a JSON document and back by walking the field table.
 * SettingsToJson writes each field at its JSON pointer according to its kind, turns non-finite
 * numbers into strings and non-UTF-8 paths into a hex object, and then adds a name and label to
 * each vegParams row. SettingsFromJson flattens the document, skips those annotations and empty
 * containers, and resolves each leaf pointer to a field or to the "/hex" child of a path field. It
 * stores each value with StoreJsonValue and gathers every problem into one error instead of
 * stopping at the first.
 */
#include "SettingsJson.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "SettingsFields.h"
#include "project/SettingsLabels.h"

namespace ostrel::cli {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Called only for non-finite values. The three strings are exactly the ones JsonNumber accepts
// when reading back.
ordered_json NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value > 0 ? "Infinity" : "-Infinity";
}

ordered_json FloatToJson(float value) {
    if (!std::isfinite(value)) return NonFinite(value);
    // The shortest decimal of the float reads better than the float's exact double value;
    // it is used whenever it leads back to the same float through a double.
    char buffer[32];
    // to_chars on a float gives the shortest text that reads back as that float. For example, 0.1f
    // gives "0.1", not 0.10000000149011612.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    double shortest = 0;
    std::from_chars(buffer, end, shortest);
    // The shortest text is used only if the double it parses to narrows back to the same float.
    // Otherwise the float is widened exactly.
    return static_cast<float>(shortest) == value ? shortest : static_cast<double>(value);
}

ordered_json DoubleToJson(double value) {
    // nlohmann would write NaN and infinities as null, which would lose them, so they become
    // strings.
    if (!std::isfinite(value)) return NonFinite(value);
    return value;
}

// Valid exactly when the JSON writer accepts the text as UTF-8.
bool IsValidUtf8(const std::string& text) {
    // With its default strict handling, dump throws type_error on invalid UTF-8. That makes it
    // serve as the validity test.
    try {
        (void)json(text).dump();
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

// Each byte becomes two lowercase digits, high nibble first. For example, byte 0xC3 becomes "c3",
// and an empty string stays empty.
std::string ToHex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xF];
    }
    return hex;
}

std::optional<std::string> FromHex(const std::string& hex) {
    // Text of odd length is refused. The ptr check also refuses a pair that does not parse as two
    // hex digits, so "a" followed by "g" fails.
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        const auto r = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        if (r.ec != std::errc() || r.ptr != hex.data() + i + 2) return std::nullopt;
        bytes += static_cast<char>(value);
    }
    return bytes;
}

ordered_json PathToJson(const std::string& path) {
    // A valid path stays a plain string. Any other path becomes {"hex": "..."}, which
    // SettingsFromJson recognises by its "/hex" pointer suffix.
    if (IsValidUtf8(path)) return path;
    return ordered_json{{"hex", ToHex(path)}};
}

std::optional<double> JsonNumber(const json& value) {
    // Any JSON number is read as a double, integers included. Among strings, only the three exact
    // non-finite words are accepted.
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    const std::string text = value.get<std::string>();
    if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity") return std::numeric_limits<double>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

// Stores one value; returns a problem description or nothing.
std::optional<std::string> StoreJsonValue(ProjectSettings& s, const SettingsField& field,
                                          const json& value) {
    switch (field.kind) {
        case FieldKind::Int32:
        case FieldKind::UInt8: {
            const int64_t low = field.kind == FieldKind::UInt8 ? 0 : std::numeric_limits<int32_t>::min();
            const int64_t high = field.kind == FieldKind::UInt8 ? 255 : std::numeric_limits<int32_t>::max();
            // A number written as 3.0 parses as a float, not an integer, and is refused here.
            if (!value.is_number_integer()) return "expected a whole number";
            const bool isUnsigned = value.is_number_unsigned();
            // Unsigned values are checked as uint64 first, because one above INT64_MAX would not
            // survive get<int64_t>. For example, 300 for a UInt8 field is refused as out of range
            // 0..255.
            if (isUnsigned && value.get<uint64_t>() > static_cast<uint64_t>(high))
                return "out of range " + std::to_string(low) + ".." + std::to_string(high);
            const int64_t v = value.get<int64_t>();
            if (v < low || v > high)
                return "out of range " + std::to_string(low) + ".." + std::to_string(high);
            if (field.kind == FieldKind::UInt8) Store(s, field.offset, static_cast<uint8_t>(v));
            else Store(s, field.offset, static_cast<int32_t>(v));
            return std::nullopt;
        }
        case FieldKind::Float32:
        case FieldKind::Double: {
            const auto number = JsonNumber(value);
            if (!number) return "expected a number, \"NaN\", \"Infinity\" or \"-Infinity\"";
            if (field.kind == FieldKind::Double) Store(s, field.offset, *number);
            else Store(s, field.offset, static_cast<float>(*number));
            return std::nullopt;
        }
        case FieldKind::Path: {
            if (!value.is_string()) return "expected a string";
            // A view of the path's kPathSize bytes at the field's offset, which SetPathField fills
            // in place.
            char(&target)[kPathSize] =
                *reinterpret_cast<char(*)[kPathSize]>(reinterpret_cast<char*>(&s) + field.offset);
            if (!SetPathField(target, value.get<std::string>()))
                return "a path holds at most " + std::to_string(kMaxPathLength) +
                       " bytes and no NUL";
            return std::nullopt;
        }
    }
    // Reached only for a kind value outside the enum.
    return std::nullopt;
}

// Matches only "/vegParams/<row>/name" and "/vegParams/<row>/label", the annotations
// SettingsToJson adds. A deeper key such as "x/name" is not matched.
bool IsVegParamAnnotation(const std::string& pointer) {
    constexpr std::string_view kPrefix = "/vegParams/";
    if (pointer.rfind(kPrefix, 0) != 0) return false;
    const auto slash = pointer.find('/', kPrefix.size());
    if (slash == std::string::npos) return false;
    const std::string key = pointer.substr(slash + 1);
    return key == "name" || key == "label";
}

}  // namespace

ordered_json SettingsToJson(const ProjectSettings& s) {
    // ordered_json keeps insertion order, so keys come out in record order. Assigning through a
    // pointer creates any parents it names.
    ordered_json document = ordered_json::object();
    for (const SettingsField& field : SettingsFields()) {
        const ordered_json::json_pointer pointer(field.pointer);
        switch (field.kind) {
            case FieldKind::Int32: document[pointer] = Load<int32_t>(s, field.offset); break;
            case FieldKind::UInt8: document[pointer] = Load<uint8_t>(s, field.offset); break;
            case FieldKind::Float32: document[pointer] = FloatToJson(Load<float>(s, field.offset)); break;
            case FieldKind::Double: document[pointer] = DoubleToJson(Load<double>(s, field.offset)); break;
            case FieldKind::Path: document[pointer] = PathToJson(FormatFieldValue(s, field)); break;
        }
    }
    // Annotations are added after all fields. On import they are skipped, never stored.
    for (int r = 0; r < kVegParamRows; ++r) {
        document["vegParams"][r]["name"] = VegParamKey(r);
        document["vegParams"][r]["label"] = VegParamLabel(r);
    }
    return document;
}

std::optional<ProjectSettings> SettingsFromJson(const json& document, std::string& error) {
    if (!document.is_object()) {
        error = "The settings document must be a JSON object.";
        return std::nullopt;
    }
    // Fields the document omits keep their start-up values.
    ProjectSettings s = MakeStartupSettings();
    std::string problems;
    // Flattening maps each leaf's full pointer to its value. Because json stores objects in a
    // sorted map, leaves are visited and problems are listed in pointer order.
    const json flat = document.flatten();
    for (const auto& [pointer, value] : flat.items()) {
        if (IsVegParamAnnotation(pointer)) continue;
        // Flattening turns an empty object or array ({} itself, "vegParams": []) into a null
        // leaf: it names no field, so it changes nothing.
        if (value.is_null()) {
            // A null that stands for a real null value, such as "startDay": null, is not skipped.
            // It reaches StoreJsonValue and is refused there.
            const json& original = document.at(json::json_pointer(pointer));
            if ((original.is_object() || original.is_array()) && original.empty()) continue;
        }
        const SettingsField* field = FindSettingsFieldByPointer(pointer);
        const json* stored = &value;
        json hexValue;
        // For example, "/sandFile/hex" resolves to "/sandFile". If the parent is not a path field,
        // field is reset so the full pointer is reported as unknown.
        if (!field && pointer.size() > 4 && pointer.compare(pointer.size() - 4, 4, "/hex") == 0) {
            field = FindSettingsFieldByPointer(pointer.substr(0, pointer.size() - 4));
            if (field && field->kind == FieldKind::Path) {
                // A hex value that is not a string gets the same message as malformed hex.
                const auto bytes = value.is_string() ? FromHex(value.get<std::string>()) : std::nullopt;
                if (!bytes) {
                    problems += pointer + ": expected an even number of hex digits\n";
                    continue;
                }
                hexValue = json::string_t(*bytes);  // raw bytes, stored without a UTF-8 check
                stored = &hexValue;
            } else {
                field = nullptr;
            }
        }
        if (!field) {
            problems += pointer + ": unknown field (did you mean " + ClosestFieldPointer(pointer) + "?)\n";
            continue;
        }
        // Processing continues after a failed store, so every problem is listed. The partly
        // written record is discarded whenever any problem is found.
        if (auto problem = StoreJsonValue(s, *field, *stored))
            problems += pointer + ": " + *problem + "\n";
    }
    if (!problems.empty()) {
        // Drops the newline after the last problem.
        problems.pop_back();
        error = problems;
        return std::nullopt;
    }
    return s;
}

}  // namespace ostrel::cli
