#include "io/FileFaults.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace ostrel {

namespace {

// Process-wide, like the background I/O thread (BackgroundIo.cpp), and here for tests only:
// the flag keeps the cost of an operation without a hook at one relaxed load.
std::atomic<bool> g_hookInstalled{false};
std::mutex g_hookMutex;
FileFaultHook g_hook;

}  // namespace

void SetFileFaultHook(FileFaultHook hook) {
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
    g_hookInstalled.store(static_cast<bool>(g_hook), std::memory_order_release);
}

bool FileFaultInjected(FileOperation operation, const std::string& path) {
    if (!g_hookInstalled.load(std::memory_order_acquire)) return false;
    std::lock_guard lock(g_hookMutex);
    return g_hook && g_hook(operation, path);
}

bool RenameFile(const std::string& from, const std::string& to) {
    if (FileFaultInjected(FileOperation::Rename, from)) {
        errno = EIO;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace ostrel
