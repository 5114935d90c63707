// Perception text comes from the network: any bytes through WorldModel::Update must neither
// crash nor read out of bounds nor leave a value that is not a finite number in the state.
// Each line of the input is one perception message, so a run covers several cycles.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>

#include "agent/worldmodel.h"
#include "app/sexpparser.h"
#include "tests/support/sessionfield.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

namespace {

bool Finite(const salt::Vector3f& v) {
    return salt::IsFinite(v);
}

bool Finite(const salt::Vector2f& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y());
}

bool Finite(const salt::Matrix& m) {
    for (float f : m.m) {
        if (!std::isfinite(f)) return false;
    }
    return true;
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckState(WorldModel& wm) {
    Check(std::isfinite(wm.mSimTime) && std::isfinite(wm.mGameTime));
    Check(Finite(wm.mGyroAngularVel) && Finite(wm.mLFForce) && Finite(wm.mRFForce));
    Check(Finite(wm.mBallPos) && Finite(wm.mBallVel) && Finite(wm.mBallAcc));
    Check(Finite(wm.mFeetCenter) && Finite(wm.mMyPose));
    Check(std::isfinite(wm.mOrientSin) && std::isfinite(wm.mOrientCos));
    Check(wm.mUnum >= 0 && wm.mUnum <= 11);
    Check(wm.mPlayMode >= PM_BEFORE_KICK_OFF && wm.mPlayMode <= PM_UNKNOWN);
    for (const auto& part : wm.mRobotPartMatrix) Check(Finite(part.second));
    for (const auto& obj : wm.mSeenObjects) {
        Check(obj.first >= 0 && obj.first < OI_COUNT);
        Check(Finite(obj.second.mLocalPos) && Finite(obj.second.mGlobalPos));
    }
    for (const PlayerInfo& p : wm.mPlayers) Check(Finite(p.mPos) && Finite(p.mVel));
    for (const HearInfo& h : wm.mHearInfo) {
        Check(Finite(h.mBallPos) && Finite(h.mSenderPos) && h.mRoles.size() == 11);
    }
    for (int i = 0; i < kParticleCount; ++i) Check(Finite(wm.mParticles[i]));
    for (const auto& angle : wm.mJointAngles) Check(angle.first >= 1 && angle.first <= 22);
    Check(wm.mBallHistory.size() <= 10 && wm.mLocalBallHistory.size() <= 6);
}

boost::shared_ptr<zeitgeist::Core> MakeCore() {
    // The hear reader's complaints would flood the run's output.
    std::cerr.rdbuf(nullptr);
    boost::shared_ptr<zeitgeist::Core> core = zeitgeist::Core::Create();
    core->GetLogServer()->RemoveAllStreams();
    core->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new Class_SexpParser), "/");
    return core;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static boost::shared_ptr<zeitgeist::Core> core = MakeCore();
    boost::shared_ptr<WorldModel> wm(new WorldModel);
    core->Install(wm, "/sys/server/korvan1/worldmodel");
    // A fixed seed makes every run of an input repeat exactly.
    korvanti_test::ReseedParticles(*wm, 1);
    korvanti_test::SetSessionField(*wm);

    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        wm->Update(text.substr(start, end - start));
        CheckState(*wm);
        // Alternate the decision step's fall flag so both branches of the update see input.
        wm->mIsFallen = !wm->mIsFallen;
        start = end + 1;
    }
    wm->Unlink();
    return 0;
}
