// A shell-link service over an in-memory table of shortcut files, recording every call, with
// switches to make each step fail. Handles are small integers: 1 the link, 2 its persist-file.
#pragma once
#include "shell/WinXShellLinkService.h"

#include <map>
#include <string>
#include <vector>

// Plays the system's shell-link service for tests. load copies a listed shortcut's target into
// pendingTarget, getPath and setPath read or replace that copy, and save writes it back to files,
// so an edit reaches the table only through a successful save. Both handles share this one loaded
// state. held and comDepth rise on acquiring and fall on giving back, so zero in both means that a
// caller balanced its calls.
struct FakeShellLink final : WinX_ShellLinkService {
    std::map<std::u16string, std::string> files; // shortcut path -> target
    std::vector<std::string> calls;
    bool failCreate = false, failQuery = false, failSave = false;
    int comDepth = 0, held = 0;
    std::u16string loaded;
    std::string pendingTarget;
    bool hasLoaded = false;

    void coInitialize() override { ++comDepth, calls.push_back("CoInitialize"); }
    void coUninitialize() override { --comDepth, calls.push_back("CoUninitialize"); }
    WinX_Status createShellLink(void** out) override
    {
        calls.push_back("CoCreateInstance");
        // A refused create leaves *out and held as they were, though the call is still logged.
        if (failCreate)
            return 0x80040154; // class not registered
        *out = reinterpret_cast<void*>(1);
        ++held;
        return 0;
    }
    WinX_Status queryPersistFile(void*, void** out) override
    {
        calls.push_back("QueryInterface");
        if (failQuery)
            return 0x80004002; // no such interface
        *out = reinterpret_cast<void*>(2);
        ++held;
        return 0;
    }
    WinX_Status load(void*, const char16_t* path, int) override
    {
        calls.push_back("Load");
        auto it = files.find(path);
        // An unlisted path fails here and leaves loaded and pendingTarget with the values of the
        // previous successful load.
        hasLoaded = it != files.end();
        if (!hasLoaded)
            return 0x80070002;
        loaded = path;
        pendingTarget = it->second;
        return 0;
    }
    WinX_Status getPath(void*, char* buf, int cap, int flags) override
    {
        calls.push_back("GetPath " + std::to_string(cap) + " " + std::to_string(flags));
        std::snprintf(buf, size_t(cap), "%s", pendingTarget.c_str());
        return 0;
    }
    WinX_Status setPath(void*, const char* path) override
    {
        calls.push_back("SetPath");
        pendingTarget = path;
        return 0;
    }
    WinX_Status save(void*, const char16_t* path, bool remember) override
    {
        calls.push_back(std::string("Save") + (remember ? " remember" : ""));
        // Only the shortcut loaded last can be saved: after loading a.lnk, a save to b.lnk fails
        // and files keeps its old entry.
        if (failSave || path != loaded)
            return 0x80070005;
        files[path] = pendingTarget;
        return 0;
    }
    void release(void* iface) override
    {
        calls.push_back("Release " + std::to_string(reinterpret_cast<long>(iface)));
        --held;
    }
};
