// The codec-backed ShellLink object. A file that is no shortcut fails its load with E_FAIL, as
// the Windows object does; a target that is not exact is reported as no path at all, since it
// must never become the basis of a rewrite; a Save with nothing set leaves the file as it is.
#include "shell/WinXCodecShellLink.h"

#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkRetarget.h"
#include "text/CodePage.h"

#include <cstring>
#include <utility>

namespace {
struct LinkObject {
    // As a new object is: what the entries test before they read anything else. The bytes and
    // the decoded shortcut stay as they are until the next load replaces them, and no entry
    // looks at them while nothing is loaded.
    void reset()
    {
        refs = 1;
        loaded = targetSet = workingDirSet = iconSet = false;
        loadedPath.clear();
        newTarget.clear();
        workingDir.clear();
        iconFile.clear();
    }

    int refs = 1;
    bool loaded = false;
    std::vector<uint8_t> bytes;
    Lnk_Shortcut shortcut; // read at load; refers to bytes, which stay put until the next load
    std::string loadedPath; // Windows path, active code page
    bool targetSet = false;
    std::string newTarget;
    bool workingDirSet = false, iconSet = false;
    std::string workingDir, iconFile;
};

LinkObject* object(void* iface) { return static_cast<LinkObject*>(iface); }

bool toCodePage(const char16_t* wide, std::string* out)
{
    char buf[1024];
    if (CodePage_fromUtf16(wide, buf, sizeof buf) == 0)
        return false;
    *out = buf;
    return true;
}

// Whether the UTF-16 entries could have taken path: it converts, within the 260 units of the
// callers' buffers (the same test, so that both entries refuse the same paths).
bool takesAsUtf16(const char* path)
{
    char16_t wide[260];
    return CodePage_toUtf16(path, wide, 260) != 0;
}
} // namespace

WinX_CodecShellLink::~WinX_CodecShellLink() { delete object(m_spare); }

WinX_Status WinX_CodecShellLink::createShellLink(void** out)
{
    void* spare = std::exchange(m_spare, nullptr);
    *out = spare ? spare : new LinkObject;
    return 0;
}

WinX_Status WinX_CodecShellLink::queryPersistFile(void* link, void** out)
{
    ++object(link)->refs;
    *out = link;
    return 0;
}

void WinX_CodecShellLink::release(void* iface)
{
    LinkObject* o = object(iface);
    if (--o->refs > 0)
        return;
    if (m_spare) {
        delete o;
        return;
    }
    o->reset();
    m_spare = o;
}

WinX_Status WinX_CodecShellLink::load(void* iface, const char16_t* path, int)
{
    std::string winPath;
    if (!toCodePage(path, &winPath))
        winPath.clear();
    return loadFrom(object(iface), winPath);
}

WinX_Status WinX_CodecShellLink::loadBytePath(void* iface, const char* path, int)
{
    return loadFrom(object(iface), takesAsUtf16(path) ? std::string_view(path) : std::string_view());
}

// A load of the path just loaded whose host hands back the very bytes read then (the rewrite's
// second read of the shortcut whose target was just matched) keeps the shortcut read from them:
// a rewrite then reads its old image once, not once per load and once more to build the new one.
WinX_Status WinX_CodecShellLink::loadFrom(void* iface, std::string_view path)
{
    LinkObject* o = object(iface);
    const bool again = o->loaded && !path.empty() && path == o->loadedPath;
    o->loaded = o->targetSet = o->workingDirSet = o->iconSet = false;
    o->loadedPath.assign(path);
    if (o->loadedPath.empty()) {
        o->bytes.clear();
        return WinX_NotFound;
    }
    m_host.readingAgain(again);
    std::vector<uint8_t>& bytes = m_scratch;
    bytes.clear();
    if (WinX_Status status = m_host.readShortcut(o->loadedPath, &bytes)) {
        o->bytes.clear();
        return status;
    }
    if (again && bytes == o->bytes) {
        o->loaded = true;
        return 0;
    }
    o->bytes.swap(bytes);
    Lnk_Status read = Lnk_read(o->bytes.data(), o->bytes.size(), &o->shortcut);
    if (!read.ok) {
        m_host.codecRefused(true, read.message);
        return WinX_E_FAIL;
    }
    o->loaded = true;
    return 0;
}

