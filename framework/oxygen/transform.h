#ifndef OXYGEN_TRANSFORM_H
#define OXYGEN_TRANSFORM_H

#include "oxygen/basenode.h"
#include "oxygen/physics/valuecheck.h"

namespace oxygen {

class Body;

/**
 * A scene node with its own placement: a local transform relative to the BaseNode above and the
 * world transform that follows from it. Moving a Transform moves everything below it, bodies
 * included. After each physics step a Transform whose direct child is a Body takes that body's
 * world pose (and its local transform follows from it).
 *
 * A script's move is taken whole or not at all: one that would put a body or static collider below
 * where the physics cannot take it, or stretch a joint between a body below and one outside (or
 * the world), is refused with one error line.
 *
 * Script functions:
 *   setLocalPos x y z            the local position, m
 *   setLocalRotation x y z       the local rotation, degrees about x, then y, then z (fixed axes)
 *   setLocalTransform m0 .. m15  the whole local matrix: 16 floats in storage order, column by
 *                                column (rotation columns at 0..2, 4..6, 8..10, position at 12..14)
 */
class Transform : public BaseNode {
public:
    explicit Transform(const std::string& name = "<unnamed>");
    ~Transform() override = default;

    const salt::Matrix& GetLocalTransform() const override { return mLocalTransform; }
    const salt::Matrix& GetWorldTransform() const override { return mWorldTransform; }
    bool HasOwnWorldTransform() const override { return true; }
    void SetLocalTransform(const salt::Matrix& transform) override;
    void SetWorldTransform(const salt::Matrix& transform) override;
    void SetLocalPos(const salt::Vector3f& pos);
    /** Sets the rotation block: about x, then y, then z by the angles in degrees. */
    void SetLocalRotation(const salt::Vector3f& degrees);
    /** A setter's move to local, taken whole or not at all: refused with check's line (naming
        what, value and its unit) when a body or static collider below could not take its new
        place, or a joint would be stretched across the moved part of the tree. */
    bool MoveTo(const salt::Matrix& local, const physics::ValueCheck& check, const char* what,
                const salt::Vector3f& value, const char* unit);

    void OnLink() override;
    /** Takes the pose of the Body child, when there is one. */
    void PostPhysicsUpdateInternal() override;

protected:
    void UpdateHierarchyInternal() override;

private:
    /** The first Body child, or null; found again only once the tree changed shape. */
    boost::shared_ptr<Body> GetBodyChild() const;

    // Relative to the BaseNode above; written by the setters and by the pose sync.
    salt::Matrix mLocalTransform;
    // Relative to the world; follows from the local transform or, for a part with a body, from
    // the body's pose.
    salt::Matrix mWorldTransform;
    // The Body child, whose pose every step takes.
    zeitgeist::LookupCache<Body> mBody;
};

DECLARE_CLASS(Transform)

}  // namespace oxygen

#endif
