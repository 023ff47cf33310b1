// A report UI that records every box and window, answers as told, and can print what it saw to
// standard error so that a death test in a child process can match it.
#pragma once
#include "errors/TryStack.h"
#include "errors/ErrorsSetUp.h"
#include "errors/ErrorsReportUi.h"

#include <cstdio>
#include <string>
#include <vector>

struct Recorder final : Errors_ReportUi {
    struct Shown {
        std::string kind, caption, text;
        int style;
    };
    std::vector<Shown> shown;
    int answer = Errors_IDOK;
    bool echo = false;

    int messageBox(const char* text, const char* caption, int style) override
    {
        shown.push_back({"box", caption, text, style});
        if (echo)
            std::fprintf(stderr, "[box %s] %s\n", caption, text);
        return answer;
    }
    void showDetail(const char* caption, const char* text) override
    {
        shown.push_back({"detail", caption, text, 0});
        if (echo)
            std::fprintf(stderr, "[detail %s] %s\n", caption, text);
    }
};

// The set-up the dialog makes: a pool of five, ten frames, a callback that throws.
struct Framework {
    Errors_Storage storage;
    Errors_Msg (&pool)[Errors_PoolSlots] = storage.pool;
    Recorder ui;

    explicit Framework(bool withCallback = true)
    {
        Errors_resetForTests();
        Errors_setUp(&storage, withCallback ? TryStack_throwingCallback : nullptr);
        Errors_setReportUi(&ui);
    }
    ~Framework() { Errors_resetForTests(); }

    int usedSlots() const
    {
        int n = 0;
        for (const auto& m : pool)
            n += m.inUse;
        return n;
    }
};
