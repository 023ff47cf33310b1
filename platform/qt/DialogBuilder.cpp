// One widget kind per Windows class: STATIC a QLabel, EDIT a QLineEdit (a read-only
// QPlainTextEdit when multi-line), BUTTON a QPushButton or QCheckBox by its type bits, LISTBOX
// a CQtListBox. Qt's own default-button juggling is turned off (autoDefault), because the
// dialog's rules choose the default button themselves.
#include "platform/qt/DialogBuilder.h"

#include "platform/qt/QtListBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstring>

namespace {
const char* const kIdProperty = "pmControlId";

bool isClass(const Res_DialogItem& item, const char* name) { return std::strcmp(item.windowClass, name) == 0; }

QWidget* makeEdit(const Res_DialogItem& item, QWidget* parent)
{
    if (item.style & Res_ES_MULTILINE) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setReadOnly(item.style & Res_ES_READONLY);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap); // ES_AUTOHSCROLL: long lines scroll
        edit->setFrameShape(item.style & Res_WS_BORDER ? QFrame::StyledPanel : QFrame::NoFrame);
        if (item.style & Res_ES_READONLY)
            edit->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    edit->setFrame(item.style & Res_WS_BORDER);
    edit->setReadOnly(item.style & Res_ES_READONLY);
    edit->setAcceptDrops(false); // files dropped on a field go to the dialog, as on Windows
    return edit;
}

QWidget* makeButton(const Res_DialogItem& item, QWidget* parent)
{
    const QString text = QString::fromUtf8(item.text);
    const unsigned long type = item.style & Res_BS_TYPEMASK;
    if (type == Res_BS_AUTOCHECKBOX)
        return new QCheckBox(text, parent);
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setDefault(type == Res_BS_DEFPUSHBUTTON);
    return button;
}

QWidget* makeStatic(const Res_DialogItem& item, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(item.text), parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    label->setMargin(0);
    label->setIndent(0);
    return label;
}

QWidget* makeControl(const Res_DialogItem& item, QWidget* parent)
{
    if (isClass(item, "EDIT"))
        return makeEdit(item, parent);
    if (isClass(item, "BUTTON"))
        return makeButton(item, parent);
    if (isClass(item, "LISTBOX"))
        return new CQtListBox(item.style & Res_LBS_SORT, parent);
    return makeStatic(item, parent);
}

// A static text's mnemonic goes to the control after it; QLabel does this through its buddy,
// and only shows the mnemonic as such when it has one.
void linkMnemonics(const std::vector<CBuiltControl>& controls)
{
    for (size_t i = 0; i + 1 < controls.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(controls[i].widget);
        if (label && !(controls[i].item->style & Res_SS_NOPREFIX) && std::strchr(controls[i].item->text, '&'))
            label->setBuddy(controls[i + 1].widget);
    }
}

void setWindowButtons(QDialog* dialog, const Res_DialogTemplate& tmpl)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint;
    if (tmpl.style & Res_WS_CAPTION)
        flags |= Qt::WindowTitleHint;
    if (tmpl.style & Res_WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    dialog->setWindowFlags(flags);
}
} // namespace

QWidget* CBuiltDialog::control(int id) const
{
    for (const CBuiltControl& c : controls)
        if (c.item->id == id && id != -1)
            return c.widget;
    return nullptr;
}

int DialogBuilder_controlId(const QWidget* widget)
{
    const QVariant v = widget ? widget->property(kIdProperty) : QVariant();
    return v.isValid() ? v.toInt() : 0;
}

CBuiltDialog DialogBuilder_build(QDialog* dialog, const Res_DialogTemplate& tmpl)
{
    CBuiltDialog built;
    dialog->setFont(DialogUnits_font(tmpl.fontFace, tmpl.fontPoints));
    built.base = DialogUnits_base(dialog->font());
    setWindowButtons(dialog, tmpl);
    dialog->setWindowTitle(QString::fromUtf8(tmpl.caption));
    const QRect client = DialogUnits_map(built.base, tmpl.x, tmpl.y, tmpl.cx, tmpl.cy);
    dialog->setFixedSize(client.size());

    QWidget* previousStop = nullptr;
    for (int i = 0; i < tmpl.itemCount; ++i) {
        const Res_DialogItem& item = tmpl.items[i];
        QWidget* w = makeControl(item, dialog);
        w->setProperty(kIdProperty, item.id);
        w->setGeometry(DialogUnits_map(built.base, item.x, item.y, item.cx, item.cy));
        w->setFocusPolicy(item.style & Res_WS_TABSTOP ? Qt::StrongFocus : Qt::NoFocus);
        w->setVisible(item.style & Res_WS_VISIBLE);
        if (item.style & Res_WS_TABSTOP) {
            if (previousStop)
                QWidget::setTabOrder(previousStop, w);
            previousStop = w;
        }
        built.controls.push_back({&item, w});
    }
    linkMnemonics(built.controls);
    return built;
}
