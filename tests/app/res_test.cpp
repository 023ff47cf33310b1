// Template 102 as the portable table both hosts build from: the facts a host relies on when it
// reads it (kinds by style bits, tab stops, the one default button) and the icon's two images.
#include "res/Dialog102.h"
#include "res/DialogErrorDetail.h"
#include "res/Icon.h"
#include "res/Version.h"
#include "res/resource.h"

#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>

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

TEST(Dialog102, ControlIdsAreUniqueAndFound)
{
    std::set<int> ids;
    for (int i = 0; i < Res_dialog102.itemCount; ++i) {
        if (Res_dialog102.items[i].id != IDC_STATIC) {
            EXPECT_TRUE(ids.insert(Res_dialog102.items[i].id).second) << Res_dialog102.items[i].id;
        }
    }
    EXPECT_EQ(ids, (std::set<int>{IDOK, IDCANCEL, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009}));
    EXPECT_EQ(Res_findDialog(IDD_PATHMEND_DIALOG), &Res_dialog102);
    EXPECT_EQ(Res_findDialog(999), nullptr);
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

TEST(Version, CarriesVersionOneZeroZeroOne)
{
    const unsigned short expected[4] = {1, 0, 0, 1};
    EXPECT_TRUE(std::equal(expected, expected + 4, Res_version.fileVersion));
    EXPECT_TRUE(std::equal(expected, expected + 4, Res_version.productVersion));
    EXPECT_EQ(Res_version.language, 0x0411u);
    EXPECT_EQ(Res_version.codePage, 1200u);
    std::string fileVersion;
    for (int i = 0; i < Res_version.stringCount; ++i)
        if (std::strcmp(Res_version.strings[i].name, "FileVersion") == 0)
            fileVersion = Res_version.strings[i].value;
    EXPECT_EQ(fileVersion, "1, 0, 0, 1");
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
