// CP932 through the NLS functions. MB_ERR_INVALID_CHARS and WC_NO_BEST_FIT_CHARS with the
// used-default flag make both directions strict: a byte sequence without a mapping fails rather
// than becoming U+FFFD or U+30FB, and a character without a CP932 form fails rather than
// becoming '?' or a look-alike, because a path converted with a substitute names another file.
#include "platform/win32/Win32CodePage.h"

#include "shell/lnk/LnkReader.h"
#include "text/CodePage.h"

#include <windows.h>

namespace {
struct NlsCp932 final : CodePage_Converter {
    int cp932ToUtf16(const char* s, int n, char16_t* out, int cap) override
    {
        if (n == 0)
            return 0;
        int r = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, s, n, reinterpret_cast<wchar_t*>(out), cap);
        return r > 0 ? r : -1;
    }
    int utf16ToCp932(const char16_t* s, int n, char* out, int cap) override
    {
        if (n == 0)
            return 0;
        BOOL usedDefault = FALSE;
        int r = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(s), n, out, cap,
                                    nullptr, &usedDefault);
        return r > 0 && !usedDefault ? r : -1;
    }
};

NlsCp932 g_converter;
} // namespace

CodePage_Converter* Win32CodePage_converter() { return &g_converter; }

int Win32Host_selectCodePageFor(unsigned acp)
{
    CodePage_setConverter(&g_converter);
    CodePage_select(CodePage_UTF8);
    Lnk_setSystemCp932(acp == 932);
    Lnk_setForeignCodePage(acp == 1252 ? 1252 : 932);
    return CodePage_UTF8;
}

int Win32Host_selectCodePage() { return Win32Host_selectCodePageFor(GetACP()); }
