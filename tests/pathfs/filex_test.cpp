// File and folder queries over the POSIX file system on temporary folders.
#include "tests/pathfs/TempDrives.h"

#include "pathfs/FileX.h"

#include <vector>

namespace {
// Lists the names in the order the search gives them. The first name also comes from findNext, so
// a folder that can't be searched simply yields an empty list. The end must keep answering 1, and
// the search is closed twice because a repeated close has to be tolerated.
std::vector<std::string> flatList(const char* folder)
{
    std::vector<std::string> names;
    FileX_Find find;
    FileX_findFirst(&find, folder);
    while (FileX_findNext(&find) == 0)
        names.push_back(find.data.name);
    EXPECT_EQ(FileX_findNext(&find), 1);
    FileX_findClose(&find);
    FileX_findClose(&find);
    return names;
}
} // namespace

using FileX = TempDrives;

TEST_F(FileX, FlatSearchHandsOutEveryEntryWithOrWithoutTrailingSeparator)
{
    touch("c/a/x.lnk");
    mkdir("c/a/sub");
    mkdir("c/empty");
    std::vector<std::string> plain = flatList("C:\\a");
    // The four are ".", "..", "x.lnk" and "sub". The comparisons below also need the same order.
    EXPECT_EQ(plain.size(), 4u);
    EXPECT_EQ(plain, flatList("C:\\a\\"));
    EXPECT_EQ(plain, flatList("c:/a/"));
    EXPECT_EQ(flatList("C:\\empty"), (std::vector<std::string>{".", ".."}));
    EXPECT_TRUE(flatList("C:\\nowhere").empty());
    EXPECT_TRUE(flatList("C:\\a\\x.lnk").empty());
}

TEST_F(FileX, SearchOfAMissingFolderKeepsAnsweringOne)
{
    FileX_Find find;
    FileX_findFirst(&find, "C:\\nowhere");
    EXPECT_EQ(find.handle, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(FileX_findNext(&find), 1);
    FileX_findClose(&find);
}

TEST_F(FileX, FolderWhosePatternWouldNotFitIsSearchedAsEmpty)
{
    // 3 + 252 = 255 bytes of folder is the longest whose "\*.*" fits MAX_PATH's 260 bytes.
    std::string name(252, 'f');
    touch("c/" + name + "/x");
    mkdir("c/" + name + "g");
    touch("c/" + name + "g/x");
    EXPECT_EQ(flatList(("C:\\" + name).c_str()).size(), 3u);
    // The final separator leaves only "*.*" to add: 256 + 3 + the null is still 260.
    EXPECT_EQ(flatList(("C:\\" + name + "\\").c_str()).size(), 3u);
    // This folder exists and holds x, so only its length, 256 + 4 + the null = 261, can empty the
    // list.
    EXPECT_TRUE(flatList(("C:\\" + name + "g").c_str()).empty());
}

TEST_F(FileX, FlatSearchOfACp932FolderEndingInTrailByte)
{
    touch("c/ソ/表.lnk");
    // Must come before cp(), which converts to the active page. There ソ is 83 5C, whose second
    // byte equals a backslash but is no separator.
    CodePage_select(CodePage_CP932);
    EXPECT_EQ(flatList(cp("C:\\ソ").c_str()), (std::vector<std::string>{".", "..", cp("表.lnk")}));
}

TEST_F(FileX, IsFolder)
{
    mkdir("c/Windows");
    touch("c/file.txt");
    // A bare drive counts as a folder even when, like Q:, it is not mapped.
    struct {
        std::string path;
        bool want;
    } cases[] = {
        {"Q:", true},  {"Q:\\", true}, {"q:/", true},           {"", false},
        {"\\", false}, {"/", false},   {"C:\\Windows\\", true}, {"C:\\Windows/", true},
        {"C:\\windows", true},         {"C:\\file.txt", false},
        {"C:\\missing", false},        {"C:\\" + std::string(300, 'w'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileX_isFolder(c.path.c_str()), c.want) << c.path;
}

TEST_F(FileX, ExistsScreensParentSteps)
{
    touch("c/b");
    touch("c/a/x");
    touch("c/a/sub/y");
    touch("c/dir/file..txt");
    ASSERT_TRUE(PosixFs_setCurrentFolder("C:\\a\\sub"));
    // Leading parent steps resolve from C:\a\sub, so "..\..\b" is C:\b. Two dots further on are
    // refused even where the target exists, as in "file..txt".
    struct {
        const char* path;
        bool want;
    } cases[] = {
        {"C:\\a", true},           {"C:\\b", true},           {"C:\\a\\sub\\y", true},
        {"C:\\a\\..\\b", false},   {"..\\x", true},           {"..\\..\\b", true},
        {"..\\nothing", false},    {"..", false},             {"..\\..\\..\\..\\b", false},
        {"C:\\dir\\file..txt", false}, {"y", true},           {"C:\\missing", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileX_exists(c.path), c.want) << c.path;
        // A refused path, too, must leave no open try level or pending message.
        EXPECT_EQ(Errors_tryStack.top, 0) << c.path;
        EXPECT_EQ(Errors_curMsg.code, 0) << c.path;
    }
}
