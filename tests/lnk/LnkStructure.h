// The structure of a shortcut as the Windows-made comparison sees it: every field that says how
// the file is built rather than what it points to (header flags, item types and sizes, the
// 0xBEEF0004 versions, LinkInfo's header size and flags, the network part's flags and provider,
// the extra blocks in order), each named, so that two files can be compared field by field.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lnktest {

std::map<std::string, std::string> structureOf(const std::vector<uint8_t>& image);
// Names of the fields whose values differ between a and b.
std::vector<std::string> differingFields(const std::map<std::string, std::string>& a,
                                         const std::map<std::string, std::string>& b);

} // namespace lnktest
