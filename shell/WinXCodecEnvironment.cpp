// The fixed table of WinXCodecEnvironment.h. Names match without regard to ASCII case, as
// Windows looks variables up; a value is the spelling a fresh Windows 10 gives.
#include "shell/WinXCodecEnvironment.h"

#include "text/TextAscii.h"

namespace {
struct Variable {
    const char16_t* name;
    const char16_t* value;
};

constexpr Variable kTable[] = {
    {u"SystemDrive", u"C:"},
    {u"SystemRoot", u"C:\\Windows"},
    {u"windir", u"C:\\Windows"},
    {u"ProgramFiles", u"C:\\Program Files"},
    {u"ProgramW6432", u"C:\\Program Files"},
    {u"ProgramFiles(x86)", u"C:\\Program Files (x86)"},
    {u"CommonProgramFiles", u"C:\\Program Files\\Common Files"},
    {u"CommonProgramW6432", u"C:\\Program Files\\Common Files"},
    {u"CommonProgramFiles(x86)", u"C:\\Program Files (x86)\\Common Files"},
    {u"ProgramData", u"C:\\ProgramData"},
    {u"ALLUSERSPROFILE", u"C:\\ProgramData"},
    {u"PUBLIC", u"C:\\Users\\Public"},
};

struct FixedEnvironment final : Lnk_Environment {
    bool variable(const std::u16string& name, std::u16string* value) const override
    {
        for (const Variable& v : kTable)
            if (TextAscii_equalFolded(std::u16string_view(v.name), std::u16string_view(name))) {
                *value = v.value;
                return true;
            }
        return false;
    }
    // The Desktop is the user's: not known here (see the header).
    bool desktop(std::u16string*) const override { return false; }
};

const FixedEnvironment g_environment;
} // namespace

const Lnk_Environment* WinX_codecEnvironment() { return &g_environment; }
