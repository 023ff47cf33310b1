// Look-up of the dialog templates kept as resources, by ID, as a host loads them.
#include "res/Dialog102.h"
#include "res/Resource.h"

const Res_DialogTemplate* Res_findDialog(int id)
{
    return id == IDD_PATHMEND_DIALOG ? &Res_dialog102 : nullptr;
}
