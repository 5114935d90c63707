#include "plugin/visionperceptor.h"

#include <gtest/gtest.h>

#include <array>
#include <boost/make_shared.hpp>
#include <cmath>
#include <limits>
#include <vector>

#include "app/sexpparser.h"
#include "localsimfixture.h"
#include "oxygen/agentaspect.h"
#include "plugin/agentstate.h"
#include "plugin/objectstate.h"
#include "salt/random.h"

using salt::Vector3f;

namespace {

const char kEye[] = "/usr/scene/AgentAspect1/head/eye";

// A robot whose head (carrying the eye and the robot's own state) stands at (0, 0, 0.5), and
// objects placed around it.
class VisionPerceptorTest : public korvanti_test::LocalSimFixture {
protected:
    void SetUp() override {
        LocalSimFixture::SetUp();
        salt::RandomEngine::instance().seed(20261217);
        Make<oxygen::AgentAspect>("oxygen/AgentAspect", "/usr/scene/AgentAspect1");
        head = Make<oxygen::Transform>("oxygen/Transform", "/usr/scene/AgentAspect1/head");
        head->SetLocalPos(Vector3f(0, 0, 0.5f));
        state = boost::make_shared<AgentState>();
        state->SetName("AgentState");
        head->AddChildReference(state);
    }

    boost::shared_ptr<VisionPerceptor> MakeEye(bool noise = false, bool staticAxes = true) {
        auto eye = boost::make_shared<VisionPerceptor>();
        eye->SetName("eye");
        eye->SetAddNoise(noise);
        eye->SetStaticSenseAxis(staticAxes);
        head->AddChildReference(eye);
        return eye;
    }

    boost::shared_ptr<ObjectState> Place(const std::string& name, const Vector3f& pos) {
        auto where = Make<oxygen::Transform>("oxygen/Transform", "/usr/scene/" + name);
        where->SetLocalPos(pos);
        auto object = boost::make_shared<ObjectState>();
        object->SetPerceptName(name, PT_DEFAULT);
        where->AddChildReference(object);
        return object;
    }

    std::string See(VisionPerceptor& eye) {
        auto list = boost::make_shared<oxygen::PredicateList>();
        EXPECT_TRUE(eye.Percept(list));
        return SexpParser().Generate(list);
    }

    // The three "pol" values of every object seen, one object after the other.
    std::vector<float> Polars(VisionPerceptor& eye) {
        auto list = boost::make_shared<oxygen::PredicateList>();
        eye.Percept(list);
        std::vector<float> v;
        const zeitgeist::ParameterList& objects = list->begin()->parameter;
        for (auto object = objects.begin(); object != objects.end(); ++object) {
            zeitgeist::ParameterList::TIterator it;
            const zeitgeist::ParameterList* pol =
                oxygen::Predicate::FindParameter(*objects.GetList(object), "pol", it);
            for (int i = 0; i < 3; ++i) {
                float x = NAN;
                pol->GetValue(it + i, x);
                v.push_back(x);
            }
        }
        return v;
    }
    // The three "pol" values of the first object seen.
    std::vector<float> FirstPolar(VisionPerceptor& eye) {
        std::vector<float> v = Polars(eye);
        v.resize(3);
        return v;
    }

