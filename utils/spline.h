#ifndef KORVANTI_UTILS_SPLINE_H
#define KORVANTI_UTILS_SPLINE_H

#include <vector>

/** Cubic interpolating spline through a few knots, with value and derivative lookup.
 *
 * Knots are stored 1-based (element 0 unused) so the tridiagonal sweep reads like the
 * classic spline/splint routines it follows.
 */
class Spline {
public:
    /** Copies x[0..n-1] and y[0..n-1] into knots 1..n; a slope above 9.9e29 means a natural end. */
    void SetData(const float x[], const float y[], int n, float startSlope, float endSlope);

    /** Fills the second derivatives; false when any of them is not a finite number, in which
     * case they are all set to 0 and the curve is piecewise linear. */
    bool ComputeSecondDerivatives();

    /** Value (der 0), first (1) or second (2) derivative at x; 0 for der > 2. */
    float GetYGivenX(int der, float x) const;

private:
    /** knot abscissae x(1..n), strictly increasing; written by SetData */
    std::vector<float> mKnotX;
    /** knot values y(1..n); written by SetData */
    std::vector<float> mKnotY;
    /** second derivatives y2(1..n) at the knots; written by ComputeSecondDerivatives */
    std::vector<float> mSecondDeriv;
    /** first derivative wanted at the first knot; above 9.9e29 means a natural end */
    float mStartSlope = 0.0f;
    /** first derivative wanted at the last knot; above 9.9e29 means a natural end */
    float mEndSlope = 0.0f;
    /** number of knots n */
    int mKnotCount = 0;
};

#endif  // KORVANTI_UTILS_SPLINE_H
