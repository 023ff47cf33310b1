// pathmend, the Linux program: the Qt application, the host composed over it (QtHost.h), then
// the application object's InitInstance, which runs the dialog. The program takes no arguments.
// It ends with 0 when the dialog closes; a fatal error ends it from inside the report with 14
// (Errors_exit).
#include "app/PathmendApp.h"
#include "platform/qt/QtHost.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    CQtHost host(&qapp);
    theApp.InitInstance();
    return 0;
}
