/*
 * Decodes a JPEG one scanline at a time and hands each row straight to a second libjpeg codec that
 * compresses it again, so no full-size pixel buffer is needed here. `Start` prepares both sides,
 * `Step` moves rows across, and `Finish` closes the output and copies it out. All three share one
 * `State`, with a separate failure record for each side, and the helpers between them and libjpeg
 * turn its error jumps into a false return.
 */
#include "platform/image/JpegRows.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>

#include <jpeglib.h>

namespace eng::jpeg {

// libjpeg reports a failure by calling error_exit, which must not return: it jumps back to the
// call that began the work (only plain C state lives between the two).
struct Failure {
    // Must stay the first member: libjpeg hands back only a `jpeg_error_mgr*`, and `Fail` casts
    // that address to the whole `Failure`.
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char text[JMSG_LENGTH_MAX];
};

namespace {

void Fail(j_common_ptr info) {
    auto* failure = reinterpret_cast<Failure*>(info->err);
    (*info->err->format_message)(info, failure->text);
    std::longjmp(failure->back, 1);
}

// A warning (a few stray bytes, say) leaves the picture whole, as TurboJPEG's own path takes it.
void Warn(j_common_ptr, int) {}

}  // namespace

struct RowTranscoder::State {
    Failure decodeFailure{};
    Failure encodeFailure{};
    jpeg_decompress_struct decoder{};
    jpeg_compress_struct encoder{};
    bool decoderMade = false, encoderMade = false;
    // Allocated by libjpeg, as `jpeg_mem_dest` is given a null buffer, and so released with
    // `free`. Pointer and size are final only after `jpeg_finish_compress`.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    std::vector<unsigned char> band;
    std::string error;
    bool failed = false;

    ~State() {
        if (encoderMade) jpeg_destroy_compress(&encoder);
        if (decoderMade) jpeg_destroy_decompress(&decoder);
        std::free(out);
    }
};

RowTranscoder::RowTranscoder() : state(std::make_unique<State>()) {}
RowTranscoder::~RowTranscoder() = default;

namespace {

// Each returns false on a failure, with libjpeg's text in the state's failure.
bool BeginDecode(jpeg_decompress_struct& d, Failure& f, bool& taken) {
    if (setjmp(f.back)) return false;
    jpeg_read_header(&d, TRUE);
    taken = !d.progressive_mode && (d.jpeg_color_space == JCS_YCbCr || d.jpeg_color_space == JCS_GRAYSCALE);
    // A refusal is not a libjpeg failure, so it returns true with `taken` false and leaves
    // decompression unstarted.
    if (!taken) return true;
    d.out_color_space = d.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&d);
    return true;
}

bool BeginEncode(jpeg_compress_struct& e, Failure& f, const jpeg_decompress_struct& d, int quality) {
    if (setjmp(f.back)) return false;
    e.image_width = d.output_width;
    e.image_height = d.output_height;
    e.input_components = d.output_components;
    e.in_color_space = d.out_color_space;
    // The defaults depend on `in_color_space`, so that is set first; they also install their own
    // quantisation tables, so the quality comes after.
    jpeg_set_defaults(&e);  // 4:2:0 chroma, as the rest of the game's JPEGs
    jpeg_set_quality(&e, quality, TRUE);
    jpeg_start_compress(&e, TRUE);
    return true;
}

bool Rows(jpeg_decompress_struct& d, Failure& df, jpeg_compress_struct& e, Failure& ef, unsigned char* band,
          int rows) {
    for (int i = 0; i < rows && d.output_scanline < d.output_height; ++i) {
        JSAMPROW row = band;
        // A jump is valid only while the function that called setjmp is still running. The targets
        // left by `BeginDecode` and `BeginEncode` are dead by now, so each side is armed anew.
        if (setjmp(df.back)) return false;
        jpeg_read_scanlines(&d, &row, 1);
        if (setjmp(ef.back)) return false;
        jpeg_write_scanlines(&e, &row, 1);
    }
    return true;
}

bool End(jpeg_decompress_struct& d, Failure& df, jpeg_compress_struct& e, Failure& ef) {
    if (setjmp(ef.back)) return false;
    jpeg_finish_compress(&e);
    if (setjmp(df.back)) return false;
    jpeg_abort_decompress(&d);  // the rest of the file (markers after the scan) is not needed
    return true;
}

}  // namespace

bool RowTranscoder::Start(std::span<const uint8_t> bytes, int quality, std::string& error) {
    State& s = *state;
    s.decoder.err = jpeg_std_error(&s.decodeFailure.manager);
    s.decodeFailure.manager.error_exit = Fail;
    s.decodeFailure.manager.emit_message = Warn;
    jpeg_create_decompress(&s.decoder);
    s.decoderMade = true;
    // libjpeg reads `bytes` in place as rows are decoded, so the caller must keep them alive and
    // unchanged until `Finish`.
    jpeg_mem_src(&s.decoder, bytes.data(), static_cast<unsigned long>(bytes.size()));
    bool taken = false;
    if (!BeginDecode(s.decoder, s.decodeFailure, taken)) {
        error = s.decodeFailure.text;
        return false;
    }
    if (!taken) {
        error = "not a baseline YCbCr or grey JPEG";
        return false;
    }
    s.encoder.err = jpeg_std_error(&s.encodeFailure.manager);
    s.encodeFailure.manager.error_exit = Fail;
    s.encodeFailure.manager.emit_message = Warn;
    jpeg_create_compress(&s.encoder);
    s.encoderMade = true;
    jpeg_mem_dest(&s.encoder, &s.out, &s.outSize);
    if (!BeginEncode(s.encoder, s.encodeFailure, s.decoder, quality)) {
        error = s.encodeFailure.text;
        return false;
    }
    // Room for one row: 1000 pixels across take 3000 bytes in RGB, 1000 in grey.
    s.band.resize(static_cast<size_t>(s.decoder.output_width) * static_cast<size_t>(s.decoder.output_components));
    return true;
}

bool RowTranscoder::Step(int rows) {
    State& s = *state;
    if (s.failed || !s.encoderMade) return false;
    if (!Rows(s.decoder, s.decodeFailure, s.encoder, s.encodeFailure, s.band.data(), rows)) {
        s.failed = true;
        // Both texts start zeroed and are filled only through `Fail`, so the non-empty one tells
        // which side broke.
        s.error = s.decodeFailure.text[0] ? s.decodeFailure.text : s.encodeFailure.text;
        return false;
    }
    // With 100 rows left, `Step(16)` returns true six times, then takes the last 4 and returns
    // false. A failure also gives false; `Finish` tells the two apart.
    return s.decoder.output_scanline < s.decoder.output_height;
}

std::optional<std::vector<uint8_t>> RowTranscoder::Finish(std::string& error) {
    State& s = *state;
    if (s.failed || !s.encoderMade || s.decoder.output_scanline < s.decoder.output_height) {
        error = s.failed ? s.error : "not every row was re-encoded";
        return std::nullopt;
    }
    if (!End(s.decoder, s.decodeFailure, s.encoder, s.encodeFailure)) {
        error = s.encodeFailure.text[0] ? s.encodeFailure.text : s.decodeFailure.text;
        return std::nullopt;
    }
    return std::vector<uint8_t>(s.out, s.out + s.outSize);
}

}  // namespace eng::jpeg