WinX_Status WinX_CodecShellLink::getPath(void* iface, char* buf, int cap, int)
{
    LinkObject* o = object(iface);
    buf[0] = 0;
    if (!o->loaded)
        return WinX_E_FAIL;
    Lnk_Target t = Lnk_target(o->shortcut, m_host.environment());
    if (!t.usable || int(t.path.size()) >= cap)
        return 1; // S_FALSE: no file-system path
    std::memcpy(buf, t.path.c_str(), t.path.size() + 1);
    return 0;
}

WinX_Status WinX_CodecShellLink::setPath(void* iface, const char* path)
{
    LinkObject* o = object(iface);
    o->newTarget = path;
    o->targetSet = true;
    return 0;
}

WinX_Status WinX_CodecShellLink::save(void* iface, const char16_t* path, bool)
{
    std::string winPath;
    return toCodePage(path, &winPath) ? saveTo(iface, winPath) : WinX_E_FAIL;
}

WinX_Status WinX_CodecShellLink::saveBytePath(void* iface, const char* path, bool) { return saveTo(iface, path); }

WinX_Status WinX_CodecShellLink::saveTo(void* iface, const std::string& winPath)
{
    LinkObject* o = object(iface);
    if (!o->loaded || winPath != o->loadedPath)
        return WinX_E_FAIL;
    if (!o->targetSet)
        return 0;
    Lnk_RetargetRequest req;
    req.shortcutPath = winPath;
    req.newTarget = o->newTarget;
    req.facts = m_host.targetFacts(o->newTarget);
    req.env = m_host.environment();
    req.setWorkingDir = o->workingDirSet;
    req.workingDir = o->workingDir;
    req.setIconFile = o->iconSet;
    req.iconFile = o->iconFile;
    std::vector<uint8_t> image;
    Lnk_Status built = Lnk_retargetRead(o->shortcut, req, &image); // read from o->bytes at the load
    if (!built.ok) {
        m_host.codecRefused(false, built.message);
        return WinX_E_FAIL;
    }
    return m_host.writeShortcut(winPath, image);
}

namespace {
// A field of the loaded shortcut into buf: S_FALSE when it has none, or none that is exact.
WinX_Status readField(void* iface, char* buf, int cap, bool (*field)(const Lnk_Shortcut&, std::string*))
{
    LinkObject* o = object(iface);
    std::string text;
    buf[0] = 0;
    if (!o->loaded)
        return WinX_E_FAIL;
    if (!field(o->shortcut, &text) || int(text.size()) >= cap)
        return 1;
    std::memcpy(buf, text.c_str(), text.size() + 1);
    return 0;
}

WinX_Status setField(std::string* field, bool* set, const char* text)
{
    *field = text;
    *set = true;
    return 0;
}
} // namespace

WinX_Status WinX_CodecShellLink::getWorkingDirectory(void* iface, char* buf, int cap)
{
    return readField(iface, buf, cap, Lnk_workingDirOf);
}

WinX_Status WinX_CodecShellLink::setWorkingDirectory(void* iface, const char* dir)
{
    return setField(&object(iface)->workingDir, &object(iface)->workingDirSet, dir);
}

WinX_Status WinX_CodecShellLink::getIconFile(void* iface, char* buf, int cap)
{
    return readField(iface, buf, cap, Lnk_iconFileOf);
}

WinX_Status WinX_CodecShellLink::setIconFile(void* iface, const char* file)
{
    return setField(&object(iface)->iconFile, &object(iface)->iconSet, file);
}
