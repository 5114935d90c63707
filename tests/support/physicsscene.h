#ifndef KORVANTI_TESTS_SUPPORT_PHYSICSSCENE_H
#define KORVANTI_TESTS_SUPPORT_PHYSICSSCENE_H

// Small physics scenes built node by node, for the framework tests and the physics benchmark
// (header only, so the benchmarks can use it without the test libraries).

#include <string>
#include <vector>

#include "oxygen/oxygen.h"
#include "oxygen/physics/body.h"
#include "oxygen/physics/boxcollider.h"
#include "oxygen/physics/ccylindercollider.h"
#include "oxygen/physics/contactjointhandler.h"
#include "oxygen/physics/hingejoint.h"
#include "oxygen/physics/planecollider.h"
#include "oxygen/physics/space.h"
#include "oxygen/physics/spherecollider.h"
#include "oxygen/physics/world.h"
#include "oxygen/scene.h"
#include "oxygen/sceneserver.h"
#include "oxygen/transform.h"
#include "zeitgeist/core.h"

namespace korvanti_test {

/** Creates a node of class T at an absolute path (the class must be registered) and casts. */
template <class T>
boost::shared_ptr<T> MakeNode(zeitgeist::Core& core, const std::string& className,
                              const std::string& path) {
    return boost::dynamic_pointer_cast<T>(core.CreateNode("oxygen/" + className, path));
}

/** Registers the framework classes and creates the scene server and "/usr/scene/" with its
    world and space, as spark.rb does. */
inline void MakePhysicsScene(const boost::shared_ptr<zeitgeist::Core>& core) {
    oxygen::Oxygen classes(core);
    core->CreateNode("oxygen/SceneServer", "/sys/server/scene");
    core->CreateNode("oxygen/Scene", "/usr/scene");
    core->CreateNode("oxygen/World", "/usr/scene/world");
    core->CreateNode("oxygen/Space", "/usr/scene/space");
}

/** The ground plane z = 0 with a contact-joint handler, at path (e.g. "/usr/scene/ground"). */
inline void MakeGround(zeitgeist::Core& core, const std::string& path) {
    MakeNode<oxygen::PlaneCollider>(core, "PlaneCollider", path);
    core.CreateNode("oxygen/ContactJointHandler", path + "/contact");
}

/** A Transform at path, placed at pos, holding a Body "body" of that mass. */
inline boost::shared_ptr<oxygen::Body> MakePart(zeitgeist::Core& core, const std::string& path,
                                                const salt::Vector3f& pos) {
    auto part = MakeNode<oxygen::Transform>(core, "Transform", path);
    part->SetLocalPos(pos);
    return MakeNode<oxygen::Body>(core, "Body", path + "/body");
}

/** A sphere of that radius and mass at path, placed at pos, that makes contact joints. */
inline boost::shared_ptr<oxygen::Body> MakeSphere(zeitgeist::Core& core, const std::string& path,
                                                  const salt::Vector3f& pos, float radius,
                                                  float mass) {
    boost::shared_ptr<oxygen::Body> body = MakePart(core, path, pos);
    body->SetSphereTotal(mass, radius);
    MakeNode<oxygen::SphereCollider>(core, "SphereCollider", path + "/geom")->SetRadius(radius);
    core.CreateNode("oxygen/ContactJointHandler", path + "/geom/contact");
    return body;
}

/** A box of those side lengths and mass at path, placed at pos, that makes contact joints. */
inline boost::shared_ptr<oxygen::Body> MakeBox(zeitgeist::Core& core, const std::string& path,
                                               const salt::Vector3f& pos,
                                               const salt::Vector3f& size, float mass) {
    boost::shared_ptr<oxygen::Body> body = MakePart(core, path, pos);
    body->SetBoxTotal(mass, size);
    MakeNode<oxygen::BoxCollider>(core, "BoxCollider", path + "/geom")->SetBoxLengths(size);
    core.CreateNode("oxygen/ContactJointHandler", path + "/geom/contact");
    return body;
}

/**
 * The league's humanoid as public figures give it (23 parts, 22 motorised hinges, 4.6 kg),
 * standing with straight legs on the ground, in its own space "spacenao" below "AgentAspect1".
 * Each part is a Transform with a Body, a collider with a contact-joint handler and, but for
 * the torso, a HingeJoint to its parent holding velocity 0 with kMotorForce.
 */
class RobotScene {
public:
    // Motor force limit of every hinge, N m: several times the ~2.5 N m a knee needs to hold
    // the robot in a crouch, yet a force a small servo gear can take.
    static constexpr float kMotorForce = 20.0f;

