// The entries' order in the C locale, where pathmend-cli and the dialog compare the ASCII that
// two texts begin with themselves and leave the rest to Qt: each answer must be the one Qt's
// collator gives for the whole texts, written out here as well, for texts that differ in case,
// in punctuation that lies between the upper and the lower case letters, in length, and after
// a common ASCII beginning in Latin-1, kana and a character beyond the BMP.
#include "platform/posix/PosixEntryOrder.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>

namespace {
int sign(int v) { return (v > 0) - (v < 0); }
} // namespace

TEST(PosixEntryOrder, TheCLocaleOrderIsQtsCaseInsensitiveOrder)
{
    ASSERT_EQ(QLocale().language(), QLocale::C) << "the suites run in C.UTF-8";
    QCollator qt(QLocale::c());
    qt.setCaseSensitivity(Qt::CaseInsensitive);
    const CPosixEntryOrder order;
    const struct {
        const char16_t* a;
        const char16_t* b;
        int expected;
    } cases[] = {
        {u"C:\\old\\a.lnk", u"c:\\OLD\\B.lnk", -1},
        {u"abc", u"ABC", 0},
        {u"abc", u"abcd", -1},
        {u"ABCD", u"abc", 1},
        {u"", u"a", -1},
        {u"", u"", 0},
        {u"_x", u"Ax", -1}, // '_' lies below the lower case letters, above the upper case ones
        {u"[", u"z", -1},
        {u"Zeta", u"_x", 1},
        {u"C:\\あ", u"C:\\い", -1},
        {u"C:\\É", u"C:\\e", 1},
        {u"C:\\é", u"C:\\É", 0},
        {u"ab", u"aé", -1},
        {u"aé", u"aB", 1},
        {u"x\U0001F600", u"X\U0001F601", -1},
        {u"x\U0001F600y", u"X\U0001F600Y", 0},
    };
    for (const auto& c : cases) {
        const std::u16string_view a(c.a), b(c.b);
        const QStringView qa(a.data(), qsizetype(a.size())), qb(b.data(), qsizetype(b.size()));
        const QString shown = qa.toString() + " / " + qb.toString();
        EXPECT_EQ(sign(order.compare(a, b)), c.expected) << shown.toStdString();
        EXPECT_EQ(sign(qt.compare(qa, qb)), c.expected) << shown.toStdString();
        EXPECT_EQ(sign(order.compare(b, a)), -c.expected) << shown.toStdString();
    }
}
