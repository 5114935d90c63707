/*
 * Tests values bound for ODE and logs an error line for each one refused. A check compares first
 * and returns true at once when the value fits; otherwise it words a rule and passes it through
 * RefuseIn to Refuse, whose constant false becomes the check's own answer. Nothing is stored here,
 * so keeping or restoring the previous value is the caller's part.
 */
#include "oxygen/physics/valuecheck.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "oxygen/physics/physicsparams.h"
#include "zeitgeist/class.h"
#include "zeitgeist/logserver.h"

namespace oxygen {
namespace physics {

namespace {
// A bound at the float's extreme counts as no bound and is left out: low 0 with high at the
// maximum reads "it must be finite and at least 0".
std::string RangeRule(float low, float high) {
    const float most = std::numeric_limits<float>::max();
    std::ostringstream rule;
    rule << "it must be finite";
    if (low > -most && high < most) {
        rule << " and from " << low << " to " << high;
    } else if (low > -most) {
        rule << " and at least " << low;
    } else if (high < most) {
        rule << " and at most " << high;
    }
    return rule.str();
}
}  // namespace

double ValueCheck::Length(const salt::Vector3f& v) {
    // Each product is widened before it is formed: a component of 1e20 squares to 1e40, beyond a
    // float but well within a double.
    return std::sqrt(double(v.x()) * v.x() + double(v.y()) * v.y() + double(v.z()) * v.z());
}

bool ValueCheck::IsRotation(const salt::Matrix& value) {
    double m[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m[r][c] = value.El(r, c);
            // Comparisons with NaN are false, so the tolerance test below could not reject one.
            if (!std::isfinite(m[r][c])) return false;
        }
    }
    // Starting b at a visits each pair of columns once. A column with itself must give 1 (unit
    // length), two different ones 0 (right angles); a column of length 1.1 gives 1.21, an error of
    // 0.21.
    for (int a = 0; a < 3; ++a) {
        for (int b = a; b < 3; ++b) {
            double product = 0;
            for (int r = 0; r < 3; ++r) product += m[r][a] * m[r][b];
            if (std::fabs(product - (a == b ? 1.0 : 0.0)) > kRotationTolerance) return false;
        }
    }
    // Right-handed: a mirror image has unit columns at right angles too, but ODE's quaternion of
    // it is another turn.
    const double determinant = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // The sign is enough, since unit columns at right angles give 1 or -1: a diagonal of 1, 1, -1
    // passes the loop above but gives -1 here.
    return determinant > 0.0;
}

std::string ValueCheck::Text(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string ValueCheck::Text(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string ValueCheck::TextBeside(double value, double bound) {
    std::ostringstream text;
    // Starts at the stream's default of 6 digits and adds one until the texts differ: 1.0000001
    // beside 1 reads "1" at 6 and 7 digits and stops at 8. Equal values run to the last precision
    // and stay alike.
    for (int digits = 6; digits <= std::numeric_limits<double>::max_digits10; ++digits) {
        std::ostringstream boundText;
        boundText.precision(digits);
        boundText << bound;
        text.str("");
        text.precision(digits);
        text << value;
        if (text.str() != boundText.str()) break;
    }
    return text.str();
}

std::string ValueCheck::Text(const salt::Vector3f& value) {
    std::ostringstream text;
    text << "(" << value << ")";
    return text.str();
}

bool ValueCheck::Refuse(const std::string& what, const std::string& value,
                        const std::string& rule) const {
    // The class may be null; the line then names ODEObject instead.
    boost::shared_ptr<zeitgeist::Class> cls = mNode.GetClass();
    mNode.GetLog()->Error() << "(" << (cls ? cls->GetName() : std::string("ODEObject"))
                            << ") ERROR: " << mMethod << " of '" << mNode.GetFullPath()
                            << "' refused the " << what << " " << value << ": " << rule
                            << (mConsequence ? "; " : "") << (mConsequence ? mConsequence : "")
                            << "\n";
    return false;
}

bool ValueCheck::RefuseIn(const char* what, const std::string& value, const char* unit,
                          const std::string& rule) const {
    // An empty unit adds no trailing space; unit itself must not be null, as it is dereferenced.
    return Refuse(what, *unit ? value + " " + unit : value, rule);
}

// Each check builds its line only for a value it refuses: the setters run every cycle.

bool ValueCheck::InRange(const char* what, float value, float low, float high,
                         const char* unit) const {
    // Both bounds are included. NaN fails the comparisons anyway, but an infinity would pass if a
    // bound were infinite too.
    if (std::isfinite(value) && value >= low && value <= high) return true;
    return RefuseIn(what, Text(value), unit, RangeRule(low, high));
}

bool ValueCheck::Positive(const char* what, float value, float high, const char* unit) const {
    // Zero is refused, high itself is taken.
    if (std::isfinite(value) && value > 0.0f && value <= high) return true;
    std::string rule = "it must be finite and positive";
    if (high < std::numeric_limits<float>::max())
        rule = "it must be finite, positive and at most " + Text(high);
    return RefuseIn(what, Text(value), unit, rule);
}

bool ValueCheck::Finite(const char* what, float value, const char* unit) const {
    if (std::isfinite(value)) return true;
    return RefuseIn(what, Text(value), unit, "it must be finite");
}

bool ValueCheck::Finite(const char* what, const salt::Vector3f& value, const char* unit) const {
    if (salt::IsFinite(value)) return true;
    return RefuseIn(what, Text(value), unit, "it must be finite");
}

bool ValueCheck::Near(const char* what, const salt::Vector3f& value, float maxDistance,
                      const char* unit) const {
    // The limit is a ball, not a box: (3, 4, 0) lies 5 from the origin and passes a maxDistance of
    // 5, though not one of 4.5.
    if (salt::IsFinite(value) && Length(value) <= maxDistance) return true;
    return RefuseIn(what, Text(value), unit,
                    "it must be finite and at most " + Text(maxDistance) + " " + unit +
                        " from the origin of its frame");
}

bool ValueCheck::Direction(const char* what, const salt::Vector3f& value) const {
    // The direction need not have unit length; only one too short is refused.
    if (salt::IsFinite(value) && Length(value) >= kMinAxisLength) return true;
    return RefuseIn(what, Text(value), "",
                    "a direction must be finite and at least " + Text(kMinAxisLength) + " long");
}

bool ValueCheck::Rotation(const char* what, const salt::Matrix& value) const {
    if (IsRotation(value)) return true;
    std::ostringstream text;
    // Written row by row, so a quarter turn about z reads "(0 -1 0; 1 0 0; 0 0 1)".
    for (int r = 0; r < 3; ++r) {
        text << (r == 0 ? "(" : "; ");
        for (int c = 0; c < 3; ++c) text << (c == 0 ? "" : " ") << value.El(r, c);
    }
    text << ")";
    return RefuseIn(what, text.str(), "",
                    "it must be a rotation: unit columns at right angles, right-handed, within " +
                        Text(kRotationTolerance));
}

bool ValueCheck::Pose(const salt::Matrix& value) const {
    // Both are asked, so that each refused part has its line.
    const bool rotationTaken = Rotation("rotation", value);
    // Near must stay left of &&: with rotationTaken first, a refused rotation would skip it and
    // the position's line would be lost.
    return Near("position", value.Pos(), kMaxCoordinate, "m") && rotationTaken;
}

}  // namespace physics
}  // namespace oxygen
