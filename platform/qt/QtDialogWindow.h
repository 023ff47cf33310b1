// The window of a dialog driven by the portable dialog logic: built from its template, it turns
// Qt's events into the dialog's messages and notifications (clicks, text edits, focus, list
// selection, the list's context menu, drops, paint) and keeps the Windows keyboard rules: Enter presses the default
// button, or the push button that has the focus, and does nothing while that button is
// disabled; Esc and the close box end the dialog through its OnCancel.
#pragma once
#include "app/Dialog.h"
#include "platform/qt/DialogBuilder.h"

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QPainter;

class CQtDialogWindow : public QDialog {
public:
    CQtDialogWindow(CDialog& dlg, const Res_DialogTemplate& tmpl);

    const CBuiltDialog& built() const { return m_built; }
    QWidget* control(int id) const { return m_built.control(id); }
    int defId() const { return m_defId; }
    void setDefId(int id);
    QPainter* painter() const { return m_painter; }
    void notify(unsigned message, unsigned code, int id, std::intptr_t param = 0);

    // Where the last context menu was asked for, in global coordinates.
    QPoint menuPos() const { return m_menuPos; }

    // The host turns dropped paths into a drop handle for the dialog.
    std::function<void(const std::vector<std::string>&)> onDrop;

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void connectControl(const CBuiltControl& control);
    void pressButton(int id);

    CDialog& m_dlg;
    CBuiltDialog m_built;
    int m_defId = 0;
    QPoint m_menuPos;
    QPainter* m_painter = nullptr;
};
