// Builds a QDialog's controls from a dialog template in res/: each control at its place and size
// in pixels, in template order, which is also the tab order; tab stops take the keyboard focus,
// the rest do not; a static text with a mnemonic hands the focus to the control after it, and a
// button's mnemonic presses it, as the Windows dialog manager does.
#pragma once
#include "platform/qt/DialogUnits.h"
#include "res/DialogTemplate.h"

#include <QDialog>
#include <vector>

struct CBuiltControl {
    const Res_DialogItem* item;
    QWidget* widget;
};

struct CBuiltDialog {
    CDialogBaseUnits base;
    std::vector<CBuiltControl> controls; // in template order
    QWidget* control(int id) const;      // null for an ID the template does not have
};

// Sets the dialog's font, fixed client size, caption and window buttons (a close box only with
// a system menu, never a minimize or maximize box), and creates the controls.
CBuiltDialog DialogBuilder_build(QDialog* dialog, const Res_DialogTemplate& tmpl);

// The ID a built control carries, IDC_STATIC (-1) for static texts without one.
int DialogBuilder_controlId(const QWidget* widget);
