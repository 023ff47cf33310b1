// The dialog framework's dialog class, reduced to what a modal dialog built from a template
// needs: the platform it runs on, the virtual steps of its life (data exchange, initialisation,
// OK, Cancel, destruction) and the dispatch of messages through the derived class's message map.
//
// A host calls RunInitDialog once the controls exist, Dispatch for every message or
// notification, and Close for the title bar's close box. What no row of the map takes gets the
// framework's own handling: IDOK and IDCANCEL clicks reach OnOK and OnCancel, paint the host's
// painting, a drop the release of its handle.
#pragma once
#include "app/Controls.h"
#include "app/MessageMap.h"

#include <cstdint>

class CDialog {
public:
    CDialog(int templateId, CDialogPlatform* platform);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    int DoModal();
    void EndDialog(int result);
    int TemplateId() const { return m_templateId; }
    CDialogPlatform& Platform() const { return *m_platform; }

    // Host side.
    bool RunInitDialog() { return OnInitDialog(); }
    std::intptr_t Dispatch(unsigned message, unsigned code, int id, std::intptr_t param);
    void Close() { OnCancel(); }

protected:
    virtual const CMessageMap* GetMessageMap() const;
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual bool OnInitDialog(); // runs DoDataExchange
    virtual void OnOK();         // ends the dialog with IDOK
    virtual void OnCancel();     // ends the dialog with IDCANCEL

    // The framework's own handling, for overrides that add to it.
    void OnPaint() { m_platform->defaultPaint(); }
    void OnDestroy() {}

    void SetIcon(CIconHandle icon, bool big) { m_platform->setIcon(icon, big); }
    void SetDefID(int id) { m_platform->setDefId(id); }
    void DragAcceptFiles(bool accept) { m_platform->dragAcceptFiles(accept); }
    bool IsIconic() const { return m_platform->isIconic(); }
    void BeginWaitCursor() { m_platform->beginWaitCursor(); }
    void EndWaitCursor() { m_platform->endWaitCursor(); }
    int MessageBox(const char* text, const char* caption = nullptr, unsigned style = MB_Ok)
    {
        return m_platform->messageBox(text, caption, style);
    }

    CDialogPlatform* m_platform;

private:
    std::intptr_t DefaultHandling(unsigned message, unsigned code, int id, std::intptr_t param);
    int m_templateId;
};
