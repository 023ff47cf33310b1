// Which fixes the dialog's undo offers: a batch of the listed folder or below it, compared as
// Windows paths (any ASCII case, `\` and `/` alike, on a separator boundary, no ".."), and of
// those the newest not undone yet.
#include "app/PathmendUndo.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

namespace {
TEST(UndoWithin, TheListedFolderAndFoldersBelowItOnly)
{
    CodePage_select(CodePage_UTF8);
    struct {
        const char* listed;
        const char* batch;
        bool within;
    } cases[] = {
        {"C:\\links", "C:\\links", true},          {"C:\\links", "c:/LINKS", true},
        {"C:\\links\\", "C:\\links", true},        {"C:\\links", "C:\\links\\", true},
        {"C:\\links", "C:\\links\\sub\\deep", true}, {"C:\\", "C:\\links", true},
        {"C:\\links", "C:\\links2", false},        {"C:\\links", "C:\\link", false},
        {"C:\\links\\sub", "C:\\links", false},    {"C:\\links", "D:\\links", false},
        {"C:\\links", "C:\\links\\..\\other", false}, {"C:\\links", "", false},
        {"", "C:\\links", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pathmend_isFolderWithin(c.listed, c.batch), c.within) << c.listed << " / " << c.batch;
}

TEST(UndoWithin, TheNewestFixNotUndoneOfTheFolder)
{
    CodePage_select(CodePage_UTF8);
    auto batch = [](uint64_t id, Journal_Kind kind, const char* folder, bool undone) {
        Journal_Batch b;
        b.id = id;
        b.info.kind = kind;
        b.info.folder = folder;
        b.undone = undone;
        return b;
    };
    Journal_Contents j;
    j.batches = {batch(1, Journal_Fix, "C:\\links\\a", false), batch(2, Journal_Fix, "C:\\links", true),
                 batch(3, Journal_Fix, "C:\\other", false), batch(4, Journal_Undo, "C:\\links", false)};
    const Journal_Batch* found = Pathmend_lastUndoableWithin(j, "C:\\links");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, 1u) << "the undone fix and the undo itself are passed by";
    EXPECT_EQ(Pathmend_lastUndoableWithin(j, "C:\\else"), nullptr);
    EXPECT_EQ(Pathmend_lastUndoableWithin(j, "C:\\")->id, 3u);
}
} // namespace
