#pragma once
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>

namespace content {

// A file opened to be sent as an answer's body: the descriptor, and the size and
// modification time it had when opened. Owns the descriptor until Release().
class ServedFile {
  public:
    ServedFile() = default;
    ~ServedFile();
    ServedFile(ServedFile&& other) noexcept;
    ServedFile& operator=(ServedFile&& other) noexcept;
    ServedFile(const ServedFile&) = delete;
    ServedFile& operator=(const ServedFile&) = delete;

    // The regular file at `relative` beneath the folder `folder_fd` (OpenBeneath:
    // no symbolic links) when it is at most `max_bytes` long; nullopt for anything
    // else (a pipe or device is never opened for reading). The descriptor checked
    // is the one served.
    static std::optional<ServedFile> OpenBeneath(int folder_fd, const std::filesystem::path& relative,
                                                 std::uintmax_t max_bytes);

    bool IsOpen() const { return fd >= 0; }
    int Fd() const { return fd; }
    std::uint64_t Size() const { return size; }
    std::time_t Modified() const { return modified; }
    // Hands the descriptor on (to the HTTP library, which closes it).
    int Release();

  private:
    int fd = -1;
    std::uint64_t size = 0;
    std::time_t modified = 0;
};

}  // namespace content
