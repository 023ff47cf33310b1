// Linux side of the shell helpers. The file manager is opened through QDesktopServices, which
// hands the folder as one URL to the desktop's opener with no shell in between, so no folder
// name can run a command; it does not wait. An empty folder opens the home folder, as Explorer
// opens its default location. When the desktop has no opener (no xdg-open, no portal), Qt only
// writes a warning to standard error; the user, who pressed a button and saw nothing, is told so
// in a box that names the folder and what would open it.
#include "platform/qt/QtShellPlatform.h"

#include "app/WinApp.h"
#include "platform/qt/QtMessageBox.h"

#include "platform/posix/PosixFs.h"
#include "platform/posix/PosixMessages.h"
#include "platform/qt/QtHostPaths.h"
#include "platform/qt/QtText.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <cstring>

std::function<std::string(const std::string&, const std::string&)> CQtShellPlatform::browseHook;
std::function<void(const std::string&)> CQtShellPlatform::openHook;

namespace {
constexpr long kPathNotFound = 3;

std::string hostOf(const char* winPath)
{
    char host[4096];
    return *winPath && PosixFs_toHostPath(winPath, host, sizeof host) ? std::string(host) : std::string();
}

bool windowsOf(const std::string& host, char* out, int cap) { return PosixFs_toWindowsPath(host.c_str(), out, cap); }
} // namespace

bool CQtShellPlatform::browseFolder(void* owner, const char* title, char* folder)
{
    const std::string start = hostOf(folder);
    std::string chosen;
    if (browseHook) {
        chosen = browseHook(title, start);
    } else {
        QString dir = QFileDialog::getExistingDirectory(static_cast<QWidget*>(owner), QtText_fromCodePage(title),
                                                        QString::fromStdString(start), QFileDialog::ShowDirsOnly);
        chosen = dir.toStdString();
    }
    if (chosen.empty())
        return false;
    // Only folders of the drive table can be named: for any other the user is told why, and the
    // choice counts as not made, so nothing else is listed in its place.
    std::string win;
    if (!QtHostPaths_toWindows(QString::fromStdString(chosen), &win)) {
        QtHostPaths_tellUnusable(static_cast<QWidget*>(owner), QString::fromStdString(chosen));
        return false;
    }
    std::strcpy(folder, win.c_str());
    return true;
}

// Windows always has a documents folder; a Linux desktop often has none, or one outside the
// drive table. The nearest folder the program can name stands in: the home folder, else the root
// of the first drive. Only a drive table without any drive leaves nothing to offer.
long CQtShellPlatform::personalFolder(char* buf, int cap)
{
    for (const QString& host : {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath()})
        if (!host.isEmpty() && QDir(host).exists() && windowsOf(host.toStdString(), buf, cap))
            return 0;
    for (char d = 'A'; d <= 'Z'; ++d) {
        const char root[] = {d, ':', '\\', 0};
        const std::string host = hostOf(root);
        if (!host.empty() && QDir(QString::fromStdString(host)).exists() && cap > 3) {
            std::memcpy(buf, root, sizeof root);
            return 0;
        }
    }
    return kPathNotFound;
}

const char* CQtShellPlatform::getEnv(const char* name) { return std::getenv(name); }

int CQtShellPlatform::startExplorer(const char*, const char* folder)
{
    std::string host = hostOf(folder);
    if (host.empty())
        host = QDir::homePath().toStdString();
    if (openHook) {
        openHook(host);
        return 33;
    }
    // WinExec's convention: above 31 means started.
    const QString hostFolder = QString::fromStdString(host);
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(hostFolder)))
        return 33;
    const QString text = QString::fromUtf8("フォルダを開くファイル マネージャを起動できませんでした。\r\n"
                                           "フォルダを開くプログラム (xdg-open) が見つかりません。\r\n%1")
                             .arg(hostFolder);
    QtMessageBox_show(QApplication::activeWindow(), text, QtText_fromCodePage(AfxGetApp()->AppTitle()), 0x30);
    return 2;
}

void CQtShellPlatform::formatMessage(long status, char* buf, int cap)
{
    if (const char* text = PosixMessages_text(status))
        std::snprintf(buf, size_t(cap), "%s", text);
}
