#include "kit/Forms.h"

#include <gtest/gtest.h>

#include <immintrin.h>
#include <malloc.h>

namespace {

/// Keeps a vector on the stack, where an aligned move faults unless the frame is aligned to 32 bytes.
[[gnu::target("avx2"), gnu::noinline]] int DoubleThroughTheStack(int value)
{
    volatile __m256i spilled = _mm256_set1_epi32(value);
    return _mm256_extract_epi32(_mm256_add_epi32(spilled, spilled), 7);
}

[[gnu::noinline]] int DoubleAtStackDepth(int value, int bytes)
{
    static_cast<volatile char*>(alloca(bytes))[0] = 0;
    return DoubleThroughTheStack(value);
}

TEST(KitCpu, Avx2CodeMaySpillAtAnyStackAlignment)
{
    if (!kit::CanRun(kit::Isa::Avx2))
        GTEST_SKIP() << "this processor has no AVX2";
    for (int bytes = 4; bytes <= 64; bytes += 4)
        EXPECT_EQ(DoubleAtStackDepth(bytes, bytes), 2 * bytes);
}

} // namespace
