// The dialog suite's harness on the Qt host: the dialog as the program runs it on offscreen
// widgets (MainDialogHarness.h), driven with QtTest's keys and clicks; the default button is the
// push button Qt draws as the default, and it must agree with the host's own record. The
// suite is GoogleTest's, so this file gives the executable its main, which makes the
// application object first.
#include "MainDialogHarness.h"
#include "tests/dialog/DialogHarness.h"
#include "tests/dialog/PosixDialogFiles.h"

#include <QPushButton>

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
