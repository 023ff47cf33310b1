// The shortcut listing and the selection through the real dialog (offscreen widgets), on a
// temporary drive whose shortcuts our own writer made: which names are taken, the list's order
// in the locale's collation against the order the search found them in, the tie of each entry
// to its own shortcut, a selection the user cannot clear, listings that stop on a shortcut that
// cannot be opened or too long a path, and the running count. The listing's behaviours every
// host shares (check boxes, placeholder, count, a selected shortcut that cannot be opened) are
// the dialog suite's (tests/dialog).
#include "MainDialogHarness.h"
#include "tests/shell/SlowLinkService.h"

#include <QCollator>

#include <algorithm>

namespace {
const char* const kNotFound = "指定のフォルダが見つかりません。";
QString found(int n) { return u8("%1個のショートカットが見つかりました。").arg(n); }

// The texts a label had each time it was painted.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel* label) : m_label(label) { label->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint)
            texts << m_label->text();
        return false;
    }

private:
    QLabel* m_label;
};
} // namespace

class ListingQtTest : public QObject {
    Q_OBJECT
    std::unique_ptr<MainDialogHarness> h;

private slots:
    void init()
    {
        h = std::make_unique<MainDialogHarness>();
        QVERIFY(h->open());
    }
    void cleanup() { h.reset(); }

    // Names whose byte order, search order and collation differ: underscore, kana, case, a bare
    // ".lnk"; and names that are no candidates. Each shortcut has a target of its own.
    void entriesFollowTheSortOrderAndEachSelectsItsOwnShortcut()
    {
        const char* const names[] = {"_under.lnk", "b.lnk", "A.LNK", "あいう.lnk", "カタ.lnk", "z.Lnk", ".lnk", "B_2.lnk"};
        for (int i = 0; i < 8; ++i) {
            const std::string target = "C:\\t\\" + std::to_string(i) + "\\f" + std::to_string(i) + ".txt";
            QVERIFY(!h->services->link(std::string("links/") + names[i], target).empty());
        }
        for (const char* other : {"lnk", "x.lnk.txt", "x.lnkx", "y.lnk~"})
            h->services->drive.file(std::string("links/") + other);
        // The locale's order without regard to case: punctuation before letters ("." before
        // "_"), A.LNK before b.lnk before B_2.lnk whatever their case, Latin before kana,
        // hiragana before katakana.
        const QStringList expected{
            qtEntry(".lnk", "C:\\t\\6\\f6.txt"),           qtEntry("_under.lnk", "C:\\t\\0\\f0.txt"),
            qtEntry("A.LNK", "C:\\t\\2\\f2.txt"),          qtEntry("b.lnk", "C:\\t\\1\\f1.txt"),
            qtEntry("B_2.lnk", "C:\\t\\7\\f7.txt"),        qtEntry("z.Lnk", "C:\\t\\5\\f5.txt"),
            qtEntry(u8("あいう.lnk"), "C:\\t\\3\\f3.txt"), qtEntry(u8("カタ.lnk"), "C:\\t\\4\\f4.txt"),
        };

        h->listFolder("C:\\links");
        QVERIFY2(h->boxes.empty(), qPrintable(h->boxTexts().join('|')));
        QCOMPARE(h->entries(), expected);
        QCOMPARE(h->text(IDC_COUNT_LABEL), found(8));
        QCOMPARE(h->dlg->m_shortcutCount, 8);
        QCOMPARE(h->dlg->m_shortcutPaths.size(), size_t(8));

        // The stored paths keep the search's order; the list does not follow it.
        QStringList discovered;
        for (const auto& p : h->dlg->m_shortcutPaths)
            discovered << u8(std::string(p.get()).substr(std::string("C:\\links\\").size()));
        QStringList listed;
        for (const QString& e : h->entries())
            listed << e.section(u8(TestEntry_arrow), 0, 0);
        QVERIFY2(discovered != listed, "the search found the names in the list's order; the tie is not tested");
        QStringList sortedDiscovered = discovered, sortedListed = listed;
        sortedDiscovered.sort();
        sortedListed.sort();
        QCOMPARE(sortedDiscovered, sortedListed);

        // 1009 is ticked: the first entry is selected and its folder fills both fields.
        QCOMPARE(h->list()->curSel(), 0);
        const QString firstFolder = expected[0].section(u8(TestEntry_arrow), 1).section('\\', 0, -2);
        QCOMPARE(h->text(IDC_BEFORE_EDIT), firstFolder);
        QCOMPARE(h->text(IDC_AFTER_EDIT), firstFolder);
        QCOMPARE(h->focusId(), IDC_AFTER_EDIT);
        QCOMPARE(h->edit(IDC_AFTER_EDIT)->selectedText(), firstFolder);
        QCOMPARE(h->host->getDefId(), IDOK);

        for (int row = h->list()->count() - 1; row >= 0; --row) {
            h->clickRow(row);
            const QString target = h->entries()[row].section(u8(TestEntry_arrow), 1);
            const QString folder = target.section('\\', 0, -2);
            QCOMPARE(h->list()->curSel(), row);
            QCOMPARE(h->text(IDC_BEFORE_EDIT), folder);
            QCOMPARE(h->text(IDC_AFTER_EDIT), folder);
        }
        QVERIFY(h->boxes.empty());
    }

