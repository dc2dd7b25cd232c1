#pragma once
#include <filesystem>

namespace content {

// The content folder held open, so every file served is opened beneath this
// very folder, whatever is renamed or relinked around it meanwhile.
class FolderHandle {
  public:
    explicit FolderHandle(const std::filesystem::path& folder);
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    int Fd() const { return fd; }

  private:
    int fd = -1;
};

// Opens `relative` (plain names, no "." or "..") read-only and non-blocking
// beneath the folder `folder_fd`, in one step: no symbolic link is followed
// anywhere on the way, and nothing outside the folder can be reached however the
// names change while it runs. openat2 where the kernel has it, else one openat
// with O_NOFOLLOW per component. The descriptor, or -1.
int OpenBeneath(int folder_fd, const std::filesystem::path& relative);
// The same by the walk alone, as kernels without openat2 do it.
int OpenBeneathByWalk(int folder_fd, const std::filesystem::path& relative);

}  // namespace content
