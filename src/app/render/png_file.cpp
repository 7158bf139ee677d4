/*
 * Encodes a cairo surface to PNG in memory, then copies the bytes to a file with plain system
 * calls. Nothing touches the path until encoding has succeeded, so an encoding error leaves an
 * existing file as it was.
 */
#include "app/render/png_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mobtown {
namespace {

// Cairo's own file writer does not tell a full device from a written file, so the picture
// is encoded in memory first.
cairo_status_t AppendToText(void* text, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(text)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

bool EncodePng(cairo_surface_t* picture, std::string& bytes, std::string& error) {
    cairo_surface_flush(picture);
    const cairo_status_t status = cairo_surface_write_to_png_stream(picture, AppendToText, &bytes);
    if (status != CAIRO_STATUS_SUCCESS)
        return (error = std::string("cannot encode a picture: ") + cairo_status_to_string(status)),
               false;
    return true;
}

}  // namespace

bool WritePngFile(cairo_surface_t* picture, const std::string& path, std::string& error) {
    std::string bytes;
    if (!EncodePng(picture, bytes, error)) return false;
    const auto failed = [&](int fd) {
        // The message is built first, because close and unlink may change errno.
        error = "cannot write " + path + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        ::unlink(path.c_str());
        return false;
    };
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failed(-1);
    // A write may take only part of the bytes, so the loop goes on from where the last one
    // stopped.
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for the message.
            if (n == 0) errno = ENOSPC;
            return failed(fd);
        }
        written += static_cast<size_t>(n);
    }
    // Some write errors surface only at close; -1 keeps the descriptor from being closed twice.
    if (::close(fd) != 0) return failed(-1);
    return true;
}

}  // namespace mobtown
