// SHA-256 (FIPS 180-4), the digest the journal keeps of each image it wrote and of each record.
// An undo rewrites a shortcut only where the file still holds the image we wrote, so the digest
// must tell two images apart whatever changed in them: a cryptographic one, whose collisions
// no editor, sync tool or chance will produce.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

using Journal_Digest = std::array<uint8_t, 32>;

Journal_Digest Journal_sha256(const uint8_t* data, size_t size);
// The same by the portable code alone, where the CPU's instructions would be used: the tests
// hold each to the other.
Journal_Digest Journal_sha256Portable(const uint8_t* data, size_t size);
