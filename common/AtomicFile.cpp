/*
 * Replaces a file by writing a temp file next to it and renaming that over the target. The order
 * carries the guarantee: the bytes are written, synced and closed before the rename, so the
 * target's name never points to half-written data, and the folder is synced last to make the new
 * name survive a crash. Errors before or at the rename delete the temp file. IsAtomicTempName
 * recognises leftovers by the same mark and suffix length that CreateTemp uses, so the two must
 * change together.
 */
#include "common/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>

#include "common/FileHandle.h"

namespace common {
namespace {

// Reads errno, so it has to run before any other system call can overwrite it.
std::string ErrorText() { return std::strerror(errno); }

bool WriteFully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0) {
            // A signal interrupted the call before any byte was written; the same bytes are tried
            // again.
            if (errno == EINTR) continue;
            return false;
        }
        // write may take fewer bytes than asked, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}

constexpr std::string_view kTempMark = ".tmp-";
constexpr size_t kSuffixLength = 12;

std::string RandomSuffix() {
    // One generator per thread: threads need no lock and do not disturb each other's state.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string suffix(kSuffixLength, '0');
    for (char& c : suffix) c = kDigits[generator() % 16];
    return suffix;
}

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself durable; some file systems cannot sync a folder and say so with EINVAL.
bool SyncFolder(const std::string& folder) {
    FileHandle handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.Get() < 0) return false;
    return ::fsync(handle.Get()) == 0 || errno == EINVAL;
}

// Creates the temp file beside the target (a rename only stays atomic within one file system).
int CreateTemp(const std::string& path, std::string& tempPath) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        tempPath = path + std::string(kTempMark) + RandomSuffix();
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Only a name already taken is worth another suffix; other errors, such as a missing
        // folder, would repeat. O_EXCL is what makes a taken name fail instead of opening someone
        // else's file.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Takes over `fd` and closes it on every path. `error` must be empty on entry, because an empty
// text is what counts as success.
bool WriteTemp(const std::string& tempPath, int fd, std::string_view bytes, std::string& error) {
    FileHandle handle(fd);
    if (!WriteFully(handle.Get(), bytes)) {
        error = "writing " + tempPath + ": " + ErrorText();
    } else if (::fsync(handle.Get()) != 0) {
        error = "syncing " + tempPath + ": " + ErrorText();
    } else if (!handle.Close()) {
        error = "closing " + tempPath + ": " + ErrorText();
    }
    return error.empty();
}

bool IsLowerHex(char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'); }

}  // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error) {
    std::string tempPath;
    const int fd = CreateTemp(path, tempPath);
    if (fd < 0) {
        error = "cannot create a temp file for " + path + ": " + ErrorText();
        return false;
    }
    // The rename is reached only when the temp file was written, synced and closed without error.
    if (WriteTemp(tempPath, fd, bytes, error) && ::rename(tempPath.c_str(), path.c_str()) != 0) {
        error = "renaming " + tempPath + " to " + path + ": " + ErrorText();
    }
    if (!error.empty()) {
        ::unlink(tempPath.c_str());
        return false;
    }
    if (!SyncFolder(FolderOf(path))) {
        error = "syncing the folder of " + path + ": " + ErrorText();
        return false;
    }
    return true;
}

bool IsAtomicTempName(std::string_view name) {
    // The last mark counts, since the target's own name may contain one. A name that starts with
    // the mark has no target and is refused.
    const size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    const std::string_view suffix = name.substr(mark + kTempMark.size());
    return suffix.size() == kSuffixLength && std::all_of(suffix.begin(), suffix.end(), IsLowerHex);
}

}  // namespace common
