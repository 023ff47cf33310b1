// Template 102 as the portable table both hosts build from: the facts a host relies on when it
// reads it (kinds by style bits, tab stops, the one default button) and the icon's two images.
#include "res/Dialog102.h"
#include "res/DialogErrorDetail.h"
#include "res/Icon.h"
#include "res/Version.h"
#include "res/Resource.h"

#include <gtest/gtest.h>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {
TEST(Dialog102, HasOneDefaultButtonAndTabStopsOnEveryControlButTheTexts)
{
    int defaults = 0;
    for (int i = 0; i < Res_dialog102.itemCount; ++i) {
        const Res_DialogItem& it = Res_dialog102.items[i];
        const bool isStatic = std::strcmp(it.windowClass, "STATIC") == 0;
        EXPECT_EQ((it.style & Res_WS_TABSTOP) != 0, !isStatic) << i;
        if (std::strcmp(it.windowClass, "BUTTON") == 0 && (it.style & Res_BS_TYPEMASK) == Res_BS_DEFPUSHBUTTON) {
            ++defaults;
            EXPECT_EQ(it.id, IDC_LIST_BUTTON);
        }
    }
    EXPECT_EQ(defaults, 1);
}

// The template as the window is published: each control in tab order with its class, its ID as
// a number (not the program's own names for them), text, position and size in dialog units.
// The count label is 200 units wide, to the subfolder check box, where it once had 126 and cut
// a count of four digits.
struct PublishedItem {
    const char* cls;
    int id;
    const char* text;
    short x, y, cx, cy;
};
const PublishedItem kPublished[] = {
    {"STATIC", -1, "ショートカットのリンク先をまとめて修正します。 ", 7, 7, 375, 10},
    {"STATIC", -1, "フォルダ・パス(&F)：", 7, 22, 55, 9},
    {"EDIT", 1001, "", 7, 33, 343, 13},
    {"BUTTON", 1003, "一覧", 354, 32, 29, 13},
    {"BUTTON", 1002, "ツリーから選択(&T)", 270, 17, 63, 13},
    {"BUTTON", 1007, "ｴｸｽﾌﾟﾛｰﾗ(&E)", 337, 17, 47, 13},
    {"STATIC", -1, "ショートカット一覧(&L)：", 7, 54, 67, 8},
    {"LISTBOX", 1000, "", 7, 65, 375, 152},
    {"BUTTON", 1004, "サブフォルダも一覧する(&S)", 293, 54, 89, 10},
    {"STATIC", -1, "変更前(&B)：", 7, 229, 35, 10},
    {"EDIT", 1005, "", 43, 227, 339, 12},
    {"STATIC", -1, "変更後(&A)：", 7, 251, 35, 10},
    {"EDIT", 1006, "", 43, 249, 339, 12},
    {"BUTTON", 1009, "一覧したときに、変更前、変更後を更新(&U)", 42, 265, 143, 11},
    {"BUTTON", 1, "まとめて修正開始(&G)", 123, 285, 77, 14},
    {"BUTTON", 2, "閉じる", 215, 285, 41, 14},
    {"STATIC", 1008, "", 88, 54, 200, 10},
};

TEST(Dialog102, ControlsAreThePublishedOnesInTabOrder)
{
    const int n = int(sizeof kPublished / sizeof kPublished[0]);
    ASSERT_EQ(Res_dialog102.itemCount, n);
    for (int i = 0; i < n; ++i) {
        const Res_DialogItem& it = Res_dialog102.items[i];
        const PublishedItem& p = kPublished[i];
        EXPECT_STREQ(it.windowClass, p.cls) << i;
        EXPECT_EQ(it.id, p.id) << i;
        EXPECT_STREQ(it.text, p.text) << i;
        EXPECT_EQ((std::array<short, 4>{it.x, it.y, it.cx, it.cy}), (std::array<short, 4>{p.x, p.y, p.cx, p.cy})) << i;
    }
    // The names the program addresses them by mean those numbers.
    const std::pair<int, int> names[] = {
        {IDOK, 1}, {IDCANCEL, 2}, {IDC_STATIC, -1}, {IDC_SHORTCUT_LIST, 1000}, {IDC_FOLDER_EDIT, 1001},
        {IDC_TREE_BUTTON, 1002}, {IDC_LIST_BUTTON, 1003}, {IDC_SUBFOLDERS_CHECK, 1004}, {IDC_BEFORE_EDIT, 1005},
        {IDC_AFTER_EDIT, 1006}, {IDC_EXPLORER_BUTTON, 1007}, {IDC_COUNT_LABEL, 1008}, {IDC_UPDATE_ON_LIST_CHECK, 1009},
        {IDD_PATHMEND_DIALOG, 102}, {IDR_MAINFRAME, 128},
    };
    for (const auto& [name, published] : names)
        EXPECT_EQ(name, published);
    EXPECT_EQ(Res_findDialog(102), &Res_dialog102);
    EXPECT_EQ(Res_findDialog(999), nullptr);
}

