// A new shortcut to a target (Unicode strings, normal window), made by the retarget itself, so
// that a new link gets exactly the structures a rewrite would give it. Used by the demo and by tests that need shortcuts of our own making.
#pragma once
#include "shell/lnk/LnkRetarget.h"

#include <cstdint>
#include <vector>

// Optional Unicode string fields of the new link (empty: absent).
struct Lnk_NewStrings {
    std::u16string description, workingDir, arguments, iconLocation;
};

Lnk_Status Lnk_create(const Lnk_RetargetRequest& req, const Lnk_NewStrings& strings, std::vector<uint8_t>* out);
