// SHA-256's compression of whole blocks by the CPU's own instructions (the SHA extensions of
// x86, in most processors made since 2017), for the journal's large reads: a prune checks the
// digest of every record of a journal of tens of megabytes, about eight times faster so.
#pragma once
#include <cstddef>
#include <cstdint>

// SHA-256's round constants (FIPS 180-4, 4.2.2), for both compressions; aligned for a vector load.
extern const uint32_t JournalSha256_rounds[64];

// Whether this CPU has the instructions (asked once).
bool JournalSha256_cpuHas();
// Compresses count 64-byte blocks into h; only where JournalSha256_cpuHas().
void JournalSha256_cpuBlocks(uint32_t h[8], const uint8_t* blocks, size_t count);