TEST(Dialog102, CaptionSizeAndFontAreThePublishedOnes)
{
    EXPECT_EQ(Res_dialog102.id, 102);
    EXPECT_STREQ(Res_dialog102.caption, "Pathmender 1.00");
    EXPECT_EQ(Res_dialog102.cx, 390);
    EXPECT_EQ(Res_dialog102.cy, 311);
    EXPECT_STREQ(Res_dialog102.fontFace, "ＭＳ Ｐゴシック");
    EXPECT_EQ(Res_dialog102.fontPoints, 9);
}

TEST(Dialog102, WindowHasNoMinimizeOrMaximizeBoxAndItsOwnTaskbarButton)
{
    EXPECT_EQ(Res_dialog102.style & (Res_WS_MINIMIZEBOX | Res_WS_MAXIMIZEBOX), 0u);
    EXPECT_NE(Res_dialog102.style & Res_WS_SYSMENU, 0u);
    EXPECT_NE(Res_dialog102.exStyle & Res_WS_EX_APPWINDOW, 0u);
}

TEST(ErrorDetail, HasNoSystemMenuSoNoCloseBox)
{
    EXPECT_EQ(Res_dialogErrorDetail.style & Res_WS_SYSMENU, 0u);
    EXPECT_NE(Res_dialogErrorDetail.items[0].style & Res_ES_READONLY, 0u);
    EXPECT_NE(Res_dialogErrorDetail.items[0].style & Res_ES_MULTILINE, 0u);
}

// The version block as the file's properties publish it: every string in the block's order,
// the blank ones present and empty.
TEST(Version, CarriesThePublishedVersionAndStrings)
{
    const unsigned short expected[4] = {1, 0, 0, 1};
    EXPECT_TRUE(std::equal(expected, expected + 4, Res_version.fileVersion));
    EXPECT_TRUE(std::equal(expected, expected + 4, Res_version.productVersion));
    EXPECT_EQ(Res_version.fileOS, 0x4UL);   // VOS__WINDOWS32
    EXPECT_EQ(Res_version.fileType, 0x1UL); // VFT_APP
    EXPECT_EQ(Res_version.language, 0x0411u);
    EXPECT_EQ(Res_version.codePage, 1200u);
    const std::vector<std::pair<std::string, std::string>> published = {
        {"Comments", ""},          {"CompanyName", ""},    {"FileDescription", "pathmend"},
        {"FileVersion", "1, 0, 0, 1"}, {"InternalName", "pathmend"}, {"LegalTrademarks", ""},
        {"OriginalFilename", "pathmend.exe"}, {"PrivateBuild", ""}, {"ProductName", "Pathmender"},
        {"ProductVersion", "1, 0, 0, 1"}, {"SpecialBuild", ""},
    };
    std::vector<std::pair<std::string, std::string>> strings;
    for (int i = 0; i < Res_version.stringCount; ++i)
        strings.emplace_back(Res_version.strings[i].name, Res_version.strings[i].value);
    EXPECT_EQ(strings, published);
}

unsigned readU16(const unsigned char* p) { return p[0] | p[1] << 8; }
unsigned readU32(const unsigned char* p) { return readU16(p) | readU16(p + 2) << 16; }

TEST(Icon128, HoldsA32And16PixelImageIn16Colours)
{
    ASSERT_GE(Res_icon128Size, 6u + 2 * 16u);
    EXPECT_EQ(readU16(Res_icon128 + 2), 1u); // an icon, not a cursor
    ASSERT_EQ(readU16(Res_icon128 + 4), 2u);
    const unsigned sizes[2] = {32, 16};
    for (int i = 0; i < 2; ++i) {
        const unsigned char* entry = Res_icon128 + 6 + 16 * i;
        EXPECT_EQ(entry[0], sizes[i]);
        EXPECT_EQ(entry[1], sizes[i]);
        EXPECT_EQ(entry[2], 16); // colours
        const unsigned bytes = readU32(entry + 8), offset = readU32(entry + 12);
        ASSERT_LE(offset + bytes, Res_icon128Size);
        const unsigned char* bmp = Res_icon128 + offset;
        EXPECT_EQ(readU32(bmp + 4), sizes[i]);
        EXPECT_EQ(readU32(bmp + 8), 2 * sizes[i]); // colour image and mask
        EXPECT_EQ(readU16(bmp + 14), 4u);          // bits a pixel
        const unsigned stride = (sizes[i] * 4 + 31) / 32 * 4, mask = (sizes[i] + 31) / 32 * 4;
        EXPECT_EQ(bytes, 40 + 64 + sizes[i] * (stride + mask));
    }
}
} // namespace
