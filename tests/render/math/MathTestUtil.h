/*
 * Both overloads return a gtest AssertionResult, so a failing EXPECT_TRUE prints the values. A
 * component passes when its absolute difference is at most eps, which defaults to 1e-5.
 */
#pragma once
// Comparisons with a tolerance for the math tests.

#include <gtest/gtest.h>

#include "render/math/Matrix.h"

inline ::testing::AssertionResult Near(const qwVector3& a, const qwVector3& b, float eps = 1e-5f)
{
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

// Scans row by row and stops at the first entry out of tolerance, naming it one-based, so m[2][0]
// is reported as m31. The negated <= makes a NaN entry fail, where a plain > would let it pass.
inline ::testing::AssertionResult Near(const math::Matrix& a, const math::Matrix& b, float eps = 1e-5f)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (!(std::fabs(a.m[i][j] - b.m[i][j]) <= eps)) {
                return ::testing::AssertionFailure()
                       << "m" << i + 1 << j + 1 << ": " << a.m[i][j] << " vs " << b.m[i][j];
            }
        }
    }
    return ::testing::AssertionSuccess();
}
