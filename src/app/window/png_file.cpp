/*
 * Turns an SDL surface into a PNG file in two stages. EncodePng runs SDL_image against a memory
 * stream whose write callback appends to a string; WritePngFile then copies that string to disk
 * with plain system calls, so errno can explain a failed write. Either stage fills `error` and
 * returns false when it fails.
 */
#include "app/window/png_file.h"

#include <SDL2/SDL_image.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mobtown {
namespace {

// SDL's own file writer does not tell a full device from a written file, so the picture
// is encoded in memory first.
size_t AppendToText(SDL_RWops* stream, const void* data, size_t size, size_t count) {
    static_cast<std::string*>(stream->hidden.unknown.data1)
        ->append(static_cast<const char*>(data), size * count);
    // SDL counts objects here, not bytes; a result below `count` would mean a failed write.
    return count;
}

bool EncodePng(SDL_Surface* picture, std::string& bytes, std::string& error) {
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) return (error = std::string("cannot encode a picture: ") + SDL_GetError()), false;
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = &bytes;
    stream->write = AppendToText;
    stream->size = [](SDL_RWops*) -> Sint64 { return -1; };
    stream->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    stream->close = [](SDL_RWops* self) {
        SDL_FreeRW(self);
        return 0;
    };
    // The 1 hands the stream to SDL_image, which closes it through the callback above; freeing it
    // here too would be a double free.
    if (IMG_SavePNG_RW(picture, stream, 1) != 0)
        return (error = std::string("cannot encode a picture: ") + IMG_GetError()), false;
    return true;
}

}  // namespace

bool WritePngFile(SDL_Surface* picture, const std::string& path, std::string& error) {
    std::string bytes;
    if (!EncodePng(picture, bytes, error)) return false;
    const auto failed = [&](int fd) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        ::unlink(path.c_str());
        return false;
    };
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failed(-1);
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so the message is given one.
            if (n == 0) errno = ENOSPC;
            return failed(fd);
        }
        written += static_cast<size_t>(n);
    }
    // Closing can report a late write error. The descriptor is not passed on, since it must not be
    // closed twice.
    if (::close(fd) != 0) return failed(-1);
    return true;
}

}  // namespace mobtown
