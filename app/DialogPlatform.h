// What the dialog logic needs of a window system, and nothing more: one modal dialog built from
// a template, its controls addressed by ID, message boxes, the wait cursor, dropped files and
// icons. Each host implements it (Qt widgets on Linux, user32 on Windows); the tests drive the
// logic through a fake.
//
// Names avoid those the Windows headers turn into macros (MessageBox, LoadIcon, ...), so
// that the Windows host can include both.
//
// The contract is the Windows one, because the dialog's rules depend on it:
// - setting an edit's text from the program raises its text-changed notification, as a user's
//   edit does (the fix-button rule runs on both);
// - moving the focus to an edit raises its got-focus notification (the default-button rule);
// - selecting a list entry from the program raises no selection notification;
// - Enter presses the current default button, and does nothing while that button is disabled.
// Notifications reach the dialog through CDialog::Dispatch, before the call that caused them
// returns. Texts are byte strings in the active code page (text/CodePage.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CDialog;

// Opaque handles the host hands out and takes back.
using CIconHandle = std::intptr_t;
using CDropHandle = std::intptr_t;

// An item of a context menu; its text keeps `&&` for an `&` (an `&` alone marks a mnemonic).
struct CMenuItem {
    std::string text;
    bool enabled = true;
};

// Message box styles and answers, with the Windows values.
enum : unsigned {
    MB_Ok = 0x0,
    MB_OkCancel = 0x1,
    MB_IconHand = 0x10,
    MB_IconExclamation = 0x30,
    MB_IconAsterisk = 0x40,
};
enum : int { IDAnswer_Ok = 1, IDAnswer_Cancel = 2 };

class CDialogPlatform {
public:
    // Builds the window from the template, runs dlg.RunInitDialog, then serves events until
    // endDialog; returns the result given to endDialog.
    virtual int doModal(CDialog& dlg, int templateId) = 0;
    virtual void endDialog(int result) = 0;

    // Any control, by ID.
    virtual std::string getText(int id) = 0;
    virtual void setText(int id, const char* text) = 0;
    virtual void enable(int id, bool enable) = 0;
    virtual bool isEnabled(int id) = 0;
    virtual void setFocus(int id) = 0;
    virtual int getFocus() = 0; // ID of the control with the focus, 0 when none

    // List boxes. addString inserts at the entry's place in the list's sort order and returns
    // its index; getCurSel gives -1 without a selection; setCurSel sends no notification.
    virtual int listAddString(int id, const char* text) = 0;
    virtual void listSetItemData(int id, int index, std::intptr_t data) = 0;
    virtual std::intptr_t listGetItemData(int id, int index) = 0;
    virtual std::string listGetText(int id, int index) = 0;
    virtual int listGetCount(int id) = 0;
    virtual void listResetContent(int id) = 0;
    virtual int listGetCurSel(int id) = 0;
    virtual void listSetCurSel(int id, int index) = 0;

    // Filling a list with many entries at once: those given between begin and end, each with its
    // item data, are in the list, at their places in its sort order, once listFillEnd returns;
    // among equal texts, the ones already there and then the order given, as addString would
    // have placed them one by one. What a list shows or counts during a fill is the host's. A
    // host that can place them all at once makes a fill cost the same for every entry, where
    // one sorted insertion after another moves the list for each; the default is that.
    virtual void listFillBegin(int id) { (void)id; }
    virtual void listFillAdd(int id, const char* text, std::intptr_t data)
    {
        listSetItemData(id, listAddString(id, text), data);
    }
    virtual void listFillEnd(int id) { (void)id; }

    // Check boxes: nonzero when ticked.
    virtual int getCheck(int id) = 0;
    virtual void setCheck(int id, int state) = 0;

    // Edits: select bytes [start, end) of the text, end -1 for all; bring the caret into view.
    virtual void editSetSel(int id, int start, int end) = 0;
    virtual void editScrollCaret(int id) = 0;

    // The button Enter presses.
    virtual void setDefId(int id) = 0;
    virtual int getDefId() = 0;

    // Modal; a null caption gives the application's title. Returns IDAnswer_Ok or _Cancel.
    virtual int messageBox(const char* text, const char* caption, unsigned style) = 0;

    // Nested pairs are allowed; the cursor returns after the outermost end.
    virtual void beginWaitCursor() = 0;
    virtual void endWaitCursor() = 0;

    // Drops reach the dialog as Msg_DropFiles with a handle; index -1 asks for the number of
    // dropped items, otherwise the item's path goes into buf (at most cap - 1 bytes and the
    // terminator) and its length is returned. dragFinish releases the handle.
    virtual void dragAcceptFiles(bool accept) = 0;
    virtual int dragQueryFile(CDropHandle drop, int index, char* buf, int cap) = 0;
    virtual void dragFinish(CDropHandle drop) = 0;

    // A folder text as the user typed it, rewritten into the Windows form the program works
    // with where the host has paths of its own (/home/... on Linux). False, after telling the
    // user why, when it names a host folder that has no Windows form. Windows: nothing to do.
    virtual bool toWindowsFolder(std::string* text)
    {
        (void)text;
        return true;
    }

    // A context menu of the given items at the mouse pointer (or, from the keyboard, at the
    // control with the focus); a disabled item is shown greyed and cannot be chosen. Returns the
    // index of the item chosen, -1 when none was.
    virtual int popupMenu(const std::vector<CMenuItem>& items)
    {
        (void)items;
        return -1;
    }

    // Paints now what of the control waits to be painted (a text just set), and nothing else:
    // no input is served, so no other handler can run before the caller's ends. A long command
    // shows its progress so.
    virtual void updateWindow(int id) { (void)id; }

    virtual void setForeground() = 0;
    // The dialog's window, as an owner for the host's own modal windows (the folder browser).
    virtual void* windowHandle() = 0;

    // Icons by resource ID; the big one goes to the task switcher, the small one to the title.
    virtual CIconHandle loadIcon(int resourceId) = 0;
    virtual void setIcon(CIconHandle icon, bool big) = 0;
    virtual bool isIconic() = 0;
    virtual void getClientSize(int* width, int* height) = 0;
    virtual void getIconMetrics(int* width, int* height) = 0;
    // Only while painting (Msg_Paint): the background behind an icon, then the icon at x, y.
    virtual void eraseIconBackground() = 0;
    virtual void drawIcon(int x, int y, CIconHandle icon) = 0;
    // The host's own painting of the window, for when the dialog has nothing to add.
    virtual void defaultPaint() = 0;

protected:
    ~CDialogPlatform() = default;
};
