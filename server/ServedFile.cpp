/*
 * Keeps one descriptor with one owner from opening to sending. -1 stands for no descriptor: moves
 * and Release() leave it behind in the source, and the destructor and the assignment close only a
 * real one.
 */
#include "server/ServedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "server/OpenBeneath.h"

namespace content {

ServedFile::~ServedFile() {
    if (fd >= 0) ::close(fd);
}

ServedFile::ServedFile(ServedFile&& other) noexcept
    : fd(std::exchange(other.fd, -1)), size(other.size), modified(other.modified) {}

ServedFile& ServedFile::operator=(ServedFile&& other) noexcept {
    // Without this test, self-assignment would close the descriptor the object goes on holding.
    if (this != &other) {
        if (fd >= 0) ::close(fd);
        fd = std::exchange(other.fd, -1);
        size = other.size;
        modified = other.modified;
    }
    return *this;
}

std::optional<ServedFile> ServedFile::OpenBeneath(int folder_fd, const std::filesystem::path& relative,
                                                  std::uintmax_t max_bytes) {
    // Non-blocking, so a FIFO swapped in cannot hold the server.
    ServedFile file;
    file.fd = content::OpenBeneath(folder_fd, relative);
    if (file.fd < 0) return std::nullopt;
    struct stat info{};
    // A refusal here closes the descriptor through `file`'s destructor. The sign is tested before
    // the cast, which would turn a negative size into a huge one.
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::uintmax_t>(info.st_size) > max_bytes)
        return std::nullopt;
    file.size = static_cast<std::uint64_t>(info.st_size);
    file.modified = info.st_mtim.tv_sec;
    return file;
}

int ServedFile::Release() { return std::exchange(fd, -1); }

}  // namespace content
