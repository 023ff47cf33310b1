// The dialog platform over Qt widgets. Every text crosses in the active code page; the Windows
// contract is kept where Qt differs: a text set by the program raises the text-changed
// notification (even when unchanged, as WM_SETTEXT does), the program's own list selections
// raise none, and edit selections are given in bytes and mapped to characters here.
#include "platform/qt/QtDialogHost.h"

#include "app/Messages.h"
#include "app/WinApp.h"
#include "platform/qt/QtHostPaths.h"
#include "platform/qt/QtIcon.h"
#include "platform/qt/QtListBox.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtText.h"
#include "res/DialogTemplate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <cstring>

namespace {
// Gives the text of whichever kind of widget w is, trying one cast after another. qobject_cast
// turns null into null, so an ID the dialog does not have, or a widget of another kind such as the
// list box, ends as an empty string.
QString widgetText(QWidget* w)
{
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
        return edit->toPlainText();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    return {};
}

// The number of characters the first `bytes` bytes of text make in the active code page.
int charsOfBytes(const std::string& text, int bytes)
{
    // A negative or too large count means the whole text, so an end of -1 reaches the last
    // character. Otherwise the prefix is converted and measured: with CP932 active, the first 2
    // bytes of a text that starts with a two-byte kana make 1 character.
    if (bytes < 0 || bytes >= static_cast<int>(text.size()))
        return static_cast<int>(QtText_fromCodePage(text.c_str()).size());
    return static_cast<int>(QtText_fromCodePage(text.substr(0, bytes).c_str()).size());
}
} // namespace

CQtDialogHost::CQtDialogHost() = default;
// Qt's override cursors form a stack that belongs to the whole application, so wait cursors still
// open here must be taken off or they would outlast the dialog.
CQtDialogHost::~CQtDialogHost()
{
    while (m_waitDepth > 0)
        endWaitCursor();
}

// Builds the window for a template and runs the dialog's initialisation before showing it. m_dlg
// and m_window are set first because the calls of this host that initialisation may make find
// their controls through m_window. Returns null, with nothing changed, when the template does not
// exist; otherwise the host keeps ownership of the window it returns.
CQtDialogWindow* CQtDialogHost::create(CDialog& dlg, int templateId, bool modal)
{
    const Res_DialogTemplate* tmpl = Res_findDialog(templateId);
    if (!tmpl)
        return nullptr;
    m_dlg = &dlg;
    m_window = std::make_unique<CQtDialogWindow>(dlg, *tmpl);
    m_window->onDrop = [this](const std::vector<std::string>& paths) { deliverDrop(paths); };
    m_window->setModal(modal);
    const bool focusFirst = dlg.RunInitDialog();
    m_window->show();
    if (focusFirst) {
        // A true result from RunInitDialog leaves the focus to the host: it goes to the first
        // enabled control in template order that takes focus, which by DialogBuilder_build means
        // one with the tab stop style. A line edit also gets its text selected, so that typing
        // replaces it.
        for (const CBuiltControl& c : m_window->built().controls) {
            if (c.widget->focusPolicy() == Qt::NoFocus || !c.widget->isEnabled())
                continue;
            c.widget->setFocus(Qt::TabFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(c.widget))
                edit->selectAll();
            break;
        }
    }
    return m_window.get();
}

// The dialog is notified while its window and controls still exist, so its handler can still read
// them. A second call finds no window and does nothing.
void CQtDialogHost::destroy()
{
    if (!m_window)
        return;
    m_window->notify(Msg_Destroy, Ntf_None, 0);
    m_window.reset();
    m_dlg = nullptr;
}

// Returns -1 when the template is missing. Otherwise exec blocks until the dialog is finished, for
// instance by endDialog, and the result is kept in a local because destroy then deletes the
// window.
int CQtDialogHost::doModal(CDialog& dlg, int templateId)
{
    if (!create(dlg, templateId, true))
        return -1;
    const int result = m_window->exec();
    destroy();
    return result;
}

// Ends the modal loop with this result but leaves the window in place; doModal destroys it once
// exec has returned.
void CQtDialogHost::endDialog(int result)
{
    if (m_window)
        m_window->done(result);
}

