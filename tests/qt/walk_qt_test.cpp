// Subtree listings that the dialog's fixed walk cannot hold, through the real dialog (offscreen
// widgets) on a temporary drive: a branch of more than 3000 entries, a 50th level and a folder
// that leads back into its own branch each stop the listing with a message naming the folder
// and the reason, the count stays true and the dialog goes on; a shortcut that cannot be opened
// found before the limit stops it first. A tree the size of a large
// desktop (5,000 folders at its top, 100,000 shortcuts below) stops the dialog the same way,
// while pathmend-cli lists every shortcut in it.
#include "MainDialogHarness.h"

#include <dirent.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {
QString found(int n) { return u8("%1個のショートカットが見つかりました。").arg(n); }

// Lines pathmend-cli prints for a listing, and its exit status.
std::pair<long, int> cliListLines(const std::string& folder)
{
    const std::string cmd = std::string("'") + PATHMEND_CLI + "' list --subfolders '" + folder + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    long lines = 0;
    char buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        for (size_t i = 0; i < n; ++i)
            lines += buf[i] == '\n';
    const int status = pclose(p);
    return {lines, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}
// The names of folder's entries that the platform reads before `name`, in its own order (the
// walk follows it, files and folders interleaved).
QStringList namesReadBefore(const std::filesystem::path& folder, const std::string& name)
{
    QStringList before;
    DIR* d = opendir(folder.c_str());
    while (dirent* e = readdir(d)) {
        if (e->d_name == name)
            break;
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            before << QString::fromUtf8(e->d_name);
    }
    closedir(d);
    return before;
}
} // namespace

class WalkQtTest : public QObject {
    Q_OBJECT
    std::unique_ptr<MainDialogHarness> h;

    // The dialog goes on: another folder lists as usual.
    void listsNormallyAfterwards()
    {
        QVERIFY(!h->services->link("ok/o.lnk", "C:\\old\\o.txt").empty());
        h->boxes.clear();
        h->listFolder("C:\\ok");
        QVERIFY2(h->boxes.empty(), qPrintable(h->boxTexts().join('|')));
        QCOMPARE(h->entries(), QStringList{qtEntry("o.lnk", "C:\\old\\o.txt")});
        QCOMPARE(h->text(IDC_COUNT_LABEL), found(1));
        QCOMPARE(h->text(IDC_AFTER_EDIT), QStringLiteral("C:\\old"));
    }

private slots:
    void init()
    {
        h = std::make_unique<MainDialogHarness>();
        QVERIFY(h->open());
        h->click(IDC_SUBFOLDERS_CHECK);
        h->boxes.clear();
    }
    void cleanup() { h.reset(); }

