// The few iconv calls the codec's test support makes (CP932 to and from UTF-16LE), on the
// system's NLS functions, for a Windows build that has no iconv. Only those two conversions are
// known; any other pair fails to open, as iconv does for an unknown code set.
#pragma once
#include <windows.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

struct PmIconvPair {
    bool toWide; // CP932 -> UTF-16LE, else the other way
};
typedef PmIconvPair* iconv_t;

inline iconv_t iconv_open(const char* to, const char* from)
{
    static PmIconvPair toWide{true}, fromWide{false};
    if (std::strcmp(to, "UTF-16LE") == 0 && std::strcmp(from, "CP932") == 0)
        return &toWide;
    if (std::strcmp(to, "CP932") == 0 && std::strcmp(from, "UTF-16LE") == 0)
        return &fromWide;
    errno = EINVAL;
    return iconv_t(-1);
}

inline int iconv_close(iconv_t) { return 0; }

// Whole buffers only, which is how the support code calls it: all input is consumed or the call
// fails with nothing consumed.
inline size_t iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft)
{
    int written;
    if (*inLeft == 0)
        return 0;
    if (cd->toWide) {
        written = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, *in, int(*inLeft), reinterpret_cast<wchar_t*>(*out),
                                      int(*outLeft / 2));
        if (written <= 0)
            return errno = EILSEQ, size_t(-1);
        written *= 2;
    } else {
        BOOL usedDefault = FALSE;
        written = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(*in),
                                      int(*inLeft / 2), *out, int(*outLeft), nullptr, &usedDefault);
        if (written <= 0 || usedDefault)
            return errno = EILSEQ, size_t(-1);
    }
    *in += *inLeft;
    *inLeft = 0;
    *out += written;
    *outLeft -= size_t(written);
    return 0;
}
