// The in-process robot's perception reads like the league's server's: every predicate it renders,
// and every object of its "See", has a shape that the recorded server session also holds.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <set>
#include <string>

#include "app/sexpparser.h"
#include "support/localrobot.h"
#include "support/serverframes.h"

namespace serverformat_test {
namespace {

const std::set<std::string> kLandmarks = {"F1L", "F1R", "F2L", "F2R", "G1L", "G1R", "G2L", "G2R"};

// The text with every number written as "#" and every landmark name as "LANDMARK".
std::string Shape(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const bool wordStart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '(';
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '(' && text[end] != ')') {
            ++end;
        }
        const std::string word = text.substr(i, end - i);
        if (!wordStart || word.empty()) {
            out += text[i++];
            continue;
        }
        if (kLandmarks.count(word) != 0) {
            out += "LANDMARK";
        } else if (word.find_first_not_of("-0123456789.") == std::string::npos) {
            out += "#";
        } else {
            out += word;
        }
        i = end;
    }
    return out;
}

// The shapes of the predicates of a perception, "See" split into its objects.
std::set<std::string> Shapes(const std::string& perception) {
    SexpParser parser;
    std::set<std::string> shapes;
    const boost::shared_ptr<oxygen::PredicateList> predicates = parser.Parse(perception);
    for (const oxygen::Predicate& predicate : *predicates) {
        auto one = boost::make_shared<oxygen::PredicateList>();
        one->AddPredicate() = predicate;
        if (predicate.name != "See") {
            shapes.insert(Shape(parser.Generate(one)));
            continue;
        }
        for (auto it = predicate.parameter.begin(); it != predicate.parameter.end(); ++it) {
            auto object = boost::make_shared<oxygen::PredicateList>();
            oxygen::Predicate& entry = object->AddPredicate();
            entry.name = "See";
            entry.parameter.AddValue(*it);
            shapes.insert(Shape(parser.Generate(object)));
        }
    }
    return shapes;
}

class ServerFormatTest : public korvanti_test::LocalRobotFixture {};

TEST_F(ServerFormatTest, EveryPredicateOfTheRobotHasAShapeTheServerSends) {
    const std::vector<std::string>& frames = korvanti_test::ServerFrames();
    ASSERT_FALSE(frames.empty());
    std::set<std::string> server;
    for (const std::string& frame : frames) {
        const std::set<std::string> shapes = Shapes(frame);
        server.insert(shapes.begin(), shapes.end());
    }

    // The ball away from the robot's feet, so that both stand on the ground.
    mBall->SetPosition(salt::Vector3f(3, 3, 0.04f));
    for (int i = 0; i < 10; ++i) Step();
    auto robot =
        boost::dynamic_pointer_cast<oxygen::AgentAspect>(mCore->Get(SCENE_PATH + "AgentAspect1"));
    ASSERT_TRUE(robot);
    const std::string ours = SexpParser().Generate(robot->QueryPerceptors());
    EXPECT_NE(ours.find("(FRP (n lf)"), std::string::npos) << ours;
    EXPECT_NE(ours.find("(FRP (n rf)"), std::string::npos) << ours;
    EXPECT_NE(ours.find(" (F1L (pol "), std::string::npos) << ours;
    const std::set<std::string> shapes = Shapes(ours);
    // Time, gyro, both feet, 22 joints and the eight landmarks at least.
    EXPECT_GE(shapes.size(), 27u) << ours;
    for (const std::string& shape : shapes) {
        EXPECT_EQ(server.count(shape), 1u) << shape << " is not a shape of the server's";
    }
}

}  // namespace
}  // namespace serverformat_test
