/*
 * Fits a cubic through the knots by solving the tridiagonal system for their second derivatives,
 * then evaluates the curve or one of its derivatives. SetData must come first, then
 * ComputeSecondDerivatives, then lookups, which change nothing. SetData zeroes the second
 * derivatives, so a lookup made before the solve sees straight segments between the knots.
 */
#include "utils/spline.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {
// A slope beyond this marks a natural end (zero second derivative).
constexpr float kNaturalEndSlope = 9.9e29f;
}  // namespace

void Spline::SetData(const float x[], const float y[], int n, float startSlope, float endSlope) {
    mStartSlope = startSlope;
    mEndSlope = endSlope;
    mKnotCount = n > 0 ? n : 0;
    mKnotX.assign(mKnotCount + 1, 0.0f);
    mKnotY.assign(mKnotCount + 1, 0.0f);
    mSecondDeriv.assign(mKnotCount + 1, 0.0f);
    for (int i = 0; i < mKnotCount; ++i) {
        mKnotX[i + 1] = x[i];
        mKnotY[i + 1] = y[i];
    }
}

// During the forward sweep y2 holds the elimination factors and u the reduced right-hand sides;
// the back substitution then turns y2 into the real second derivatives. Equal neighbouring
// abscissae divide by zero, which the finite check at the end turns into false.
bool Spline::ComputeSecondDerivatives() {
    const int n = mKnotCount;
    if (n < 2) {
        return false;
    }
    const std::vector<float>& x = mKnotX;
    const std::vector<float>& y = mKnotY;
    std::vector<float>& y2 = mSecondDeriv;
    std::vector<float> u(n + 1, 0.0f);

    if (mStartSlope > kNaturalEndSlope) {
        y2[1] = 0.0f;
        u[1] = 0.0f;
    } else {
        const float h1 = x[2] - x[1];
        y2[1] = -0.5f;
        u[1] = (3.0f / h1) * ((y[2] - y[1]) / h1 - mStartSlope);
    }

    for (int i = 2; i <= n - 1; ++i) {
        const float sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const float p = sig * y2[i - 1] + 2.0f;
        y2[i] = (sig - 1.0f) / p;
        u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0f * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }

    // Zero qn and un make y2[n] zero, which is the natural end; a clamped end replaces both.
    float qn = 0.0f;
    float un = 0.0f;
    if (!(mEndSlope > kNaturalEndSlope)) {
        const float hn = x[n] - x[n - 1];
        qn = 0.5f;
        un = (3.0f / hn) * (mEndSlope - (y[n] - y[n - 1]) / hn);
    }

    y2[n] = (un - qn * u[n - 1]) / (qn * y2[n - 1] + 1.0f);
    // Runs downward because y2[k] needs the finished y2[k + 1].
    for (int k = n - 1; k >= 1; --k) {
        y2[k] = y2[k] * y2[k + 1] + u[k];
    }

    // Infinities count as failures too. A failed curve falls back to straight segments between
    // its knots so that a caller that looks it up anyway never receives NaN.
    for (int i = 1; i <= n; ++i) {
        if (!std::isfinite(y2[i])) {
            std::fill(y2.begin(), y2.end(), 0.0f);
            return false;
        }
    }
    return true;
}

float Spline::GetYGivenX(int der, float x) const {
    if (der < 0) {
        std::cout << "(Spline) GetYGivenX der error";
        return 0.0f;
    }
    if (mKnotCount < 1) {
        return 0.0f;
    }

    // Bisection for the segment around x. An x outside the knots ends in the first or last
    // segment, whose cubic is then extended past its knot. A single knot leaves lo == hi and takes
    // the h == 0 branch.
    int lo = 1;
    int hi = mKnotCount;
    while (hi - lo > 1) {
        const int k = (hi + lo) / 2;
        if (mKnotX[k] > x) {
            hi = k;
        } else {
            lo = k;
        }
    }

    const float h = mKnotX[hi] - mKnotX[lo];
    if (h == 0.0f) {
        // Coincident knots: the cubic is undefined, so answer with the knot itself (flat).
        std::cout << "Bad x input to routine splint";
        return der == 0 ? mKnotY[lo] : 0.0f;
    }

    // Weights of the two knots, with a + b = 1: between knots at 0 and 0.16, x = 0.04 gives a =
    // 0.75 and b = 0.25.
    const float a = (mKnotX[hi] - x) / h;
    const float b = (x - mKnotX[lo]) / h;
    const float ylo = mKnotY[lo];
    const float yhi = mKnotY[hi];
    const float y2lo = mSecondDeriv[lo];
    const float y2hi = mSecondDeriv[hi];

    switch (der) {
        case 0:
            return static_cast<float>(a * ylo + b * yhi +
                                      ((a * a * a - a) * y2lo + (b * b * b - b) * y2hi) * (h * h) /
                                          6.0);
        case 1:
            return static_cast<float>((yhi - ylo) / h -
                                      ((3.0 * a * a - 1.0f) * y2lo - (3.0 * b * b - 1.0f) * y2hi) *
                                          h / 6.0);
        case 2:
            return a * y2lo + b * y2hi;
        default:
            return 0.0f;
    }
}
