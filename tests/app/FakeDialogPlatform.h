// A dialog platform without windows: each control is a record keyed by its ID, and the Windows
// contract the dialog's rules rely on is kept — a text set by the program raises the
// text-changed notification, a focus change the got-focus notification of an edit, a selection
// set by the program none. Lists sort by bytes with ASCII letters folded, which is enough to
// tell sorted from unsorted. Message boxes are recorded and answered as told.
#pragma once
#include "app/Dialog.h"
#include "app/Messages.h"
#include "res/Dialog102.h"
#include "res/Resource.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct FakeDialogPlatform final : CDialogPlatform {
    struct Control {
        std::string cls, text;
        bool enabled = true;
        int check = 0;
        std::vector<std::pair<std::string, std::intptr_t>> items;
        int curSel = -1;
        int selStart = 0, selEnd = 0;
    };
    struct Box {
        std::string text;
        bool hasCaption;
        std::string caption;
        unsigned style;
    };

    // Looked up with operator[], so an ID that is not in the template gets a fresh record:
    // enabled, empty and without a class, hence with no edit notifications.
    std::map<int, Control> controls;
    std::vector<Box> boxes;
    std::function<void(const Box&)> onBox; // sees each box as it comes up
    int answer = IDAnswer_Ok;
    CDialog* dlg = nullptr;
    // ended counts the endDialog calls, which tells a dialog still open from one that ended with
    // result 0. waitDepth is back at 0 when each begin had its end.
    int focus = 0, defId = 0, ended = 0, endResult = 0, waitDepth = 0;
    bool acceptDrops = false, iconic = false;
    std::vector<std::pair<CIconHandle, bool>> iconsSet;
    std::vector<std::string> dropped;
    std::vector<std::string> draws; // "erase", "icon x y", "default"

    // Builds the controls of template 102 and initialises dlg as the real host does.
    bool open(CDialog& d)
    {
        // Must come before RunInitDialog: a text or focus set during initialisation already
        // dispatches through dlg.
        dlg = &d;
        for (int i = 0; i < Res_dialog102.itemCount; ++i) {
            const Res_DialogItem& it = Res_dialog102.items[i];
            // Items with ID -1 cannot be told apart and would all fall into one record.
            if (it.id == -1)
                continue;
            controls[it.id].cls = it.windowClass;
            // The button type is a number in the low style bits, not a flag, so it is masked and
            // compared whole. The class is checked too, because the same bits mean something else
            // for edits and statics.
            if ((it.style & Res_BS_TYPEMASK) == Res_BS_DEFPUSHBUTTON && controls[it.id].cls == "BUTTON")
                defId = it.id;
        }
        const bool focusFirst = d.RunInitDialog();
        // A false result from RunInitDialog means the dialog placed the focus itself, and the loop
        // is then skipped. Otherwise the first tab stop in template order gets it.
        for (int i = 0; focusFirst && i < Res_dialog102.itemCount; ++i) {
            const Res_DialogItem& it = Res_dialog102.items[i];
            if (it.style & Res_WS_TABSTOP) {
                setFocus(it.id);
                editSetSel(it.id, 0, -1);
                break;
            }
        }
        return focusFirst;
    }
    void send(unsigned message, unsigned code = 0, int id = 0, std::intptr_t param = 0)
    {
        dlg->Dispatch(message, code, id, param);
    }
    // What the user does: type into an edit, click a button.
    void type(int id, const std::string& text)
    {
        // Written directly, not through setText, so that exactly one change notification follows
        // whatever the control's class. The focus does not move here.
        controls[id].text = text;
        send(Msg_Command, Ntf_EditChange, id);
    }
    void click(int id)
    {
        // A disabled button sends nothing. Focus and check state are left alone, so a caller that
        // wants a check box toggled does that first.
        if (controls[id].enabled)
            send(Msg_Command, Ntf_ButtonClicked, id);
    }
    void pressEnter() { click(defId); }

    // Runs the dialog's whole life at once: initialised, then destroyed as the host does when
    // the dialog ends. modalTemplates records each run.
    std::vector<int> modalTemplates;
    int doModal(CDialog& d, int templateId) override
    {
        modalTemplates.push_back(templateId);
        open(d);
        // Sent whether or not endDialog was called; without such a call the result stays 0. The
        // records outlive the run and can be examined afterwards, but send cannot be used once dlg
        // is null.
        send(Msg_Destroy);
        dlg = nullptr;
        return endResult;
    }
    void endDialog(int result) override
    {
        ++ended;
        endResult = result;
    }
    std::string getText(int id) override { return controls[id].text; }
    void setText(int id, const char* text) override
    {
        // Stored before the notification, so a handler that reads the text sees the new one.
        // Setting an equal text notifies as well, so a handler that sets its own edit
        // unconditionally would recurse.
        controls[id].text = text;
        if (controls[id].cls == "EDIT")
            send(Msg_Command, Ntf_EditChange, id);
    }
    void enable(int id, bool e) override { controls[id].enabled = e; }
    bool isEnabled(int id) override { return controls[id].enabled; }
    void setFocus(int id) override
    {
        // Recorded first, so getFocus called from the got-focus handler already answers this
        // control.
        focus = id;
        if (controls[id].cls == "EDIT")
            send(Msg_Command, Ntf_EditSetFocus, id);
    }
    int getFocus() override { return focus; }

    static std::string folded(std::string s)
    {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    int listAddString(int id, const char* text) override
    {
        auto& items = controls[id].items;
        const std::string key = folded(text);
        const auto at = std::upper_bound(items.begin(), items.end(), key,
                                         [](const std::string& k, const auto& item) { return k < folded(item.first); });
        const auto row = at - items.begin();
        items.insert(at, {text, 0});
        return static_cast<int>(row);
    }
    void listSetItemData(int id, int index, std::intptr_t data) override { controls[id].items.at(index).second = data; }
    std::intptr_t listGetItemData(int id, int index) override { return controls[id].items.at(index).second; }
    std::string listGetText(int id, int index) override { return controls[id].items.at(index).first; }
    int listGetCount(int id) override { return static_cast<int>(controls[id].items.size()); }
    void listResetContent(int id) override
    {
        controls[id].items.clear();
        controls[id].curSel = -1;
    }
    int listGetCurSel(int id) override { return controls[id].curSel; }
    void listSetCurSel(int id, int index) override { controls[id].curSel = index; }
    int getCheck(int id) override { return controls[id].check; }
    void setCheck(int id, int state) override { controls[id].check = state; }
    void editSetSel(int id, int start, int end) override
    {
        controls[id].selStart = start;
        controls[id].selEnd = end < 0 ? static_cast<int>(controls[id].text.size()) : end;
    }
    void editScrollCaret(int) override {}
    void setDefId(int id) override { defId = id; }
    int getDefId() override { return defId; }
    int messageBox(const char* text, const char* caption, unsigned style) override
    {
        boxes.push_back({text, caption != nullptr, caption ? caption : "", style});
        if (onBox)
            onBox(boxes.back());
        return answer;
    }
    void beginWaitCursor() override { ++waitDepth; }
    void endWaitCursor() override { --waitDepth; }
    void dragAcceptFiles(bool accept) override { acceptDrops = accept; }
    int dragQueryFile(CDropHandle, int index, char* buf, int cap) override
    {
        if (index == -1)
            return static_cast<int>(dropped.size());
        const std::string& p = dropped.at(index);
        const int n = std::min(static_cast<int>(p.size()), cap - 1);
        std::memcpy(buf, p.data(), n);
        buf[n] = '\0';
        return n;
    }
    void dragFinish(CDropHandle) override {}
    // Context menus: each one's items, answered with menuAnswer.
    std::vector<std::vector<CMenuItem>> menus;
    int menuAnswer = -1;
    int popupMenu(const std::vector<CMenuItem>& items) override
    {
        menus.push_back(items);
        return menuAnswer;
    }
    void setForeground() override {}
    void* windowHandle() override { return nullptr; }
    CIconHandle loadIcon(int resourceId) override { return resourceId == IDR_MAINFRAME ? 7 : 0; }
    void setIcon(CIconHandle icon, bool big) override { iconsSet.push_back({icon, big}); }
    bool isIconic() override { return iconic; }
    int clientWidth = 0, clientHeight = 0;
    void getClientSize(int* w, int* h) override
    {
        *w = clientWidth;
        *h = clientHeight;
    }
    void getIconMetrics(int* w, int* h) override
    {
        *w = 32;
        *h = 32;
    }
    void eraseIconBackground() override { draws.push_back("erase"); }
    void drawIcon(int x, int y, CIconHandle icon) override
    {
        draws.push_back("icon " + std::to_string(x) + " " + std::to_string(y) + " #" + std::to_string(icon));
    }
    void defaultPaint() override { draws.push_back("default"); }
};
