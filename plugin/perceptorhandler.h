#ifndef KORVANTI_PLUGIN_PERCEPTORHANDLER_H
#define KORVANTI_PLUGIN_PERCEPTORHANDLER_H

#include "oxygen/physics/collisionhandler.h"
#include "zeitgeist/class.h"

class CollisionPerceptor;

/** Records each contact partner of its collider in the body part's collision perceptor. */
class PerceptorHandler : public oxygen::CollisionHandler {
public:
    void OnLink() override;
    void OnUnlink() override;
    void HandleCollision(boost::shared_ptr<oxygen::Collider> collidee, dContact& contact) override;

private:
    /** The collision perceptor of the same body part; found in OnLink. */
    boost::shared_ptr<CollisionPerceptor> mTargetPerceptor;
};

DECLARE_CLASS(PerceptorHandler)

#endif
