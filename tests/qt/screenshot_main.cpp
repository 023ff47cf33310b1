// Renders the main dialog as the program shows it right after start and writes it to the PNG
// named by the first argument (scripts/screenshot.sh names docs/dialog-linux.png).
#include "app/PathmendApp.h"
#include "app/pathmendDlg.h"
#include "errors/Errors.h"
#include "platform/qt/QtDialogHost.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.png\n", argv[0]);
        return 2;
    }
    CodePage_select(CodePage_UTF8);
    CQtDialogHost host;
    theApp.SetPlatform(&host);
    theApp.SetModulePath("pathmend");
    CPathmendDlg dlg(&host);
    CQtDialogWindow* window = host.create(dlg, CPathmendDlg::IDD);
    if (!window || !QTest::qWaitForWindowExposed(window))
        return 1;
    (void)QTest::qWaitForWindowActive(window); // focus drawing only; the picture is right either way
    QApplication::processEvents();
    const bool saved = window->grab().save(QString::fromLocal8Bit(argv[1]), "PNG");
    host.destroy();
    Errors_resetForTests();
    return saved ? 0 : 1;
}
