// pathmend-demo-links: fills the C: drive of the current drive table (WINEPREFIX) with a demo
// of broken shortcuts for scripts/demo.sh. Shortcuts in C:\demo\links (one in a subfolder) are
// written by our own writer to targets under C:\demo\apps\old, which then moves to
// C:\demo\apps\new, as when a folder is renamed; one target is deleted outright, so a fix also
// shows a shortcut left alone for a missing target. Our writer takes only targets that exist,
// hence the move after writing.
#include "platform/posix/PosixFs.h"
#include "platform/posix/PosixNewShortcut.h"
#include "text/CodePage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {
struct DemoLink {
    const char* shortcut; // below C:\demo\links, '/' separated
    const char* target;   // below C:\demo\apps\old, '/' separated; a trailing '/' is a folder
};
const DemoLink kLinks[] = {
    {"エディタ.lnk", "Editor/editor.exe"},
    {"viewer.lnk", "Viewer/viewer.exe"},
    {"報告書.lnk", "資料/報告書 2024.txt"},
    {"Tools.lnk", "Tools/"},
    {"_old setup.lnk", "Setup/gone.exe"},
    {"sub/deep/notes.lnk", "Notes/notes.txt"},
};

std::string windows(std::string rel, const char* base)
{
    for (char& c : rel)
        if (c == '/')
            c = '\\';
    return std::string(base) + rel;
}
} // namespace

int main()
{
    // Names here are UTF-8, as host names are; the program's code page must match them.
    CodePage_select(CodePage_UTF8);
    PosixFs_reload();
    PosixFs_install();
    char host[4096];
    if (!PosixFs_toHostPath("C:\\", host, sizeof host)) {
        std::fprintf(stderr, "pathmend-demo-links: the drive table has no C: (set WINEPREFIX)\n");
        return 1;
    }
    const fs::path c = host;
    const fs::path old = c / "demo/apps/old", moved = c / "demo/apps/new", links = c / "demo/links";
    for (const DemoLink& l : kLinks) {
        const fs::path target = old / fs::u8path(l.target);
        if (std::string(l.target).back() == '/') {
            fs::create_directories(target);
        } else {
            fs::create_directories(target.parent_path());
            std::ofstream(target) << "demo\n";
        }
        std::string winTarget = windows(l.target, "C:\\demo\\apps\\old\\");
        if (winTarget.back() == '\\')
            winTarget.pop_back();
        std::vector<uint8_t> bytes;
        const Lnk_Status st =
            PosixNewShortcut_image(windows(l.shortcut, "C:\\demo\\links\\"), winTarget, Lnk_NewStrings{}, &bytes);
        if (!st.ok) {
            std::fprintf(stderr, "pathmend-demo-links: %s: %s\n", l.shortcut, st.message.c_str());
            return 1;
        }
        const fs::path file = links / fs::u8path(l.shortcut);
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    fs::remove_all(old / "Setup");
    fs::rename(old, moved);
    std::printf("%zu shortcuts in C:\\demo\\links point into C:\\demo\\apps\\old, now moved to C:\\demo\\apps\\new\n",
                sizeof kLinks / sizeof kLinks[0]);
    return 0;
}
