// The folder commands: the folder browser (1002), Explorer on the folder (1007) and files
// dropped onto the dialog. None opens a try frame: an error in them (the documents folder
// missing, say) is one nobody can handle, and ends in the fatal report.
#define ERRORS_UNIT "pathmendDlg"
#include "app/PathmendDlg.h"

#include "pathfs/FileX.h"
#include "pathfs/StrX.h"
#include "shell/WinX.h"
#include "text/CodePage.h"

void CPathmendDlg::OnBrowseFolder()
{
    char folder[StrX_PathMax];
    StrX_copy(folder, WinX_getPersonalFolder(), sizeof folder);
    if (!WinX_browseFolder(m_platform->windowHandle(), CP_TEXT("ショートカットが入っているフォルダ"), folder))
        return;
    m_folderEdit.SetText(folder);
    OnListButton();
}

void CPathmendDlg::OnOpenExplorer()
{
    const std::string folder = m_folderEdit.GetText();
    WinX_openExplorer(FileX_isFolder(folder.c_str()) ? folder.c_str() : "");
}

void CPathmendDlg::OnDropFiles(CDropHandle drop)
{
    m_platform->setForeground();
    char path[StrX_PathMax];
    path[0] = 0;
    m_platform->dragQueryFile(drop, 0, path, sizeof path);
    if (!FileX_isFolder(path))
        StrX_toParentPath(path);
    m_folderEdit.SetText(path);
    m_platform->dragFinish(drop);
    OnListButton();
}
