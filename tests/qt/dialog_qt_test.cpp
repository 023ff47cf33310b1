// The main dialog on real Qt widgets (offscreen): its layout from template 102 in pixels, tab
// order and mnemonics, caption, window buttons and icon, the keyboard rules for Enter and Esc,
// texts set by the program notifying, the default button moved by Tab and clicks, the list's
// sort order, drops, message boxes and the error report's windows. The behaviours every host
// shares (start state, fix-button rule, closing, the list's menu and its undo) are the dialog
// suite's (tests/dialog), run on this host as dialog_suite_qt.
#include "HostServices.h"
#include "QtTestSupport.h"
#include "app/PathmendApp.h"
#include "app/PathmendDlg.h"
#include "errors/Errors.h"
#include "platform/posix/PosixCodePage.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/QtListBox.h"
#include "platform/qt/QtReportUi.h"
#include "platform/qt/QtText.h"
#include "res/Dialog102.h"
#include "res/DialogErrorDetail.h"

#include <QCheckBox>
#include <QCollator>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {
// Reads the bytes as UTF-8, whatever code page is selected, so expected texts stay right in the
// test that switches to CP932.
QString u8(const char* s) { return QString::fromUtf8(s); }

// The Windows rule written out independently of the host's code.
int mulDiv(int a, int b, int c) { return static_cast<int>((static_cast<long long>(a) * b + c / 2) / c); }
}

// QtTest calls init before and cleanup after each test function and each row of its _data table,
// so no window, drive or recorded box passes from one case to the next. A test opens either the
// real dialog, to check rules and widgets together, or the recording one, to see just what the
// host delivers. Tests that open neither work on the same set-up.
class DialogQtTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QtHostServices> services;
    // Both dialogs are built with a pointer to this host, so it has to outlive them; cleanup
    // resets them first.
    std::unique_ptr<CQtDialogHost> host;
    std::unique_ptr<CPathmendDlg> dlg;
    std::unique_ptr<CRecordingDlg> rec;
    // Borrowed from the host that created it: valid from a successful create until
    // host->destroy().
    CQtDialogWindow* win = nullptr;

    // Needs an open dialog, since win is null before openMain or openRecording.
    QWidget* ctl(int id) { return win->control(id); }
    QLineEdit* edit(int id) { return qobject_cast<QLineEdit*>(ctl(id)); }
    // The wait matters because many tests send keys to QApplication::focusWidget(), which is null
    // until the window is active.
    void openMain()
    {
        dlg = std::make_unique<CPathmendDlg>(host.get());
        win = host->create(*dlg, IDD_PATHMEND_DIALOG);
        QVERIFY(win);
        QVERIFY(QTest::qWaitForWindowActive(win));
    }
    // Uses the same template as openMain, so the widgets and ids are the same, but a click is
    // noted in rec->clicks and does no listing or fixing.
    void openRecording()
    {
        rec = std::make_unique<CRecordingDlg>(host.get());
        win = host->create(*rec, IDD_PATHMEND_DIALOG);
        QVERIFY(win);
        QVERIFY(QTest::qWaitForWindowActive(win));
    }
    void typeInto(int id, const QString& text)
    {
        edit(id)->setFocus(Qt::MouseFocusReason);
        edit(id)->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit(id), Qt::Key_Backspace);
        else
            QTest::keyClicks(edit(id), text);
    }

