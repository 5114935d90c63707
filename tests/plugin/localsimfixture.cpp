/*
 * Builds small physics scenes for the plugin tests and turns what their perceptors report into
 * text. SetUp registers the classes, creates the servers and then the scene with its world and
 * space; tests add parts, joints and perceptors below that scene. Perceive gathers predicates into
 * one list, renders them through the parser and removes the sign from rounded zeros, so that tests
 * can compare whole strings. TearDown takes the scene apart while the core is still there.
 */
#include "localsimfixture.h"

#include <boost/make_shared.hpp>
#include <cctype>
#include <list>

#include "app/plugin.h"
#include "app/sexpparser.h"
#include "oxygen/perceptor.h"
#include "oxygen/physics/boxcollider.h"
#include "oxygen/physics/planecollider.h"
#include "zeitgeist/core.h"

namespace korvanti_test {

std::string WithoutNegativeZeros(std::string text) {
    for (std::size_t at = text.find("-0.00"); at != std::string::npos;
         at = text.find("-0.00", at)) {
        // Only a whole number: "-0.001" stays as it is.
        const std::size_t end = at + 5;
        // In "-0.001" a further digit follows, so the sign belongs to a real value. Moving one
        // character on is needed, since otherwise the search would find the same place forever.
        if (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
            ++at;
            continue;
        }
        // Drops just the minus sign: "(ax -0.00)" becomes "(ax 0.00)".
        text.erase(at, 1);
    }
    return text;
}

void LocalSimFixture::SetUp() {
    CoreFixture::SetUp();
    // The classes have to be registered before the nodes below are created, since nodes are made
    // by class name.
    mClasses.reset(new oxygen::Oxygen(mCore));
    mPlugin.reset(new plugin::Plugin(*mCore));

    mSceneServer = Make<oxygen::SceneServer>("oxygen/SceneServer", "/sys/server/scene");
    mSimulation =
        Make<oxygen::SimulationServer>("oxygen/SimulationServer", "/sys/server/simulation");
    mCore->CreateNode("oxygen/Scene", "/usr/scene");
    mCore->CreateNode("oxygen/World", "/usr/scene/world");
    mCore->CreateNode("oxygen/Space", "/usr/scene/space");
}

void LocalSimFixture::TearDown() {
    // The scene frees its physics objects when it leaves the tree, before the core goes.
    if (auto scene = mCore->Get("/usr/scene")) scene->Unlink();
    // The fixture's own pointers must go before the base fixture tears down the core, or they
    // would keep the servers alive past it.
    mSceneServer.reset();
    mSimulation.reset();
    CoreFixture::TearDown();
    mPlugin.reset();
    mClasses.reset();
}

boost::shared_ptr<oxygen::Transform> LocalSimFixture::MakePart(const std::string& path,
                                                               const salt::Vector3f& pos,
                                                               float mass) {
    auto part = Make<oxygen::Transform>("oxygen/Transform", path);
    part->SetLocalPos(pos);
    // The body's fixed name "Body" below the part is what BodyOf looks for.
    auto body = Make<oxygen::Body>("oxygen/Body", path + "/Body");
    body->SetBoxTotal(mass, salt::Vector3f(0.1f, 0.1f, 0.1f));
    return part;
}

boost::shared_ptr<oxygen::Body> LocalSimFixture::BodyOf(const std::string& partPath) {
    // Gives null when there is no such node or when it is not a body.
    return boost::dynamic_pointer_cast<oxygen::Body>(mCore->Get(partPath + "/Body"));
}

void LocalSimFixture::MakeGround() {
    Make<oxygen::Transform>("oxygen/Transform", "/usr/scene/ground");
    auto plane = Make<oxygen::PlaneCollider>("oxygen/PlaneCollider", "/usr/scene/ground/plane");
    // The normal (0, 0, 1) and distance 0 describe the plane z = 0 with its free side upwards.
    plane->SetParams(0, 0, 1, 0);
    mCore->CreateNode("oxygen/ContactJointHandler", "/usr/scene/ground/plane/contact");
}

std::string LocalSimFixture::Perceive(const std::string& path) {
    auto node = boost::dynamic_pointer_cast<zeitgeist::Node>(mCore->Get(path));
    auto list = boost::make_shared<oxygen::PredicateList>();
    // A wrong path comes back as readable text, so a comparison fails with the path in its
    // message.
    if (!node) return "(no node at " + path + ")";
    // The node itself when it is a perceptor, then every perceptor below it.
    if (auto self = boost::dynamic_pointer_cast<oxygen::Perceptor>(node)) self->Percept(list);
    std::list<boost::shared_ptr<oxygen::Perceptor> > perceptors;
    node->ListChildrenSupportingClass<oxygen::Perceptor>(perceptors);
    // The same list is passed on each time, so the text keeps the order in which the perceptors
    // ran.
    for (const auto& perceptor : perceptors) perceptor->Percept(list);
    return WithoutNegativeZeros(SexpParser().Generate(list));
}

void LocalSimFixture::Step(float seconds) {
    mSceneServer->Update(seconds);
}

}  // namespace korvanti_test
