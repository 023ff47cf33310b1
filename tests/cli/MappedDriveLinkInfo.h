// The LinkInfo a retarget to M:\Tools\app.exe writes when the drive table maps M: to
// unc/FILESRV/Public: pathmend-cli's, kept in mapped-drive-linkinfo.hex beside this header
// (written by the Linux suite with PM_WRITE_CROSS_HOST=1), which the Windows suite under Wine
// compares with its own. Only the LinkInfo: the rest of an image carries each host's times.
#pragma once
#include "shell/lnk/LnkModel.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr const char* kMappedDriveTarget = "M:\\Tools\\app.exe";

inline std::string MappedDrive_linkInfoHex(const std::vector<uint8_t>& image, const Lnk_LinkInfo& li)
{
    std::string hex;
    for (size_t i = li.raw.off; i < li.raw.off + li.raw.len && i < image.size(); ++i) {
        char b[4];
        std::snprintf(b, sizeof b, "%02x", image[i]);
        hex += b;
    }
    return hex;
}