    // A single-selection list keeps its selection: neither a click below the entries nor a
    // Ctrl+click (or Ctrl+Space) on the selected entry takes it away and empties the before field.
    void theSelectionCannotBeClearedByTheUser()
    {
        QVERIFY(!h->services->link("links/a.lnk", "C:\\old\\a.txt").empty());
        QVERIFY(!h->services->link("links/b.lnk", "C:\\old\\b\\b.txt").empty());
        h->listFolder("C:\\links");
        h->type(IDC_AFTER_EDIT, "C:\\new");
        QVERIFY(h->ctl(IDOK)->isEnabled());
        QWidget* view = h->list()->viewport();
        const QPoint below(10, h->list()->entryRect(1).bottom() + 20);
        QVERIFY(below.y() < view->height());
        const QPoint onSelected = h->list()->entryRect(0).center();
        QTest::mouseClick(view, Qt::LeftButton, {}, below);
        QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, onSelected);
        h->list()->setFocus();
        QTest::keyClick(h->list(), Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(h->list()->curSel(), 0);
        QCOMPARE(h->text(IDC_BEFORE_EDIT), QStringLiteral("C:\\old"));
        QVERIFY(h->ctl(IDOK)->isEnabled());
        h->clickRow(1); // another entry is still taken as usual
        QCOMPARE(h->list()->curSel(), 1);
        QCOMPARE(h->text(IDC_BEFORE_EDIT), QStringLiteral("C:\\old\\b"));
    }

    void aShortcutThatCannotBeOpenedIsNamedAndTheListingGoesOn_data()
    {
        QTest::addColumn<bool>("folderNamedLnk");
        QTest::newRow("file x.lnk that is no shortcut") << false;
        QTest::newRow("subfolder old.lnk in a flat listing") << true;
    }
    void aShortcutThatCannotBeOpenedIsNamedAndTheListingGoesOn()
    {
        QFETCH(bool, folderNamedLnk);
        QVERIFY(!h->services->link("good/g.lnk", "C:\\old\\g.txt").empty());
        for (const char* name : {"bad/a1.lnk", "bad/a2.lnk", "bad/a3.lnk"})
            QVERIFY(!h->services->link(name, "C:\\old\\a.txt").empty());
        const char* badName = folderNamedLnk ? "old.lnk" : "x.lnk";
        if (folderNamedLnk)
            QVERIFY(!h->services->link("bad/old.lnk/inside.lnk", "C:\\old\\in.txt").empty());
        else
            h->services->drive.file("bad/x.lnk", "no shortcut at all");

        h->listFolder("C:\\good");
        QCOMPARE(h->text(IDC_COUNT_LABEL), found(1));
        h->listFolder("C:\\bad");
        QCOMPARE(h->boxes.size(), size_t(1));
        QCOMPARE(h->boxes[0].box.text, u8(std::string("C:\\bad\\") + badName + " が開けません"));
        QCOMPARE(h->boxes[0].box.caption, QStringLiteral("pathmend"));
        // Every other shortcut is listed, whatever the folder's order put before the bad one,
        // each tied to its own shortcut; the count is theirs, and the listing ends as usual.
        QCOMPARE(h->list()->count(), 3);
        QCOMPARE(h->boxes[0].entries.size(), 3);
        QCOMPARE(h->dlg->m_shortcutCount, 3);
        QCOMPARE(h->dlg->m_shortcutPaths.size(), size_t(3));
        QCOMPARE(h->text(IDC_COUNT_LABEL), found(3));
        QCOMPARE(h->list()->curSel(), 0);
        QCOMPARE(h->text(IDC_BEFORE_EDIT), QStringLiteral("C:\\old"));
        for (const QString& e : h->entries())
            QCOMPARE(e.section(u8(TestEntry_arrow), 1), QStringLiteral("C:\\old\\a.txt"));

        // The next listing starts from an empty list and works; a subtree listing walks into a
        // folder named old.lnk and takes no folder as a candidate.
        h->boxes.clear();
        h->listFolder("C:\\good");
        QVERIFY(h->boxes.empty());
        QCOMPARE(h->entries(), QStringList{qtEntry("g.lnk", "C:\\old\\g.txt")});
        QCOMPARE(h->dlg->m_shortcutPaths.size(), size_t(1));
        if (folderNamedLnk) {
            h->type(IDC_FOLDER_EDIT, "C:\\bad");
            h->click(IDC_SUBFOLDERS_CHECK);
            QVERIFY2(h->boxes.empty(), qPrintable(h->boxTexts().join('|')));
            QCOMPARE(h->dlg->m_shortcutCount, 4);
            QVERIFY(h->entries().contains(qtEntry("old.lnk\\inside.lnk", "C:\\old\\in.txt")));
        }
    }

