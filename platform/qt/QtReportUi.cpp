// The report's boxes have no owner, as the framework shows them: the main dialog stays usable
// behind them. The detail text comes with Windows line ends, shown here as plain lines.
#include "platform/qt/QtReportUi.h"

#include "platform/qt/DialogBuilder.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtText.h"
#include "res/DialogErrorDetail.h"
#include "res/Resource.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

QtReportUi_DetailHook QtReportUi_detailHook = nullptr;

int CQtReportUi::messageBox(const char* text, const char* caption, int style)
{
    const int answer = QtMessageBox_show(nullptr, QtText_fromCodePage(text), QtText_fromCodePage(caption),
                                         static_cast<unsigned>(style));
    return answer == 2 ? Errors_IDCANCEL : Errors_IDOK;
}

void CQtReportUi::showDetail(const char* caption, const char* text)
{
    QDialog window;
    const CBuiltDialog built = DialogBuilder_build(&window, Res_dialogErrorDetail);
    window.setWindowTitle(QtText_fromCodePage(caption));
    QString shown = QtText_fromCodePage(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (auto* edit = qobject_cast<QPlainTextEdit*>(built.control(IDC_ERROR_DETAIL_EDIT)))
        edit->setPlainText(shown);
    QWidget* ok = built.control(IDOK);
    if (auto* button = qobject_cast<QAbstractButton*>(ok))
        QObject::connect(button, &QAbstractButton::clicked, &window, &QDialog::accept);
    // The Windows dialog makes IDOK its default button, so Return closes the window.
    if (auto* push = qobject_cast<QPushButton*>(ok))
        push->setDefault(true);
    if (ok)
        ok->setFocus(Qt::OtherFocusReason);
    if (QtReportUi_detailHook) {
        QtReportUi_detailHook(window);
        return;
    }
    window.exec();
}
