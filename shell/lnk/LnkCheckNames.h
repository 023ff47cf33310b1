// The self-check's own reading of a new image: every place that names the target is decoded
// here, apart from the reader and the builders, and must spell the requested target, each in its
// own encoding (UTF-16 exactly; ANSI in the writer's code page, '?' only where that code page
// lacks the character). Internal to the codec.
#pragma once
#include "shell/lnk/LnkTarget.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace lnk {

struct NameCheck {
    std::u16string target;   // canonical new target
    std::u16string linkPath; // the shortcut's own Windows path
    const Lnk_Environment* env = nullptr;
    bool preferEnvWas = false; // the old shortcut's PreferEnvironmentPath
};

// Null when every name agrees; else why not.
const char* checkNames(const uint8_t* data, size_t size, const NameCheck& want);

} // namespace lnk
