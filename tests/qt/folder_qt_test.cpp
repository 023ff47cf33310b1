// The folder commands through the real dialog (offscreen widgets) on a temporary drive: drops
// of files and folders as file URLs, the tree button on the documents folder with a confirmed
// and a cancelled choice, the Explorer button's command line and the host folder handed to the
// opener, and the API errors of the shell helpers with the host's message texts.
#include "MainDialogHarness.h"
#include "platform/qt/QtTranslations.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "platform/posix/PosixFs.h"

namespace {
// Builds the full Japanese message expected when a host path has no Windows form, with the path in
// front. The tests compare it with the whole box text, so a change of wording in the program has
// to be repeated here.
QString unusable(const QString& host)
{
    return host + u8(" は Windows のパスにできないため、使えません。どのドライブにも入っていないか、パスが 259 バイトを超えます。");
}

// The Qt shell platform with the command line it is handed recorded on the way through.
struct RecordingShell final : WinX_ShellPlatform {
    // Held by reference: the wrapped platform has to outlive this recorder.
    CQtShellPlatform& inner;
    // Parallel lists: each startExplorer call adds one entry to both, so the same index belongs to
    // the same call.
    std::vector<std::string> commandLines, folders;
    explicit RecordingShell(CQtShellPlatform& p) : inner(p) {}
    bool browseFolder(void* owner, const char* title, char* folder) override { return inner.browseFolder(owner, title, folder); }
    long personalFolder(char* buf, int cap) override { return inner.personalFolder(buf, cap); }
    const char* getEnv(const char* name) override { return inner.getEnv(name); }
    // Records before forwarding, so the call is kept whatever the wrapped platform returns. The
    // strings are copied, so the caller's buffers need not live on.
    int startExplorer(const char* commandLine, const char* folder) override
    {
        commandLines.push_back(commandLine);
        folders.push_back(folder);
        return inner.startExplorer(commandLine, folder);
    }
    void formatMessage(long status, char* buf, int cap) override { inner.formatMessage(status, buf, cap); }
};

// Outcome of a guarded call. A code of 0 with an empty body is what remains when the handler never
// ran.
struct Caught {
    int code = 0;
    std::string body;
};
// Runs f under a guard on the program's own error stack and copies the code and body out of the
// message inside the handler. A raised error thus becomes a value the test can compare, instead of
// leaving the test.
template <class F>
Caught caught(F f)
{
    Caught c;
    TryStack_guardCatch(&Errors_tryStack, "folder_qt_test", __LINE__, f, [&](Errors_Msg& m) {
        c.code = m.code;
        c.body = m.body;
    });
    return c;
}
} // namespace

// Qt Test runs the private slots as tests, with init before and cleanup after each data row, so
// every row gets a fresh dialog and drive. Slots ending in _data supply the rows for the test of
// the same name. The helpers urlOf and drop stand outside the slots section, or they would be run
// as tests too.
class FolderQtTest : public QObject {
    Q_OBJECT
    std::unique_ptr<MainDialogHarness> h;

    QUrl urlOf(const std::filesystem::path& host) { return QUrl::fromLocalFile(QString::fromStdString(host.string())); }
    // Plays a drag as two events, enter and then drop, sent straight to the dialog window.
    // sendEvent returns only after the event is handled, so the mime data can live on the stack. A
    // failed QVERIFY leaves this helper alone with the drop unsent; the calling test carries on.
    void drop(const QList<QUrl>& urls)
    {
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h->win, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h->win, &dropped);
    }

