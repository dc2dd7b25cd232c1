/*
 * Writes and reads whole files in binary mode, so line endings are not translated.
 */
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

void WriteTestFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open shows up here too. ASSERT_TRUE leaves just this function, so the caller runs
    // on after a failure.
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadTestFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
