#ifndef OXYGEN_PHYSICS_RECORDERHANDLER_H
#define OXYGEN_PHYSICS_RECORDERHANDLER_H

#include <list>

#include "oxygen/physics/collider.h"
#include "oxygen/physics/collisionhandler.h"

namespace oxygen {

/** Records the partner colliders of its collider's contacts since the last Clear. */
class RecorderHandler : public CollisionHandler {
public:
    typedef std::list<boost::weak_ptr<Collider> > TCollisionSet;

    RecorderHandler() = default;
    ~RecorderHandler() override = default;

    void HandleCollision(boost::shared_ptr<Collider> collidee, dContact& contact) override;

    /** Forgets the recorded partners. */
    void Clear() { mCollisionSet.clear(); }

    /** For every recorded partner, the nearest node at or above it that is a T, once each. */
    template <class T>
    void GetParentsSupportingClass(std::list<boost::shared_ptr<T> >& list) const {
        for (const auto& weak : mCollisionSet) {
            boost::shared_ptr<Collider> collider = weak.lock();
            if (!collider) continue;
            boost::shared_ptr<T> found = boost::dynamic_pointer_cast<T>(collider);
            if (!found) found = collider->template FindParentSupportingClass<T>();
            if (!found) continue;
            bool seen = false;
            for (const auto& f : list) seen = seen || f == found;
            if (!seen) list.push_back(found);
        }
    }

private:
    // The partners since the last Clear; written by HandleCollision.
    TCollisionSet mCollisionSet;
};

DECLARE_CLASS(RecorderHandler)

}  // namespace oxygen

#endif
