#include "platform/storage/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/core/Log.h"

namespace eng {
namespace files {
namespace {

class FileHandle {
  public:
    explicit FileHandle(int descriptor) : fd(descriptor) {}
    ~FileHandle() {
        if (fd >= 0) ::close(fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd; }
    // Close reports write-back errors that a silent close in the destructor would lose.
    bool Close() {
        const int result = ::close(fd);
        fd = -1;
        return result == 0;
    }

  private:
    int fd;
};

std::string ErrorText() { return std::strerror(errno); }

// False on a read error, and when the file holds more than `maxBytes` (`tooLarge` then says so).
bool ReadFully(int fd, std::vector<uint8_t>& bytes, size_t maxBytes, bool& tooLarge) {
    uint8_t buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (static_cast<size_t>(got) > maxBytes - bytes.size()) {
            tooLarge = true;
            return false;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

bool WriteFully(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// A temp file is "<target>.tmp-" and this many lower-case hex digits.
constexpr std::string_view kTempMark = ".tmp-";
constexpr size_t kSuffixLength = 12;

std::string RandomSuffix() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string suffix(kSuffixLength, '0');
    for (char& c : suffix) c = kDigits[generator() % 16];
    return suffix;
}

std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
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
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteTemp(const std::string& tempPath, int fd, std::span<const uint8_t> bytes, std::string& error) {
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

// Only names CreateTemp makes: a cache file never ends like that.
bool IsTempName(std::string_view name) {
    const size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    const std::string_view suffix = name.substr(mark + kTempMark.size());
    return suffix.size() == kSuffixLength && std::all_of(suffix.begin(), suffix.end(), IsLowerHex);
}

}  // namespace

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::optional<std::vector<uint8_t>> ReadAll(const std::string& path) { return ReadAll(path, SIZE_MAX); }

std::optional<std::vector<uint8_t>> ReadAll(const std::string& path, size_t maxBytes) {
    FileHandle handle(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (handle.Get() < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(handle.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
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
    return std::string(bytes->begin(), bytes->end());
}

bool WriteAllAtomic(const std::string& path, std::span<const uint8_t> bytes) {
    std::string tempPath;
    const int fd = CreateTemp(path, tempPath);
    if (fd < 0) {
        LogError("files: cannot create a temp file for " + path + ": " + ErrorText());
        return false;
    }
    std::string error;
    if (WriteTemp(tempPath, fd, bytes, error) && ::rename(tempPath.c_str(), path.c_str()) != 0) {
        error = "renaming " + tempPath + " to " + path + ": " + ErrorText();
    }
    if (!error.empty()) {
        ::unlink(tempPath.c_str());
        LogError("files: " + error);
        return false;
    }
    if (!SyncFolder(FolderOf(path))) {
        LogError("files: syncing the folder of " + path + " failed: " + ErrorText());
        return false;
    }
    return true;
}

bool WriteAllAtomic(const std::string& path, std::string_view text) {
    return WriteAllAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool Delete(const std::string& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    LogError("files: deleting " + path + " failed: " + ErrorText());
    return false;
}

size_t RemoveStaleTemps(const std::string& folder) {
    std::error_code error;
    size_t removed = 0;
    for (auto entry = std::filesystem::directory_iterator(folder, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        std::error_code ignored;
        if (!IsTempName(entry->path().filename().native()) || !entry->is_regular_file(ignored)) continue;
        if (Delete(entry->path().string())) ++removed;
    }
    if (error) LogError("files: cannot look through " + folder + " for stale temp files: " + error.message());
    if (removed > 0) LogInfo("files: removed " + std::to_string(removed) + " temp files of unfinished writes in " + folder);
    return removed;
}

}  // namespace files

namespace {

std::string& DataFolderPath() {
    static std::string path;
    return path;
}

}  // namespace

void DataFolder::SetPath(std::string path) {
    std::error_code error;
    if (!path.empty()) std::filesystem::create_directories(path, error);
    if (error) LogError("files: cannot create the data folder " + path + ": " + error.message());
    // A kill in the middle of a cache write leaves its temp file; without this they pile up forever.
    if (!path.empty() && !error) files::RemoveStaleTemps(path);
    DataFolderPath() = std::move(path);
}

const std::string& DataFolder::Path() { return DataFolderPath(); }

std::string DataFolder::FilePath(std::string_view name) {
    return (std::filesystem::path(DataFolderPath()) / name).string();
}

}  // namespace eng
