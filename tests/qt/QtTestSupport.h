// Shared set-up of the Qt host tests: the dialog built on the offscreen platform and shown
// active, message boxes answered by a recorder, and a dialog that records what reaches it, to
// see the host's routing apart from the main dialog's rules.
#pragma once
#include "app/Dialog.h"
#include "app/Messages.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtMessageBox.h"
#include "res/Resource.h"

#include <QString>
#include <string>
#include <vector>

struct BoxRecord {
    QString text, caption;
    unsigned style;
};
inline std::vector<BoxRecord> g_boxes;
inline int g_boxAnswer = 1;
inline int recordBox(const QString& text, const QString& caption, unsigned style)
{
    g_boxes.push_back({text, caption, style});
    return g_boxAnswer;
}

// Records every button click, the cancels and the dropped paths.
class CRecordingDlg : public CDialog {
public:
    explicit CRecordingDlg(CDialogPlatform* p) : CDialog(IDD_PATHMEND_DIALOG, p) {}
    std::vector<int> clicks;
    std::vector<std::string> dropped;
    int dropCount = -1;
    std::string droppedShort; // the first path into a 5-byte buffer
    int cancels = 0;

    void OnOkClicked() { clicks.push_back(IDOK); }
    void OnList() { clicks.push_back(IDC_LIST_BUTTON); }
    void OnTree() { clicks.push_back(IDC_TREE_BUTTON); }
    void OnExplorer() { clicks.push_back(IDC_EXPLORER_BUTTON); }
    void OnSubfolders() { clicks.push_back(IDC_SUBFOLDERS_CHECK); }
    void OnUpdateOnList() { clicks.push_back(IDC_UPDATE_ON_LIST_CHECK); }
    void OnDrop(CDropHandle drop)
    {
        dropCount = m_platform->dragQueryFile(drop, -1, nullptr, 0);
        for (int i = 0; i < dropCount; ++i) {
            char buf[260];
            m_platform->dragQueryFile(drop, i, buf, sizeof buf);
            dropped.push_back(buf);
        }
        char small[5];
        m_platform->dragQueryFile(drop, 0, small, sizeof small);
        droppedShort = small;
        m_platform->dragFinish(drop);
    }

protected:
    const CMessageMap* GetMessageMap() const override
    {
        static const CMessageMapEntry entries[] = {
            MapEntry(Msg_Command, Ntf_ButtonClicked, IDOK, &CRecordingDlg::OnOkClicked),
            MapEntry(Msg_Command, Ntf_ButtonClicked, IDC_LIST_BUTTON, &CRecordingDlg::OnList),
            MapEntry(Msg_Command, Ntf_ButtonClicked, IDC_TREE_BUTTON, &CRecordingDlg::OnTree),
            MapEntry(Msg_Command, Ntf_ButtonClicked, IDC_EXPLORER_BUTTON, &CRecordingDlg::OnExplorer),
            MapEntry(Msg_Command, Ntf_ButtonClicked, IDC_SUBFOLDERS_CHECK, &CRecordingDlg::OnSubfolders),
            MapEntry(Msg_Command, Ntf_ButtonClicked, IDC_UPDATE_ON_LIST_CHECK, &CRecordingDlg::OnUpdateOnList),
            MapEntry(Msg_DropFiles, Ntf_None, 0, &CRecordingDlg::OnDrop),
        };
        static const CMessageMap map = {entries, static_cast<int>(sizeof entries / sizeof entries[0])};
        return &map;
    }
    bool OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_platform->dragAcceptFiles(true);
        return true;
    }
    void OnCancel() override
    {
        ++cancels;
        CDialog::OnCancel();
    }
};
