// The main dialog (template 102): the folder field and its List button, the shortcut list, the
// before and after fields and the fix button, and the small rules that tie them together.
//
// Its members are public, as the framework's generated dialog data are: the listing, the fix and
// the folder commands (each in its own source file) and the tests reach them directly.
#pragma once
#include "app/Dialog.h"
#include "res/Resource.h"

#include <deque>
#include <memory>
#include <string>

class CPathmendDlg : public CDialog {
public:
    enum { IDD = IDD_PATHMEND_DIALOG };
    explicit CPathmendDlg(CDialogPlatform* platform = nullptr);

    std::string m_folderPath;
    // A deque, which grows by blocks: a vector's regrowth would hold the old and the new array
    // at once, three times the slots, when a listing reaches hundreds of thousands.
    std::deque<std::unique_ptr<char[]>> m_shortcutPaths;
    int m_shortcutCount = 0;
    CButton m_updateOnListCheck;
    CStatic m_countLabel;
    CButton m_fixButton;
    CButton m_subfoldersCheck;
    CButton m_listButton;
    CListBox m_shortcutList;
    CEdit m_folderEdit;
    CButton m_treeButton;
    CEdit m_beforeEdit;
    CEdit m_afterEdit;
    CIconHandle m_hIcon;

    ~CPathmendDlg() override;
    const CMessageMap* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;

    // Message map handlers, in the map's order.
    void OnPaint();
    CIconHandle OnQueryDragIcon();
    void OnBrowseFolder();
    void OnListButton();
    void OnOpenExplorer();
    void OnSelchangeShortcutList();
    void OnDestroy();
    void OnSubfoldersClicked();
    void UpdateFixButton();
    void OnSetfocusBeforeAfter();
    void OnSetfocusFolder();
    void OnDropFiles(CDropHandle drop);
    void OnContextMenu();

    // The undo of the last fix, from the list's context menu.
    void OnUndoLastFix();

    // The listing.
    void ListShortcuts();
    void AddListEntry(const char* shortcutPath);
    void ReportListed(const std::string& notOpened);
    void ReportWalkLimit(const char* text, const char* folder);
    void ClearList();

    // Installed as Errors_callback.
    static int OnErrorRaised(int id, int code, const char* line);

    using CDialog::OnCancel;
};
