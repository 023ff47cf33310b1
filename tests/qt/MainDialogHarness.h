// The main dialog as the program runs it, for the Qt tests of the listing, the fix and the
// folder commands: host services on a temporary drive, the dialog shown and active, message
// boxes recorded (with the list as it stood when each box came up) and small helpers to drive
// the widgets as a user does.
#pragma once
#include "HostServices.h"
#include "QtTestSupport.h"
#include "app/PathmendApp.h"
#include "app/PathmendDlg.h"
#include "errors/TryStack.h"
#include "errors/Errors.h"
#include "platform/qt/QtListBox.h"
#include "tests/TestEntry.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include <functional>

// What a message box saw: its record and the list's entries at that moment.
struct BoxSnapshot {
    BoxRecord box;
    QStringList entries;
    QString before, after;
};

class MainDialogHarness {
public:
    std::unique_ptr<QtHostServices> services;
    std::unique_ptr<CQtDialogHost> host;
    std::unique_ptr<CPathmendDlg> dlg;
    CQtDialogWindow* win = nullptr;
    std::vector<BoxSnapshot> boxes;
    std::function<void(const BoxSnapshot&)> onEachBox; // sees each box as it comes up

    MainDialogHarness()
    {
        Errors_resetForTests();
        CodePage_select(CodePage_UTF8);
        g_boxes.clear();
        g_boxAnswer = 1;
        s_current = this;
        QtMessageBox_hook = &MainDialogHarness::onBox;
        services = std::make_unique<QtHostServices>();
        host = std::make_unique<CQtDialogHost>();
        theApp.SetPlatform(host.get());
        theApp.SetModulePath("/usr/bin/pathmend");
    }
    ~MainDialogHarness()
    {
        host->destroy();
        dlg.reset();
        host.reset();
        services.reset();
        QtMessageBox_hook = nullptr;
        s_current = nullptr;
        Errors_resetForTests();
    }

    // The dialog opened as `pathmend startFolder` opens it, when one is given.
    bool open(const std::string& startFolder = {})
    {
        dlg = std::make_unique<CPathmendDlg>(host.get());
        dlg->m_startFolder = startFolder;
        win = host->create(*dlg, IDD_PATHMEND_DIALOG);
        return win && QTest::qWaitForWindowActive(win);
    }

    QWidget* ctl(int id) const { return win->control(id); }
    QLineEdit* edit(int id) const { return qobject_cast<QLineEdit*>(ctl(id)); }
    QCheckBox* check(int id) const { return qobject_cast<QCheckBox*>(ctl(id)); }
    CQtListBox* list() const { return dynamic_cast<CQtListBox*>(ctl(IDC_SHORTCUT_LIST)); }
    QString text(int id) const
    {
        if (auto* e = edit(id))
            return e->text();
        if (auto* l = qobject_cast<QLabel*>(ctl(id)))
            return l->text();
        return {};
    }
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            out << list()->text(i);
        return out;
    }
    QStringList boxTexts() const
    {
        QStringList out;
        for (const BoxSnapshot& b : boxes)
            out << b.box.text;
        return out;
    }
    int focusId() const { return DialogBuilder_controlId(QApplication::focusWidget()); }

    void type(int id, const QString& s)
    {
        edit(id)->setFocus(Qt::MouseFocusReason);
        edit(id)->selectAll();
        if (s.isEmpty())
            QTest::keyClick(edit(id), Qt::Key_Backspace);
        else
            QTest::keyClicks(edit(id), s);
    }
    // Types the folder and presses Enter in the folder field, where Enter lists.
    void listFolder(const QString& folder)
    {
        type(IDC_FOLDER_EDIT, folder);
        QTest::keyClick(edit(IDC_FOLDER_EDIT), Qt::Key_Return);
    }
    void click(int id) { QTest::mouseClick(ctl(id), Qt::LeftButton); }
    void clickRow(int row)
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->entryRect(row).center());
    }

private:
    static inline MainDialogHarness* s_current = nullptr;
    static int onBox(const QString& text, const QString& caption, unsigned style)
    {
        BoxSnapshot snap{{text, caption, style}, {}, {}, {}};
        if (s_current && s_current->win) {
            snap.entries = s_current->entries();
            snap.before = s_current->text(IDC_BEFORE_EDIT);
            snap.after = s_current->text(IDC_AFTER_EDIT);
        }
        if (s_current) {
            s_current->boxes.push_back(snap);
            if (s_current->onEachBox)
                s_current->onEachBox(snap);
        }
        return recordBox(text, caption, style);
    }
};

inline QString u8(const char* s) { return QString::fromUtf8(s); }
inline QString u8(const std::string& s) { return QString::fromStdString(s); }
// A row of the list (tests/TestEntry.h) as the Qt widgets hold it; named apart from entry(),
// which two literals would make ambiguous.
inline QString qtEntry(const QString& rel, const QString& target) { return rel + u8(TestEntry_arrow) + target; }
