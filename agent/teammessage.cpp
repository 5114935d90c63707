#include "agent/teammessage.h"

#include <cmath>

#include "utils/geometry.h"

namespace {
constexpr int kCoordinateCodes = 5000;
constexpr int kPositionDigits = 4;
constexpr int kRolesDigits = 7;

// Writes n in base 84, least significant digit first, into at most maxDigits
// places from p; the field sizes are chosen so that every encoded number fits.
void WriteBase84(char* out, int p, uint64_t n, int maxDigits) {
    for (int i = 0; i < maxDigits && n > 0; ++i) {
        out[p + i] = static_cast<char>(kTeamDigitZero + n % kTeamDigitBase);
        n /= kTeamDigitBase;
    }
}

uint64_t PositionNumber(const salt::Vector2f& pos) {
    return static_cast<uint64_t>(CoordinateCode(pos.x())) +
           static_cast<uint64_t>(kCoordinateCodes) * static_cast<uint64_t>(CoordinateCode(pos.y()));
}

char BearingChar(const salt::Vector2f& ballLocal) {
    double b = GetBearing(ballLocal) + 180.0;
    if (!(b > 0.0)) {
        b = 0.0;
    }
    if (b > 360.0) {
        b = 360.0;
    }
    const double x = ballLocal.x();
    const double y = ballLocal.y();
    if (std::sqrt(x * x + y * y) < 1.0) {
        b = 180.0;
    }
    return static_cast<char>(kTeamDigitZero + static_cast<int>(b / 5.0));
}
}  // namespace

int64_t TeamMessageCycle(float simTime) {
    const double c = (static_cast<double>(simTime) + 0.006) / 0.02;
    // a time that is not a number or beyond range tells cycle 0 rather than an undefined cast
    if (!(std::fabs(c) < 9.0e18)) {
        return 0;
    }
    return static_cast<int64_t>(c);
}

bool IsOwnSayCycle(int64_t cycle, int unum) {
    if (cycle % 2 != 0) {
        return false;
    }
    const int64_t u = (unum == 0) ? 1 : unum;
    return (cycle % 22) / 2 + 1 == u;
}

int CoordinateCode(float metres) {
    const double q = (static_cast<double>(metres) + 17.0) / 34.0 * kCoordinateCodes;
    if (!(q >= 0.0)) {
        return 0;
    }
    if (q >= kCoordinateCodes - 1) {
        return kCoordinateCodes - 1;
    }
    return static_cast<int>(q);
}

void EncodeTeamMessage(const TeamMessageContent& content, char out[kTeamMessageLength]) {
    for (int i = 0; i < kTeamMessageLength; ++i) {
        out[i] = kTeamDigitZero;
    }
    const int u = (content.mUnum == 0) ? 1 : content.mUnum;
    out[0] = static_cast<char>('A' + u);
    out[1] = static_cast<char>('0' + u);
    // a non-negative remainder keeps the digit inside the alphabet for any cycle
    const int64_t cycleDigit = ((content.mCycle % kTeamDigitBase) + kTeamDigitBase) % kTeamDigitBase;
    out[2] = static_cast<char>(kTeamDigitZero + cycleDigit);
    out[3] =
        static_cast<char>(kTeamDigitZero + (content.mFallen ? 1 : 0) + (content.mSeesBall ? 2 : 0));
    WriteBase84(out, 4, PositionNumber(content.mBallPos), kPositionDigits);
    WriteBase84(out, 8, PositionNumber(content.mMyPos), kPositionDigits);
    out[12] = BearingChar(content.mBallLocal);

    uint64_t roles = 0;
    for (int k = kTeamSize; k >= 1; --k) {
        const int r = content.mRoles[k - 1];
        roles = roles * ROLE_COUNT + static_cast<uint64_t>((r >= 0 && r < ROLE_COUNT) ? r : NOROLE);
    }
    WriteBase84(out, 13, roles, kRolesDigits);
}
