// The main dialog's set-up and its interaction rules: the controls bound, the error framework
// set up for the whole process, the fields preset; when the fix button is enabled (after text,
// before text and at least one stored shortcut) and which button Enter presses (the fix button
// while the before or after field has the focus, the List button while the folder field has it).
// A dialog given a start folder opens with it listed.
//
// The error framework is set up here rather than at process start because nothing that can raise
// runs before the dialog exists; its storage is static, as it must outlive every handler.
#define ERRORS_UNIT "pathmendDlg"
#include "app/PathmendDlg.h"

#include "app/Messages.h"
#include "app/WinApp.h"
#include "errors/ErrorsSetUp.h"

namespace {
Errors_Storage g_errors;

const CMessageMapEntry kMessageMap[] = {
    MapEntry(Msg_Paint, Ntf_None, 0, &CPathmendDlg::OnPaint),
    MapEntry(Msg_QueryDragIcon, Ntf_None, 0, &CPathmendDlg::OnQueryDragIcon),
    MapEntry(Msg_Command, Ntf_ButtonClicked, IDC_TREE_BUTTON, &CPathmendDlg::OnBrowseFolder),
    MapEntry(Msg_Command, Ntf_ButtonClicked, IDC_LIST_BUTTON, &CPathmendDlg::OnListButton),
    MapEntry(Msg_Command, Ntf_ButtonClicked, IDC_EXPLORER_BUTTON, &CPathmendDlg::OnOpenExplorer),
    MapEntry(Msg_Command, Ntf_ListSelChange, IDC_SHORTCUT_LIST, &CPathmendDlg::OnSelchangeShortcutList),
    MapEntry(Msg_Destroy, Ntf_None, 0, &CPathmendDlg::OnDestroy),
    MapEntry(Msg_Command, Ntf_ButtonClicked, IDC_SUBFOLDERS_CHECK, &CPathmendDlg::OnSubfoldersClicked),
    MapEntry(Msg_Command, Ntf_EditChange, IDC_AFTER_EDIT, &CPathmendDlg::UpdateFixButton),
    MapEntry(Msg_Command, Ntf_EditChange, IDC_BEFORE_EDIT, &CPathmendDlg::UpdateFixButton),
    MapEntry(Msg_Command, Ntf_EditSetFocus, IDC_BEFORE_EDIT, &CPathmendDlg::OnSetfocusBeforeAfter),
    MapEntry(Msg_Command, Ntf_EditSetFocus, IDC_AFTER_EDIT, &CPathmendDlg::OnSetfocusBeforeAfter),
    MapEntry(Msg_Command, Ntf_EditSetFocus, IDC_FOLDER_EDIT, &CPathmendDlg::OnSetfocusFolder),
    MapEntry(Msg_DropFiles, Ntf_None, 0, &CPathmendDlg::OnDropFiles),
    MapEntry(Msg_ContextMenu, Ntf_None, 0, &CPathmendDlg::OnContextMenu),
};
const CMessageMap kMap = {kMessageMap, static_cast<int>(sizeof kMessageMap / sizeof kMessageMap[0])};
} // namespace

CPathmendDlg::CPathmendDlg(CDialogPlatform* platform)
    : CDialog(IDD, platform), m_hIcon(m_platform->loadIcon(IDR_MAINFRAME))
{
}

// The stored paths are freed by ClearList (from OnDestroy); whatever a dialog that never ran
// still holds goes with its members.
CPathmendDlg::~CPathmendDlg() = default;

const CMessageMap* CPathmendDlg::GetMessageMap() const { return &kMap; }

void CPathmendDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_UPDATE_ON_LIST_CHECK, m_updateOnListCheck);
    DDX_Control(pDX, IDC_COUNT_LABEL, m_countLabel);
    DDX_Control(pDX, IDOK, m_fixButton);
    DDX_Control(pDX, IDC_SUBFOLDERS_CHECK, m_subfoldersCheck);
    DDX_Control(pDX, IDC_LIST_BUTTON, m_listButton);
    DDX_Control(pDX, IDC_SHORTCUT_LIST, m_shortcutList);
    DDX_Control(pDX, IDC_FOLDER_EDIT, m_folderEdit);
    DDX_Control(pDX, IDC_TREE_BUTTON, m_treeButton);
    DDX_Control(pDX, IDC_BEFORE_EDIT, m_beforeEdit);
    DDX_Control(pDX, IDC_AFTER_EDIT, m_afterEdit);
}

bool CPathmendDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, true);
    SetIcon(m_hIcon, false);

    Errors_setUp(&g_errors, OnErrorRaised);

    m_shortcutPaths.clear();
    m_shortcutCount = 0;
    // Ordinary text, not a hint: listing it as a folder tells the user it was not found.
    m_folderEdit.SetText(CP_TEXT("ここにショートカットが入ったフォルダのパスを入力して Enter キーまたは「一覧」ボタンを押してください。"));
    m_fixButton.EnableWindow(false);
    m_updateOnListCheck.SetCheck(1);
    DragAcceptFiles(true);
    if (m_startFolder.empty())
        return true; // the host puts the focus on the folder field with its text selected
    // Listed as if typed and entered: the focus where Enter lists, until the listing selects an
    // entry and moves it to the after field.
    m_folderEdit.SetText(m_startFolder.c_str());
    m_folderEdit.SetFocus();
    ListShortcuts();
    return false;
}

// 5283, which nobody can catch, lets the error module report and end the program; every other
// error is thrown into the innermost open frame.
int CPathmendDlg::OnErrorRaised(int id, int code, const char* line) { return TryStack_throwingCallback(id, code, line); }

void CPathmendDlg::UpdateFixButton()
{
    const std::string after = m_afterEdit.GetText();
    const std::string before = m_beforeEdit.GetText();
    m_fixButton.EnableWindow(!after.empty() && !before.empty() && m_shortcutCount > 0);
}

void CPathmendDlg::OnSetfocusBeforeAfter() { SetDefID(IDOK); }

void CPathmendDlg::OnSetfocusFolder() { SetDefID(IDC_LIST_BUTTON); }

void CPathmendDlg::OnListButton() { ListShortcuts(); }

void CPathmendDlg::OnSubfoldersClicked() { ListShortcuts(); }

// Only reachable while minimized on a host that can minimize this window: the icon centred in
// the client area, rounding as the framework's wizard code always has.
void CPathmendDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    m_platform->eraseIconBackground();
    int cxIcon = 0, cyIcon = 0, width = 0, height = 0;
    m_platform->getIconMetrics(&cxIcon, &cyIcon);
    m_platform->getClientSize(&width, &height);
    m_platform->drawIcon((width - cxIcon + 1) / 2, (height - cyIcon + 1) / 2, m_hIcon);
}

CIconHandle CPathmendDlg::OnQueryDragIcon() { return m_hIcon; }

void CPathmendDlg::OnDestroy()
{
    CDialog::OnDestroy();
    ClearList();
}
