// Qt's ICO reader gives one image per entry of the file; each becomes a size of the icon, so the
// title bar takes the 16 × 16 image and the task switcher the 32 × 32 one.
#include "platform/qt/QtIcon.h"

#include "res/Icon.h"
#include "res/Resource.h"

#include <QBuffer>
#include <QImageReader>

QIcon QtIcon_load(int resourceId)
{
    QIcon icon;
    if (resourceId != IDR_MAINFRAME)
        return icon;
    QByteArray bytes(reinterpret_cast<const char*>(Res_icon128), static_cast<qsizetype>(Res_icon128Size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    for (int i = 0; i < reader.imageCount(); ++i) {
        reader.jumpToImage(i);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
