// The application object and the title the framework derives from the executable's name.
#include "app/WinApp.h"

#include "text/CodePage.h"

namespace {
CWinApp* g_app;
}

// A second object (a test's) stands in for the first while it lives.
CWinApp::CWinApp(const char* appName)
    : m_appTitle(appName ? appName : ""), m_named(appName != nullptr), m_previous(g_app)
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = m_previous;
}

bool CWinApp::InitInstance() { return false; }

void CWinApp::SetModulePath(const char* path)
{
    if (!m_named)
        m_appTitle = App_titleFromPath(path);
}

CWinApp* AfxGetApp() { return g_app; }

std::string App_titleFromPath(const char* path)
{
    const char* name = path;
    const char* dot = nullptr;
    for (const char* p = path; *p; ++p) {
        if (CodePage_isLeadByte(static_cast<unsigned char>(*p)) && p[1]) {
            ++p;
        } else if (*p == '\\' || *p == '/') {
            name = p + 1;
            dot = nullptr;
        } else if (*p == '.') {
            dot = p;
        }
    }
    return dot ? std::string(name, dot) : std::string(name);
}
