#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace eng::jpeg {

// A baseline JPEG (YCbCr or grey) re-encoded a band of rows at a time through libjpeg's
// scanlines, for a thread that must not be held long (the browser's main thread): Start, then
// Step until it says no rows are left, then Finish. Progressive and other files are not taken
// (Start says so): their decode cannot be cut into bands.
class RowTranscoder {
public:
    RowTranscoder();
    ~RowTranscoder();
    RowTranscoder(const RowTranscoder&) = delete;
    RowTranscoder& operator=(const RowTranscoder&) = delete;

    // False when the file is not one this takes, or does not read (`error` then says why).
    bool Start(std::span<const uint8_t> bytes, int quality, std::string& error);
    // Re-encodes up to `rows` more rows; false once every row is done or a row failed.
    bool Step(int rows);
    // The new file, or nullopt with the reason.
    std::optional<std::vector<uint8_t>> Finish(std::string& error);

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace eng::jpeg
