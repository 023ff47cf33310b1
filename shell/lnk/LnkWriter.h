// Writing a shortcut: the mirror of the reader. A Lnk_Image holds each structure of the file as
// bytes, in file order; Lnk_write lays them out and sets the presence flags (IDList, LinkInfo,
// the five strings) from what is there, so that flags and structures cannot disagree. The
// terminal block is always written, then whatever followed it in the original.
#pragma once
#include "shell/lnk/LnkModel.h"

#include <cstdint>
#include <vector>

struct Lnk_Image {
    uint8_t header[76] = {};
    std::vector<uint8_t> idList;   // size field included; empty: none
    std::vector<uint8_t> linkInfo; // empty: none
    bool hasString[5] = {};
    std::vector<uint8_t> strings[5]; // count field included
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<uint8_t> trailing;
};

// The image of a shortcut as read: writing it gives back the same bytes.
Lnk_Image Lnk_imageOf(const Lnk_Shortcut& sc);
std::vector<uint8_t> Lnk_write(const Lnk_Image& image);
