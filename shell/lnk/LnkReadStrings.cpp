// StringData: up to five counted strings, not NUL-terminated, in UTF-16 or in the code page of
// the machine that saved the link. Windows reads the name, relative path and working directory
// as at most 260 characters and goes on parsing right after them even when the count is larger;
// the boundaries here are Windows' so that what follows is found where Windows finds it.
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkReadParts.h"

namespace lnk {

Lnk_Status readStrings(Cursor& c, Lnk_Shortcut* sc)
{
    bool unicode = sc->flags & kIsUnicode;
    size_t unit = unicode ? 2 : 1;
    for (int i = 0; i < kStrCount; ++i) {
        if (!(sc->flags & kStringFlags[i]))
            continue;
        size_t start = c.pos();
        size_t count = c.u16();
        if (i <= kStrWorkingDir && count > kCappedStringChars)
            count = kCappedStringChars;
        const uint8_t* p = c.ok() ? c.bytes(count * unit) : nullptr;
        if (!c.ok())
            return fail("string data: string leaves the file", start);
        Lnk_StringField& f = sc->strings[i];
        f.present = true;
        f.raw = {start, 2 + count * unit};
        if (unicode)
            f.unicode = wChars(p, count);
        else
            f.ansi.assign(reinterpret_cast<const char*>(p), count);
    }
    return Lnk_Status::success();
}

} // namespace lnk
