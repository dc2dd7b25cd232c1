/*
 * Opens files below a folder held by descriptor, without following symbolic links. OpenBeneath
 * checks the relative path first, then lets openat2 enforce the rules in the kernel; once that
 * call proves unavailable, a process-wide flag sends later calls straight to the component walk.
 * Returned descriptors belong to the caller.
 */
#include "server/OpenBeneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace content {
namespace {

namespace fs = std::filesystem;

// O_NONBLOCK keeps the open of a FIFO without a writer from hanging, and O_NOCTTY keeps a terminal
// from becoming the controlling one.
constexpr int kFileFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Kernels before 5.6, and sandboxes that filter the call, lack openat2.
std::atomic<bool> haveOpenat2{true};

bool IsPlainComponent(const fs::path& part) {
    const std::string name = part.string();
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool IsPlainRelative(int folder_fd, const fs::path& relative) {
    if (folder_fd < 0 || relative.empty() || relative.is_absolute()) return false;
    for (const auto& part : relative)
        if (!IsPlainComponent(part)) return false;
    return true;
}

int WalkWithoutLinks(int folder_fd, const fs::path& relative) {
    int at = folder_fd;
    int opened = -1;
    auto part = relative.begin();
    while (part != relative.end()) {
        const fs::path& name = *part;
        const bool last = ++part == relative.end();
        const int flags = last ? kFileFlags | O_NOFOLLOW : O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        const int next = ::openat(at, name.c_str(), flags);
        // The parent is closed once its child has been tried. On the first round opened is still
        // -1, so the caller's folder_fd stays open.
        if (opened >= 0) ::close(opened);
        if (next < 0) return -1;
        opened = at = next;
    }
    return opened;
}

}  // namespace

FolderHandle::FolderHandle(const fs::path& folder)
    : fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

FolderHandle::~FolderHandle() {
    if (fd >= 0) ::close(fd);
}

int OpenBeneath(int folder_fd, const fs::path& relative) {
    if (!IsPlainRelative(folder_fd, relative)) return -1;
    if (haveOpenat2.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = kFileFlags;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, folder_fd, relative.c_str(), &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        // Just these two errors are taken to mean that the call itself is unavailable; others,
        // such as ENOENT or ELOOP, are the answer for this path.
        if (errno != ENOSYS && errno != EPERM) return -1;
        haveOpenat2.store(false, std::memory_order_relaxed);
    }
    return WalkWithoutLinks(folder_fd, relative);
}

int OpenBeneathByWalk(int folder_fd, const fs::path& relative) {
    return IsPlainRelative(folder_fd, relative) ? WalkWithoutLinks(folder_fd, relative) : -1;
}

}  // namespace content