private slots:
    void init()
    {
        // Error state, code page and recorded boxes are process-wide, so they are put back here
        // before the objects that may use them are made.
        Errors_resetForTests();
        CodePage_select(CodePage_UTF8);
        g_boxes.clear();
        g_boxAnswer = 1;
        // Set before a dialog exists, so a box raised while one opens is recorded and answered
        // with g_boxAnswer, with no wait for a user.
        QtMessageBox_hook = recordBox;
        services = std::make_unique<QtHostServices>();
        host = std::make_unique<CQtDialogHost>();
        theApp.SetPlatform(host.get());
        theApp.SetModulePath("/usr/bin/pathmend");
    }
    void cleanup()
    {
        // The window goes first, while the dialog object behind it still lives; then the dialogs,
        // then the host they point to, and last the services. Tests that opened no window pass
        // through here too, and resetting the dialog that was not opened does nothing.
        host->destroy();
        dlg.reset();
        rec.reset();
        host.reset();
        services.reset();
        win = nullptr;
        QtMessageBox_hook = nullptr;
        QtReportUi_detailHook = nullptr;
        Errors_resetForTests();
    }

    void mulDivRoundsAsWindows_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("result");
        // An exact quotient: (2340 + 2) / 4 must still give 585, so the half added for rounding
        // may not lift it.
        QTest::newRow("390 units at 6") << 390 << 6 << 4 << 585;
        // 3732 / 8 is 466.5, the tie that has to go up.
        QTest::newRow("311 units at 12, half up") << 311 << 12 << 8 << 467;
        QTest::newRow("7 units at 5") << 7 << 5 << 4 << 9;
        QTest::newRow("13 units at 17") << 13 << 17 << 8 << 28;
        // -15 / 2 is -7.5 and must become -8. Adding half the divisor before dividing, as mulDiv
        // above does for the layout's non-negative values, would give (-15 + 1) / 2 = -7, so a
        // negative value needs the sign taken into account. The expected results are therefore
        // plain numbers.
        QTest::newRow("negative half away from zero") << -3 << 5 << 2 << -8;
    }
    void mulDivRoundsAsWindows()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(int, result);
        QCOMPARE(DialogUnits_mulDiv(a, b, c), result);
    }

    void layoutFollowsTheTemplateInDialogUnits()
    {
        openMain();
        const QFontMetrics fm(win->font());
        const int extent = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // extent / 26 is twice the average letter width, so adding 1 and halving rounds a half up.
        // An extent of 338 gives 13, then 14 / 2 = 7; an extent of 312 gives 12, then 13 / 2 = 6.
        // With a base of 6 by 12 the window below measures 585 by 467 pixels.
        const int cx = (extent / 26 + 1) / 2, cy = fm.height();
        // The base units are compared before any size, so a failure here tells a wrong font
        // measure from a wrong conversion.
        QCOMPARE(win->built().base.cx, cx);
        QCOMPARE(win->built().base.cy, cy);
        // QWidget::size() leaves out the window frame, so the template's size is that of the
        // client area.
        QCOMPARE(win->size(), QSize(mulDiv(390, cx, 4), mulDiv(311, cy, 8)));
        QCOMPARE(win->built().controls.size(), size_t(17));
        for (int i = 0; i < Res_dialog102.itemCount; ++i) {
            // Built controls are paired with template items by index, so the host has to keep them
            // in template order.
            const Res_DialogItem& it = Res_dialog102.items[i];
            // Position and size are each converted on their own. At a base width of 6, x = 3 and
            // cx = 3 both become 5, which ends the control at 10; converting the right edge, 6,
            // would give 9.
            const QRect expected(mulDiv(it.x, cx, 4), mulDiv(it.y, cy, 8), mulDiv(it.cx, cx, 4), mulDiv(it.cy, cy, 8));
            QCOMPARE(win->built().controls[i].widget->geometry(), expected);
            QVERIFY(win->built().controls[i].widget->isVisible());
        }
    }

    void dialogUsesAJapaneseFont()
    {
        openMain();
        // QFontInfo tells the family that was really matched, where QFont would repeat the one
        // asked for. Any of the three names will do, as machines differ in the fonts they have.
        const QString family = QFontInfo(win->font()).family();
        QVERIFY2(family == u8("ＭＳ Ｐゴシック") || family == "MS PGothic" || family == "IPAPGothic", qPrintable(family));
        QCOMPARE(win->font().pointSize(), 9);
        // A matching name does not prove that the font has kana, so one glyph is looked up.
        QVERIFY(QFontMetrics(win->font()).inFont(QChar(0x30B7))); // シ
    }

    void controlsHaveTheirKindsAndTexts()
    {
        openMain();
        for (const CBuiltControl& c : win->built().controls) {
            const std::string cls = c.item->windowClass;
            // The low style bits hold the button's kind; the other bits must be masked off before
            // comparing. Any kind but the auto check box is expected to be a push button.
            const unsigned long type = c.item->style & Res_BS_TYPEMASK;
            if (cls == "STATIC") {
                QVERIFY(qobject_cast<QLabel*>(c.widget));
                // A label must stay out of the Tab order and not take the focus when clicked; the
                // other controls take it both ways.
                QCOMPARE(c.widget->focusPolicy(), Qt::NoFocus);
            } else {
                QCOMPARE(c.widget->focusPolicy(), Qt::StrongFocus);
            }
            if (cls == "EDIT")
                QVERIFY(qobject_cast<QLineEdit*>(c.widget));
            if (cls == "LISTBOX")
                QVERIFY(dynamic_cast<CQtListBox*>(c.widget));
            // Qt's text() keeps an ampersand that marks a mnemonic, so comparing with the
            // template's text covers the mnemonic too.
            if (cls == "BUTTON" && type == Res_BS_AUTOCHECKBOX)
                QCOMPARE(qobject_cast<QCheckBox*>(c.widget)->text(), u8(c.item->text));
            if (cls == "BUTTON" && type != Res_BS_AUTOCHECKBOX)
                QCOMPARE(qobject_cast<QPushButton*>(c.widget)->text(), u8(c.item->text));
        }
        // The trailing space belongs to the template's text and must survive.
        QCOMPARE(qobject_cast<QLabel*>(win->built().controls[0].widget)->text(),
                 u8("ショートカットのリンク先をまとめて修正します。 "));
    }

    void captionButtonsAndIcon()
    {
        openMain();
        QCOMPARE(win->windowTitle(), QStringLiteral("Pathmender 1.00"));
        const Qt::WindowFlags flags = win->windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowTitleHint);
        // Both sizes have to be in the icon itself; availableSizes() does not count what Qt could
        // scale.
        const QList<QSize> sizes = win->windowIcon().availableSizes();
        QVERIFY(sizes.contains(QSize(16, 16)));
        QVERIFY(sizes.contains(QSize(32, 32)));
    }

    void tabFollowsTheTemplateOrderPastTheDisabledFixButton()
    {
        openMain();
        // One full round: the focus starts in the folder field and comes back to it after ten
        // Tabs. IDOK is missing because the fix button is disabled in a freshly opened dialog, and
        // Qt skips disabled widgets.
        const int expected[] = {IDC_LIST_BUTTON, IDC_TREE_BUTTON, IDC_EXPLORER_BUTTON, IDC_SHORTCUT_LIST,
                                IDC_SUBFOLDERS_CHECK, IDC_BEFORE_EDIT, IDC_AFTER_EDIT, IDC_UPDATE_ON_LIST_CHECK,
                                IDCANCEL, IDC_FOLDER_EDIT};
        for (int id : expected) {
            // Each key goes to the widget the last one reached, so the first wrong step ends the
            // test.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(DialogBuilder_controlId(QApplication::focusWidget()), id);
        }
    }

    void labelMnemonicsMoveTheFocusToTheNextControl_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("id");
        QTest::newRow("folder") << int(Qt::Key_F) << IDC_FOLDER_EDIT;
        QTest::newRow("list") << int(Qt::Key_L) << IDC_SHORTCUT_LIST;
        QTest::newRow("before") << int(Qt::Key_B) << IDC_BEFORE_EDIT;
        QTest::newRow("after") << int(Qt::Key_A) << IDC_AFTER_EDIT;
    }
    void labelMnemonicsMoveTheFocusToTheNextControl()
    {
        QFETCH(int, key);
        QFETCH(int, id);
        openMain();
        // The folder field has the focus when the dialog opens, so without this move the "folder"
        // row would pass even if its mnemonic did nothing.
        ctl(IDCANCEL)->setFocus();
        QTest::keyClick(win, Qt::Key(key), Qt::AltModifier);
        QCOMPARE(DialogBuilder_controlId(QApplication::focusWidget()), id);
    }

    void buttonMnemonicsPressTheirButtons_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("id");
        QTest::newRow("tree") << int(Qt::Key_T) << IDC_TREE_BUTTON;
        QTest::newRow("explorer") << int(Qt::Key_E) << IDC_EXPLORER_BUTTON;
        QTest::newRow("subfolders") << int(Qt::Key_S) << IDC_SUBFOLDERS_CHECK;
        QTest::newRow("update on list") << int(Qt::Key_U) << IDC_UPDATE_ON_LIST_CHECK;
    }
    void buttonMnemonicsPressTheirButtons()
    {
        QFETCH(int, key);
        QFETCH(int, id);
        // On the main dialog these keys would start the real commands; here they leave just an id.
        openRecording();
        QTest::keyClick(win, Qt::Key(key), Qt::AltModifier);
        // Qt answers a button's shortcut with an animated click, whose signal comes a moment later
        // from a timer, so the comparison is retried. The vector must hold one id, so a second
        // click fails as well.
        QTRY_COMPARE(rec->clicks, std::vector<int>{id});
    }

    void enterPressesTheDefaultButtonOnlyWhileEnabled()
    {
        openRecording();
        // The focus is in the folder field, not on a button, so Enter has to find the default
        // button, which is the list button at first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(rec->clicks, std::vector<int>{IDC_LIST_BUTTON});
        // With a disabled default button, Enter does nothing: it may not fall back to the list
        // button or press IDOK all the same. Return and the keypad's Enter are different keys in
        // Qt, so both are tried.
        host->setDefId(IDOK);
        host->enable(IDOK, false);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(rec->clicks, std::vector<int>{IDC_LIST_BUTTON});
        host->enable(IDOK, true);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(rec->clicks, (std::vector<int>{IDC_LIST_BUTTON, IDOK}));
        // IDOK reached the recording handler, which does not close, so neither Qt nor the host may
        // close the window by itself.
        QVERIFY(win->isVisible());
    }

    void enterOnAFocusedPushButtonPressesThatButton()
    {
        openRecording();
        ctl(IDC_TREE_BUTTON)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Exactly one click: the default button may not be pressed along with the focused one.
        QCOMPARE(rec->clicks, std::vector<int>{IDC_TREE_BUTTON});
    }

    void escAndTheCloseBoxEndTheDialogThroughOnCancel_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Esc") << false;
        QTest::newRow("close box") << true;
    }
    void escAndTheCloseBoxEndTheDialogThroughOnCancel()
    {
        QFETCH(bool, closeBox);
        openRecording();
        if (closeBox)
            win->close();
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Ending the dialog hides its window, which must not lead to a second cancel; the count
        // would then be 2.
        QCOMPARE(rec->cancels, 1);
        QVERIFY(!win->isVisible());
        // The result is the Windows id, not QDialog's own Rejected, which is 0.
        QCOMPARE(win->result(), IDCANCEL);
    }

    void textsSetByTheProgramRaiseTheChangeNotification()
    {
        openMain();
        // Set straight in the dialog, which tells nobody; the button follows when the next change
        // notification makes the dialog apply its rule again. The rule wants a listed shortcut and
        // both fields filled, and equal texts are accepted.
        dlg->m_shortcutCount = 1;
        host->setText(IDC_BEFORE_EDIT, "C:\\Program Files\\App");
        QVERIFY(!ctl(IDOK)->isEnabled());
        host->setText(IDC_AFTER_EDIT, "C:\\Program Files\\App");
        QVERIFY(ctl(IDOK)->isEnabled());
        // QLineEdit sends no textChanged when the text stays the same, so the host has to notify
        // by itself. If it did not, the button would stay enabled with no shortcut listed.
        dlg->m_shortcutCount = 0;
        host->setText(IDC_AFTER_EDIT, "C:\\Program Files\\App"); // the same text still notifies
        QVERIFY(!ctl(IDOK)->isEnabled());
    }

    void tabbingIntoTheFieldsMovesTheDefaultButton()
    {
        openMain();
        ctl(IDC_SUBFOLDERS_CHECK)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(DialogBuilder_controlId(QApplication::focusWidget()), IDC_BEFORE_EDIT);
        // IDOK becomes the default though it is still disabled in this empty dialog: the default
        // follows the field, not whether the button can be pressed.
        QCOMPARE(host->getDefId(), IDOK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(host->getDefId(), IDOK); // the check box leaves it
        QTest::mouseClick(ctl(IDC_FOLDER_EDIT), Qt::LeftButton);
        QCOMPARE(host->getDefId(), IDC_LIST_BUTTON);
        // Focus set by the program has to move the default just as Tab and clicks do.
        host->setFocus(IDC_AFTER_EDIT);
        QCOMPARE(host->getDefId(), IDOK);
        // The host's record and the button Qt draws as default are separate states, so both are
        // checked.
        QVERIFY(qobject_cast<QPushButton*>(ctl(IDOK))->isDefault());
    }

    void listSortsWithoutRegardToCase()
    {
        openMain();
        const char* const added[] = {"cherry → C:\\c", "Banana → C:\\b", "apple → C:\\a", "APPLE → C:\\A2", "banana2 → x"};
        std::vector<int> rows;
        for (int i = 0; i < 5; ++i) {
            // The row returned is where the text was sorted in, not the end of the list. The five
            // adds give rows 0, 0, 0, 1 and 3, and later adds push earlier entries down, so the
            // item data must be set at once and must move with its text.
            const int row = host->listAddString(IDC_SHORTCUT_LIST, added[i]);
            host->listSetItemData(IDC_SHORTCUT_LIST, row, i);
            QCOMPARE(host->listGetText(IDC_SHORTCUT_LIST, row), std::string(added[i]));
        }
        // "apple" comes before "APPLE" because, case aside, the rest of its text is a shorter
        // beginning of the other's.
        const char* const order[] = {"apple → C:\\a", "APPLE → C:\\A2", "Banana → C:\\b", "banana2 → x", "cherry → C:\\c"};
        // Each value is the entry's index in added, which shows that the data moved with the text.
        const int data[] = {2, 3, 1, 4, 0};
        QCOMPARE(host->listGetCount(IDC_SHORTCUT_LIST), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(host->listGetText(IDC_SHORTCUT_LIST, i), std::string(order[i]));
            QCOMPARE(host->listGetItemData(IDC_SHORTCUT_LIST, i), std::intptr_t(data[i]));
        }
    }

    void aFillPlacesEntriesAsOneByOneAddsWould_data()
    {
        QTest::addColumn<int>("already");
        QTest::newRow("into an empty list") << 0;
        QTest::newRow("beside entries already listed") << 40;
    }
    // Texts from few letters, so that many are equal but for case and their order among equals
    // shows; the item data say which entry went where.
    void aFillPlacesEntriesAsOneByOneAddsWould()
    {
        QFETCH(int, already);
        openMain();
        // A fixed seed gives the same texts on every run, so a failure can be repeated.
        QRandomGenerator random(7);
        const QString letters = u8("aAbB_あア");
        std::vector<std::string> texts;
        // Seven letters in texts of one to three make 7 + 49 + 343 = 399 different texts, so among
        // the 400 or more made here at least two are exactly equal.
        for (int i = 0; i < already + 400; ++i) {
            QString s;
            for (int n = 1 + random.bounded(3); n > 0; --n)
                s += letters[random.bounded(letters.size())];
            texts.push_back(s.toUtf8().toStdString());
        }
        auto listed = [&] {
            std::vector<std::pair<std::string, std::intptr_t>> out;
            for (int i = 0; i < host->listGetCount(IDC_SHORTCUT_LIST); ++i)
                out.emplace_back(host->listGetText(IDC_SHORTCUT_LIST, i), host->listGetItemData(IDC_SHORTCUT_LIST, i));
            return out;
        };
        // Takes the half-open range from..to; an entry's data is its index in texts, the same
        // number the fill gives it below.
        auto addOneByOne = [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                host->listSetItemData(IDC_SHORTCUT_LIST, host->listAddString(IDC_SHORTCUT_LIST, texts[i].c_str()),
                                      std::intptr_t(i));
        };
        // The one-by-one order is the reference; the same texts are then listed again with the
        // later part going through the fill.
        addOneByOne(0, texts.size());
        const auto expected = listed();

        host->listResetContent(IDC_SHORTCUT_LIST);
        addOneByOne(0, size_t(already));
        // Entries of a fill are compared after listFillEnd, when they have to stand among those
        // already listed.
        host->listFillBegin(IDC_SHORTCUT_LIST);
        for (size_t i = size_t(already); i < texts.size(); ++i)
            host->listFillAdd(IDC_SHORTCUT_LIST, texts[i].c_str(), std::intptr_t(i));
        host->listFillEnd(IDC_SHORTCUT_LIST);
        // Equal texts carry different indexes, so swapping two of them fails here though the texts
        // alone would look the same.
        QVERIFY(listed() == expected);
    }

    void manyEntriesStayInCollationOrder()
    {
        openMain();
        // A collator of the test's own, so the order is judged apart from the comparison the list
        // uses.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        QRandomGenerator random(42);
        const QString letters = u8("aBcDeF_あいうカキク01");
        for (int i = 0; i < 20000; ++i) {
            QString s;
            for (int n = 1 + random.bounded(8); n > 0; --n)
                s += letters[random.bounded(letters.size())];
            host->listAddString(IDC_SHORTCUT_LIST, s.toUtf8().constData());
        }
        auto* list = dynamic_cast<CQtListBox*>(ctl(IDC_SHORTCUT_LIST));
        QCOMPARE(list->count(), 20000);
        // Checking neighbours is enough, since the order is transitive. Zero is allowed because
        // texts may be equal but for case; the message names the row that broke the order.
        for (int i = 1; i < list->count(); ++i)
            QVERIFY2(collator.compare(list->text(i - 1), list->text(i)) <= 0, qPrintable(QString::number(i)));
    }

    void onlyTheUsersSelectionNotifies()
    {
        openMain();
        int changes = 0;
        auto* list = dynamic_cast<CQtListBox*>(ctl(IDC_SHORTCUT_LIST));
        // Takes the place of the handler set when the dialog was built, so the count is all that a
        // selection does here.
        list->onSelChange = [&] { ++changes; };
        host->listAddString(IDC_SHORTCUT_LIST, "b");
        host->listAddString(IDC_SHORTCUT_LIST, "a");
        QCOMPARE(host->listGetCurSel(IDC_SHORTCUT_LIST), -1);
        // After the adds "a" is in row 0 and "b" in row 1. Selecting "b" from the program moves
        // the selection without a notification; the click on row 0 below gives the first.
        host->listSetCurSel(IDC_SHORTCUT_LIST, 1);
        QCOMPARE(host->listGetCurSel(IDC_SHORTCUT_LIST), 1);
        QCOMPARE(changes, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->entryRect(0).center());
        QCOMPARE(host->listGetCurSel(IDC_SHORTCUT_LIST), 0);
        QCOMPARE(changes, 1);
        // Emptying the list drops the selection, and that counts as the program's doing: no second
        // notification.
        host->listResetContent(IDC_SHORTCUT_LIST);
        QCOMPARE(host->listGetCurSel(IDC_SHORTCUT_LIST), -1);
        QCOMPARE(changes, 1);
    }

    void droppedFileUrlsReachTheDialogDecoded()
    {
        openRecording();
        QMimeData mime;
        // Host paths become Windows paths of the drive table; one outside it cannot be named.
        const QString c = QUrl::fromLocalFile(QString::fromStdString(services->drive.c.string())).toString();
        // Four URLs, two of which may arrive: the web address is no file, and /nowhere-mapped lies
        // on no drive. Percent escapes must be decoded, %20 to a space and %E3%81%82 to あ.
        mime.setUrls({QUrl(c + QStringLiteral("/a%20b/c.lnk")), QUrl(QStringLiteral("https://example.invalid/x")),
                      QUrl(QStringLiteral("file:///nowhere-mapped/x.lnk")), QUrl(c + QStringLiteral("/%E3%81%82/d.lnk"))});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(win, &enter);
        // Accepted because the recording dialog turns drops on in OnInitDialog.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(win, &drop);
        QCOMPARE(rec->dropCount, 2);
        QCOMPARE(rec->dropped, (std::vector<std::string>{"C:\\a b\\c.lnk", "C:\\あ\\d.lnk"}));
        // Five bytes hold four characters and the closing zero, so the path is cut after "C:\a".
        QCOMPARE(rec->droppedShort, std::string("C:\\a"));

        host->dragAcceptFiles(false);
        QDropEvent refused(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(win, &refused);
        // Had the refused drop been delivered, its two paths would have made this 4.
        QCOMPARE(rec->dropped.size(), size_t(2));
    }

    void messageBoxesCarryTheirCaptionOrTheApplicationTitle()
    {
        openMain();
        // Differs from the usual answer of 1, so the return values below prove that the recorder's
        // answer comes back through the host.
        g_boxAnswer = 2;
        QCOMPARE(host->messageBox(u8("指定のフォルダが見つかりません。").toUtf8().constData(), "Pathmender", 0), 2);
        QCOMPARE(host->messageBox("x.lnk が開けません", nullptr, 0x30), 2);
        QCOMPARE(g_boxes.size(), size_t(2));
        QCOMPARE(g_boxes[0].text, u8("指定のフォルダが見つかりません。"));
        QCOMPARE(g_boxes[0].caption, QStringLiteral("Pathmender"));
        // A null caption is replaced by the application title, which differs from the caption
        // given to the first box.
        QCOMPARE(g_boxes[1].caption, QStringLiteral("pathmend"));
        QCOMPARE(g_boxes[1].style, 0x30u);
    }

    void reportBoxesGoThroughTheHook()
    {
        CQtReportUi ui;
        g_boxAnswer = 2;
        // The report's boxes do not pass through the dialog host, yet have to reach the same hook
        // with their style bits unchanged.
        QCOMPARE(ui.messageBox("line", u8("エラーメッセージ").toUtf8().constData(), Errors_MB_OKCANCEL | Errors_MB_ICONHAND),
                 int(Errors_IDCANCEL));
        QCOMPARE(g_boxes.size(), size_t(1));
        QCOMPARE(g_boxes[0].caption, u8("エラーメッセージ"));
        QCOMPARE(g_boxes[0].style, unsigned(Errors_MB_OKCANCEL | Errors_MB_ICONHAND));
    }

    void reportDetailWindowShowsTheCapturedLines()
    {
        // The hook captures nothing, so it leaves what it saw in statics, and the comparisons
        // follow once Errors_showCapture has returned.
        static QString title, text, okText;
        static bool readOnly, hasClose, okFocused, returnCloses;
        static QRect editRect, okRect;
        static CDialogBaseUnits base;
        QtReportUi_detailHook = [](QDialog& w) {
            title = w.windowTitle();
            // A missing widget leaves an empty text or rectangle, so the comparisons fail and
            // nothing is read through a null pointer.
            auto* edit = w.findChild<QPlainTextEdit*>();
            text = edit ? edit->toPlainText() : QString();
            readOnly = edit && edit->isReadOnly();
            editRect = edit ? edit->geometry() : QRect();
            auto* ok = w.findChild<QPushButton*>();
            okText = ok ? ok->text() : QString();
            okRect = ok ? ok->geometry() : QRect();
            okFocused = ok && w.focusWidget() == ok;
            hasClose = w.windowFlags() & Qt::WindowCloseButtonHint;
            // The Windows rule, measured here: half the average width of the 52 letters,
            // rounded up, and the font's height.
            const QFontMetrics fm(w.font());
            const int extent = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
            base = {(extent / 26 + 1) / 2, fm.height()};
            // Return presses OK, as on Windows, where OK is the window's default button.
            w.show();
            // The window's own focus widget gets the key, so this does not depend on the window
            // being active.
            QTest::keyClick(w.focusWidget(), Qt::Key_Return);
            // Read inside the hook, while the window object surely exists.
            returnCloses = w.result() == QDialog::Accepted && !w.isVisible();
        };
        CQtReportUi ui;
        // The report keeps using this local object until it is unregistered, which has to happen
        // before the test returns.
        Errors_setReportUi(&ui);
        Errors_beginCapture();
        Errors_logf("first line");
        // Passed as an argument to "%s", so a percent sign in a text could not be taken as a
        // format.
        Errors_logf("%s", u8("キャッチできない例外が発生しました").toUtf8().constData());
        Errors_showCapture();
        Errors_setReportUi(nullptr);
        QCOMPARE(title, u8("エラーの詳細"));
        // Each logged line ends with a line break, the last one too.
        QCOMPARE(text, u8("first line\nキャッチできない例外が発生しました\n"));
        QVERIFY(readOnly);
        QVERIFY(!hasClose);
        QVERIFY(okFocused);
        QVERIFY(returnCloses);
        QCOMPARE(okText, QStringLiteral("&OK"));
        // With a base of 6 by 12 the text field would be at 5, 5 with a size of 441 by 150, and
        // the button below at 201, 164 with a size of 60 by 18.
        QCOMPARE(editRect, QRect(mulDiv(3, base.cx, 4), mulDiv(3, base.cy, 8), mulDiv(294, base.cx, 4), mulDiv(100, base.cy, 8)));
        QCOMPARE(okRect, QRect(mulDiv(134, base.cx, 4), mulDiv(109, base.cy, 8), mulDiv(40, base.cx, 4), mulDiv(12, base.cy, 8)));
    }

    // A text with a byte the code page cannot read is shown with one replacement mark there;
    // the rest is read in the code page, never as another encoding.
    void aBrokenCharacterSpoilsOnlyItself()
    {
        CodePage_setConverter(PosixCodePage_converter());
        CodePage_select(CodePage_CP932);
        // The second byte of 表 is 5C, the code of a backslash, so reading byte by byte would find
        // a false separator. The final 8A opens a two-byte character that has no second byte.
        const QString cut = QtText_fromCodePage("C:\\\x95\x5C\x82\xA0 \x82\xAA\x8a");   // C:\表あ が + half of 開
        // Reading has to go on right after the bad byte: if 80 swallowed the 95 that follows, the
        // second 表 would be lost.
        const QString inner = QtText_fromCodePage("\x95\x5C\x80\x95\x5C");              // 表, a byte CP932 lacks, 表
        // UTF-8 is selected again before the comparisons, which leave the function when they fail.
        CodePage_select(CodePage_UTF8);
        QCOMPARE(cut, u8("C:\\表あ が\uFFFD"));
        QCOMPARE(inner, u8("表\uFFFD表"));
    }

    void codesetChoosesTheCodePage_data()
    {
        QTest::addColumn<QString>("codeset");
        QTest::addColumn<int>("codePage");
        QTest::newRow("UTF-8") << "UTF-8" << int(CodePage_UTF8);
        QTest::newRow("Shift_JIS") << "Shift_JIS" << int(CodePage_CP932);
        QTest::newRow("SJIS") << "SJIS" << int(CodePage_CP932);
        QTest::newRow("CP932") << "CP932" << int(CodePage_CP932);
        QTest::newRow("WINDOWS-31J") << "WINDOWS-31J" << int(CodePage_CP932);
        // The whole Shift_JIS family is read as CP932, this extended set included.
        QTest::newRow("SHIFT_JISX0213") << "SHIFT_JISX0213" << int(CodePage_CP932);
        // Any codeset outside that family gets UTF-8, even another Japanese one.
        QTest::newRow("EUC-JP") << "EUC-JP" << int(CodePage_UTF8);
        // The name the C library gives for plain ASCII in the C locale.
        QTest::newRow("ASCII") << "ANSI_X3.4-1968" << int(CodePage_UTF8);
    }
    void codesetChoosesTheCodePage()
    {
        QFETCH(QString, codeset);
        QFETCH(int, codePage);
        QCOMPARE(PosixCodePage_forCodeset(codeset.toLatin1().constData()), codePage);
    }
};

QTEST_MAIN(DialogQtTest)
#include "dialog_qt_test.moc"
