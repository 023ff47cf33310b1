// The batch retarget through the real dialog (offscreen widgets) on a temporary drive: what is
// changed, missing and unopenable, the three messages in their order with the list rebuilt
// before the first, the equal-texts refusal, and the rules for which new targets count as
// existing. Shortcuts are made by our own writer and read back from disk afterwards.
#include "MainDialogHarness.h"

#include <sys/stat.h>

namespace {
QString entry(const QString& rel, const QString& target) { return rel + u8(" → ") + target; }

std::string targetOf(const char* shortcut)
{
    char target[WinX_PathCapacity] = "";
    int code = 0;
    TryStack_guardCatch(&Errors_tryStack, "retarget_qt_test", __LINE__, [&] { WinX_readShortcutTarget(shortcut, target); },
                        [&](Errors_Msg& m) { code = m.code; });
    return code ? "error " + std::to_string(code) : std::string(target);
}
} // namespace

class RetargetQtTest : public QObject {
    Q_OBJECT
    std::unique_ptr<MainDialogHarness> h;

    void fix(const QString& before, const QString& after)
    {
        h->type(IDC_BEFORE_EDIT, before);
        h->type(IDC_AFTER_EDIT, after);
        QVERIFY(h->ctl(IDOK)->isEnabled());
        h->boxes.clear();
        h->click(IDOK);
        QVERIFY(h->win->isVisible());
    }

private slots:
    void init()
    {
        h = std::make_unique<MainDialogHarness>();
        QVERIFY(h->open());
    }
    void cleanup() { h.reset(); }

    void countsChangedMissingAndUnopenableInThreeMessages()
    {
        auto& s = *h->services;
        s.drive.file("new/app/a.txt");
        s.drive.file("new/app/r.txt");
        QVERIFY(!s.link("links/a.lnk", "C:\\old\\app\\a.txt").empty());
        QVERIFY(!s.link("links/gone1.lnk", "C:\\old\\gone1.txt").empty());
        QVERIFY(!s.link("links/gone2.lnk", "C:\\old\\gone2.txt").empty());
        QVERIFY(!s.link("links/other.lnk", "C:\\else\\o.txt").empty());
        const auto ro = s.link("links/ro.lnk", "C:\\old\\app\\r.txt");
        QVERIFY(!ro.empty());
        QCOMPARE(chmod(ro.c_str(), 0444), 0);
        const std::string roBytes = slurp(ro);

        h->listFolder("C:\\links");
        QCOMPARE(h->dlg->m_shortcutCount, 5);
        // The missing message names the last missing one in the order of discovery.
        std::string lastMissing;
        for (const auto& p : h->dlg->m_shortcutPaths)
            if (std::string(p.get()).find("gone") != std::string::npos)
                lastMissing = p.get();
        fix("C:\\old", "C:\\new");

        QCOMPARE(h->boxTexts(), (QStringList{
                                    u8("1 個のショートカットを変更しました。"),
                                    u8("2 個のショートカットはリンク先が見つからないために変更しませんでした。\r\n") + u8(lastMissing) + u8(" など"),
                                    u8("1 個のショートカットは共有違反により変更できませんでした。\r\nC:\\links\\ro.lnk が開けません"),
                                }));
        for (const BoxSnapshot& b : h->boxes) {
            QCOMPARE(b.box.caption, QStringLiteral("Pathmender"));
            QCOMPARE(b.box.style, 0u);
        }
        // The list was rebuilt before the first box, with the new target showing.
        const QStringList& atFirst = h->boxes[0].entries;
        QVERIFY2(atFirst.contains(entry("a.lnk", "C:\\new\\app\\a.txt")), qPrintable(atFirst.join('|')));
        QVERIFY(atFirst.contains(entry("ro.lnk", "C:\\old\\app\\r.txt")));
        QVERIFY(atFirst.contains(entry("gone1.lnk", "C:\\old\\gone1.txt")));
        QCOMPARE(atFirst.size(), 5);
        QCOMPARE(h->boxes[0].before, QStringLiteral("C:\\new\\app")); // first entry a.lnk, selected again
        QCOMPARE(h->boxes[0].after, QStringLiteral("C:\\new\\app"));

        QCOMPARE(targetOf("C:\\links\\a.lnk"), std::string("C:\\new\\app\\a.txt"));
        QCOMPARE(targetOf("C:\\links\\gone1.lnk"), std::string("C:\\old\\gone1.txt"));
        QCOMPARE(targetOf("C:\\links\\other.lnk"), std::string("C:\\else\\o.txt"));
        QVERIFY(slurp(ro) == roBytes);
    }

