// The Windows rule for dialog base units (GdiGetCharDimensions), over Qt's font metrics.
#include "platform/qt/DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

CDialogBaseUnits DialogUnits_base(const QFont& font)
{
    const QFontMetrics fm(font);
    // The string holds 52 letters, so the extent over 26 is twice the average width; adding 1
    // before halving rounds that average to the nearest pixel. An extent of 390 gives 15, then 16
    // / 2 = 8, for an average of 7.5.
    const int extent = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(extent / 26 + 1) / 2, fm.height()};
}

int DialogUnits_mulDiv(int a, int b, int c)
{
    // The product is taken in 64 bits so that it cannot overflow. Division truncates towards zero,
    // so half of c is added on the side of p's sign: 10 / 4 gives 12 / 4 = 3, and -10 / 4 gives
    // -3.
    const long long p = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(p >= 0 ? (p + half) / c : (p - half) / c);
}

QRect DialogUnits_map(const CDialogBaseUnits& base, int x, int y, int cx, int cy)
{
    return QRect(DialogUnits_mulDiv(x, base.cx, 4), DialogUnits_mulDiv(y, base.cy, 8),
                 DialogUnits_mulDiv(cx, base.cx, 4), DialogUnits_mulDiv(cy, base.cy, 8));
}

QFont DialogUnits_font(const char* faceUtf8, int points)
{
    const QString face = QString::fromUtf8(faceUtf8);
    const bool serif = face.contains(QString::fromUtf8("明朝")) || face.contains(QStringLiteral("Mincho"));
    QStringList candidates{face};
    if (face == QString::fromUtf8("ＭＳ Ｐゴシック"))
        candidates << QStringLiteral("MS PGothic");
    if (face == QString::fromUtf8("ＭＳ Ｐ明朝"))
        candidates << QStringLiteral("MS PMincho");
    if (serif)
        candidates << QStringLiteral("IPAPMincho") << QStringLiteral("Noto Serif CJK JP");
    candidates << QStringLiteral("IPAPGothic") << QStringLiteral("Noto Sans CJK JP");

    const QStringList installed = QFontDatabase::families();
    // The first installed candidate wins; with none installed the font keeps Qt's default family
    // and takes only the point size.
    QFont font;
    for (const QString& family : candidates) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            font.setFamily(family);
            break;
        }
    }
    font.setPointSize(points);
    return font;
}
