// The list's context menu through the real dialog (offscreen widgets) on a temporary drive: the
// menu comes up on the list with "前回の修正を元に戻す" and the fix it names, which gives back
// what that fix changed, rebuilds the list and reports the counts in one message, naming the fix
// and a shortcut another program changed since; with nothing to undo the item says so, disabled.
// The menu is answered as a user does, by choosing its entry while it is open.
#include "MainDialogHarness.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

namespace {
QString entry(const QString& rel, const QString& target) { return rel + u8(" → ") + target; }
} // namespace

class UndoQtTest : public QObject {
    Q_OBJECT
    std::unique_ptr<MainDialogHarness> h;

    void fix(const QString& before, const QString& after)
    {
        h->type(IDC_BEFORE_EDIT, before);
        h->type(IDC_AFTER_EDIT, after);
        h->click(IDOK);
    }
    // Right-clicks the list and chooses the menu's entry; returns the entries the menu showed.
    QStringList undoFromMenu()
    {
        QStringList shown;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                shown << (a->isEnabled() ? a->text() : "(disabled) " + a->text());
            QAction* first = menu->actions().value(0);
            menu->setActiveAction(first);
            QTest::keyClick(menu, first && first->isEnabled() ? Qt::Key_Return : Qt::Key_Escape);
        });
        QWidget* vp = h->list()->viewport();
        QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(5, 5), vp->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(vp, &ev);
        return shown;
    }

private slots:
    void init()
    {
        h = std::make_unique<MainDialogHarness>();
        QVERIFY(h->open());
    }
    void cleanup() { h.reset(); }

    void theMenuUndoesTheLastFixAndReportsWhatItLeft()
    {
        auto& s = *h->services;
        s.drive.file("new/app/a.txt");
        s.drive.file("new/app/b.txt");
        const auto a = s.link("links/a.lnk", "C:\\old\\app\\a.txt");
        const auto b = s.link("links/b.lnk", "C:\\old\\app\\b.txt");
        QVERIFY(!a.empty() && !b.empty());
        const std::string aBytes = slurp(a), bBytes = slurp(b);
        h->listFolder("C:\\links");
        fix("C:\\old", "C:\\new");
        QCOMPARE(h->boxTexts(), QStringList{u8("2 個のショートカットを変更しました。")});
        QVERIFY(slurp(a) != aBytes);

        // Another program rewrites b.lnk after the fix.
        const std::string theirs = slurp(a);
        std::ofstream(b, std::ios::binary | std::ios::trunc) << theirs;
        h->boxes.clear();
        const QStringList shown = undoFromMenu();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(u8("前回の修正を元に戻す: C:\\links (2 個、")), qPrintable(shown[0]));
        const QString label = shown[0].mid(u8("前回の修正を元に戻す: ").size());
        QCOMPARE(slurp(a), aBytes);
        QCOMPARE(slurp(b), theirs);
        QCOMPARE(h->boxes.size(), size_t(1));
        QCOMPARE(h->boxes[0].box.text,
                 u8("元に戻した修正: ") + label + u8("\r\n1 個のショートカットを元に戻しました。\r\n"
                    "1 個のショートカットは修正の後にほかのプログラムが変更したために元に戻しませんでした。\r\n"
                    "C:\\links\\b.lnk など"));
        QCOMPARE(h->boxes[0].box.caption, u8("Pathmender"));
        // The list was rebuilt before the message: a.lnk shows its old target again.
        QVERIFY(h->boxes[0].entries.contains(entry("a.lnk", "C:\\old\\app\\a.txt")));

        h->boxes.clear();
        QCOMPARE(undoFromMenu(), QStringList{u8("(disabled) このフォルダに元に戻す修正はありません")});
        QVERIFY(h->boxes.empty());
        QCOMPARE(slurp(a), aBytes);
    }
};

QTEST_MAIN(UndoQtTest)
#include "undo_qt_test.moc"
