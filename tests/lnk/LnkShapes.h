// The target shapes the codec is proved on, each with the Windows-made shortcut of the shared
// corpus it is compared with. Each case retargets its exemplar (so everything that is not about
// the target is Windows' own) and names the structure fields where our output deliberately
// differs from the exemplar, with the reason.
#pragma once
#include "shell/lnk/LnkFacts.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lnktest {

enum ShapeKind { ShapeLocal, ShapeFolder, ShapeMapped, ShapeUnc };

struct Deliberate {
    const char* field;
    const char* why;
    const char* ours = nullptr; // when set, the value our output must have there
};

struct ShapeCase {
    const char* name;
    const char* exemplar;   // relative to the fixture folder
    const char* target;     // UTF-8
    ShapeKind kind;
    const char* shareUtf8;  // mapped drive: the share behind it
    std::vector<Deliberate> deliberate;
    bool cp932Holds = true; // false: CP932 has no form of the target, so no CP932 host can ask for it
};

const std::vector<ShapeCase>& shapeCases();
Lnk_TargetFacts shapeFacts(const ShapeCase& c);
// The exemplar retargeted to c.target in the active code page; empty with *why on failure.
std::vector<uint8_t> shapeImage(const ShapeCase& c, std::string* why);
// c.target in the active code page ("" when it has no form there).
std::string shapeTarget(const ShapeCase& c);

} // namespace lnktest
