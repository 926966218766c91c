#include "viewer/SessionTempDirectory.h"

#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace ostrel {

namespace {

class SessionDirectory {
public:
    ~SessionDirectory() {
        if (!m_path.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_path, ec);
        }
    }

    std::string Get() {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_path.empty()) Create();
        return m_path.empty() ? std::string() : m_path + "/";
    }

private:
    void Create() {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) return;
        // mkdtemp picks a fresh name and creates it with mode 0700 in one step, so no
        // other user can prepare or read the directory.
        std::string pattern = (base / "ostrel-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr) m_path = buffer.data();
    }

    std::mutex m_mutex;
    std::string m_path;
};

SessionDirectory& Session() {
    static SessionDirectory session;
    return session;
}

}  // namespace

std::string SessionTempDirectory() { return Session().Get(); }

std::string ColorFilePath(const std::string& mapName) {
    const std::string dir = SessionTempDirectory();
    return dir.empty() ? std::string() : dir + mapName + ".aux";
}

}  // namespace ostrel