// Null both without a window and for an unknown ID. The methods below rely on this: a control that
// was found also proves that m_window is set.
QWidget* CQtDialogHost::control(int id) const { return m_window ? m_window->control(id) : nullptr; }

CQtListBox* CQtDialogHost::list(int id) const { return dynamic_cast<CQtListBox*>(control(id)); }

std::string CQtDialogHost::getText(int id)
{
    return QtText_toCodePage(widgetText(control(id)));
}

void CQtDialogHost::setText(int id, const char* text)
{
    QWidget* w = control(id);
    const QString s = QtText_fromCodePage(text);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(s);
        // QLineEdit signals textChanged only when the text differs, so the notification is sent
        // explicitly here. The other kinds of control raise none from this method.
        m_window->notify(Msg_Command, Ntf_EditChange, id);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
        edit->setPlainText(s);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(s);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(s);
    }
}

void CQtDialogHost::enable(int id, bool enable)
{
    if (QWidget* w = control(id))
        w->setEnabled(enable);
}

bool CQtDialogHost::isEnabled(int id)
{
    QWidget* w = control(id);
    return w && w->isEnabled();
}

void CQtDialogHost::setFocus(int id)
{
    if (QWidget* w = control(id))
        w->setFocus(Qt::OtherFocusReason);
}

// The focus widget is that of the whole application, so it counts only if it lies inside this
// dialog. The result is 0 when the focus is elsewhere, and also for an inner widget that carries
// no control ID.
int CQtDialogHost::getFocus()
{
    QWidget* w = QApplication::focusWidget();
    return m_window && w && m_window->isAncestorOf(w) ? DialogBuilder_controlId(w) : 0;
}

int CQtDialogHost::listAddString(int id, const char* text)
{
    CQtListBox* l = list(id);
    return l ? l->addString(QtText_fromCodePage(text)) : -1;
}

void CQtDialogHost::listSetItemData(int id, int index, std::intptr_t data)
{
    if (CQtListBox* l = list(id))
        l->setItemData(index, data);
}

// Returns -1 when there is no such list; an entry whose data is itself -1 looks the same to the
// caller.
std::intptr_t CQtDialogHost::listGetItemData(int id, int index)
{
    CQtListBox* l = list(id);
    return l ? l->itemData(index) : -1;
}

std::string CQtDialogHost::listGetText(int id, int index)
{
    CQtListBox* l = list(id);
    // The index is checked here, so that -1 from listGetCurSel without a list gives an empty text.
    return l && index >= 0 && index < l->count() ? QtText_toCodePage(l->text(index)) : std::string();
}

int CQtDialogHost::listGetCount(int id)
{
    CQtListBox* l = list(id);
    return l ? l->count() : 0;
}

void CQtDialogHost::listResetContent(int id)
{
    if (CQtListBox* l = list(id))
        l->resetContent();
}

int CQtDialogHost::listGetCurSel(int id)
{
    CQtListBox* l = list(id);
    return l ? l->curSel() : -1;
}

void CQtDialogHost::listSetCurSel(int id, int index)
{
    if (CQtListBox* l = list(id))
        l->setCurSel(index);
}

void CQtDialogHost::listFillBegin(int id)
{
    if (CQtListBox* l = list(id))
        l->fillBegin();
}

// Takes text and data together and returns no index, unlike listAddString, so the data has to be
// given here and not through a later listSetItemData.
void CQtDialogHost::listFillAdd(int id, const char* text, std::intptr_t data)
{
    if (CQtListBox* l = list(id))
        l->fillAdd(QtText_fromCodePage(text), data);
}

void CQtDialogHost::listFillEnd(int id)
{
    if (CQtListBox* l = list(id))
        l->fillEnd();
}

// QWidget::repaint paints the widget and brings it to the screen at once, without the event
// loop, where update would wait for it.
void CQtDialogHost::updateWindow(int id)
{
    if (QWidget* w = control(id))
        w->repaint();
}

int CQtDialogHost::getCheck(int id)
{
    auto* box = qobject_cast<QCheckBox*>(control(id));
    return box && box->isChecked() ? 1 : 0;
}

