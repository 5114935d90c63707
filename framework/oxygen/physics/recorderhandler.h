#ifndef OXYGEN_PHYSICS_RECORDERHANDLER_H
#define OXYGEN_PHYSICS_RECORDERHANDLER_H

#include <list>
#include <vector>

#include "oxygen/physics/collider.h"
#include "oxygen/physics/collisionhandler.h"

namespace oxygen {

/**
 * Records the partner colliders of its collider's contacts since the last Clear: each partner
 * once, in the order of its first contact. Symmetric, so it sees every contact of its collider
 * whichever of the pair comes first. It holds the partners weakly: a partner removed from the
 * scene drops out of the record.
 */
class RecorderHandler : public CollisionHandler {
public:
    typedef std::vector<boost::weak_ptr<Collider> > TCollisionSet;

    RecorderHandler() = default;
    ~RecorderHandler() override = default;

    void HandleCollision(boost::shared_ptr<Collider> collidee, dContact& contact) override;

    /** Forgets the recorded partners. */
    void Clear() { mCollisionSet.clear(); }

    /** Appends, for every recorded partner in record order, its nearest ancestor that is a T,
        unless list holds that node already; partners without one add nothing. */
    template <class T>
    void GetParentsSupportingClass(std::list<boost::shared_ptr<T> >& list) const {
        for (const auto& weak : mCollisionSet) {
            boost::shared_ptr<Collider> collider = weak.lock();
            if (!collider) continue;
            boost::shared_ptr<T> found = collider->template FindParentSupportingClass<T>();
            if (!found) continue;
            bool seen = false;
            for (const auto& f : list) seen = seen || f == found;
            if (!seen) list.push_back(found);
        }
    }

private:
    // The partners since the last Clear, each once; written by HandleCollision. Its capacity
    // stays over Clear, so recording allocates only when a step brings more partners than ever.
    TCollisionSet mCollisionSet;
};

DECLARE_CLASS(RecorderHandler)

}  // namespace oxygen

#endif