    // The unopenable text holds 255 bytes: a longer message is cut there, but never inside a
    // character (which would leave the box with a broken one).
    void aLongUnopenableTextIsCutBetweenCharacters()
    {
        auto& s = *h->services;
        s.drive.file("new/r.txt");
        std::string dir;
        for (int i = 0; i < 78; ++i)
            dir += "あ"; // 3 bytes each
        const auto ro = s.link("links/" + dir + "/x.lnk", "C:\\old\\r.txt");
        QVERIFY(!ro.empty());
        QCOMPARE(chmod(ro.c_str(), 0444), 0);
        h->click(IDC_SUBFOLDERS_CHECK);
        h->listFolder("C:\\links");
        QCOMPARE(h->dlg->m_shortcutCount, 1);
        fix("C:\\old", "C:\\new");
        // 249 bytes of path, a space and が make 253; 開 would end at 256.
        const QString path = u8("C:\\links\\" + dir + "\\x.lnk");
        QCOMPARE(h->boxTexts().value(1), u8("1 個のショートカットは共有違反により変更できませんでした。\r\n") + path + u8(" が"));
    }

    void nothingChangedShowsThatFirstAndKeepsTheList()
    {
        QVERIFY(!h->services->link("links/gone.lnk", "C:\\old\\gone.txt").empty());
        QVERIFY(!h->services->link("links/k.lnk", "C:\\keep\\k.txt").empty());
        h->listFolder("C:\\links");
        const QStringList listed = h->entries();
        const char* stored = h->dlg->m_shortcutPaths[0].get();
        fix("C:\\old", "C:\\new");
        QCOMPARE(h->boxTexts(), (QStringList{u8("変更するショートカットは、ありませんでした。"),
                                             u8("1 個のショートカットはリンク先が見つからないために変更しませんでした。\r\nC:\\links\\gone.lnk など")}));
        QCOMPARE(h->entries(), listed);
        QCOMPARE(h->dlg->m_shortcutPaths[0].get(), stored); // not listed again
        QCOMPARE(h->text(IDC_BEFORE_EDIT), QStringLiteral("C:\\old"));
        QCOMPARE(h->text(IDC_AFTER_EDIT), QStringLiteral("C:\\new"));
    }

    void equalTextsAreRefusedAndNothingIsRead()
    {
        const auto link = h->services->link("links/a.lnk", "C:\\old\\a.txt");
        h->listFolder("C:\\links");
        std::filesystem::remove(link); // were it read, it would count as unopenable
        fix("C:\\old", "C:\\old");
        QCOMPARE(h->boxes.size(), size_t(1));
        QCOMPARE(h->boxes[0].box.text, u8("変更前と変更後が同じです。"));
        QCOMPARE(h->boxes[0].box.caption, u8("エラー"));
        QCOMPARE(h->boxes[0].box.style, 0u);
        QCOMPARE(h->dlg->m_shortcutCount, 1); // not listed again
    }

