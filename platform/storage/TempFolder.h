#pragma once
#include <string>

namespace eng {

// A fresh, uniquely named folder under the system temp folder, removed with all
// its content when this goes away. For tests and benchmarks.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path; }
    // `name` inside the folder.
    std::string File(const std::string& name) const { return path + "/" + name; }

  private:
    std::string path;
};

}  // namespace eng
