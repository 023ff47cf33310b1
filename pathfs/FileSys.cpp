// The installed file system. A single pointer: the program has one user-interface thread and
// installs its host once before any path code runs. So is the scope that hears what the searches
// pass over.
#include "pathfs/FileSys.h"

namespace {
FileSys* g_fileSys;
FileSys_PassOverScope* g_passOver;
} // namespace

FileSys_PassOverScope::FileSys_PassOverScope(std::function<void(const FileSys_PassedOver&)> sink)
    : m_sink(std::move(sink)), m_outer(g_passOver)
{
    g_passOver = this;
}

FileSys_PassOverScope::~FileSys_PassOverScope() { g_passOver = m_outer; }

void FileSys_passOver(const FileSys_PassedOver& entry)
{
    if (g_passOver && g_passOver->m_sink)
        g_passOver->m_sink(entry);
}

void FileSys_set(FileSys* fs) { g_fileSys = fs; }
FileSys* FileSys_get() { return g_fileSys; }
