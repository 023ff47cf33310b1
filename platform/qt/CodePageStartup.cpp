// Shift_JIS-family codesets go by several names across C libraries; all of them read the file
// names as CP932 does, to within the few characters where the family's members disagree.
#include "platform/qt/CodePageStartup.h"

#include "pathfs/CodePage.h"

#include <cctype>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <string>

int QtHost_codePageOfCodeset(const char* codeset)
{
    std::string name;
    for (const char* p = codeset ? codeset : ""; *p; ++p)
        if (*p != '-' && *p != '_')
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    static const char* const kShiftJis[] = {"SHIFTJIS", "SJIS", "CP932", "WINDOWS31J", "MSKANJI", "SHIFTJISX0213"};
    for (const char* sjis : kShiftJis)
        if (name == sjis)
            return CodePage_CP932;
    return CodePage_UTF8;
}

void QtHost_selectCodePage()
{
    std::setlocale(LC_ALL, "");
    CodePage_select(QtHost_codePageOfCodeset(nl_langinfo(CODESET)));
}