    boost::shared_ptr<oxygen::Transform> head;
    boost::shared_ptr<AgentState> state;
};

TEST_F(VisionPerceptorTest, StaticAxesGiveFieldAnglesAndSkipTheOwnState) {
    Place("F1L", Vector3f(3, 0, 0.5f));
    auto eye = MakeEye();
    EXPECT_EQ(See(*eye), "(See (F1L (pol 3.00 0.00 0.00)))");
}

TEST_F(VisionPerceptorTest, RightTeamSeesTheFieldTurnedAround) {
    // A robot with a side hands its number back, to a game state these scenes lack.
    ExpectErrorLine("found no GameStateAspect");
    ExpectErrorLine("could not get game state");
    Place("F1L", Vector3f(3, 0, 0.5f));
    state->SetTeamIndex(TI_RIGHT);
    auto eye = MakeEye();
    EXPECT_EQ(See(*eye), "(See (F1L (pol 3.00 -180.00 0.00)))");
}

TEST_F(VisionPerceptorTest, ElevationIsTheAngleAboveTheEyesHorizon) {
    Place("G1L", Vector3f(0, 2, 2.5f));
    Place("F2R", Vector3f(0, 0, 3.5f));
    auto eye = MakeEye();
    EXPECT_EQ(See(*eye), "(See (G1L (pol 2.83 90.00 45.00)) (F2R (pol 3.00 0.00 90.00)))");
}

struct AxisCase {
    Vector3f direction;
    float theta;
    float phi;
};

class VisionAgentAxesTest : public VisionPerceptorTest,
                            public ::testing::WithParamInterface<AxisCase> {};

TEST_P(VisionAgentAxesTest, HeadsOwnYAxisIsStraightAhead) {
    // The head turned a quarter turn about z: its own axes differ from the field's.
    salt::Matrix pose = salt::Matrix::RotZ(static_cast<float>(M_PI / 2));
    pose.SetPos(Vector3f(0, 0, 0.5f));
    head->SetLocalTransform(pose);
    const salt::Matrix& m = head->GetWorldTransform();
    const AxisCase& c = GetParam();
    Place("F1L", Vector3f(0, 0, 0.5f) + m.Rotate(c.direction) * 2);
    auto eye = MakeEye(false, false);
    const std::vector<float> polar = FirstPolar(*eye);
    EXPECT_NEAR(polar[0], 2, 1e-5);
    // Straight up has no horizontal direction (NAN: any angle will do); straight back is
    // either end of the range.
    if (!std::isnan(c.theta)) {
        EXPECT_NEAR(std::fabs(polar[1]), std::fabs(c.theta), 1e-4);
        if (std::fabs(c.theta) < 180) {
            EXPECT_NEAR(polar[1], c.theta, 1e-4);
        }
    }
    EXPECT_NEAR(polar[2], c.phi, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Directions, VisionAgentAxesTest,
                         ::testing::Values(AxisCase{Vector3f(1, 0, 0), -90, 0},
                                           AxisCase{Vector3f(0, 1, 0), 0, 0},
                                           AxisCase{Vector3f(0, -1, 0), 180, 0},
                                           AxisCase{Vector3f(0, 0, 1), NAN, 90}));

TEST_F(VisionPerceptorTest, FixedNoiseRepeatsWhileTheEngineStays) {
    Place("F1L", Vector3f(3, 1, 0.5f));
    auto eye = MakeEye(true);
    eye->SetUseRandomNoise(false);
    const std::string first = See(*eye);
    EXPECT_NE(first, "(See (F1L (pol 3.16 18.43 0.00)))");
    EXPECT_EQ(See(*eye), first);
}

TEST_F(VisionPerceptorTest, RandomNoiseOnDistanceAndAnglesIsThreeIndependentErrors) {
    Place("F1L", Vector3f(3, 0, 0.5f));
    auto eye = MakeEye(true);
    eye->SetNoiseParams(1, 1, 1, 0);
    std::vector<double> d, t, p;
    for (int i = 0; i < 200; ++i) {
        const std::vector<float> polar = FirstPolar(*eye);
        d.push_back((polar[0] - 3.0) * 100.0 / 3.0);
        t.push_back(polar[1]);
        p.push_back(polar[2]);
    }
    auto correlation = [](const std::vector<double>& a, const std::vector<double>& b) {
        double sab = 0, saa = 0, sbb = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            sab += a[i] * b[i];
            saa += a[i] * a[i];
            sbb += b[i] * b[i];
        }
        return sab / std::sqrt(saa * sbb);
    };
    EXPECT_LT(std::fabs(correlation(d, t)), 0.3);
    EXPECT_LT(std::fabs(correlation(d, p)), 0.3);
    EXPECT_LT(std::fabs(correlation(t, p)), 0.3);
    // And each is noise of the asked spread.
    for (const auto* sample : {&d, &t, &p}) {
        double sum = 0;
        for (double x : *sample) sum += x * x;
        EXPECT_NEAR(std::sqrt(sum / sample->size()), 1.0, 0.2);
    }
}

// Looks of the robot's eye at a flag and the ball. Without noise: the flag at 3.1623 m, -101.57 deg
// (the head looks along 120 deg), 0 deg; the ball at 2.2716 m, -3.43 deg, -10.14 deg.
struct RobotsLook {
    const char* name;
    bool randomNoise;
    // Distance, horizontal and vertical angle of the flag, then of the ball, for each look.
    std::vector<std::vector<float>> looks;
};

void PrintTo(const RobotsLook& c, std::ostream* os) {
    *os << c.name;
}

class VisionRobotsSettingTest : public VisionPerceptorTest,
                                public ::testing::WithParamInterface<RobotsLook> {};

// The robot's own setting (nao.rsg): axes of the head, calibration and noise on, with the
// sigmas of distance, vertical and horizontal angle and the calibration range all different, so
// that any two of them mixed up changes what is seen.
TEST_P(VisionRobotsSettingTest, SeesWithItsOwnNoiseOnEachValue) {
    salt::Matrix pose = salt::Matrix::RotZ(static_cast<float>(M_PI / 6));
    pose.SetPos(Vector3f(0, 0, 0.5f));
    head->SetLocalTransform(pose);
    Place("F1L", Vector3f(3, 1, 0.5f));
    Place("B", Vector3f(-1, 2, 0.1f));
    auto eye = Make<VisionPerceptor>("VisionPerceptor", kEye);
    zeitgeist::ParameterList in;
    for (const char* value : {"0.0965", "0.1480", "0.1225", "0.005"}) in.AddText(value);
    zeitgeist::GCValue out;
    ASSERT_TRUE(eye->GetClass()->Invoke(eye.get(), "setNoiseParams", in, out));
    eye->SetStaticSenseAxis(false);
    eye->SetUseRandomNoise(GetParam().randomNoise);

    for (const std::vector<float>& look : GetParam().looks) {
        const std::vector<float> seen = Polars(*eye);
        ASSERT_EQ(seen.size(), look.size());
        for (size_t i = 0; i < look.size(); ++i) EXPECT_NEAR(seen[i], look[i], 1e-4) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Noise, VisionRobotsSettingTest,
    ::testing::Values(
        // Random noise goes on from one look to the next.
        RobotsLook{
            "Random",
            true,
            {{3.16040492f, -101.479782f, 0.0337531567f, 2.26953745f, -3.29142213f, -9.97835541f},
             {3.16088247f, -101.73735f, 0.081552133f, 2.26792026f, -3.48518324f, -10.1247683f}}},
        // Fixed noise: each object gets the same first draw of each spread (the distance's in
        // metres), so the horizontal and vertical angles show their own spreads and streams.
        RobotsLook{
            "Fixed",
            false,
            {{3.1030519f, -101.479782f, 0.0337531567f, 2.21233749f, -3.35202169f, -10.1299086f}}}),
    [](const ::testing::TestParamInfo<RobotsLook>& info) { return std::string(info.param.name); });

TEST_F(VisionPerceptorTest, SameSeedGivesTheSameCalibration) {
    auto first = MakeEye(true);
    salt::RandomEngine::instance().seed(20261217);
    VisionPerceptor second;
    EXPECT_EQ(first->GetCalibration(), second.GetCalibration());
    for (int i = 0; i < 3; ++i) EXPECT_LE(std::fabs(first->GetCalibration()[i]), 0.005f);
    EXPECT_NE(first->GetCalibration(), Vector3f(0, 0, 0));
}

TEST_F(VisionPerceptorTest, CalibrationBeyondTheCutNeverMakesAnAngleNotANumber) {
    // The robot's own state, at the eye, is pushed past the 0.1 cut by a large offset.
    auto eye = MakeEye(true);
    for (unsigned seed = 1; eye->GetCalibration().Length() <= 0.1f; ++seed) {
        salt::RandomEngine::instance().seed(seed);
        eye->SetNoiseParams(0, 0, 0, 0.5f);
    }
    const std::string text = See(*eye);
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_NE(text.find("(pol 0.00 "), std::string::npos) << text;
}

TEST_F(VisionPerceptorTest, PlayersCarryTheirTeamAndIdOnlyWhenThereIsOne) {
    auto other = Place("P", Vector3f(2, 0, 0.5f));
    other->SetPerceptName("Rivals", PT_TEAM);
    auto eye = MakeEye();
    EXPECT_EQ(See(*eye), "(See (P (team Rivals) (pol 2.00 0.00 0.00)))");
    other->SetID("7", PT_DEFAULT);
    EXPECT_EQ(See(*eye), "(See (P (team Rivals) (id 7) (pol 2.00 0.00 0.00)))");
}

// The eye keeps its list of the scene's objects from cycle to cycle: objects placed, taken away
// or moved in the tree between two looks must show in the second one.
TEST_F(VisionPerceptorTest, ObjectsAddedOrRemovedBetweenCyclesAreSeenAsTheSceneIsNow) {
    Place("F1L", Vector3f(3, 0, 0.5f));
    auto eye = MakeEye();
    EXPECT_EQ(See(*eye), "(See (F1L (pol 3.00 0.00 0.00)))");

    auto ball = Place("B", Vector3f(0, 2, 0.5f));
    EXPECT_EQ(See(*eye), "(See (F1L (pol 3.00 0.00 0.00)) (B (pol 2.00 90.00 0.00)))");

    // Deeper below a transform that was there before: the list is not only of new top nodes.
    auto flag = boost::dynamic_pointer_cast<oxygen::Transform>(mCore->Get("/usr/scene/F1L"));
    auto post = boost::make_shared<ObjectState>();
    post->SetPerceptName("G1L", PT_DEFAULT);
    flag->AddChildReference(post);
    EXPECT_EQ(See(*eye),
              "(See (F1L (pol 3.00 0.00 0.00)) (G1L (pol 3.00 0.00 0.00)) "
              "(B (pol 2.00 90.00 0.00)))");

    boost::weak_ptr<ObjectState> gone = ball;
    ball->GetParent()->Unlink();
    ball.reset();
    post->Unlink();
    EXPECT_EQ(See(*eye), "(See (F1L (pol 3.00 0.00 0.00)))");
    // What left the scene is not held on to by the eye.
    EXPECT_TRUE(gone.expired());
}

TEST_F(VisionPerceptorTest, OwnPositionComesLastWhenAsked) {
    auto eye = MakeEye();
    EXPECT_EQ(See(*eye), "(See )");
    eye->SetSenseMyPos(true);
    EXPECT_EQ(See(*eye), "(See (mypos 0.00 0.00 0.50))");
}

TEST_F(VisionPerceptorTest, WithoutAgentStateItSeesNothing) {
    ExpectErrorLine("Error: (RestrictedVisionPerceptor) cannot find AgentState.");
    state->Unlink();
    auto eye = MakeEye();
    auto list = boost::make_shared<oxygen::PredicateList>();
    EXPECT_FALSE(eye->Percept(list));
    EXPECT_EQ(list->GetSize(), 0u);
}

TEST_F(VisionPerceptorTest, ScriptFunctionsCheckTheirArguments) {
    ExpectErrorLine("(VisionPerceptor) ERROR: noise parameters must be finite, not negative");
    auto eye = Make<VisionPerceptor>("VisionPerceptor", kEye);
    auto call = [&](const std::string& name, std::initializer_list<zeitgeist::Value> args) {
        zeitgeist::ParameterList in;
        for (const auto& v : args) in.AddValue(v);
        zeitgeist::GCValue out;
        eye->GetClass()->Invoke(eye.get(), name, in, out);
        bool result = false;
        out.GetBool(result);
        return result;
    };
    EXPECT_FALSE(call("setNoiseParams", {1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(call("setNoiseParams", {"0", "0", "0", "0"}));
    EXPECT_FALSE(call("setNoiseParams", {-1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(eye->GetCalibration(), Vector3f(0, 0, 0));
    EXPECT_FALSE(call("addNoise", {"yes"}));
    EXPECT_FALSE(call("addNoise", {true, true}));
    EXPECT_TRUE(call("addNoise", {false}));
    EXPECT_TRUE(call("setSenseMyPos", {true}));
    EXPECT_TRUE(call("useRandomNoise", {"false"}));
    EXPECT_TRUE(call("setStaticSenseAxis", {true}));
    EXPECT_EQ(See(*eye), "(See (mypos 0.00 0.00 0.50))");
}

// Spreads the noise generators cannot use: each is refused alone, and the eye sees as before.
struct RefusedNoise {
    const char* name;
    std::array<float, 4> params;
};

void PrintTo(const RefusedNoise& c, std::ostream* os) {
    *os << c.name;
}

class VisionRefusedNoiseTest : public VisionPerceptorTest,
                               public ::testing::WithParamInterface<RefusedNoise> {};

TEST_P(VisionRefusedNoiseTest, ChangesNothing) {
    ExpectErrorLine("(VisionPerceptor) ERROR: noise parameters must be finite, not negative");
    Place("F1L", Vector3f(3, 1, 0.5f));
    auto eye = MakeEye(true);
    ASSERT_TRUE(eye->SetNoiseParams(1, 2, 3, 0.05f));
    const Vector3f calibration = eye->GetCalibration();
    const std::string before = See(*eye);
    eye->SetUseRandomNoise(false);
    const std::string fixedNoise = See(*eye);

    const std::array<float, 4>& p = GetParam().params;
    EXPECT_FALSE(eye->SetNoiseParams(p[0], p[1], p[2], p[3]));
    EXPECT_EQ(eye->GetCalibration(), calibration);
    EXPECT_EQ(See(*eye), fixedNoise);
    // The random generators were not made again: they go on from where they were.
    eye->SetUseRandomNoise(true);
    EXPECT_NE(See(*eye), before);
}

const float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(Spreads, VisionRefusedNoiseTest,
                         ::testing::Values(RefusedNoise{"NegativeDistance", {-1, 0, 0, 0}},
                                           RefusedNoise{"NotANumberPhi", {0, NAN, 0, 0}},
                                           RefusedNoise{"InfiniteDistance", {kInf, 0, 0, 0}},
                                           RefusedNoise{"InfinitePhi", {0, kInf, 0, 0}},
                                           RefusedNoise{"InfiniteTheta", {0, 0, kInf, 0}},
                                           RefusedNoise{"InfiniteCalibration", {0, 0, 0, kInf}}),
                         [](const ::testing::TestParamInfo<RefusedNoise>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
