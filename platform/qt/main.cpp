// pathmend, the Linux program: the Qt application, the host composed over it (QtHost.h), then
// the application object's InitInstance, which runs the dialog. `pathmend FOLDER` opens the
// dialog with FOLDER listed, taken as if typed into the folder field (a host path such as
// /home/... or a Windows path); any more arguments are refused with the usage, exit 2. It ends
// with 0 when the dialog closes; a fatal error ends it from inside the report with 14
// (Errors_exit).
#include "app/PathmendApp.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/QtText.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    const QStringList args = QCoreApplication::arguments(); // Qt's own options already taken out
    if (args.size() > 2) {
        std::fprintf(stderr, "usage: pathmend [FOLDER]\n");
        return 2;
    }
    CQtHost host(&qapp);
    if (args.size() == 2)
        theApp.SetStartFolder(QtText_toCodePage(args[1]));
    theApp.InitInstance();
    return 0;
}
