#ifndef KORVANTI_SKILL_KEEPPOS_H
#define KORVANTI_SKILL_KEEPPOS_H

#include "skill/action.h"

// Holds the crouched stance and watches the ball; finishes every cycle.
class KeepPos : public Action {
public:
    void Execute() override;
    // The parameter is not read.
    void SetParam(const boost::any& param) override;
};

DECLARE_CLASS(KeepPos)

#endif
