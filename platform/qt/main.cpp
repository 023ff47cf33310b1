// pathmend, the Linux program: the Qt application with Qt's own texts in Japanese, the report's
// windows, the active code page, the shell-link service with its journal and the dialog host,
// then the application object's InitInstance, which runs the dialog. The program takes no arguments. It ends with 0 when the dialog closes; a fatal error ends it from
// inside the report with 14 (Errors_exit).
#include "app/PathmendApp.h"
#include "platform/posix/PosixCodePage.h"
#include "platform/posix/PosixFs.h"
#include "platform/posix/PosixJournalFiles.h"
#include "platform/posix/PosixShellLink.h"
#include "platform/qt/QtShellPlatform.h"
#include "shell/WINX-P.h"
#include "shell/Winx.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtReportUi.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtTranslations.h"
#include "res/Version.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QtTranslations_install(&qapp);
    PosixHost_selectCodePage();
    PosixFs_reload();
    PosixFs_install();
    WinX_setShellLinkService(PosixShellLink_service());
    PosixJournal_install();
    CQtShellPlatform shellPlatform;
    WinX_setShellPlatform(&shellPlatform);
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3.%4")
                                            .arg(Res_version.fileVersion[0])
                                            .arg(Res_version.fileVersion[1])
                                            .arg(Res_version.fileVersion[2])
                                            .arg(Res_version.fileVersion[3]));

    CQtReportUi reportUi;
    Errors_setReportUi(&reportUi);
    CQtDialogHost host;
    theApp.SetPlatform(&host);
    theApp.SetModulePath(QtText_toCodePage(QCoreApplication::applicationFilePath()).c_str());
    theApp.InitInstance();
    Errors_setReportUi(nullptr);
    return 0;
}