    void aLongListingPaintsItsRunningCountAndServesNoInput_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::newRow("to its end") << 0;
        QTest::newRow("with a shortcut that cannot be opened") << 70;
    }
    // 80 shortcuts read at 5 ms each: the listing runs some 400 ms, four periods of its count, and
    // each period paints the new count. A key typed during it must wait for its end, or a
    // handler would run inside the listing.
    void aLongListingPaintsItsRunningCountAndServesNoInput()
    {
        QFETCH(int, failAt);
        QVERIFY(!h->services->link("few/one.lnk", "C:\\old\\one.txt").empty());
        for (int i = 0; i < 80; ++i)
            QVERIFY(!h->services->link("many/s" + std::to_string(i) + ".lnk", "C:\\old\\f.txt").empty());
        h->listFolder("C:\\few");
        QCOMPARE(h->text(IDC_COUNT_LABEL), found(1));

        SlowLinkService slow(PosixShellLink_service(), std::chrono::milliseconds(5));
        slow.failAt = failAt;
        QLineEdit* folder = h->edit(IDC_FOLDER_EDIT);
        h->type(IDC_FOLDER_EDIT, "C:\\many");
        QString typedDuring;
        slow.onLoad = [&] {
            if (slow.loads == 1)
                QCoreApplication::postEvent(folder, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
            else if (folder->text() != u8("C:\\many"))
                typedDuring = folder->text();
        };
        PaintedTexts paints(qobject_cast<QLabel*>(h->ctl(IDC_COUNT_LABEL)));
        WinX_setShellLinkService(&slow);
        QTest::keyClick(folder, Qt::Key_Return);
        WinX_setShellLinkService(PosixShellLink_service());
        const QStringList during = paints.texts;

        QVERIFY2(typedDuring.isEmpty(), qPrintable(typedDuring));
        QVERIFY2(during.size() >= 2, qPrintable(during.join('|')));
        int last = 0;
        for (const QString& t : during) {
            const int n = t.section(u8("個"), 0, 0).toInt();
            QVERIFY2(t == found(n) && n > last && n < slow.loads, qPrintable(during.join('|')));
            last = n;
        }
        const int listed = failAt ? 79 : 80;
        QCOMPARE(h->dlg->m_shortcutCount, listed);
        QCOMPARE(h->list()->count(), listed);
        if (failAt) {
            QCOMPARE(h->boxes.size(), size_t(1));
            QVERIFY(h->boxes[0].box.text.endsWith(u8(" が開けません")));
            QCOMPARE(h->boxes[0].entries.size(), listed);
        } else {
            QVERIFY2(h->boxes.empty(), qPrintable(h->boxTexts().join('|')));
        }
        QCOMPARE(h->text(IDC_COUNT_LABEL), found(listed));
        QCoreApplication::processEvents(); // the key typed during the listing arrives now
        QCOMPARE(folder->text(), u8("C:\\manyx"));
    }

    void aPathTooLongToOpenIsNamedWholeAndTheListingGoesOn_data()
    {
        QTest::addColumn<bool>("subtree");
        QTest::newRow("flat") << false;
        QTest::newRow("with subfolders") << true;
    }
    // C:\links\ and a name of 251 bytes make 260: no Windows call opens it, and cut to 259
    // bytes it would name the extensionless file beside it.
    void aPathTooLongToOpenIsNamedWholeAndTheListingGoesOn()
    {
        QFETCH(bool, subtree);
        const std::string longName = std::string(247, 'o') + ".lnk", cut = std::string(247, 'o') + ".ln";
        for (const std::string& name : {std::string("a.lnk"), longName, std::string("z.lnk"), cut})
            QVERIFY(!h->services->link("links/" + name, "C:\\old\\" + name.substr(0, 1) + ".txt").empty());
        if (subtree) {
            h->click(IDC_SUBFOLDERS_CHECK); // lists the folder field's instruction text at once
            h->boxes.clear();
        }
        h->listFolder("C:\\links");
        QCOMPARE(h->boxTexts(), QStringList{u8("C:\\links\\" + longName + " が開けません")});
        QCOMPARE(h->entries(), (QStringList{qtEntry("a.lnk", "C:\\old\\a.txt"), qtEntry("z.lnk", "C:\\old\\z.txt")}));
        QCOMPARE(h->dlg->m_shortcutCount, 2);
        QCOMPARE(h->text(IDC_COUNT_LABEL), found(2));
    }

};

QTEST_MAIN(ListingQtTest)
#include "listing_qt_test.moc"
