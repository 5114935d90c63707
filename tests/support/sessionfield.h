#ifndef KORVANTI_TESTS_SUPPORT_SESSIONFIELD_H
#define KORVANTI_TESTS_SUPPORT_SESSIONFIELD_H

#include <cstdlib>

#include "agent/worldmodel.h"
#include "agent/worldmodelrandom.h"

// Header only: the world-model tests, benchmark and fuzz target share it without gtest.
namespace korvanti_test {

/** Gives the world model the field of the recorded session: 30 x 20 m, goal 2.1 m wide,
    0.6 m deep and 0.8 m high, and the landmarks placed on it. */
inline void SetSessionField(WorldModel& wm) {
    wm.mFieldLength = 30;
    wm.mFieldWidth = 20;
    wm.mGoalWidth = 2.1f;
    wm.mGoalDepth = 0.6f;
    wm.mGoalHeight = 0.8f;
    wm.SetupLandmarks();
}

/** Redraws the particles from a fixed seed so that a run of the filter repeats exactly. */
inline void ReseedParticles(WorldModel& wm, unsigned seed) {
    srand(seed);
    for (salt::Vector3f& p : wm.mParticles) p = DrawUniformParticle();
}

}  // namespace korvanti_test

#endif
