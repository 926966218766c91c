// The JSON import of a settings record, and the export of what it accepted.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "SettingsJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(data, data + size);
    } catch (const nlohmann::json::exception&) {
        return 0;  // the import refuses the text with this exception's message
    }
    std::string error;
    const auto settings = ostrel::cli::SettingsFromJson(document, error);
    if (settings) (void)ostrel::cli::SettingsToJson(*settings).dump();
    return 0;
}
