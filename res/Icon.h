// Icon 128, the program's icon: the bytes of res/pathmend.ico (a 32 × 32 and a 16 × 16 image,
// 16 colours each), compiled into the program so that no host has to find a file at run time.
// The file itself is made by scripts/make-icon.py.
#pragma once
#include <cstddef>

extern const unsigned char Res_icon128[];
extern const std::size_t Res_icon128Size;
