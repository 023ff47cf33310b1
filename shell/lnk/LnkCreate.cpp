// Creating a shortcut by retargeting a blank one.
#include "shell/lnk/LnkCreate.h"

#include "shell/lnk/LnkBuild.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkWriter.h"

#include <cstring>

namespace {
void putU32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> blankShortcut(const Lnk_NewStrings& strings)
{
    Lnk_Image image;
    putU32(image.header, lnk::kHeaderSize);
    std::memcpy(image.header + 4, lnk::kLinkClsid, 16);
    putU32(image.header + lnk::kOffFlags, lnk::kIsUnicode);
    putU32(image.header + 0x3C, 1); // SW_SHOWNORMAL
    const std::u16string* fields[] = {&strings.description, nullptr, &strings.workingDir, &strings.arguments};
    for (int i = 0; i < 4; ++i) {
        if (fields[i] && !fields[i]->empty())
            image.hasString[i] = lnk::buildString(*fields[i], true, &image.strings[i]);
    }
    return Lnk_write(image);
}
} // namespace

Lnk_Status Lnk_create(const Lnk_RetargetRequest& req, const Lnk_NewStrings& strings, std::vector<uint8_t>* out)
{
    std::vector<uint8_t> blank = blankShortcut(strings);
    return Lnk_retarget(blank.data(), blank.size(), req, out);
}
