// The Qt host's one composition, in the order its parts depend on each other: the translations
// before any Qt text is made, the code page before any text is converted, the report's windows
// before the dialog can raise.
#include "platform/qt/QtHost.h"

#include "app/PathmendApp.h"
#include "errors/ErrorsReportUi.h"
#include "platform/posix/PosixHost.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtTranslations.h"
#include "res/Version.h"
#include "shell/WinXShellPlatform.h"

#include <QApplication>

CQtHost::CQtHost(QApplication* app)
{
    QtTranslations_install(app);
    PosixHost_compose();
    WinX_setShellPlatform(&m_shellPlatform);
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3.%4")
                                            .arg(Res_version.fileVersion[0])
                                            .arg(Res_version.fileVersion[1])
                                            .arg(Res_version.fileVersion[2])
                                            .arg(Res_version.fileVersion[3]));
    Errors_setReportUi(&m_reportUi);
    theApp.SetPlatform(&m_dialogHost);
    theApp.SetModulePath(QtText_toCodePage(QCoreApplication::applicationFilePath()).c_str());
}

CQtHost::~CQtHost() { Errors_setReportUi(nullptr); }
