/*
 * Lets SDL code write to, seek in and read back from a caller's byte vector by filling an
 * SDL_RWops with its own callbacks. The callbacks share one heap-allocated Cursor, kept in
 * hidden.unknown.data1, which pairs the borrowed vector with the current position.
 */
#include "platform/image/MemoryWriter.h"

#include <algorithm>
#include <cstring>

namespace eng {
namespace {

struct Cursor {
    std::vector<uint8_t>* buffer;
    size_t position = 0;
};

Cursor& CursorOf(SDL_RWops* rw) { return *static_cast<Cursor*>(rw->hidden.unknown.data1); }

Sint64 SDLCALL Size(SDL_RWops* rw) { return static_cast<Sint64>(CursorOf(rw).buffer->size()); }

Sint64 SDLCALL Seek(SDL_RWops* rw, Sint64 offset, int whence) {
    Cursor& cursor = CursorOf(rw);
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR) base = static_cast<Sint64>(cursor.position);
    if (whence == RW_SEEK_END) base = static_cast<Sint64>(cursor.buffer->size());
    // The target may lie past the end; the vector does not grow until a Write happens there.
    const Sint64 target = base + offset;
    if (target < 0) return SDL_SetError("seek before the start of a memory writer");
    cursor.position = static_cast<size_t>(target);
    return target;
}

size_t SDLCALL Read(SDL_RWops* rw, void* out, size_t size, size_t count) {
    Cursor& cursor = CursorOf(rw);
    if (size == 0 || cursor.position >= cursor.buffer->size()) return 0;
    // Whole objects only: with 10 bytes left and size 4, this reads 2 objects and leaves 2 bytes
    // unread.
    const size_t objects = std::min(count, (cursor.buffer->size() - cursor.position) / size);
    std::memcpy(out, cursor.buffer->data() + cursor.position, objects * size);
    cursor.position += objects * size;
    return objects;
}

size_t SDLCALL Write(SDL_RWops* rw, const void* in, size_t size, size_t count) {
    Cursor& cursor = CursorOf(rw);
    const size_t bytes = size * count;
    if (bytes == 0) return 0;
    // Overwriting earlier bytes keeps the length. After a seek past the end, resize fills the gap
    // with zeros: 4 bytes held, position 10, 2 written gives 12.
    if (cursor.buffer->size() < cursor.position + bytes) cursor.buffer->resize(cursor.position + bytes);
    std::memcpy(cursor.buffer->data() + cursor.position, in, bytes);
    cursor.position += bytes;
    return count;
}

int SDLCALL Close(SDL_RWops* rw) {
    // The cursor is reached through rw, so it must go first.
    delete &CursorOf(rw);
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

SDL_RWops* OpenMemoryWriter(std::vector<uint8_t>& buffer) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->size = Size;
    rw->seek = Seek;
    rw->read = Read;
    rw->write = Write;
    rw->close = Close;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = new Cursor{&buffer};
    return rw;
}

}  // namespace eng
