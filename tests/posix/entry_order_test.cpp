// The entries' order in the C locale, where pathmend-cli and the dialog compare the ASCII that
// two texts begin with themselves and leave the rest to Qt, and where pathmend-cli sorts by keys
// folded once per text: each answer must be the one Qt's collator gives for the whole texts,
// written out here as well, for texts that differ in case, in punctuation that lies between the
// upper and the lower case letters, in length, and after a common ASCII beginning in Latin-1,
// kana and a character beyond the BMP; and for many random texts of letters whose folds are
// unusual (the Kelvin sign, long s, final sigma, dotted I) and of lone and paired surrogates.
// The order folds through ICU, not Qt, so ICU's simple case folding must be Qt's for every
// character there is.
#include "platform/posix/PosixEntryOrder.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>

#include <unicode/uchar.h>

namespace {
int sign(int v) { return (v > 0) - (v < 0); }

std::u16string keyOf(const CPosixEntryOrder& order, std::u16string text)
{
    order.foldKey(text.data(), text.size());
    return text;
}

std::string units(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += " " + std::to_string(unsigned(c));
    return out;
}

QCollator qtCollator()
{
    QCollator qt(QLocale::c());
    qt.setCaseSensitivity(Qt::CaseInsensitive);
    return qt;
}

int qtSign(const QCollator& qt, std::u16string_view a, std::u16string_view b)
{
    return sign(qt.compare(QStringView(a.data(), qsizetype(a.size())), QStringView(b.data(), qsizetype(b.size()))));
}
} // namespace

TEST(PosixEntryOrder, TheCLocaleOrderIsQtsCaseInsensitiveOrder)
{
    ASSERT_EQ(QLocale().language(), QLocale::C) << "the suites run in C.UTF-8";
    const QCollator qt = qtCollator();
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
        {u"\U00010428a", u"\U00010400b", -1}, // two cases of one Deseret letter: decided after it
    };
    for (const auto& c : cases) {
        const std::u16string_view a(c.a), b(c.b);
        const QStringView qa(a.data(), qsizetype(a.size())), qb(b.data(), qsizetype(b.size()));
        const QString shown = qa.toString() + " / " + qb.toString();
        EXPECT_EQ(sign(order.compare(a, b)), c.expected) << shown.toStdString();
        EXPECT_EQ(sign(qt.compare(qa, qb)), c.expected) << shown.toStdString();
        EXPECT_EQ(sign(order.compare(b, a)), -c.expected) << shown.toStdString();
        EXPECT_EQ(sign(order.compareKeys(keyOf(order, c.a), keyOf(order, c.b))), c.expected) << shown.toStdString();
    }
}

// A key unit stands for one of Qt's values only because a fold keeps a unit of the BMP in the
// BMP and never makes a surrogate of it; ASCII folds as A-Z to a-z alone, as our own helper does.
TEST(PosixEntryOrder, FoldsKeepEveryUnitOfTheBmpOutsideTheSurrogates)
{
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        if (QChar::isSurrogate(u))
            continue;
        const char32_t f = QChar::toCaseFolded(u);
        EXPECT_TRUE(f <= 0xFFFF && !QChar::isSurrogate(f)) << std::hex << unsigned(u);
        if (u < 0x80) {
            EXPECT_EQ(f, char32_t(u >= U'A' && u <= U'Z' ? u + 0x20 : u)) << std::hex << unsigned(u);
        }
    }
}

TEST(PosixEntryOrder, IcusCaseFoldIsQtsForEveryCharacter)
{
    int mismatches = 0;
    for (char32_t c = 0; c <= 0x10FFFF && mismatches < 10; ++c) {
        const char32_t icu = char32_t(u_foldCase(UChar32(c), U_FOLD_CASE_DEFAULT));
        if (icu != QChar::toCaseFolded(c)) {
            ++mismatches;
            ADD_FAILURE() << std::hex << unsigned(c) << ": ICU " << unsigned(icu) << ", Qt "
                          << unsigned(QChar::toCaseFolded(c));
        }
    }
}

TEST(PosixEntryOrder, KeysOfRandomTextsOrderAsQtOrdersTheTexts)
{
    const QCollator qt = qtCollator();
    const CPosixEntryOrder order;
    const char16_t alphabet[] = {u'a',      u'A',      u'k',      u'K',      u'\u212A', u's',      u'S',
                                 u'\u017F', u'\u03C3', u'\u03A3', u'\u03C2', u'i',      u'I',      u'\u0130',
                                 u'\u0131', u'_',      u'[',      u'\u00E9', u'\u00C9', u'\u00DF', u'\u3042',
                                 0xD801,   0xDC00,   0xDC28,   0xD83D};
    uint32_t seed = 12345;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    auto text = [&] {
        std::u16string t(next() % 6, u' ');
        for (char16_t& c : t)
            c = alphabet[next() % (sizeof alphabet / sizeof alphabet[0])];
        return t;
    };
    int mismatches = 0;
    for (int i = 0; i < 20000 && mismatches < 10; ++i) {
        const std::u16string a = text(), b = i % 4 ? text() : a.substr(0, a.size() / 2) + text();
        const int expected = qtSign(qt, a, b);
        const int byKeys = sign(order.compareKeys(keyOf(order, a), keyOf(order, b)));
        const int byTexts = sign(order.compare(a, b));
        if (byKeys != expected || byTexts != expected) {
            ++mismatches;
            ADD_FAILURE() << "pair " << i << ": Qt " << expected << ", keys " << byKeys << ", texts " << byTexts
                          << " (" << units(a) << "/" << units(b) << ")";
        }
    }
}
