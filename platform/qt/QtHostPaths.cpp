// Host paths to Windows paths for the Qt host, and the one message for those that have none.
#include "platform/qt/QtHostPaths.h"

#include "app/DialogPlatform.h"
#include "app/WinApp.h"
#include "platform/posix/PosixFs.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtText.h"

#include <QDir>

// winPath is written only on success, so the caller's string survives a false return.
bool QtHostPaths_toWindows(const QString& hostPath, std::string* winPath)
{
    // Room for 259 bytes of path and the closing null.
    char win[260];
    if (hostPath.isEmpty() || !PosixFs_toWindowsPath(hostPath.toUtf8().constData(), win, sizeof win))
        return false;
    *winPath = win;
    return true;
}

QString QtHostPaths_typedHostPath(const QString& typed)
{
    if (typed.startsWith(u'/'))
        return typed;
    // With home /home/u, "~/src" gives "/home/u/src" and "~" gives "/home/u"; "~src" has no slash
    // after the tilde and falls through to the empty result.
    if (typed == u"~" || typed.startsWith(u"~/"))
        return QDir::homePath() + typed.mid(1);
    return {};
}

void QtHostPaths_tellUnusable(QWidget* owner, const QString& hostPath)
{
    const QString text = QString::fromUtf8("%1 は Windows のパスにできないため、使えません。"
                                           "どのドライブにも入っていないか、パスが 259 バイトを超えます。")
                             .arg(hostPath);
    // Without an application object the box still appears, with an empty caption.
    const char* title = AfxGetApp() ? AfxGetApp()->AppTitle() : "";
    QtMessageBox_show(owner, text, QtText_fromCodePage(title), MB_Ok);
}
