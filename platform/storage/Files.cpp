/*
 * Reads, replaces and deletes whole files through POSIX calls and std::filesystem, giving failures
 * back as nullopt or false instead of throwing for them. Below that, DataFolder keeps one folder
 * path per engine context and builds file paths from it. SetPath has to run before FilePath for
 * names to land in that folder, and before the game starts writing there, since it also sweeps out
 * leftover temp files.
 */
#include "platform/storage/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/AtomicFile.h"
#include "common/FileHandle.h"
#include "platform/core/EngineContext.h"
#include "platform/core/Log.h"
#ifdef __EMSCRIPTEN__
#include "platform/storage/WebStorage.h"
#endif

namespace eng {
namespace files {
namespace {

using common::FileHandle;

// Call it right after the failing call, before anything else can change errno.
std::string ErrorText() { return std::strerror(errno); }

// False on a read error, and when the file holds more than `maxBytes` (`tooLarge` then says so).
bool ReadFully(int fd, std::vector<uint8_t>& bytes, size_t maxBytes, bool& tooLarge) {
    uint8_t buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            // A signal interrupted the read before any data came, so it is simply tried again.
            if (errno == EINTR) continue;
            return false;
        }
        // Subtracting cannot wrap, since bytes.size() never exceeds maxBytes, whereas a sum could
        // overflow near SIZE_MAX. With a limit of 100000, a first read of 65536 leaves room for
        // 34464; exactly that many still pass.
        if (static_cast<size_t>(got) > maxBytes - bytes.size()) {
            tooLarge = true;
            return false;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

}  // namespace

bool Exists(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a dangling link counts as absent, as does a path that may
    // not be looked up.
    return ::stat(path.c_str(), &info) == 0;
}

std::optional<std::vector<uint8_t>> ReadAll(const std::string& path) { return ReadAll(path, SIZE_MAX); }

std::optional<std::vector<uint8_t>> ReadAll(const std::string& path, size_t maxBytes) {
    FileHandle handle(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // No log line here: a missing file is an ordinary answer.
    if (handle.Get() < 0) return std::nullopt;
    struct stat info {};
    // Asks the open descriptor, so the check concerns the very file that is read. Folders, pipes
    // and devices are refused.
    if (::fstat(handle.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // Spares reading a file known to be too large. ReadFully checks again because the file may
    // grow meanwhile.
    bool tooLarge = static_cast<uint64_t>(info.st_size) > maxBytes;
    std::vector<uint8_t> bytes;
    if (!tooLarge) bytes.reserve(static_cast<size_t>(info.st_size));
    if (tooLarge || !ReadFully(handle.Get(), bytes, maxBytes, tooLarge)) {
        LogError("files: reading " + path + " failed: " +
                 (tooLarge ? "larger than " + std::to_string(maxBytes) + " bytes" : ErrorText()));
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> ReadText(const std::string& path) {
    auto bytes = ReadAll(path);
    if (!bytes) return std::nullopt;
    // An empty file gives an empty string, distinct from nullopt.
    return std::string(bytes->begin(), bytes->end());
}

bool WriteAllAtomic(const std::string& path, std::span<const uint8_t> bytes) {
    return WriteAllAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool WriteAllAtomic(const std::string& path, std::string_view text) {
    std::string error;
    if (common::WriteFileAtomic(path, text, error)) {
#ifdef __EMSCRIPTEN__
        WebStorage::Flush();  // the browser keeps the file only once it is written back
#endif
        return true;
    }
    LogError("files: " + error);
    return false;
}

bool Delete(const std::string& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    LogError("files: deleting " + path + " failed: " + ErrorText());
    return false;
}

size_t RemoveStaleTemps(const std::string& folder) {
    std::error_code error;
    size_t removed = 0;
    // The error_code forms make a missing folder or a failed step end the loop and be logged
    // below, not throw.
    for (auto entry = std::filesystem::directory_iterator(folder, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        // Kept apart from `error` so that one unreadable entry is skipped without ending the walk.
        std::error_code ignored;
        if (!common::IsAtomicTempName(entry->path().filename().native()) || !entry->is_regular_file(ignored)) continue;
        if (Delete(entry->path().string())) ++removed;
    }
    if (error) LogError("files: cannot look through " + folder + " for stale temp files: " + error.message());
    if (removed > 0) LogInfo("files: removed " + std::to_string(removed) + " temp files of unfinished writes in " + folder);
    return removed;
}

}  // namespace files

namespace {

// Each game's own; one started inside another starts in the same folder.
struct DataFolderState {
    static constexpr bool passedOn = true;
    std::string path;
};

std::string& DataFolderPath() { return EngineContext::Current().Own<DataFolderState>().path; }

}  // namespace

void DataFolder::SetPath(std::string path) {
    std::error_code error;
    if (!path.empty()) std::filesystem::create_directories(path, error);
    // After a failure the path is still stored, but the sweep is skipped.
    if (error) LogError("files: cannot create the data folder " + path + ": " + error.message());
    // A kill in the middle of a cache write leaves its temp file; without this they pile up forever.
    if (!path.empty() && !error) files::RemoveStaleTemps(path);
    DataFolderPath() = std::move(path);
}

// The reference is to the stored string, so a later SetPath changes what it shows.
const std::string& DataFolder::Path() { return DataFolderPath(); }

// Joining "/data/game" and "save.bin" gives "/data/game/save.bin"; an absolute `name` would
// replace the folder altogether.
std::string DataFolder::FilePath(std::string_view name) {
    return (std::filesystem::path(DataFolderPath()) / name).string();
}

}  // namespace eng