void CQtDialogHost::setCheck(int id, int state)
{
    // Any state but 0 checks the box, so a state of 2 is read back by getCheck as 1.
    if (auto* box = qobject_cast<QCheckBox*>(control(id)))
        box->setChecked(state != 0);
}

// Offsets count bytes of the text as getText returns it, hence the conversion to the code page
// before counting. With three two-byte kana in CP932, start 2 and end 4 become characters 1 and 2,
// a selection of length 1; start 0 and end -1 select everything.
void CQtDialogHost::editSetSel(int id, int start, int end)
{
    auto* edit = qobject_cast<QLineEdit*>(control(id));
    if (!edit)
        return;
    const std::string text = QtText_toCodePage(edit->text());
    const int from = charsOfBytes(text, start);
    const int to = charsOfBytes(text, end);
    edit->setSelection(from, to - from);
}

void CQtDialogHost::editScrollCaret(int id)
{
    // QLineEdit keeps its cursor in view itself; setting it again makes it scroll now. Setting
    // the cursor drops a selection, which the caret scroll must keep: a selection is set again.
    auto* edit = qobject_cast<QLineEdit*>(control(id));
    if (!edit)
        return;
    if (edit->hasSelectedText())
        edit->setSelection(edit->selectionStart(), edit->selectionLength());
    else
        edit->setCursorPosition(edit->cursorPosition());
}

void CQtDialogHost::setDefId(int id)
{
    if (m_window)
        m_window->setDefId(id);
}

int CQtDialogHost::getDefId() { return m_window ? m_window->defId() : 0; }

int CQtDialogHost::messageBox(const char* text, const char* caption, unsigned style)
{
    // A null caption stands for the application's title, or an empty one while there is no
    // application object.
    const QString title = caption ? QtText_fromCodePage(caption)
                                  : QtText_fromCodePage(AfxGetApp() ? AfxGetApp()->AppTitle() : "");
    return QtMessageBox_show(m_window.get(), QtText_fromCodePage(text), title, style);
}

// Calls may nest: each one pushes a cursor onto Qt's stack, and m_waitDepth counts how many of
// them are this host's own.
void CQtDialogHost::beginWaitCursor()
{
    ++m_waitDepth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CQtDialogHost::endWaitCursor()
{
    // An unmatched call must not pop an override cursor that someone else has set.
    if (m_waitDepth <= 0)
        return;
    --m_waitDepth;
    QApplication::restoreOverrideCursor();
}

void CQtDialogHost::dragAcceptFiles(bool accept)
{
    if (m_window)
        m_window->setAcceptDrops(accept);
}

// The handle given to the dialog is the address of a local Drop, valid only while notify runs.
// m_drop marks that time: once it is cleared, dragQueryFile answers 0 for a handle the dialog has
// kept.
void CQtDialogHost::deliverDrop(const std::vector<std::string>& paths)
{
    Drop drop{paths};
    m_drop = &drop;
    m_window->notify(Msg_DropFiles, Ntf_None, 0, reinterpret_cast<CDropHandle>(&drop));
    m_drop = nullptr;
}

// Follows the Windows call: index -1 asks for the number of paths, a null buffer for a path's
// length in bytes without the terminator, so the caller needs one byte more. A stale handle or an
// index out of range gives 0.
int CQtDialogHost::dragQueryFile(CDropHandle handle, int index, char* buf, int cap)
{
    if (!m_drop || handle != reinterpret_cast<CDropHandle>(m_drop))
        return 0;
    const int count = static_cast<int>(m_drop->paths.size());
    if (index == -1)
        return count;
    if (index < 0 || index >= count)
        return 0;
    const std::string& path = m_drop->paths[index];
    const int length = static_cast<int>(path.size());
    if (!buf || cap <= 0)
        return length;
    // Room is kept for the terminator: a path of 10 bytes with a cap of 5 copies 4 bytes, ends at
    // buf[4] and returns 4.
    const int n = length < cap - 1 ? length : cap - 1;
    std::memcpy(buf, path.data(), n);
    buf[n] = '\0';
    return n;
}

// The drop's paths live for the delivery only; nothing is left to release.
void CQtDialogHost::dragFinish(CDropHandle) {}

// Text that is not a typed host path is left as it is and accepted. A host path is rewritten in
// place to its Windows form; where that fails the user has already been told, so the caller need
// not report it again.
bool CQtDialogHost::toWindowsFolder(std::string* text)
{
    const QString host = QtHostPaths_typedHostPath(QtText_fromCodePage(text->c_str()));
    if (host.isEmpty())
        return true;
    if (QtHostPaths_toWindows(host, text))
        return true;
    QtHostPaths_tellUnusable(m_window.get(), host);
    return false;
}

// Runs the menu until the user chooses or dismisses it. Each action carries its position in items,
// so the result indexes that vector directly; -1 means nothing was chosen.
int CQtDialogHost::popupMenu(const std::vector<CMenuItem>& items)
{
    QMenu menu(m_window.get());
    for (size_t i = 0; i < items.size(); ++i) {
        QAction* action = menu.addAction(QtText_fromCodePage(items[i].text.c_str()));
        action->setData(int(i));
        action->setEnabled(items[i].enabled);
    }
    const QAction* chosen = menu.exec(m_window ? m_window->menuPos() : QCursor::pos());
    return chosen ? chosen->data().toInt() : -1;
}

void CQtDialogHost::setForeground()
{
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
    }
}

