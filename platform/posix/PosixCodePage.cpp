// CP932 through iconv, and the start-up choice of the code page. iconv's "CP932" is Microsoft's
// table (0x5C is the backslash, not the yen sign), which is what Windows paths need. The two
// conversion descriptors are opened on first use and kept: the program converts every path
// that crosses to the host, and opening a descriptor costs far more than a conversion.
//
// A UTF-8 host has no ANSI code page of its own; the shortcuts it serves were made on Windows
// systems whose code page the user names in PATHMEND_ANSI_CODEPAGE (932, the default, or 1252).
#include "platform/posix/PosixCodePage.h"

#include "shell/lnk/LnkReader.h"
#include "text/CodePage.h"
#include "text/TextAscii.h"

#include <iconv.h>
#include <langinfo.h>

#include <bit>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const char* utf16Name() { return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE"; }

int convert(iconv_t cd, const char* in, size_t inBytes, char* out, size_t outBytes)
{
    if (cd == iconv_t(-1))
        return -1;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    char* dst = out;
    size_t outLeft = outBytes;
    if (iconv(cd, &src, &inBytes, &dst, &outLeft) == size_t(-1) ||
        iconv(cd, nullptr, nullptr, &dst, &outLeft) == size_t(-1))
        return -1;
    return int(outBytes - outLeft);
}

struct IconvCp932 final : CodePage_Converter {
    iconv_t toWide = iconv_t(-1), fromWide = iconv_t(-1);
    bool opened = false;

    void open()
    {
        if (opened)
            return;
        opened = true;
        toWide = iconv_open(utf16Name(), "CP932");
        fromWide = iconv_open("CP932", utf16Name());
    }

    int cp932ToUtf16(const char* s, int n, char16_t* out, int cap) override
    {
        open();
        int bytes = convert(toWide, s, size_t(n), reinterpret_cast<char*>(out), size_t(cap) * 2);
        return bytes < 0 ? -1 : bytes / 2;
    }

    int utf16ToCp932(const char16_t* s, int n, char* out, int cap) override
    {
        open();
        return convert(fromWide, reinterpret_cast<const char*>(s), size_t(n) * 2, out, size_t(cap));
    }
};
IconvCp932 g_converter;
} // namespace

CodePage_Converter* PosixCodePage_converter() { return &g_converter; }

int PosixCodePage_forCodeset(const char* codeset)
{
    // Compared without case, '-' and '_', so Shift_JIS, SHIFT-JIS and shiftjis are one name.
    char key[32];
    size_t k = 0;
    for (const char* p = codeset ? codeset : ""; *p && k + 1 < sizeof key; ++p)
        if (*p != '-' && *p != '_')
            key[k++] = TextAscii_toUpper(*p);
    key[k] = 0;
    static const char* const kShiftJis[] = {"SHIFTJIS", "SJIS", "CP932", "WINDOWS31J", "MS932",
                                            "IBM932", "CSSHIFTJIS", "CSWINDOWS31J", "MSKANJI",
                                            "SHIFTJISX0213", "SJISWIN", "SJISOPEN"};
    for (const char* name : kShiftJis)
        if (std::strcmp(key, name) == 0)
            return CodePage_CP932;
    return CodePage_UTF8;
}

bool PosixHost_selectShortcutCodePage(const char* setting)
{
    if (!setting || !*setting)
        return true;
    const char* digits = setting;
    for (const char* prefix : {"windows-", "cp", "CP"})
        if (std::strncmp(setting, prefix, std::strlen(prefix)) == 0)
            digits = setting + std::strlen(prefix);
    int codePage = std::strcmp(digits, "932") == 0 ? 932 : std::strcmp(digits, "1252") == 0 ? 1252 : 0;
    if (codePage)
        Lnk_setForeignCodePage(codePage);
    return codePage != 0;
}

int PosixHost_selectCodePage()
{
    std::setlocale(LC_ALL, "");
    if (!PosixHost_selectShortcutCodePage(std::getenv("PATHMEND_ANSI_CODEPAGE")))
        std::fprintf(stderr, "PATHMEND_ANSI_CODEPAGE: only 932 and 1252 are known; shortcuts' ANSI text stays CP932\n");
    CodePage_setConverter(&g_converter);
    int codePage = PosixCodePage_forCodeset(nl_langinfo(CODESET));
    CodePage_select(codePage);
    return codePage;
}
