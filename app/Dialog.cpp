// The dialog framework's dialog: message dispatch through the map, and the framework's own
// handling of what the map leaves alone. Dispatch reads the map afresh for each message, so a
// dialog may raise notifications from inside a handler (a text set by the program) safely.
#include "app/Dialog.h"

#include "app/Messages.h"
#include "app/WinApp.h"
#include "res/Resource.h"

const CMessageMapEntry* CMessageMap_find(const CMessageMap& map, unsigned message, unsigned code, int id)
{
    for (int i = 0; i < map.count; ++i) {
        const CMessageMapEntry& e = map.entries[i];
        if (e.message != message)
            continue;
        if (message == Msg_Command && (e.code != code || e.id != id))
            continue;
        return &e;
    }
    return nullptr;
}

CDialog::CDialog(int templateId, CDialogPlatform* platform)
    : m_platform(platform ? platform : AfxGetApp()->Platform()), m_templateId(templateId)
{
}

CDialog::~CDialog() = default;

int CDialog::DoModal() { return m_platform->doModal(*this, m_templateId); }

void CDialog::EndDialog(int result) { m_platform->endDialog(result); }

const CMessageMap* CDialog::GetMessageMap() const { return nullptr; }

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::OnInitDialog()
{
    CDataExchange dx(m_platform);
    DoDataExchange(&dx);
    return true;
}

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

std::intptr_t CDialog::Dispatch(unsigned message, unsigned code, int id, std::intptr_t param)
{
    const CMessageMap* map = GetMessageMap();
    const CMessageMapEntry* e = map ? CMessageMap_find(*map, message, code, id) : nullptr;
    if (!e)
        return DefaultHandling(message, code, id, param);
    switch (e->shape) {
    case CHandlerShape::Void:
        (this->*e->onVoid)();
        return 0;
    case CHandlerShape::Icon:
        return (this->*e->onIcon)();
    case CHandlerShape::Drop:
        (this->*e->onDrop)(param);
        return 0;
    }
    return 0;
}

std::intptr_t CDialog::DefaultHandling(unsigned message, unsigned code, int id, std::intptr_t param)
{
    if (message == Msg_Command && code == Ntf_ButtonClicked && id == IDOK)
        OnOK();
    else if (message == Msg_Command && code == Ntf_ButtonClicked && id == IDCANCEL)
        OnCancel();
    else if (message == Msg_Paint)
        m_platform->defaultPaint();
    else if (message == Msg_DropFiles)
        m_platform->dragFinish(param);
    return 0;
}
