#ifndef KORVANTI_TESTS_AGENT_WORLDMODEL_TESTUTIL_H
#define KORVANTI_TESTS_AGENT_WORLDMODEL_TESTUTIL_H

#include <cmath>
#include <string>

#include "agent/teammessage.h"
#include "salt/vector.h"

namespace korvanti_test {

// Radians per degree, for building test poses.
const double kDeg = M_PI / 180;

// The 20 characters the team's writer sends for this content.
inline std::string EncodeToText(const TeamMessageContent& content) {
    char text[kTeamMessageLength];
    EncodeTeamMessage(content, text);
    return std::string(text, kTeamMessageLength);
}

}  // namespace korvanti_test

#endif
