// The dialog suite's harness on the Qt host: the dialog as the program runs it on offscreen
// widgets (MainDialogHarness.h), driven with QtTest's keys and clicks; the default button is the
// push button Qt draws as the default, and it must agree with the host's own record. The
// suite is GoogleTest's, so this file gives the executable its main, which makes the
// application object first.
#include "MainDialogHarness.h"
#include "tests/dialog/DialogHarness.h"
#include "tests/dialog/PosixDialogFiles.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
std::string narrow(const QString& s) { return s.toStdString(); }

class QtSuiteHarness final : public PosixDialogFiles {
public:
    QtSuiteHarness()
    {
        m_h.onEachBox = [this](const BoxSnapshot& b) {
            std::vector<std::string> listed;
            for (const QString& e : b.entries)
                listed.push_back(narrow(e));
            boxes.push_back({narrow(b.box.text), narrow(b.box.caption), b.box.style, listed, narrow(b.before), narrow(b.after)});
        };
    }
    bool open() { return m_h.open(); }

    std::string text(int id) override { return narrow(m_h.text(id)); }
    std::string selectedText(int id) override { return narrow(m_h.edit(id)->selectedText()); }
    bool enabled(int id) override { return m_h.ctl(id)->isEnabled(); }
    bool checked(int id) override { return m_h.check(id)->isChecked(); }
    int focusId() override { return m_h.focusId(); }
    int defId() override
    {
        int drawn = 0;
        for (int id : {IDOK, IDCANCEL, IDC_TREE_BUTTON, IDC_LIST_BUTTON, IDC_EXPLORER_BUTTON})
            if (qobject_cast<QPushButton*>(m_h.ctl(id))->isDefault())
                drawn = drawn ? -1 : id; // two drawn as the default: no answer
        return drawn == m_h.host->getDefId() ? drawn : -1;
    }
    std::vector<std::string> entries() override
    {
        std::vector<std::string> out;
        for (const QString& e : m_h.entries())
            out.push_back(narrow(e));
        return out;
    }
    int curSel() override { return m_h.list()->curSel(); }
    int endResult() override { return m_h.win->isVisible() ? -1 : m_h.win->result(); }
    CPathmendDlg& dlg() override { return *m_h.dlg; }

    void type(int id, const std::string& s) override { m_h.type(id, QString::fromStdString(s)); }
    void click(int id) override { m_h.click(id); }
    void clickRow(int row) override { m_h.clickRow(row); }
    void focus(int id) override { m_h.ctl(id)->setFocus(Qt::TabFocusReason); }
    void pressEnter() override { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

    // The menu is answered while it is open, as a user answers it. A right-click is the button's
    // press and release with the window system's menu request between them, which QTest's
    // widget events leave out; the keys go to the list as typed.
    DialogHarness_Menu contextMenu(DialogHarness_MenuWay way, int row, int choose) override
    {
        DialogHarness_Menu shown;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                shown.push_back({narrow(a->text()), a->isEnabled()});
            // A disabled item does not take Return: the user closes the menu then.
            if (choose >= 0 && choose < menu->actions().size() && menu->actions()[choose]->isEnabled()) {
                menu->setActiveAction(menu->actions()[choose]);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        CQtListBox* list = m_h.list();
        if (way == DialogHarness_RightClick) {
            QWidget* vp = list->viewport();
            const QPoint at = row < list->count() ? list->entryRect(row).center()
                                                  : QPoint(8, list->viewport()->height() - 4);
            QTest::mousePress(vp, Qt::RightButton, {}, at);
            QContextMenuEvent ev(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at));
            QApplication::sendEvent(vp, &ev);
            QTest::mouseRelease(vp, Qt::RightButton, {}, at);
        } else {
            list->setFocus(Qt::TabFocusReason);
            if (way == DialogHarness_MenuKey)
                QTest::keyClick(list, Qt::Key_Menu);
            else
                QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        }
        QCoreApplication::processEvents(); // the answer's timer, when no menu came up
        // A closed popup leaves the window inactive on the offscreen platform, where a user's
        // window gets the focus back.
        m_h.win->activateWindow();
        (void)QTest::qWaitForWindowActive(m_h.win);
        return shown;
    }

private:
    TempDrive& drive() override { return m_h.services->drive; }
    MainDialogHarness m_h;
};
} // namespace

std::unique_ptr<DialogHarness> DialogHarness_open()
{
    auto h = std::make_unique<QtSuiteHarness>();
    return h->open() ? std::move(h) : nullptr;
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
