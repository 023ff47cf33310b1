// Text-bearing structures: the environment-variable block (a 260-byte code-page field and a
// 520-byte UTF-16 field, zero-filled, the form Windows writes) and string-data fields.
#include "shell/lnk/LnkBuild.h"

#include "shell/lnk/LnkCursor.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkText.h"

namespace lnk {

bool buildEnvBlock(const std::u16string& text, std::vector<uint8_t>* out)
{
    std::string ansi;
    if (!wideToCp(text, &ansi) || ansi.size() >= kEnvAnsiBytes || text.size() >= kEnvUnicodeBytes / 2)
        return false;
    out->clear();
    Sink s(*out);
    s.u32(kEnvBlockSize);
    s.u32(kSigEnvironment);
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
    if (!wideToCp(text, &cp) || cp.size() > kMaxPathBytes)
        return false;
    s.u16(uint16_t(cp.size()));
    s.bytes(reinterpret_cast<const uint8_t*>(cp.data()), cp.size());
    return true;
}

} // namespace lnk
