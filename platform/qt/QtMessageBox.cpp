// The Windows style bits: the low four give the buttons, the next four the icon. Texts arrive
// with Windows line ends ("\r\n"), which Qt would show as two breaks.
#include "platform/qt/QtMessageBox.h"

#include <QMessageBox>

QtMessageBox_Hook QtMessageBox_hook = nullptr;

namespace {
QMessageBox::Icon iconOf(unsigned style)
{
    switch (style & 0xF0) {
    case 0x10:
        return QMessageBox::Critical;
    case 0x20:
        return QMessageBox::Question;
    case 0x30:
        return QMessageBox::Warning;
    case 0x40:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}
} // namespace

int QtMessageBox_show(QWidget* owner, const QString& text, const QString& caption, unsigned style)
{
    if (QtMessageBox_hook)
        return QtMessageBox_hook(text, caption, style);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(iconOf(style), caption, shown, QMessageBox::NoButton, owner);
    box.addButton(QMessageBox::Ok);
    if ((style & 0xF) == 1)
        box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton((style & 0xF) == 1 ? QMessageBox::Cancel : QMessageBox::Ok);
    return box.exec() == QMessageBox::Cancel ? 2 : 1;
}