// The cast to QWidget* comes before the conversion to void*, so whoever receives the pointer must
// cast it back to QWidget* and not to the derived class.
void* CQtDialogHost::windowHandle() { return static_cast<QWidget*>(m_window.get()); }

// Handles are positions in m_icons counted from 1, which leaves 0 free to mean that loading
// failed. Entries must not be removed or reordered, or handles already given out would name other
// icons.
CIconHandle CQtDialogHost::loadIcon(int resourceId)
{
    QIcon icon = QtIcon_load(resourceId);
    if (icon.isNull())
        return 0;
    m_icons.push_back(icon);
    return static_cast<CIconHandle>(m_icons.size());
}

// Undoes the counting from 1: handle 1 is m_icons[0], while 0 and anything past the end give null.
// The pointer leads into m_icons, so it should be used before another loadIcon adds to it.
const QIcon* CQtDialogHost::icon(CIconHandle handle) const
{
    return handle > 0 && handle <= static_cast<CIconHandle>(m_icons.size()) ? &m_icons[handle - 1] : nullptr;
}

// Qt keeps one window icon with all its sizes; the big and the small icon are both that one.
void CQtDialogHost::setIcon(CIconHandle handle, bool)
{
    if (const QIcon* i = icon(handle); i && m_window)
        m_window->setWindowIcon(*i);
}

bool CQtDialogHost::isIconic() { return m_window && m_window->isMinimized(); }

// QWidget's width and height leave out the window frame, so they are the client size; both are 0
// without a window.
void CQtDialogHost::getClientSize(int* width, int* height)
{
    *width = m_window ? m_window->width() : 0;
    *height = m_window ? m_window->height() : 0;
}

// Must agree with the size drawIcon asks for, since a caller centring the icon works from these
// numbers.
void CQtDialogHost::getIconMetrics(int* width, int* height)
{
    *width = 32;
    *height = 32;
}

// Does nothing unless the window has a painter at that moment; drawIcon keeps to the same
// condition.
void CQtDialogHost::eraseIconBackground()
{
    if (m_window && m_window->painter())
        m_window->painter()->fillRect(m_window->rect(), m_window->palette().window());
}

void CQtDialogHost::drawIcon(int x, int y, CIconHandle handle)
{
    const QIcon* i = icon(handle);
    // QIcon may return a pixmap smaller than 32 by 32 when it has no image that large; it is then
    // drawn from the same top left corner.
    if (i && m_window && m_window->painter())
        m_window->painter()->drawPixmap(x, y, i->pixmap(32, 32));
}

// Qt has filled the background before the paint event; the controls paint themselves.
void CQtDialogHost::defaultPaint() {}
