/*
 * Decodes a sound file in pieces of the size the caller asks for, joining its end to its start
 * when it loops. Read keeps decoding until the request is full and calls Rewind at each end of the
 * file. The first error is kept, and later reads then return 0.
 */
#include "platform/audio/SoundStreamReader.h"

namespace eng {

std::unique_ptr<SoundStreamReader> SoundStreamReader::Open(const std::string& path, bool loop, std::string& error) {
    auto opened = SoundFileStream::Open(OpenResourceFile(path), error);
    if (!opened) return nullptr;
    return std::unique_ptr<SoundStreamReader>(new SoundStreamReader(std::move(opened), loop));
}

SoundStreamReader::SoundStreamReader(std::unique_ptr<SoundFileStream> opened, bool loops)
    : file(std::move(opened)), loop(loops) {}

bool SoundStreamReader::Rewind() {
    if (sf_seek(file->Handle(), 0, SEEK_SET) < 0) {
        error = "cannot go back to its start";
        return false;
    }
    ++loops;
    return true;
}

int64_t SoundStreamReader::Read(int16_t* out, int64_t frames) {
    if (!error.empty()) return 0;
    const int channels = Channels();
    int64_t done = 0;
    bool rewound = false;  // a file with nothing in it must not loop for ever
    while (done < frames) {
        // The offset is in samples: after 300 stereo frames the next goes to out + 600.
        const sf_count_t got = sf_readf_short(file->Handle(), out + done * channels, frames - done);
        if (got > 0) {
            done += got;
            rewound = false;
            continue;
        }
        // No frames can mean the end or a failure; only the error code tells them apart.
        if (sf_error(file->Handle()) != SF_ERR_NO_ERROR) {
            error = sf_strerror(file->Handle());
            break;
        }
        if (!loop) break;
        if (rewound) {
            error = "no audio in it";
            break;
        }
        if (!Rewind()) break;
        rewound = true;
    }
    return done;
}

}  // namespace eng
