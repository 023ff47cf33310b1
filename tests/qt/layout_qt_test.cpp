// The dialogs' texts against their template rectangles in the font the host chose: a label's
// text, a check box's text beside its indicator and a button's text inside its bevel must each
// fit the control's width and height as the template places it, in that font's own dialog base
// units. The count label is tried with the widest counts a user meets (six digits). Where the
// template's face is missing the host must choose IPA P Gothic: with Noto Sans CJK JP, the other
// Japanese face Debian installs, five labels and the count are cut.
#include "HostServices.h"
#include "QtTestSupport.h"
#include "app/PathmendApp.h"
#include "app/PathmendDlg.h"
#include "platform/qt/DialogBuilder.h"
#include "platform/qt/DialogUnits.h"
#include "res/Dialog102.h"
#include "res/DialogErrorDetail.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>

namespace {
QString u8(const char* s) { return QString::fromUtf8(s); }

// The room a control gives its text, and the text as it is drawn (the mnemonic's '&' is not).
QRect textRoom(QWidget* w, QString* text)
{
    if (auto* label = qobject_cast<QLabel*>(w)) {
        *text = label->text();
        return label->contentsRect();
    }
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button)
        return {};
    *text = button->text();
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    opt.rect = button->rect();
    const bool check = qobject_cast<QCheckBox*>(w);
    QRect room = w->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &opt, w);
    if (!check) // the bevel's own margin is the button's too
        room.adjust(0, 0, -w->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, w), 0);
    return room;
}

// Empty when the text fits (or the control shows no text of its own), else what is cut and by
// how much.
QString misfit(QWidget* w, const QString& id)
{
    QString text;
    const QRect room = textRoom(w, &text);
    if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w))
        return {};
    text.remove(QLatin1Char('&'));
    const QFontMetrics fm(w->font());
    const int width = fm.horizontalAdvance(text), height = fm.height();
    if (width <= room.width() && height <= room.height())
        return {};
    return QStringLiteral("%1 \"%2\": text %3×%4 px, room %5×%6 px")
        .arg(id, text)
        .arg(width)
        .arg(height)
        .arg(room.width())
        .arg(room.height());
}

QStringList misfits(const CBuiltDialog& built)
{
    QStringList out;
    for (const CBuiltControl& c : built.controls)
        if (QString m = misfit(c.widget, QString::number(c.item->id)); !m.isEmpty())
            out << m;
    return out;
}
} // namespace

class LayoutQtTest : public QObject {
    Q_OBJECT

private slots:
    void missingTemplateFaceGivesIpaPGothic()
    {
        const QStringList installed = QFontDatabase::families();
        if (installed.contains(QStringLiteral("MS PGothic")) || installed.contains(u8("ＭＳ Ｐゴシック")))
            QSKIP("the template's own face is installed");
        QVERIFY2(installed.contains(QStringLiteral("IPAPGothic")), "fonts-ipafont-gothic is not installed");
        const QFont font = DialogUnits_font("ＭＳ Ｐゴシック", 9);
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("IPAPGothic"));
        QCOMPARE(font.pointSize(), 9);
    }

    void everyTextOfTheMainDialogFits_data()
    {
        QTest::addColumn<int>("count"); // the count label's number, -1 for none
        QTest::newRow("no count") << -1;
        QTest::newRow("one") << 1;
        QTest::newRow("4 digits") << 5010;
        QTest::newRow("6 digits") << 123456;
    }
    void everyTextOfTheMainDialogFits()
    {
        QFETCH(int, count);
        QDialog window;
        const CBuiltDialog built = DialogBuilder_build(&window, Res_dialog102);
        if (count >= 0)
            qobject_cast<QLabel*>(built.control(IDC_COUNT_LABEL))->setText(u8("%1個のショートカットが見つかりました。").arg(count));
        const QStringList cut = misfits(built);
        QVERIFY2(cut.isEmpty(), qPrintable(QFontInfo(window.font()).family() + ": " + cut.join("; ")));
    }

    void everyTextOfTheErrorDetailWindowFits()
    {
        QDialog window;
        const QStringList cut = misfits(DialogBuilder_build(&window, Res_dialogErrorDetail));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    }
};

QTEST_MAIN(LayoutQtTest)
#include "layout_qt_test.moc"