    struct Part {
        const char* name;
        const char* parent;
        salt::Vector3f offset;  // from the parent part, m (model frame: x right, y forward)
        float mass;             // kg
        char shape;             // 'b' box, 's' sphere, 'c' capsule
        salt::Vector3f size;    // box lengths; sphere radius in x; capsule radius, length
        salt::Vector3f anchor;  // in the part's frame
        salt::Vector3f axis;    // in the part's frame
    };

    explicit RobotScene(zeitgeist::Core& core, float groundGap = 0.0f) {
        const std::string aspect = "/usr/scene/AgentAspect1";
        core.CreateNode("oxygen/AgentAspect", aspect);
        mSpace = MakeNode<oxygen::Space>(core, "Space", aspect + "/spacenao");
        // Feet (0.03 m high) touch the ground with the torso centre this high.
        const float torsoZ = 0.385f + groundGap;
        std::vector<salt::Vector3f> positions;
        for (const Part& p : Parts()) {
            salt::Vector3f pos(0.0f, 0.0f, torsoZ);
            if (p.parent != nullptr) pos = PositionOf(p.parent) + p.offset;
            mPositions.emplace_back(p.name, pos);
            const std::string path = aspect + "/spacenao/" + p.name;
            boost::shared_ptr<oxygen::Body> body = MakePart(core, path, pos);
            mBodies.push_back(body);
            const std::string geom = path + "/geom";
            if (p.shape == 'b') {
                body->SetBoxTotal(p.mass, p.size);
                MakeNode<oxygen::BoxCollider>(core, "BoxCollider", geom)->SetBoxLengths(p.size);
            } else if (p.shape == 's') {
                body->SetSphereTotal(p.mass, p.size.x());
                MakeNode<oxygen::SphereCollider>(core, "SphereCollider", geom)
                    ->SetRadius(p.size.x());
            } else {
                body->SetCappedCylinderTotal(p.mass, p.size.x(), p.size.y());
                MakeNode<oxygen::CCylinderCollider>(core, "CCylinderCollider", geom)
                    ->SetParams(p.size.x(), p.size.y());
            }
            core.CreateNode("oxygen/ContactJointHandler", geom + "/contact");
            if (p.parent == nullptr) continue;
            auto joint = MakeNode<oxygen::HingeJoint>(core, "HingeJoint", path + "/joint");
            joint->Attach("../body", std::string("../../") + p.parent + "/body");
            joint->SetAnchor(p.anchor);
            joint->SetAxis(p.axis);
            joint->SetMaxMotorForce(0, kMotorForce);
            joint->SetParameter(dParamVel, 0.0f);
            mJoints.push_back(joint);
        }
    }