private slots:
    // Lays out the shortcuts that the expected counts rest on: "my links" holds one directly and
    // one more in "sub", "other" holds one, and the drive's top holds none. So "my links" lists 1
    // entry without subfolders and 2 with them.
    void init()
    {
        h = std::make_unique<MainDialogHarness>();
        QVERIFY(h->open());
        QVERIFY(!h->services->link("my links/a.lnk", "C:\\old\\a.txt").empty());
        QVERIFY(!h->services->link("my links/sub/b.lnk", "C:\\old\\b.txt").empty());
        QVERIFY(!h->services->link("other/o.lnk", "C:\\old\\o.txt").empty());
    }
    void cleanup() { h.reset(); }

    void aDroppedItemPutsItsFolderIntoTheFieldAndListsIt_data()
    {
        QTest::addColumn<QStringList>("items"); // host paths below c:, '/' separated
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("count");
        QTest::newRow("shortcut file") << QStringList{"my links/a.lnk"} << "C:\\my links" << 1;
        QTest::newRow("folder kept") << QStringList{"my links"} << "C:\\my links" << 1;
        // An empty item stands for the drive itself. Its count is 0 because the shortcuts all lie
        // in folders below it and subfolders are not searched here.
        QTest::newRow("drive top kept") << QStringList{""} << "C:\\" << 0;
        // The folder comes from the first item alone: "other/o.lnk" gives C:\other with its one
        // shortcut, and the two items from "my links" add nothing.
        QTest::newRow("three items, the first one's folder")
            << QStringList{"other/o.lnk", "my links/a.lnk", "my links"} << "C:\\other" << 1;
    }
    void aDroppedItemPutsItsFolderIntoTheFieldAndListsIt()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, field);
        QFETCH(int, count);
        QList<QUrl> urls;
        // The drive path is used as it is for an empty item, since joining an empty name would
        // append a trailing separator and so send a different URL.
        for (const QString& item : items)
            urls << urlOf(item.isEmpty() ? h->services->drive.c : h->services->drive.c / item.toStdString());
        // Guards the test's own input: a first item with a blank must really travel as %20, so
        // that the dialog has to decode it. Items without a blank pass through the second
        // condition.
        QVERIFY(urls[0].toEncoded().contains("%20") || !items[0].contains(' ')); // sent percent-encoded
        drop(urls);
        QCOMPARE(h->text(IDC_FOLDER_EDIT), field);
        QVERIFY2(h->boxes.empty(), qPrintable(h->boxTexts().join('|')));
        QCOMPARE(h->dlg->m_folderPath, field.toStdString());
        QCOMPARE(h->dlg->m_shortcutCount, count);
        // An empty result still puts one line in the list, the notice, so the list has one entry
        // while m_shortcutCount is 0.
        if (count == 0)
            QCOMPARE(h->entries(), QStringList{u8("ショートカットは見つかりません")});
    }

    // `pathmend FOLDER`: the folder as typed (here the host's path), listed as the dialog opens,
    // its first entry selected and the focus in the after field.
    void aStartFolderIsListedWhenTheDialogOpens()
    {
        // init has already opened a dialog without a start folder. Its window is destroyed first
        // and the object released after it, then the harness opens a new one with the folder.
        h->host->destroy();
        h->dlg.reset();
        QVERIFY(h->open((h->services->drive.c / "my links").string()));
        QCOMPARE(h->text(IDC_FOLDER_EDIT), u8("C:\\my links"));
        QCOMPARE(h->entries(), QStringList{qtEntry("a.lnk", "C:\\old\\a.txt")});
        QCOMPARE(h->text(IDC_COUNT_LABEL), u8("1個のショートカットが見つかりました。"));
        // The before field takes the folder of the selected entry's target: C:\old\a.txt gives
        // C:\old.
        QCOMPARE(h->text(IDC_BEFORE_EDIT), u8("C:\\old"));
        QCOMPARE(h->focusId(), IDC_AFTER_EDIT);
        QVERIFY(h->boxes.empty());
    }

    void aDropFollowsTheCheckBoxes()
    {
        h->click(IDC_UPDATE_ON_LIST_CHECK); // not ticked: nothing selected after the listing
        // With subfolders ticked, the drop of a.lnk lists its whole folder tree, and the deeper
        // shortcut shows its path relative to that folder, sub\b.lnk.
        h->click(IDC_SUBFOLDERS_CHECK);
        h->boxes.clear();
        drop({urlOf(h->services->drive.c / "my links" / "a.lnk")});
        QCOMPARE(h->entries(),
                 (QStringList{qtEntry("a.lnk", "C:\\old\\a.txt"), qtEntry("sub\\b.lnk", "C:\\old\\b.txt")}));
        QCOMPARE(h->list()->curSel(), -1);
        QCOMPARE(h->text(IDC_BEFORE_EDIT), QString());
    }

    void theTreeButtonOpensOnTheDocumentsFolderAndListsTheChoice()
    {
        const auto docs = h->services->drive.c / "Documents";
        h->services->documents(docs, true);
        std::vector<std::string> titles, starts;
        // The hook answers in place of the folder chooser. It receives the title and the start
        // folder and returns the choice, both as host paths; an empty string means cancelled. It
        // captures locals by reference, so it must not be called once this test has returned.
        CQtShellPlatform::browseHook = [&](const std::string& title, const std::string& start) {
            titles.push_back(title);
            starts.push_back(start);
            return (h->services->drive.c / "my links").string();
        };
        h->listFolder("C:\\other"); // the field names another folder; the browser ignores it
        h->boxes.clear();
        h->click(IDC_TREE_BUTTON);
        QCOMPARE(titles, std::vector<std::string>{"ショートカットが入っているフォルダ"});
        // The chooser starts from the host path of the documents folder, not from its Windows form
        // or from C:\other in the field.
        QCOMPARE(starts, std::vector<std::string>{docs.string()});
        QCOMPARE(h->text(IDC_FOLDER_EDIT), QStringLiteral("C:\\my links"));
        QCOMPARE(h->entries(), QStringList{qtEntry("a.lnk", "C:\\old\\a.txt")});
        QCOMPARE(h->text(IDC_AFTER_EDIT), QStringLiteral("C:\\old"));
        QVERIFY(h->boxes.empty());

        // Confirmed without moving the selection: the documents folder itself.
        CQtShellPlatform::browseHook = [&](const std::string&, const std::string& start) { return start; };
        h->click(IDC_TREE_BUTTON);
        QCOMPARE(h->text(IDC_FOLDER_EDIT), QStringLiteral("C:\\Documents"));
        QCOMPARE(h->entries(), QStringList{u8("ショートカットは見つかりません")});
    }

    void aCancelledBrowseChangesNothing()
    {
        h->services->documents(h->services->drive.c / "Documents", true);
        // Counts the calls, because a button that did nothing at all would also leave everything
        // unchanged.
        int asked = 0;
        CQtShellPlatform::browseHook = [&](const std::string&, const std::string&) {
            ++asked;
            return std::string();
        };
        h->listFolder("C:\\other");
        h->boxes.clear();
        const QStringList listed = h->entries();
        const char* stored = h->dlg->m_shortcutPaths[0].get();
        h->click(IDC_TREE_BUTTON);
        QCOMPARE(asked, 1);
        QCOMPARE(h->text(IDC_FOLDER_EDIT), QStringLiteral("C:\\other"));
        QCOMPARE(h->entries(), listed);
        QCOMPARE(h->dlg->m_shortcutPaths.size(), size_t(1));
        QCOMPARE(h->dlg->m_shortcutPaths[0].get(), stored);
        QVERIFY(h->boxes.empty());
    }

    void explorerOpensOnTheFolderOrItsDefaultLocation_data()
    {
        QTest::addColumn<bool>("realFolder");
        QTest::newRow("a real folder") << true;
        QTest::newRow("the instruction text") << false;
    }
    void explorerOpensOnTheFolderOrItsDefaultLocation()
    {
        QFETCH(bool, realFolder);
        RecordingShell shell(h->services->shell);
        // The recorder is a local installed as the global platform, so the harness's shell has to
        // be put back before this function ends. That happens right after the click, ahead of the
        // comparisons, since a failed QCOMPARE returns at once.
        WinX_setShellPlatform(&shell);
        // Fixes the start of the expected command line, C:\windows\explorer.exe, whatever
        // environment the test runs in.
        setenv("windir", "C:\\windows", 1);
        std::vector<std::string> opened;
        CQtShellPlatform::openHook = [&](const std::string& host) { opened.push_back(host); };
        // Typed in another case than on disk. The command line must keep the typed form, while the
        // opener must get the folder's real name, "my links".
        if (realFolder)
            h->type(IDC_FOLDER_EDIT, "c:\\MY LINKS");
        const QString field = h->text(IDC_FOLDER_EDIT);
        h->click(IDC_EXPLORER_BUTTON);
        unsetenv("windir");
        WinX_setShellPlatform(&h->services->shell);

        // The instruction text is not a folder, so it reaches the shell as an empty string: the
        // command line ends in /e,"" and the home folder is opened.
        const std::string folder = realFolder ? "c:\\MY LINKS" : "";
        QCOMPARE(shell.folders, std::vector<std::string>{folder});
        QCOMPARE(shell.commandLines, std::vector<std::string>{"C:\\windows\\explorer.exe /e,\"" + folder + "\""});
        const std::string host = realFolder ? (h->services->drive.c / "my links").string() : QDir::homePath().toStdString();
        QCOMPARE(opened, std::vector<std::string>{host});
        QCOMPARE(h->text(IDC_FOLDER_EDIT), field);
        // Opening Explorer does not list the folder, even when the field names a real one.
        QCOMPARE(h->list()->count(), 0);
        QVERIFY(h->boxes.empty());
    }

    // Without any opener on PATH (no xdg-open), Qt finds no launcher and the user is told.
    void explorerWithoutAnOpenerSaysSoInABox()
    {
        const QByteArray path = qgetenv("PATH");
        // PATH points only at a folder meant to hold no programs. The old value returns directly
        // after the click, before any check can leave the function.
        qputenv("PATH", QByteArray((h->services->drive.root / "no-programs").c_str()));
        h->type(IDC_FOLDER_EDIT, "C:\\my links");
        h->click(IDC_EXPLORER_BUTTON);
        qputenv("PATH", path);
        QCOMPARE(h->boxes.size(), size_t(1));
        const BoxRecord& box = h->boxes[0].box;
        // Only the start and the end of the text are pinned: the sentence comes first and the
        // folder's host path last.
        QVERIFY2(box.text.startsWith(u8("フォルダを開くファイル マネージャを起動できませんでした。")), qPrintable(box.text));
        QVERIFY2(box.text.endsWith(QString::fromStdString((h->services->drive.c / "my links").string())), qPrintable(box.text));
        QCOMPARE(box.caption, QString::fromUtf8(AfxGetApp()->AppTitle()));
        QCOMPARE(box.style, 0x30u);
        QCOMPARE(h->text(IDC_FOLDER_EDIT), QStringLiteral("C:\\my links"));
    }

    // The real browser (Qt's own on this platform) in Japanese ("Look in" is アドレス), from Qt's
    // catalogue as the program loads it; it is read while open, then cancelled.
    void theFolderBrowserSpeaksJapanese()
    {
        QVERIFY2(QtTranslations_install(qApp), "qt6-translations-l10n is not installed");
        h->services->documents(h->services->drive.c / "Documents", true);
        QStringList buttons, labels;
        QString title;
        // The click on the tree button blocks in the browser's own event loop, so the reading is
        // queued beforehand and runs from inside that loop. The reject at its end closes the
        // browser and lets the click return.
        QTimer::singleShot(0, [&] {
            auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // If the active modal window is not a file dialog, nothing is read and the empty title
            // fails the comparison below.
            if (!browser)
                return;
            title = browser->windowTitle();
            for (QAbstractButton* b : browser->findChild<QDialogButtonBox*>()->buttons())
                buttons << b->text();
            for (QLabel* l : browser->findChildren<QLabel*>())
                if (l->isVisibleTo(browser) && !l->text().isEmpty())
                    labels << l->text();
            browser->reject();
        });
        const QString field = h->text(IDC_FOLDER_EDIT);
        h->click(IDC_TREE_BUTTON);
        QCOMPARE(title, u8("ショートカットが入っているフォルダ"));
        // Sorting makes the check independent of the button order, which depends on the platform
        // style. By character code キ (U+30AD) comes before 開 (U+958B), hence the expected order.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{u8("キャンセル"), u8("開く")}));
        QVERIFY2(labels.contains(u8("アドレス:")), qPrintable(labels.join('|')));
        QCOMPARE(h->text(IDC_FOLDER_EDIT), field);
    }

    void explorerCommandLineKeepsBlanksAndKanaWhole()
    {
        char line[520];
        WinX_formatExplorerCommand("C:\\WINDOWS", "C:\\ショート カット", line, sizeof line);
        QCOMPARE(std::string(line), std::string("C:\\WINDOWS\\explorer.exe /e,\"C:\\ショート カット\""));
        // An empty folder still gets its pair of quotes, the form used for the default location.
        WinX_formatExplorerCommand("C:\\WINDOWS", "", line, sizeof line);
        QCOMPARE(std::string(line), std::string("C:\\WINDOWS\\explorer.exe /e,\"\""));
    }

    // The status splits into a facility in the upper half and a code in the lower 16 bits:
    // 80070005 gives facility 7 and code 5, plain 2 gives facility 0 and code 2. The rows carry
    // qlonglong because 0x80070005 is too large for a signed 32-bit int.
    void apiErrorsCarryTheHostTextAndTheStatusParts_data()
    {
        QTest::addColumn<qlonglong>("status");
        QTest::addColumn<QString>("body");
        QTest::newRow("status 2") << qlonglong(2)
                                  << "API Error : The system cannot find the file specified.\r\n"
                                     ", allcode = 00000002 (Facility=0, Code=2) in Winx(77)";
        QTest::newRow("HRESULT 80070005") << qlonglong(0x80070005)
                                          << "API Error : Access is denied.\r\n"
                                             ", allcode = 80070005 (Facility=7, Code=5) in Winx(77)";
    }
    void apiErrorsCarryTheHostTextAndTheStatusParts()
    {
        QFETCH(qlonglong, status);
        QFETCH(QString, body);
        char text[256] = "";
        h->services->shell.formatMessage(long(status), text, sizeof text);
        // The host text is cut out of the expected body: section drops everything from ", allcode"
        // on, and mid(12) drops the 12 characters of "API Error : ". The closing \r\n stays, as it
        // belongs to the host text.
        QCOMPARE(QString::fromUtf8(text), body.section(", allcode", 0, 0).mid(12));
        // The name and number passed here come back at the end of the body as Winx(77).
        const Caught c = caught([&] { WinX_raiseApiError(long(status), "Winx", 77); });
        QCOMPARE(c.code, 991);
        QCOMPARE(u8(c.body), body);
    }

    // The documents folder where it has a Windows path, else the home folder, else the first
    // drive's root; only a table without any drive is a failure (991).
    void theDocumentsFolderFallsBackToHomeThenTheFirstDrive()
    {
        const auto docs = h->services->drive.c / "Users" / "me" / "Documents";
        const auto home = h->services->folder("home/me");
        const QByteArray savedHome = qgetenv("HOME");
        h->services->documents(docs, true);
        qputenv("HOME", home.c_str());
        const char* personal = nullptr;
        // Code 0 shows that the call returned without raising, so the pointer was set and can be
        // read.
        QCOMPARE(caught([&] { personal = WinX_getPersonalFolder(); }).code, 0);
        QCOMPARE(std::string(personal), std::string("C:\\Users\\me\\Documents"));

        // Takes away the first choice, so the next call has to fall back to HOME, which lies on
        // the drive and becomes C:\home\me.
        std::filesystem::remove(docs);
        QCOMPARE(caught([&] { personal = WinX_getPersonalFolder(); }).code, 0);
        QCOMPARE(std::string(personal), std::string("C:\\home\\me"));

        // This home does not exist and lies on no drive, which leaves the drive's root. HOME keeps
        // this value through the later steps, so the tree button and the final failure see it too.
        qputenv("HOME", "/nonexistent-home-of-nobody");
        QCOMPARE(caught([&] { personal = WinX_getPersonalFolder(); }).code, 0);
        QCOMPARE(std::string(personal), std::string("C:\\"));

        // The tree button then opens the chooser on that folder instead of ending the program.
        std::vector<std::string> starts;
        CQtShellPlatform::browseHook = [&](const std::string&, const std::string& start) {
            starts.push_back(start);
            return std::string();
        };
        h->click(IDC_TREE_BUTTON);
        QCOMPARE(starts, std::vector<std::string>{h->services->drive.c.string()});

        // Removes the only drive entry. The drive table is read again afterwards, as the lookup
        // would otherwise go on with the drives it already knew.
        std::filesystem::remove(h->services->drive.root / "prefix" / "dosdevices" / "c:");
        PosixFs_reload();
        const Caught c = caught([&] { WinX_getPersonalFolder(); });
        // HOME is restored before the last checks, so that a failure in them does not leave the
        // changed value to later tests.
        qputenv("HOME", savedHome);
        QCOMPARE(c.code, 991);
        QVERIFY2(u8(c.body).startsWith(u8("API Error : The system cannot find the path specified.")), c.body.c_str());
    }

    // A host path typed into the folder field lists through its Windows form, which the field
    // then shows; one outside every drive is named in a message and nothing is listed.
    void aTypedHostPathListsAsItsWindowsForm()
    {
        h->listFolder(QString::fromStdString((h->services->drive.c / "my links").string()));
        QVERIFY2(h->boxes.empty(), qPrintable(h->boxTexts().join('|')));
        QCOMPARE(h->text(IDC_FOLDER_EDIT), QStringLiteral("C:\\my links"));
        QCOMPARE(h->dlg->m_folderPath, std::string("C:\\my links"));
        QCOMPARE(h->entries(), QStringList{qtEntry("a.lnk", "C:\\old\\a.txt")});

        h->listFolder("/usr/share");
        // Comparing the whole list also proves that exactly one box appeared. The refused path
        // stays in the field as typed.
        QCOMPARE(h->boxTexts(), QStringList{unusable("/usr/share")});
        QCOMPARE(h->boxes[0].box.caption, QStringLiteral("pathmend"));
        QCOMPARE(h->list()->count(), 0);
        QCOMPARE(h->text(IDC_FOLDER_EDIT), QStringLiteral("/usr/share"));
    }

    // The first dropped item is the one taken: one that has no Windows path is named in a
    // message, and no other item is listed in its place.
    void aDroppedItemWithoutAWindowsPathIsNamedAndNothingIsListed_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("outside every drive") << "/usr/share";
        // The empty value marks this row, because the folder can be made only once the row's own
        // drive exists.
        QTest::newRow("over 259 bytes") << QString(); // a folder on the drive, made below
    }
    void aDroppedItemWithoutAWindowsPathIsNamedAndNothingIsListed()
    {
        QFETCH(QString, first);
        // The names alone come to 200 + 1 + 70 = 271 bytes, already over 259 before the drive is
        // added. They are split in two because common Linux file systems allow at most 255 bytes
        // for one name.
        if (first.isEmpty())
            first = QString::fromStdString(h->services->folder(std::string(200, 'n') + "/" + std::string(70, 'm')).string());
        // Lists another folder first, so that an unchanged field and list can be told from emptied
        // ones.
        h->listFolder("C:\\other");
        h->boxes.clear();
        // The second item is a valid shortcut: if the dialog went on to it, a.lnk would show up in
        // the list instead of o.lnk.
        drop({QUrl::fromLocalFile(first), urlOf(h->services->drive.c / "my links" / "a.lnk")});
        QCOMPARE(h->boxTexts(), QStringList{unusable(first)});
        QCOMPARE(h->text(IDC_FOLDER_EDIT), QStringLiteral("C:\\other"));
        QCOMPARE(h->entries(), QStringList{qtEntry("o.lnk", "C:\\old\\o.txt")});
    }

    // A folder chosen in the browser outside every drive leaves the field and the list as they
    // were, and says why.
    void aChosenFolderOutsideTheDrivesIsNamedAndChangesNothing()
    {
        h->services->documents(h->services->drive.c / "Documents", true);
        // Unlike a cancel, this is a confirmed choice with a real path, so the dialog has to
        // explain the refusal and not just stay silent.
        CQtShellPlatform::browseHook = [&](const std::string&, const std::string&) { return std::string("/usr/share"); };
        h->listFolder("C:\\other");
        h->boxes.clear();
        h->click(IDC_TREE_BUTTON);
        QCOMPARE(h->boxTexts(), QStringList{unusable("/usr/share")});
        QCOMPARE(h->text(IDC_FOLDER_EDIT), QStringLiteral("C:\\other"));
        QCOMPARE(h->entries(), QStringList{qtEntry("o.lnk", "C:\\old\\o.txt")});
    }
};

// Creates the QApplication the widgets need and runs the slots. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(FolderQtTest)
#include "folder_qt_test.moc"
