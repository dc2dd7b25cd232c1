#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/SoundFileStream.h"

namespace eng {

// A sound file read a piece at a time as 16-bit samples, from its start again at its end when
// it loops: what a streamed track decodes, never more than one piece at once.
class SoundStreamReader {
public:
    // Null, with the reason in `error`, when the file is missing or no sound file the game plays.
    static std::unique_ptr<SoundStreamReader> Open(const std::string& path, bool loop, std::string& error);

    int Channels() const { return file->Info().channels; }
    int SampleRate() const { return file->Info().samplerate; }
    // Fills `out` with up to `frames` interleaved frames; fewer only at the end of a file that
    // does not loop, or when the file fails (then Error() says why).
    int64_t Read(int16_t* out, int64_t frames);
    const std::string& Error() const { return error; }
    int Loops() const { return loops; }

private:
    SoundStreamReader(std::unique_ptr<SoundFileStream> opened, bool loops);
    bool Rewind();

    std::unique_ptr<SoundFileStream> file;
    bool loop;
    int loops = 0;
    std::string error;
};

}  // namespace eng
