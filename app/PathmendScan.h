// Which files a listing takes as shortcuts, found how, and how an entry reads. Shared by the
// dialog and pathmend-cli, so that both list exactly the same shortcuts.
//
// A candidate is any name whose extension is "lnk" in any ASCII case: A.LNK and b.Lnk are, lnk
// and x.lnk.txt are not, a file named .lnk is. A flat listing takes every name of the folder,
// subfolders included (a folder named old.lnk is then a candidate that cannot be opened); a
// subtree listing takes files only and walks into every folder.
#pragma once
#include "errors/TryStack.h"
#include "pathfs/FileSys.h"
#include "pathfs/FileX.h"
#include "pathfs/NestFind.h"
#include "pathfs/StrX.h"
#include "pathfs/TreeWalk.h"

#include <cstring>

enum { Pathmend_EntryMax = 530 };

bool Pathmend_isShortcutName(const char* path);
// Whether a listing names an entry its walk passed over: one that would have been a candidate
// (a shortcut's name) or, in a subtree listing, a folder, whose shortcuts the listing then lacks.
inline bool Pathmend_isReported(const FileSys_PassedOver& p, bool subtree)
{
    return Pathmend_isShortcutName(p.path) || (subtree && p.folder);
}

// The entry text of a shortcut: its path relative to folder and " → ", built in entry
// (Pathmend_EntryMax bytes). Returns where the target is to be written; at least 260 bytes stay.
char* Pathmend_beginEntry(char* entry, const char* fullPath, const char* folder);

// Calls visit(fullPath) for every candidate under folder, in the order the search finds them,
// and tooLong(wholePath) instead for one whose full path is 260 bytes or longer, or does not
// fit the walk's buffer: no path is cut, since a cut path names another file, and none is
// passed over in silence. An error raised by either or by the walk ends the search in progress
// and travels on. namesOnly makes the flat search ask the host for names and folder bits only
// (FileX_findFirstKinds), which is all the candidates need, for a caller that looks at each
// file itself. The host is told the folder first (FileSys::enterTree): what it passes over below
// it goes to the caller's FileSys_PassOverScope, and Pathmend_isReported says which of it a
// listing names.
template <class Visit, class TooLong>
void Pathmend_forEachCandidate(const char* folder, bool subtree, Visit&& visit, TooLong&& tooLong,
                               bool namesOnly = false)
{
    if (FileSys* fs = FileSys_get())
        fs->enterTree(folder);
    // Any folder of a path buffer and any name the search yields fit here together.
    char whole[2 * StrX_PathMax + 2];
    if (subtree) {
        NestFind_Walker walker;
        bool open = false;
        TryStack_guardFinally(
            &Errors_tryStack, "ShortcutScan", __LINE__,
            [&] {
                NestFind_open(&walker, folder, 0);
                open = true;
                while (NestFind_next(&walker)) {
                    const char* path = NestFind_getPath(&walker);
                    if (!*path && NestFind_getWholePath(&walker, whole, sizeof whole))
                        path = whole; // beyond the walk's own buffer, maybe not beyond a path's
                    if (!*path || !Pathmend_isShortcutName(path))
                        continue;
                    if (std::strlen(path) < StrX_PathMax)
                        visit(path);
                    else
                        tooLong(path);
                }
            },
            [&] {
                if (open)
                    NestFind_close(&walker);
            });
        return;
    }
    FileX_Find find;
    bool open = false;
    TryStack_guardFinally(
        &Errors_tryStack, "ShortcutScan", __LINE__,
        [&] {
            namesOnly ? FileX_findFirstKinds(&find, folder) : FileX_findFirst(&find, folder);
            open = true;
            while (FileX_findNext(&find) == 0) {
                if (!Pathmend_isShortcutName(find.data.name))
                    continue;
                StrX_copy(whole, find.data.name, sizeof whole);
                StrX_toAbsPath(whole, sizeof whole, folder);
                if (std::strlen(whole) < StrX_PathMax)
                    visit(static_cast<const char*>(whole));
                else
                    tooLong(static_cast<const char*>(whole));
            }
        },
        [&] {
            if (open)
                FileX_findClose(&find);
        });
}

// The subtree's candidates in the same order and with the same rule for long paths, through the
// walk without limits: any number of entries at any depth. A folder reached again through a link
// goes to onLoop and is not walked.
template <class Visit, class TooLong, class Loop>
void Pathmend_forEachCandidateInTree(const char* folder, Visit&& visit, TooLong&& tooLong, Loop&& onLoop)
{
    TreeWalk_files(
        folder,
        [&](const char* path) {
            if (!Pathmend_isShortcutName(path))
                return;
            if (std::strlen(path) < StrX_PathMax)
                visit(path);
            else
                tooLong(path);
        },
        [&](const char* loop) { onLoop(loop); });
}
