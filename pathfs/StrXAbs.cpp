// Resolving parent and current-folder steps and making paths absolute. The step patterns are
// searched as bytes, which is safe in CP932 because `.` is never a trail byte; only the search
// for the folder a parent step removes must step over trail bytes. The joined text lives on the
// stack, or in a heap string when it is longer than any path, so it is released even when
// StrX_Err_NoMoreParentDir unwinds past it.
#include "pathfs/FileSys.h"
#include "pathfs/StrXScan.h"
#include "pathfs/StrX.h"

#include "errors/Errors.h"

#include <cstring>
#include <string>

namespace {
void raiseNoMoreParentDir()
{
    ERRORS_RAISE_AT(Errors_AtNoMoreParentDir.unit, Errors_AtNoMoreParentDir.line, StrX_Err_NoMoreParentDir, StrX_Err_NoMoreParentDir,
                    "親ディレクトリ指定\"..\\\"が多すぎます。");
}

void erase(char* from, char* to) { std::memmove(from, to, std::strlen(to) + 1); }

// A drive prefix (C:, even drive-relative C:x) or a root separator: nothing to resolve.
bool countsAsAbsolute(const char* path)
{
    if (strx_scan::isSep(path[0]))
        return true;
    const char* colon = std::strchr(path, ':');
    if (!colon)
        return false;
    for (const char* p = path; p < colon; ++p)
        if (!TextAscii_isLetter(*p))
            return false;
    return true;
}
} // namespace

char* StrX_resolveDots(char* path)
{
    char* body = path;
    while (std::strncmp(body, "..\\", 3) == 0)
        body += 3;

    for (char* resume = body;;) {
        char* step = std::strstr(resume, "..\\");
        if (!step)
            break;
        // The folder a step removes is the name before the separator in front of the step.
        const char* sep = strx_scan::lastChar(path, step - 1, '\\');
        if (!sep) {
            raiseNoMoreParentDir();
            return path; // only when no handler jumps away
        }
        char* keep = const_cast<char*>(sep) + 1;
        erase(keep, step + 3);
        resume = keep;
    }

    for (char* p = body; (p = std::strstr(p, ".\\")) != nullptr;)
        erase(p, p + 2);
    return path;
}

char* StrX_toAbsPath(char* path, int size, const char* base)
{
    if (!path[0] || countsAsAbsolute(path))
        return path;
    // A walk makes every found name absolute: no heap block for one that fits.
    const size_t need = std::strlen(base) + std::strlen(path) + 2;
    char small[1024];
    std::string large(need > sizeof small ? need : 0, '\0');
    char* joined = need > sizeof small ? large.data() : small;
    std::memset(joined, 0, need);
    std::strcpy(joined, base);
    if (StrX_getLast(base) != '/')
        StrX_addLastChar(joined, '\\');
    std::strcat(joined, path);
    StrX_resolveDots(joined);
    StrX_copy(path, joined, size);
    size_t n = std::strlen(path);
    // "C:\a\." names the folder itself; the separator stays so the result reads as a folder.
    if (n >= 2 && path[n - 1] == '.' && strx_scan::isSep(path[n - 2]))
        path[n - 1] = 0;
    return path;
}

char* StrX_toAbsPathCwd(char* dst, const char* src, int size)
{
    // 254, not 260: the run-time's current folder is asked with room to append a name.
    char cwd[254];
    if (dst != src)
        StrX_copy(dst, src, size);
    FileSys* fs = FileSys_get();
    // Without a readable current folder there is no base; the path stays relative.
    if (!fs || !fs->getcwd(cwd, sizeof cwd) || !cwd[0])
        return dst;
    return StrX_toAbsPath(dst, size, cwd);
}
