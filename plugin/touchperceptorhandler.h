#ifndef KORVANTI_PLUGIN_TOUCHPERCEPTORHANDLER_H
#define KORVANTI_PLUGIN_TOUCHPERCEPTORHANDLER_H

#include "oxygen/physics/contactjointhandler.h"
#include "zeitgeist/class.h"

class ForceResistancePerceptor;

/**
 * Makes the contact joints of its collider itself and, when the body part has a
 * ForceResistancePerceptor, points each joint's force feedback at that perceptor, so that the
 * physics step measures the contact force.
 */
class TouchPerceptorHandler : public oxygen::ContactJointHandler {
public:
    void OnLink() override;
    void OnUnlink() override;
    void HandleCollision(boost::shared_ptr<oxygen::Collider> collidee, dContact& contact) override;

private:
    /** The force-resistance perceptor of the same body part; found in OnLink. */
    boost::shared_ptr<ForceResistancePerceptor> mForcePerceptor;
};

DECLARE_CLASS(TouchPerceptorHandler)

#endif
