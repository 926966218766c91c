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
    ~SessionDirectory() { Remove(); }

    void Remove() {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_path.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
        m_path.clear();
    }

    std::string Get() {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_path.empty()) Create();
        return m_path.empty() ? std::string() : m_path + "/";
    }

    // A new, empty directory inside the session directory; empty when none can be made.
    std::string NewSubdirectory() {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_path.empty()) Create();
        if (m_path.empty()) return {};
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const std::filesystem::path dir =
                std::filesystem::path(m_path) / std::to_string(++m_lastSubdirectory);
            std::error_code ec;
            if (std::filesystem::create_directory(dir, ec)) return dir.string() + "/";
            if (ec) return {};
        }
        return {};
    }

    // Whether `dir` is a directory handed out by NewSubdirectory (by its name).
    bool IsSubdirectory(const std::filesystem::path& dir) {
        std::lock_guard<std::mutex> guard(m_mutex);
        return !m_path.empty() && dir.parent_path() == std::filesystem::path(m_path) &&
               !dir.filename().empty();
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
    unsigned long long m_lastSubdirectory = 0;
};

SessionDirectory& Session() {
    static SessionDirectory session;
    return session;
}

}  // namespace

std::string SessionTempDirectory() { return Session().Get(); }

void RemoveSessionTempDirectory() { Session().Remove(); }

std::string ColorFilePath(const std::string& mapName) {
    const std::string dir = Session().NewSubdirectory();
    return dir.empty() ? std::string() : dir + mapName + ".aux";
}

void DeleteColorFile(const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    // Only the map's own directory, and only once it is empty.
    if (Session().IsSubdirectory(dir)) std::filesystem::remove(dir, ec);
}

}  // namespace ostrel
