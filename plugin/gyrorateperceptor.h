#ifndef KORVANTI_PLUGIN_GYRORATEPERCEPTOR_H
#define KORVANTI_PLUGIN_GYRORATEPERCEPTOR_H

#include "oxygen/perceptor.h"
#include "zeitgeist/class.h"

namespace oxygen {
class Body;
}

/** The gyroscope of a body part: its angular velocity in its own frame, deg/s, as "GYR". */
class GyroRatePerceptor : public oxygen::Perceptor {
public:
    void OnLink() override;
    void OnUnlink() override;
    bool Percept(boost::shared_ptr<oxygen::PredicateList> predList) override;

private:
    /** The body part's physics body (a direct child of class exactly Body); found in OnLink. */
    boost::shared_ptr<oxygen::Body> mSensedBody;
};

DECLARE_CLASS(GyroRatePerceptor)

#endif
