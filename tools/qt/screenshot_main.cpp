// Renders the main dialog as the user sees it after listing a sample folder and writes it to the
// PNG named by the first argument (scripts/screenshot.sh names docs/dialog-linux.png). The
// folder lives on a temporary drive table (c: → a temp folder) and its shortcuts are made by our
// own writer, so the picture shows real entries, the count and the fields the selection filled.
// A second argument N adds N copies of one of them ("NNNNNN.lnk") to the folder and lists it
// without its subfolder, so that the count label can be seen with as many digits as a big share
// gives it.
#include "tests/qt/HostServices.h"
#include "app/PathmendApp.h"
#include "app/PathmendDlg.h"
#include "errors/Errors.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtMessageBox.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <cstdio>
#include <cstdlib>

namespace {
// Sample shortcuts below C:\, and their targets before a drive letter changed.
const char* const kSample[][2] = {
    {"Users/hanako/Desktop/links/エディタ.lnk", "C:\\Program Files\\Editor\\editor.exe"},
    {"Users/hanako/Desktop/links/報告書 2024.lnk", "C:\\Users\\hanako\\Documents\\資料\\報告書 2024.xlsx"},
    {"Users/hanako/Desktop/links/Viewer.lnk", "C:\\Program Files\\Viewer\\viewer.exe"},
    {"Users/hanako/Desktop/links/_共有フォルダ.lnk", "C:\\Shared\\共有"},
    {"Users/hanako/Desktop/links/tools/calc.lnk", "C:\\Program Files\\Tools\\calc.exe"},
    {"Users/hanako/Desktop/links/tools/notes.lnk", "C:\\Program Files\\Tools\\notes.exe"},
};

int noBox(const QString& text, const QString&, unsigned)
{
    std::fprintf(stderr, "dialog_screenshot: unexpected message: %s\n", text.toUtf8().constData());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.png [copies]\n", argv[0]);
        return 2;
    }
    const int copies = argc > 2 ? std::atoi(argv[2]) : 0;
    CodePage_select(CodePage_UTF8);
    QtHostServices services;
    std::filesystem::create_directories(services.drive.c / "Shared" / std::filesystem::u8path("共有"));
    for (const auto& s : kSample)
        if (services.link(s[0], s[1]).empty()) {
            std::fprintf(stderr, "dialog_screenshot: could not write %s\n", s[0]);
            return 1;
        }
    const auto links = services.drive.c / "Users" / "hanako" / "Desktop" / "links";
    for (int i = 0; i < copies; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%06d.lnk", i);
        std::filesystem::copy_file(links / "tools" / "calc.lnk", links / name);
    }
    QtMessageBox_hook = noBox;
    CQtDialogHost host;
    theApp.SetPlatform(&host);
    theApp.SetModulePath("pathmend");
    CPathmendDlg dlg(&host);
    CQtDialogWindow* window = host.create(dlg, CPathmendDlg::IDD);
    if (!window || !QTest::qWaitForWindowExposed(window))
        return 1;
    (void)QTest::qWaitForWindowActive(window); // focus drawing only; the picture is right either way
    host.setText(IDC_FOLDER_EDIT, "C:\\Users\\hanako\\Desktop\\links");
    host.setCheck(IDC_SUBFOLDERS_CHECK, copies ? 0 : 1);
    dlg.ListShortcuts();
    host.setText(IDC_AFTER_EDIT, "D:\\Shared"); // the user starts typing the new prefix
    QApplication::processEvents();
    const bool saved = dlg.m_shortcutCount == (copies ? 4 + copies : 6) && window->grab().save(QString::fromLocal8Bit(argv[1]), "PNG");
    host.destroy();
    QtMessageBox_hook = nullptr;
    Errors_resetForTests();
    return saved ? 0 : 1;
}
