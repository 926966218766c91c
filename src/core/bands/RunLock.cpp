/*
 * Holds an exclusive, non-blocking advisory lock on a file in the project's output directory,
 * writes the holder's host, process id and start time into it, and deletes the file on release.
 * Acquire first drops any lock the object already holds. It then loops: it opens or creates the
 * file, tries the lock, and checks that the locked descriptor is still the file at the path. If
 * the file was swapped, it tries again, up to 100 times. A refused lock is reported with the
 * holder text read back from the file.
 */
#include "bands/RunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "project/PathRoutines.h"

namespace ostrel {

namespace {

std::string HolderText() {
    char host[256] = {};
    // The buffer is zeroed and one byte is held back from gethostname, so a name cut off at the
    // buffer's end still ends in a terminating zero.
    if (::gethostname(host, sizeof host - 1) != 0) std::strcpy(host, "unknown");
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char started[32];
    std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return std::string("host ") + host + "\nprocess " + std::to_string(::getpid()) +
           "\nstarted " + started + "\n";
}

std::string ReadHolder(int fd) {
    std::string text(512, '\0');
    const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // The holder text "host a\nprocess 7\n" comes out as "host a, process 7": trailing newlines
    // are dropped and the inner ones are replaced.
    for (std::size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, ", ");
    // An empty read means a run created the file but has not yet written its text.
    return text.empty() ? "a run that has not written its name yet" : text;
}

}  // namespace

RunLock::~RunLock() { Release(); }

std::optional<std::string> RunLock::Acquire(const ProjectSettings& settings) {
    // Releasing first keeps a second Acquire on the same object from leaking the earlier
    // descriptor.
    Release();
    const std::string directory = PathField(settings.outputDir);
    m_path = JoinPath(directory, kRunLockFileName);
    // The holder removes the file when it ends: a lock taken on a file that was removed
    // meanwhile is no lock, so it is taken again on the file now there.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return "cannot make the run lock '" + m_path + "': " + std::strerror(errno);
        // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for the
        // holder to end.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            std::string reason =
                error == EWOULDBLOCK
                    ? "another run is writing into " + directory + " (" + ReadHolder(fd) +
                          "); wait for it to end, or give this project another output "
                          "directory (lock file " + m_path + ")"
                    : "cannot lock '" + m_path + "': " + std::strerror(error);
            ::close(fd);
            return reason;
        }
        struct stat held {}, named {};
        // The open descriptor and the path must name the same inode on the same device; otherwise
        // the file was unlinked or replaced after open.
        if (::fstat(fd, &held) == 0 && ::stat(m_path.c_str(), &named) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
            const std::string holder = HolderText();
            const auto size = static_cast<ssize_t>(holder.size());
            // Truncating first keeps the tail of a longer earlier text from surviving a shorter
            // write.
            if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, holder.data(), holder.size(), 0) != size) {
                const std::string reason = "cannot write the run lock '" + m_path + "': " +
                                           std::strerror(errno);
                ::close(fd);
                return reason;
            }
            // The descriptor stays open while the lock is held, since closing it drops the lock.
            m_fd = fd;
            return std::nullopt;
        }
        ::close(fd);
    }
    return "cannot take the run lock '" + m_path + "': it keeps being replaced";
}

void RunLock::Release() {
    // When nothing is held this returns at once, so calling it twice, or before Acquire, does
    // nothing.
    if (m_fd < 0) return;
    // Removed while still locked, so that no other run takes a lock on a file about to go.
    ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace ostrel
