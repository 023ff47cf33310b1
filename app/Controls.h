// Control wrappers in the dialog framework's manner: a member of the dialog bound to one control
// by DDX_Control, then driving it through the dialog platform. They hold only the control's ID
// and the platform; the control itself is the host's.
#pragma once
#include "app/DialogPlatform.h"

#include <cstdint>
#include <string>

class CWnd {
public:
    void Attach(CDialogPlatform* platform, int id)
    {
        m_platform = platform;
        m_id = id;
    }
    int GetDlgCtrlID() const { return m_id; }
    bool IsBound() const { return m_platform != nullptr; }

    std::string GetText() const { return m_platform->getText(m_id); }
    void SetText(const char* text) { m_platform->setText(m_id, text); }
    void EnableWindow(bool enable) { m_platform->enable(m_id, enable); }
    bool IsWindowEnabled() const { return m_platform->isEnabled(m_id); }
    void SetFocus() { m_platform->setFocus(m_id); }
    void UpdateWindow() { m_platform->updateWindow(m_id); }

protected:
    CDialogPlatform* m_platform = nullptr;
    int m_id = 0;
};

class CStatic : public CWnd {};

class CButton : public CWnd {
public:
    int GetCheck() const { return m_platform->getCheck(m_id); }
    void SetCheck(int state) { m_platform->setCheck(m_id, state); }
};

class CEdit : public CWnd {
public:
    void SetSel(int start, int end) { m_platform->editSetSel(m_id, start, end); }
    void ScrollCaret() { m_platform->editScrollCaret(m_id); }
};

class CListBox : public CWnd {
public:
    using CWnd::GetText;
    int AddString(const char* text) { return m_platform->listAddString(m_id, text); }
    void SetItemData(int index, std::intptr_t data) { m_platform->listSetItemData(m_id, index, data); }
    std::intptr_t GetItemData(int index) const { return m_platform->listGetItemData(m_id, index); }
    std::string GetText(int index) const { return m_platform->listGetText(m_id, index); }
    int GetCount() const { return m_platform->listGetCount(m_id); }
    void ResetContent() { m_platform->listResetContent(m_id); }
    int GetCurSel() const { return m_platform->listGetCurSel(m_id); }
    void SetCurSel(int index) { m_platform->listSetCurSel(m_id, index); }
    // Many entries at once (CDialogPlatform::listFillBegin).
    void BeginFill() { m_platform->listFillBegin(m_id); }
    void AddToFill(const char* text, std::intptr_t data) { m_platform->listFillAdd(m_id, text, data); }
    void EndFill() { m_platform->listFillEnd(m_id); }
};

// The context of one data exchange; this dialog only binds controls, it never moves values.
class CDataExchange {
public:
    explicit CDataExchange(CDialogPlatform* platform) : m_platform(platform) {}
    CDialogPlatform* m_platform;
};

inline void DDX_Control(CDataExchange* pDX, int id, CWnd& control) { control.Attach(pDX->m_platform, id); }
