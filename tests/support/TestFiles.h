#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// Plain file writes and reads for tests that lay out folders by hand.

// Writes `bytes` to `path`, making the folders on the way; fails the test when it cannot.
void WriteTestFile(const std::filesystem::path& path, std::string_view bytes);
// The whole file; "" when it cannot be read.
std::string ReadTestFile(const std::filesystem::path& path);
