// Text-bearing structures: the environment-variable block (a 260-byte ANSI field and a 520-byte
// UTF-16 field, zero-filled, the form Windows writes: the UTF-16 half exact, the ANSI half in the
// writer's ANSI code page with '?' for what it lacks) and string-data fields.
#include "shell/lnk/LnkBuild.h"

#include "shell/lnk/LnkAnsi.h"
#include "shell/lnk/LnkCursor.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkText.h"

namespace lnk {

bool buildEnvBlock(const std::u16string& text, std::vector<uint8_t>* out, uint32_t signature)
{
    std::string ansi = writerAnsi(text);
    if (ansi.size() >= kEnvAnsiBytes || text.size() >= kEnvUnicodeBytes / 2 || text.find(u'\0') != text.npos)
        return false;
    out->clear();
    Sink s(*out);
    s.u32(kEnvBlockSize);
    s.u32(signature);
    s.bytes(reinterpret_cast<const uint8_t*>(ansi.data()), ansi.size());
    s.zeros(kEnvAnsiBytes - ansi.size());
    for (char16_t c : text)
        s.u16(c);
    s.zeros(kEnvUnicodeBytes - 2 * text.size());
    return true;
}

bool buildString(const std::u16string& text, bool unicode, std::vector<uint8_t>* out)
{
    out->clear();
    Sink s(*out);
    if (unicode) {
        s.u16(uint16_t(text.size()));
        for (char16_t c : text)
            s.u16(c);
        return text.size() <= kMaxPathBytes;
    }
    std::string cp;
    if (!toAnsi(text, writerCodePage(), &cp) || cp.size() > kMaxPathBytes)
        return false;
    s.u16(uint16_t(cp.size()));
    s.bytes(reinterpret_cast<const uint8_t*>(cp.data()), cp.size());
    return true;
}

} // namespace lnk
