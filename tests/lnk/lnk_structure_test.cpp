// Our output beside Windows' own: each shape's Windows-made exemplar is retargeted and compared
// with itself field by field (LnkStructure.h). Only the fields the shape's table lists may
// differ, each for the reason given there; names, times and volume are not structure and are not
// compared. Run with the UTF-8 and with the CP932 code page.
#include "LnkShapes.h"
#include "LnkStructure.h"
#include "LnkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lnktest;

TEST(LnkStructure, EachShapeIsBuiltAsItsWindowsExemplar)
{
    LNK_REQUIRE_FIXTURES();
    for (int cp : {CodePage_UTF8, CodePage_CP932}) {
        Cp932Scope scope;
        CodePage_select(cp);
        for (const ShapeCase& c : shapeCases()) {
            if (cp == CodePage_CP932 && !c.cp932Holds)
                continue;
            SCOPED_TRACE(std::string(c.name) + (cp == CodePage_CP932 ? " (CP932)" : " (UTF-8)"));
            std::string why;
            std::vector<uint8_t> out = shapeImage(c, &why);
            ASSERT_FALSE(out.empty()) << why;
            auto windows = structureOf(readBytes(fixtureDir() + "/" + c.exemplar));
            auto ours = structureOf(out);
            std::vector<std::string> allowed;
            for (const Deliberate& d : c.deliberate) {
                allowed.push_back(d.field);
                if (d.ours) {
                    EXPECT_EQ(ours[d.field], d.ours) << d.field << " (" << d.why << ")";
                }
            }
            for (const std::string& f : differingFields(windows, ours))
                EXPECT_NE(std::find(allowed.begin(), allowed.end(), f), allowed.end())
                    << f << ": Windows " << windows[f] << " / ours " << ours[f];
        }
    }
}
