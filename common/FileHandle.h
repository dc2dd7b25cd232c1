#pragma once
#include <unistd.h>

namespace common {

// A POSIX file descriptor closed when it goes out of scope.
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

}  // namespace common
