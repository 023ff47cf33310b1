// The messages and notification codes the dialog's message map is keyed by. They carry the
// Windows numbers so that the Windows host passes its messages through unchanged; other hosts
// translate their events into them. A notification code rides on Msg_Command with the ID of the
// control that sent it.
#pragma once

enum CMessage : unsigned {
    Msg_Destroy = 0x0002,
    Msg_Paint = 0x000F,
    Msg_QueryDragIcon = 0x0037,
    Msg_ContextMenu = 0x007B, // WM_CONTEXTMENU; hosts send it only for the shortcut list
    Msg_Command = 0x0111,
    Msg_DropFiles = 0x0233,
};

enum CNotification : unsigned {
    Ntf_None = 0,
    Ntf_ButtonClicked = 0,      // BN_CLICKED
    Ntf_ListSelChange = 1,      // LBN_SELCHANGE
    Ntf_EditSetFocus = 0x0100,  // EN_SETFOCUS
    Ntf_EditChange = 0x0300,    // EN_CHANGE
};
