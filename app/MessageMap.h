// A dialog's message map: a table of (message, notification code, control ID, handler), searched
// in order, so the first matching row wins. Handlers have one of three shapes: no argument and
// no result, an icon as result (the drag-icon query), or a drop handle as argument. A row holds
// its handler as a pointer to a member of CDialog, cast from the dialog's own class as the
// dialog framework does; the row is only ever applied to an object of that class.
#pragma once
#include "app/DialogPlatform.h"

class CDialog;

enum class CHandlerShape { Void, Icon, Drop };

struct CMessageMapEntry {
    unsigned message;
    unsigned code;
    int id;
    CHandlerShape shape;
    void (CDialog::*onVoid)();
    CIconHandle (CDialog::*onIcon)();
    void (CDialog::*onDrop)(CDropHandle);
};

struct CMessageMap {
    const CMessageMapEntry* entries;
    int count;
};

template <class T>
constexpr CMessageMapEntry MapEntry(unsigned message, unsigned code, int id, void (T::*handler)())
{
    return {message, code, id, CHandlerShape::Void, static_cast<void (CDialog::*)()>(handler), nullptr, nullptr};
}
template <class T>
constexpr CMessageMapEntry MapEntry(unsigned message, unsigned code, int id, CIconHandle (T::*handler)())
{
    return {message, code, id, CHandlerShape::Icon, nullptr, static_cast<CIconHandle (CDialog::*)()>(handler), nullptr};
}
template <class T>
constexpr CMessageMapEntry MapEntry(unsigned message, unsigned code, int id, void (T::*handler)(CDropHandle))
{
    return {message, code, id, CHandlerShape::Drop, nullptr, nullptr, static_cast<void (CDialog::*)(CDropHandle)>(handler)};
}

// The first row for the message; code and ID count only for Msg_Command. Null when none.
const CMessageMapEntry* CMessageMap_find(const CMessageMap& map, unsigned message, unsigned code, int id);