    // One shortcut, one fix: which new targets exist, and what the shortcut then points to.
    void newTargetRules_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("made"); // a file or folder (trailing \) made before the fix
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("result"); // the target afterwards
        QTest::addColumn<int>("changed");
        QTest::addColumn<int>("missing");
        QTest::newRow("parent step counts as missing although it exists")
            << "C:\\old\\a.txt" << "C:\\new\\a.txt" << "C:\\old" << "C:\\new\\..\\new" << "C:\\old\\a.txt" << 0 << 1;
        QTest::newRow("name with two dots counts as missing")
            << "C:\\old\\file..txt" << "C:\\new\\file..txt" << "C:\\old" << "C:\\new" << "C:\\old\\file..txt" << 0 << 1;
        QTest::newRow("case of before ignored, after's case written")
            << "C:\\Old\\a.txt" << "C:\\NEW\\a.txt" << "c:\\OLD" << "C:\\NEW" << "C:\\NEW\\a.txt" << 1 << 0;
        QTest::newRow("texts differing only in case are not equal")
            << "C:\\old\\a.txt" << "" << "C:\\old" << "C:\\OLD" << "C:\\OLD\\a.txt" << 1 << 0;
        QTest::newRow("before ends inside a folder name")
            << "C:\\Program Files\\x.exe" << "C:\\Other Program Files\\x.exe" << "C:\\Prog" << "C:\\Other Prog"
            << "C:\\Other Program Files\\x.exe" << 1 << 0;
        QTest::newRow("new target an existing folder")
            << "C:\\old\\dir" << "C:\\new\\dir\\" << "C:\\old" << "C:\\new" << "C:\\new\\dir" << 1 << 0;
        QTest::newRow("target not beginning with before counts nowhere")
            << "C:\\else\\a.txt" << "C:\\new\\a.txt" << "C:\\old" << "C:\\new" << "C:\\else\\a.txt" << 0 << 0;
    }
    void newTargetRules()
    {
        QFETCH(QString, target);
        QFETCH(QString, made);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, result);
        QFETCH(int, changed);
        QFETCH(int, missing);
        auto& s = *h->services;
        if (target.endsWith(u8("dir")))
            std::filesystem::create_directories(s.onDrive(target.toStdString()));
        QVERIFY(!s.link("links/one.lnk", target.toStdString()).empty());
        if (made.endsWith('\\'))
            std::filesystem::create_directories(s.onDrive(made.chopped(1).toStdString()));
        else if (!made.isEmpty())
            s.drive.file(s.onDrive(made.toStdString()).lexically_relative(s.drive.c).string());
        h->listFolder("C:\\links");
        QCOMPARE(h->dlg->m_shortcutCount, 1);
        fix(before, after);

        QStringList expected;
        if (changed)
            expected << u8("%1 個のショートカットを変更しました。").arg(changed);
        else
            expected << u8("変更するショートカットは、ありませんでした。");
        if (missing)
            expected << u8("%1 個のショートカットはリンク先が見つからないために変更しませんでした。\r\nC:\\links\\one.lnk など").arg(missing);
        QCOMPARE(h->boxTexts(), expected);
        QCOMPARE(u8(targetOf("C:\\links\\one.lnk")), result);
        QCOMPARE(h->entries(), QStringList{entry("one.lnk", result)});
    }

    void aFolderFieldEditedToNoFolderReportsThatBeforeTheChange()
    {
        h->services->drive.file("new/a.txt");
        QVERIFY(!h->services->link("links/a.lnk", "C:\\old\\a.txt").empty());
        h->listFolder("C:\\links");
        h->type(IDC_FOLDER_EDIT, "C:\\nowhere");
        fix("C:\\old", "C:\\new");
        QCOMPARE(h->boxTexts(), (QStringList{u8("指定のフォルダが見つかりません。"), u8("1 個のショートカットを変更しました。")}));
        QCOMPARE(h->list()->count(), 0);
        QCOMPARE(h->dlg->m_shortcutCount, 0);
        QCOMPARE(targetOf("C:\\links\\a.lnk"), std::string("C:\\new\\a.txt"));
    }
};

QTEST_MAIN(RetargetQtTest)
#include "retarget_qt_test.moc"
