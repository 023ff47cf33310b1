// A small JSON reader for what the host's own tools print (smbstatus --json,
// PosixSambaOpens.h): the whole text into a tree of values, or nothing when it is not JSON.
// Numbers are kept as their text, so that a 64-bit inode or device number is read whole
// (PosixJson_unsigned) rather than through a double; strings are decoded, \u escapes into
// UTF-8 (a surrogate pair into one character; half of one is refused).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

enum PosixJson_Kind {
    PosixJson_Null,
    PosixJson_Bool,
    PosixJson_Number,
    PosixJson_String,
    PosixJson_Array,
    PosixJson_Object
};

struct PosixJson_Value {
    PosixJson_Kind kind = PosixJson_Null;
    std::string text;                   // a string's value, a number's text, "true" or "false"
    std::vector<PosixJson_Value> items; // an array's
    std::vector<std::pair<std::string, PosixJson_Value>> members; // an object's, in order

    // The member named key of an object, or null when there is none (or this is no object).
    const PosixJson_Value* find(const std::string& key) const;
};

// The value the whole text holds; false when it is not one JSON value.
bool PosixJson_parse(const std::string& text, PosixJson_Value* out);
// A number's value as an unsigned integer; false for any other value or text.
bool PosixJson_unsigned(const PosixJson_Value* v, uint64_t* out);