    static const std::vector<Part>& Parts() {
        static const std::vector<Part> parts = [] {
            std::vector<Part> p;
            using V = salt::Vector3f;
            p.push_back({"torso", nullptr, V(), 1.2171f, 'b', V(0.1f, 0.1f, 0.18f), V(), V()});
            p.push_back({"neck", "torso", V(0, 0, 0.09f), 0.05f, 'c', V(0.015f, 0.08f, 0), V(),
                         V(0, 0, 1)});
            p.push_back({"head", "neck", V(0, 0, 0.065f), 0.35f, 's', V(0.065f, 0, 0),
                         V(0, 0, -0.005f), V(1, 0, 0)});
            for (int side = 0; side < 2; ++side) {
                const float s = side == 0 ? 1.0f : -1.0f;  // right, then left
                const bool right = side == 0;
                p.push_back({right ? "rshoulder" : "lshoulder", "torso", V(s * 0.098f, 0, 0.075f),
                             0.07f, 's', V(0.01f, 0, 0), V(), V(1, 0, 0)});
                p.push_back({right ? "rupperarm" : "lupperarm", right ? "rshoulder" : "lshoulder",
                             V(s * 0.01f, 0.02f, 0), 0.15f, 'b', V(0.07f, 0.08f, 0.06f),
                             V(-s * 0.01f, -0.02f, 0), V(0, 0, 1)});
                p.push_back({right ? "relbow" : "lelbow", right ? "rupperarm" : "lupperarm",
                             V(-s * 0.01f, 0.07f, 0.009f), 0.035f, 's', V(0.01f, 0, 0), V(),
                             V(0, 1, 0)});
                p.push_back({right ? "rlowerarm" : "llowerarm", right ? "relbow" : "lelbow",
                             V(0, 0.05f, 0), 0.2f, 'b', V(0.05f, 0.11f, 0.05f), V(0, -0.05f, 0),
                             V(0, 0, 1)});
                p.push_back({right ? "rhip1" : "lhip1", "torso", V(s * 0.055f, -0.01f, -0.115f),
                             0.09f, 's', V(0.01f, 0, 0), V(),
                             V(-0.7071f, 0, right ? 0.7071f : -0.7071f)});
                p.push_back({right ? "rhip2" : "lhip2", right ? "rhip1" : "lhip1", V(), 0.125f, 's',
                             V(0.01f, 0, 0), V(), V(0, 1, 0)});
                p.push_back({right ? "rthigh" : "lthigh", right ? "rhip2" : "lhip2",
                             V(0, 0.01f, -0.04f), 0.275f, 'b', V(0.07f, 0.07f, 0.14f),
                             V(0, -0.01f, 0.04f), V(1, 0, 0)});
                p.push_back({right ? "rshank" : "lshank", right ? "rthigh" : "lthigh",
                             V(0, 0.005f, -0.125f), 0.225f, 'b', V(0.08f, 0.07f, 0.11f),
                             V(0, -0.01f, 0.045f), V(1, 0, 0)});
                p.push_back({right ? "rankle" : "lankle", right ? "rshank" : "lshank",
                             V(0, -0.01f, -0.055f), 0.125f, 's', V(0.01f, 0, 0), V(), V(1, 0, 0)});
                p.push_back({right ? "rfoot" : "lfoot", right ? "rankle" : "lankle",
                             V(0, 0.03f, -0.035f), 0.2f, 'b', V(0.08f, 0.16f, 0.03f),
                             V(0, -0.03f, 0.035f), V(0, 1, 0)});
            }
            return p;
        }();
        return parts;
    }

    const std::vector<boost::shared_ptr<oxygen::Body> >& Bodies() const { return mBodies; }
    const std::vector<boost::shared_ptr<oxygen::HingeJoint> >& Joints() const { return mJoints; }
    boost::shared_ptr<oxygen::Body> Torso() const { return mBodies.front(); }
    /** The hinge that moves the named part (e.g. "rshank": the right knee), or null. */
    boost::shared_ptr<oxygen::HingeJoint> JointOf(const std::string& part) const {
        for (const auto& joint : mJoints)
            if (joint->GetParent() && joint->GetParent()->GetName() == part) return joint;
        return boost::shared_ptr<oxygen::HingeJoint>();
    }

private:
    salt::Vector3f PositionOf(const std::string& name) const {
        for (const auto& entry : mPositions)
            if (entry.first == name) return entry.second;
        return salt::Vector3f();
    }

    boost::shared_ptr<oxygen::Space> mSpace;
    std::vector<std::pair<std::string, salt::Vector3f> > mPositions;
    std::vector<boost::shared_ptr<oxygen::Body> > mBodies;
    std::vector<boost::shared_ptr<oxygen::HingeJoint> > mJoints;
};

}  // namespace korvanti_test

#endif