    void aTreeBeyondTheWalksLimitsStopsWithTheFolderAndTheReason_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("message");
        QString deep = "C:\\t";
        for (int i = 0; i < 50; ++i)
            deep += "\\d";
        QTest::newRow("3000 entries on one branch")
            << "wide" << u8("C:\\t\\b でサブフォルダの一覧を打ち切りました。一つの枝のファイルとフォルダが 3000 個を超えています。");
        QTest::newRow("a 50th level")
            << "deep" << deep + u8(" でサブフォルダの一覧を打ち切りました。フォルダの階層が 49 段を超えています。");
        QTest::newRow("a folder leading back")
            << "loop" << u8("C:\\t\\b\\back でサブフォルダの一覧を打ち切りました。このフォルダは上のフォルダへ戻るループになっています。");
    }
    void aTreeBeyondTheWalksLimitsStopsWithTheFolderAndTheReason()
    {
        QFETCH(QString, tree);
        QFETCH(QString, message);
        h->services->folder("t");
        if (tree == "wide") {
            for (int i = 0; i < 2999; ++i)
                h->services->drive.file("t/b/" + std::to_string(i));
        } else if (tree == "deep") {
            std::string rel = "t";
            for (int i = 0; i < 50; ++i)
                rel += "/d";
            h->services->folder(rel);
        } else {
            h->services->folder("t/b");
            std::filesystem::create_directory_symlink(h->services->drive.c / "t", h->services->drive.c / "t/b/back");
        }
        // Shortcuts beside the branch until the platform reads one of them before the branch,
        // so that the walk has found something when it stops.
        const std::string branch = tree == "deep" ? "d" : "b";
        QStringList first;
        for (int i = 0; first.isEmpty() && i < 64; ++i) {
            const std::string name = "s" + std::to_string(i) + ".lnk";
            QVERIFY(!h->services->link("t/" + name, "C:\\old\\" + name + ".txt").empty());
            first = namesReadBefore(h->services->drive.c / "t", branch);
        }
        QVERIFY(!first.isEmpty());
        QStringList expected;
        for (const QString& name : first)
            expected << qtEntry(name, "C:\\old\\" + name + ".txt");
        expected.sort();
        h->type(IDC_BEFORE_EDIT, "kept");
        h->listFolder("C:\\t");
        QCOMPARE(h->boxTexts(), QStringList{message});
        QCOMPARE(h->boxes[0].box.caption, QStringLiteral("pathmend"));
        // What the walk found before it stopped stays listed and counted; nothing is selected.
        QStringList listed = h->entries();
        listed.sort();
        QCOMPARE(listed, expected);
        QCOMPARE(h->dlg->m_shortcutCount, int(expected.size()));
        QCOMPARE(h->text(IDC_COUNT_LABEL), found(int(expected.size())));
        QCOMPARE(h->text(IDC_BEFORE_EDIT), QStringLiteral("kept"));
        listsNormallyAfterwards();
    }

    // The walk runs ahead of the loads: a shortcut that cannot be opened among those it found
    // before a limit is named too, after the limit, and the others it found are listed.
    void aShortcutThatCannotBeOpenedBeforeALimitIsNamedAfterTheLimit()
    {
        h->services->folder("t");
        for (int i = 0; i < 2999; ++i)
            h->services->drive.file("t/b/" + std::to_string(i));
        QStringList first;
        for (int i = 0; first.size() < 2 && i < 512; ++i) {
            const std::string name = "s" + std::to_string(i) + ".lnk";
            QVERIFY(!h->services->link("t/" + name, "C:\\old\\" + name + ".txt").empty());
            first = namesReadBefore(h->services->drive.c / "t", "b");
        }
        QVERIFY(first.size() >= 2);
        const QString bad = first.last();
        std::ofstream(h->services->drive.c / "t" / bad.toStdString()) << "no shortcut";
        QStringList expected;
        for (const QString& name : first.mid(0, first.size() - 1))
            expected << qtEntry(name, "C:\\old\\" + name + ".txt");
        expected.sort();
        h->listFolder("C:\\t");
        QCOMPARE(h->boxTexts(),
                 (QStringList{u8("C:\\t\\b でサブフォルダの一覧を打ち切りました。一つの枝のファイルとフォルダが 3000 個を超えています。"),
                              "C:\\t\\" + bad + u8(" が開けません")}));
        QStringList listed = h->entries();
        listed.sort();
        QCOMPARE(listed, expected);
        listsNormallyAfterwards();
    }

    // A shortcut whose name no Windows path can hold is not passed over in silence: the listing
    // goes on with the others and then names it, with the reason, as one it could not open.
    void aNameNoWindowsPathHoldsIsNamedWhenTheListingEnds()
    {
        QVERIFY(!h->services->link("t/ok.lnk", "C:\\old\\ok.txt").empty());
        h->services->folder("t/sub");
        std::filesystem::copy_file(h->services->drive.c / "t/ok.lnk", h->services->drive.c / "t/sub/a\\b.lnk",
                                   std::filesystem::copy_options::none);
        h->listFolder("C:\\t");
        QCOMPARE(h->entries(), QStringList{qtEntry("ok.lnk", "C:\\old\\ok.txt")});
        QCOMPARE(h->boxTexts(), QStringList{u8("C:\\t\\sub\\a\\b.lnk が開けません (name Windows forbids)")});
        QCOMPARE(h->text(IDC_COUNT_LABEL), found(1));
        listsNormallyAfterwards();
    }

    // 5,000 folders of 20 shortcuts each; the 20 of a folder are hard links of one image, so
    // the tree costs little room.
    void aLargeDesktopStopsTheDialogAndTheCliListsItWhole()
    {
        const auto top = h->services->folder("desk");
        for (int f = 0; f < 5000; ++f) {
            const std::string rel = "desk/f" + std::to_string(f);
            const auto first = h->services->link(rel + "/s0.lnk", "C:\\old\\" + std::to_string(f) + ".txt");
            QVERIFY(!first.empty());
            for (int s = 1; s < 20; ++s)
                std::filesystem::create_hard_link(first, first.parent_path() / ("s" + std::to_string(s) + ".lnk"));
        }
        h->listFolder("C:\\desk");
        QCOMPARE(h->boxTexts(), QStringList{u8("C:\\desk でサブフォルダの一覧を打ち切りました。一つの枝のファイルとフォルダが 3000 個を超えています。")});
        QCOMPARE(h->list()->count(), 0);
        QCOMPARE(h->text(IDC_COUNT_LABEL), found(0));
        listsNormallyAfterwards();

        const auto [lines, status] = cliListLines("C:\\desk");
        QCOMPARE(lines, 100000L);
        QCOMPARE(status, 0);
    }
};

QTEST_MAIN(WalkQtTest)
#include "walk_qt_test.moc"
