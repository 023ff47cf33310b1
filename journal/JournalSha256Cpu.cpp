// The x86 SHA extensions. The instructions keep the eight working words as two registers,
// ABEF and CDGH, and make two rounds per instruction from the message words with their round
// constants added; the message schedule takes one msg1 and one msg2 per four words. Compiled
// for those instructions function by function, so that the rest of the program still runs on
// a CPU without them; elsewhere (another architecture, another compiler) the CPU has none.
#include "journal/JournalSha256Cpu.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>

namespace {
bool askCpu()
{
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSSE3) || !(c & bit_SSE4_1))
        return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_SHA);
}

#define PM_SHA_TARGET __attribute__((target("sha,ssse3,sse4.1")))

// One block: 16 groups of four rounds; from the fifth group on, each group's message words are
// made from the four groups before it (w[g % 4] holds words 4g .. 4g + 3).
PM_SHA_TARGET void oneBlock(__m128i* abef, __m128i* cdgh, const uint8_t* block)
{
    const __m128i bigEndian = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i w[4];
    for (int i = 0; i < 4; ++i)
        w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)), bigEndian);
    __m128i s0 = *abef, s1 = *cdgh;
    for (int g = 0; g < 16; ++g) {
        if (g >= 4) {
            __m128i& x = w[g % 4];
            const __m128i& prev = w[(g + 3) % 4];
            x = _mm_sha256msg1_epu32(x, w[(g + 1) % 4]);
            x = _mm_add_epi32(x, _mm_alignr_epi8(prev, w[(g + 2) % 4], 4));
            x = _mm_sha256msg2_epu32(x, prev);
        }
        __m128i k = _mm_add_epi32(w[g % 4], _mm_load_si128(reinterpret_cast<const __m128i*>(JournalSha256_rounds + 4 * g)));
        s1 = _mm_sha256rnds2_epu32(s1, s0, k);
        s0 = _mm_sha256rnds2_epu32(s0, s1, _mm_shuffle_epi32(k, 0x0e));
    }
    *abef = _mm_add_epi32(*abef, s0);
    *cdgh = _mm_add_epi32(*cdgh, s1);
}

PM_SHA_TARGET void blocks(uint32_t h[8], const uint8_t* data, size_t count)
{
    // h as the instructions keep it: (a, b, e, f) and (c, d, g, h), highest word first.
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 4));
    __m128i badc = _mm_shuffle_epi32(dcba, 0xb1), efgh = _mm_shuffle_epi32(hgfe, 0x1b);
    __m128i abef = _mm_alignr_epi8(badc, efgh, 8), cdgh = _mm_blend_epi16(efgh, badc, 0xf0);
    for (size_t i = 0; i < count; ++i)
        oneBlock(&abef, &cdgh, data + 64 * i);
    __m128i feba = _mm_shuffle_epi32(abef, 0x1b), dchg = _mm_shuffle_epi32(cdgh, 0xb1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h), _mm_blend_epi16(feba, dchg, 0xf0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 4), _mm_alignr_epi8(dchg, feba, 8));
}
} // namespace

bool JournalSha256_cpuHas()
{
    static const bool has = askCpu();
    return has;
}

void JournalSha256_cpuBlocks(uint32_t h[8], const uint8_t* data, size_t count) { blocks(h, data, count); }
#else
bool JournalSha256_cpuHas() { return false; }
void JournalSha256_cpuBlocks(uint32_t*, const uint8_t*, size_t) {}
#endif
