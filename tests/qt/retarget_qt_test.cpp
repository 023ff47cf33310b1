// The batch retarget through the real dialog (offscreen widgets) on a temporary drive: the cut
// of a long unopenable text, and the rules for which new targets count as existing. Shortcuts
// are made by our own writer and read back from disk afterwards. The counts and messages of a
// fix, the equal-texts refusal and a fix after the folder field was edited are the dialog
// suite's (tests/dialog), run on every host.
#include "MainDialogHarness.h"

#include <sys/stat.h>

namespace {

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
        QCOMPARE(h->boxTexts().value(1),
                 u8("1 個のショートカットはアクセスが拒否されたために変更できませんでした。\r\n") + path + u8(" が"));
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
        QCOMPARE(h->entries(), QStringList{qtEntry("one.lnk", result)});
    }

};

QTEST_MAIN(RetargetQtTest)
#include "retarget_qt_test.moc"
