// What the dialog suite (DialogSuite.cpp) needs of a host, so that one suite of the dialog's
// behaviours runs on each: the fake platform (tests/app), the Qt host (tests/qt) and the Win32
// host under Wine (tests/win32), each a test executable of its own built from the same suite.
//
// A harness opens the main dialog as its host runs it, delivers input as that host does (typed
// characters, clicks, Enter in the focused control), reports what its controls show, records
// each message box with the list as it stood when the box came up, and makes a folder of real
// shortcuts (our own writer's) for the dialog to list. Texts and paths cross this interface in
// UTF-8 whatever the host's code page; paths are Windows paths, below root(). Whatever is
// particular to a host (layout, painting, its file dialog, drops, Wine) stays in that host's
// own suites.
#pragma once
#include "res/Resource.h"

#include <memory>
#include <string>
#include <vector>

class CPathmendDlg;

struct DialogHarness_MenuItem {
    std::string text; // as the menu shows it, `&&` for an `&`
    bool enabled;
    bool operator==(const DialogHarness_MenuItem&) const = default;
};
using DialogHarness_Menu = std::vector<DialogHarness_MenuItem>;

// How the user asks for the list's context menu.
enum DialogHarness_MenuWay { DialogHarness_RightClick, DialogHarness_MenuKey, DialogHarness_ShiftF10 };

struct DialogHarness_Box {
    std::string text, caption; // caption: the title the box carried, the application's if none
    unsigned style;
    std::vector<std::string> entries; // the list when the box came up
    std::string before, after;        // the two fields then
};

class DialogHarness {
public:
    virtual ~DialogHarness() = default;

    // The dialog's state as the host shows it.
    virtual std::string text(int id) = 0;
    virtual std::string selectedText(int id) = 0;
    virtual bool enabled(int id) = 0;
    virtual bool checked(int id) = 0;
    virtual int focusId() = 0;
    virtual int defId() = 0; // the button Enter presses, as the host draws it
    virtual std::vector<std::string> entries() = 0;
    virtual int curSel() = 0;
    virtual int endResult() = 0; // -1 while the dialog runs
    virtual CPathmendDlg& dlg() = 0;
    // A text of the dialog's own (its members hold the host's code page) in UTF-8.
    virtual std::string utf8(const std::string& hostText) { return hostText; }
    std::vector<DialogHarness_Box> boxes;
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> out;
        for (const DialogHarness_Box& b : boxes)
            out.push_back(b.text);
        return out;
    }

    // A user's input: the focus on the edit, its text replaced by typing (an empty text deletes
    // it), a click on a control or a list row, the keyboard focus moved, Enter in the focused
    // control.
    virtual void type(int id, const std::string& text) = 0;
    virtual void click(int id) = 0;
    virtual void clickRow(int row) = 0;
    virtual void focus(int id) = 0;
    virtual void pressEnter() = 0;
    // The list's context menu, asked for by a right-click on the row (a row past the entries is
    // the empty part below them) or, with the focus moved to the list, by the menu key or
    // Shift+F10; then the item choose is chosen (tried, for a disabled one, which the host
    // then ignores or refuses), or the menu closed when choose is -1. Returns the items it
    // showed, none when no menu came up.
    virtual DialogHarness_Menu contextMenu(DialogHarness_MenuWay way, int row, int choose) = 0;
    // Types the folder into its field and presses Enter there, where Enter lists.
    void listFolder(const std::string& folder)
    {
        type(IDC_FOLDER_EDIT, folder);
        pressEnter();
    }

    // Files below root(), named relative to it with backslashes: a Windows path of a fresh
    // folder. link makes a shortcut to its target (made as a file first where missing).
    virtual std::string root() = 0;
    std::string path(const std::string& rel) { return root() + "\\" + rel; }
    virtual bool link(const std::string& rel, const std::string& targetRel) = 0;
    virtual void file(const std::string& rel) = 0;
    virtual void folder(const std::string& rel) = 0;
    virtual void remove(const std::string& rel) = 0;
    virtual void makeReadOnly(const std::string& rel) = 0;
    virtual std::string bytes(const std::string& rel) = 0;
    // The file's bytes replaced in place, as another program saving it does: the same file, so
    // that only its contents tell it from the one a fix left.
    virtual void write(const std::string& rel, const std::string& bytes) = 0;
    // The shortcut's target as the host's shell-link service reads it, "error" when it cannot.
    virtual std::string targetOf(const std::string& rel) = 0;
};

// Each host's harness, its dialog open and shown.
std::unique_ptr<DialogHarness> DialogHarness_open();
