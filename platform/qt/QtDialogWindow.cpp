// Which Qt signal stands for which Windows notification: clicked for BN_CLICKED (a user's click
// or a mnemonic, never setChecked), textEdited for a user's EN_CHANGE (the host raises it itself
// for texts the program sets, because Windows does), FocusIn for EN_SETFOCUS, a user's
// selection change for LBN_SELCHANGE, the list's context-menu request (mouse or menu key) for
// WM_CONTEXTMENU.
#include "platform/qt/QtDialogWindow.h"

#include "app/Messages.h"
#include "platform/qt/QtListBox.h"
#include "platform/qt/QtText.h"
#include "res/Resource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>

#include "platform/qt/QtHostPaths.h"
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

namespace {
bool hasLocalFiles(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return false;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            return true;
    return false;
}
} // namespace

CQtDialogWindow::CQtDialogWindow(CDialog& dlg, const Res_DialogTemplate& tmpl)
    : m_dlg(dlg), m_built(DialogBuilder_build(this, tmpl))
{
    for (const CBuiltControl& c : m_built.controls) {
        connectControl(c);
        auto* button = qobject_cast<QPushButton*>(c.widget);
        if (button && button->isDefault())
            m_defId = c.item->id;
    }
}

void CQtDialogWindow::connectControl(const CBuiltControl& c)
{
    const int id = c.item->id;
    if (auto* button = qobject_cast<QAbstractButton*>(c.widget)) {
        connect(button, &QAbstractButton::clicked, this, [this, id] { notify(Msg_Command, Ntf_ButtonClicked, id); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(c.widget)) {
        connect(edit, &QLineEdit::textEdited, this, [this, id] { notify(Msg_Command, Ntf_EditChange, id); });
        edit->installEventFilter(this);
    } else if (auto* list = dynamic_cast<CQtListBox*>(c.widget)) {
        if (c.item->style & Res_LBS_NOTIFY)
            list->onSelChange = [this, id] { notify(Msg_Command, Ntf_ListSelChange, id); };
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list, id](const QPoint& at) {
            m_menuPos = list->mapToGlobal(at);
            notify(Msg_ContextMenu, Ntf_None, id);
        });
    }
}

void CQtDialogWindow::notify(unsigned message, unsigned code, int id, std::intptr_t param)
{
    m_dlg.Dispatch(message, code, id, param);
}

void CQtDialogWindow::setDefId(int id)
{
    m_defId = id;
    for (const CBuiltControl& c : m_built.controls)
        if (auto* button = qobject_cast<QPushButton*>(c.widget))
            button->setDefault(c.item->id == id);
}

bool CQtDialogWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        notify(Msg_Command, Ntf_EditSetFocus, DialogBuilder_controlId(static_cast<QWidget*>(watched)));
    return QDialog::eventFilter(watched, event);
}

void CQtDialogWindow::pressButton(int id)
{
    auto* button = qobject_cast<QPushButton*>(control(id));
    if (button && button->isEnabled() && button->isVisible())
        notify(Msg_Command, Ntf_ButtonClicked, id);
}

void CQtDialogWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(event->modifiers() & ~Qt::KeypadModifier)) {
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        pressButton(focused && isAncestorOf(focused) ? DialogBuilder_controlId(focused) : m_defId);
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        notify(Msg_Command, Ntf_ButtonClicked, IDCANCEL);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The close box (through QDialog::closeEvent) and any other way Qt rejects a dialog.
void CQtDialogWindow::reject() { m_dlg.Close(); }

void CQtDialogWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_painter = &painter;
    notify(Msg_Paint, Ntf_None, 0);
    m_painter = nullptr;
}

void CQtDialogWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (hasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
}

void CQtDialogWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (hasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
}

// QUrl::toLocalFile undoes the percent-encoding of file:// URLs; the host path then becomes the
// Windows path the program works with, through the drive table. The first item is the one the
// dialog takes: when it has no Windows path (outside every drive, too long, not a local file),
// the user is told so and nothing is listed, rather than another item standing in for it.
void CQtDialogWindow::dropEvent(QDropEvent* event)
{
    if (!acceptDrops() || !hasLocalFiles(event->mimeData()))
        return;
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    std::vector<std::string> paths;
    for (const QUrl& url : urls) {
        std::string path;
        if (url.isLocalFile() && QtHostPaths_toWindows(url.toLocalFile(), &path))
            paths.push_back(path);
        else if (paths.empty())
            return QtHostPaths_tellUnusable(this, url.isLocalFile() ? url.toLocalFile() : url.toString());
    }
    if (onDrop)
        onDrop(paths);
}
