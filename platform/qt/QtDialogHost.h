// The Linux host of the dialog platform: the dialog as Qt widgets, built from its template in
// res/. One window at a time. doModal runs it the way the application does; create and destroy
// let tests drive a shown, not yet modal window step by step.
#pragma once
#include "app/DialogPlatform.h"
#include "platform/qt/QtDialogWindow.h"

#include <QIcon>
#include <memory>
#include <string>
#include <vector>

class CQtDialogHost final : public CDialogPlatform {
public:
    CQtDialogHost();
    ~CQtDialogHost();

    int doModal(CDialog& dlg, int templateId) override;
    void endDialog(int result) override;

    // Builds and shows the window, runs the dialog's initialisation and sets the first focus.
    CQtDialogWindow* create(CDialog& dlg, int templateId, bool modal = false);
    // Sends the destroy message and deletes the window.
    void destroy();
    CQtDialogWindow* window() const { return m_window.get(); }

    std::string getText(int id) override;
    void setText(int id, const char* text) override;
    void enable(int id, bool enable) override;
    bool isEnabled(int id) override;
    void setFocus(int id) override;
    int getFocus() override;

    int listAddString(int id, const char* text) override;
    void listSetItemData(int id, int index, std::intptr_t data) override;
    std::intptr_t listGetItemData(int id, int index) override;
    std::string listGetText(int id, int index) override;
    int listGetCount(int id) override;
    void listResetContent(int id) override;
    int listGetCurSel(int id) override;
    void listSetCurSel(int id, int index) override;
    void listFillBegin(int id) override;
    void listFillAdd(int id, const char* text, std::intptr_t data) override;
    void listFillEnd(int id) override;
    void updateWindow(int id) override;

    int getCheck(int id) override;
    void setCheck(int id, int state) override;
    void editSetSel(int id, int start, int end) override;
    void editScrollCaret(int id) override;
    void setDefId(int id) override;
    int getDefId() override;

    int messageBox(const char* text, const char* caption, unsigned style) override;
    void beginWaitCursor() override;
    void endWaitCursor() override;

    void dragAcceptFiles(bool accept) override;
    int dragQueryFile(CDropHandle drop, int index, char* buf, int cap) override;
    void dragFinish(CDropHandle drop) override;
    bool toWindowsFolder(std::string* text) override;
    int popupMenu(const std::vector<CMenuItem>& items) override;
    void setForeground() override;
    void* windowHandle() override;

    CIconHandle loadIcon(int resourceId) override;
    void setIcon(CIconHandle icon, bool big) override;
    bool isIconic() override;
    void getClientSize(int* width, int* height) override;
    void getIconMetrics(int* width, int* height) override;
    void eraseIconBackground() override;
    void drawIcon(int x, int y, CIconHandle icon) override;
    void defaultPaint() override;

private:
    struct Drop {
        std::vector<std::string> paths;
    };
    QWidget* control(int id) const;
    class CQtListBox* list(int id) const;
    const QIcon* icon(CIconHandle handle) const;
    void deliverDrop(const std::vector<std::string>& paths);

    std::unique_ptr<CQtDialogWindow> m_window;
    CDialog* m_dlg = nullptr;
    std::vector<QIcon> m_icons; // handle n is m_icons[n - 1]
    int m_waitDepth = 0;
    Drop* m_drop = nullptr; // the drop being delivered, if any
};
