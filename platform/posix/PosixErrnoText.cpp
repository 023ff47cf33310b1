// The table of PosixErrnoText.h. Its English is the C library's own for each error, so that a
// message under C reads as it did when it was strerror's and scripts that match it still do.
#include "platform/posix/PosixErrnoText.h"

#include "text/TextCatalogue.h"

#include <cerrno>
#include <cstring>

namespace {
// Turns an errno value into the words a message shows the user. The number first goes through a
// fixed switch, which yields an English literal that is also the key into the text catalogue; the
// public function then fetches the selected language's text for that key. A number outside the
// switch yields null, and the C library's own words are used instead, with the number added.
const char* ownText(int err)
{
    switch (err) {
    case ENOENT: return TEXT_N("No such file or directory");
    case EACCES: return TEXT_N("Permission denied");
    case EPERM: return TEXT_N("Operation not permitted");
    case EROFS: return TEXT_N("Read-only file system");
    case ENOSPC: return TEXT_N("No space left on device");
    case EDQUOT: return TEXT_N("Disk quota exceeded");
    case EIO: return TEXT_N("Input/output error");
    case EREMOTEIO: return TEXT_N("Remote I/O error");
    case EBUSY: return TEXT_N("Device or resource busy");
    case ETXTBSY: return TEXT_N("Text file busy");
    case ENAMETOOLONG: return TEXT_N("File name too long");
    case ELOOP: return TEXT_N("Too many levels of symbolic links");
    case ENOTDIR: return TEXT_N("Not a directory");
    case EISDIR: return TEXT_N("Is a directory");
    case EEXIST: return TEXT_N("File exists");
    case ENOTEMPTY: return TEXT_N("Directory not empty");
    case EXDEV: return TEXT_N("Invalid cross-device link");
    case EMLINK: return TEXT_N("Too many links");
    case EFBIG: return TEXT_N("File too large");
    case ENXIO: return TEXT_N("No such device or address");
    case ENODEV: return TEXT_N("No such device");
    case ENODATA: return TEXT_N("No data available");
    case ESTALE: return TEXT_N("Stale file handle");
    case ETIMEDOUT: return TEXT_N("Connection timed out");
    case EHOSTDOWN: return TEXT_N("Host is down");
    case EHOSTUNREACH: return TEXT_N("No route to host");
    case ENETUNREACH: return TEXT_N("Network is unreachable");
    case ECONNREFUSED: return TEXT_N("Connection refused");
    case ECONNRESET: return TEXT_N("Connection reset by peer");
    case ENOTCONN: return TEXT_N("Transport endpoint is not connected");
    case EINVAL: return TEXT_N("Invalid argument");
    case EBADF: return TEXT_N("Bad file descriptor");
    case EMFILE: return TEXT_N("Too many open files");
    case ENFILE: return TEXT_N("Too many open files in system");
    case ENOMEM: return TEXT_N("Cannot allocate memory");
    // EWOULDBLOCK is the same number on Linux, so a lock or read that would block is answered here
    // too.
    case EAGAIN: return TEXT_N("Resource temporarily unavailable");
    case EINTR: return TEXT_N("Interrupted system call");
    // ENOTSUP is the same number on Linux; a case of its own would be a duplicate label and would
    // not compile.
    case EOPNOTSUPP: return TEXT_N("Operation not supported");
    case ENOSYS: return TEXT_N("Function not implemented");
    case ENOLCK: return TEXT_N("No locks available");
    // Null, not an empty text, is what sends the caller on to strerror.
    default: return nullptr;
    }
}
} // namespace

std::string PosixErrno_text(int err)
{
    if (const char* own = ownText(err))
        return TextCatalogue_text(own);
    // Only the pattern goes through the catalogue; strerror's words are put in as they come.
    // EPIPE, 32 on Linux and without a case above, reads "Broken pipe (error 32)" under the
    // English pattern.
    return TextCatalogue_fill(TEXT_T("%s (error %s)"), {std::strerror(err), std::to_string(err)});
}
