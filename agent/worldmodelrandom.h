#ifndef KORVANTI_AGENT_WORLDMODELRANDOM_H
#define KORVANTI_AGENT_WORLDMODELRANDOM_H

#include "salt/vector.h"

// Draws of the localisation, all from the standard library's process-wide generator.

// rand() / 2147483647 in double precision, in [0, 1].
double UniformDraw();
// A standard normal sample by Box-Muller; the second value of a pair is cached process-wide.
double NormalDraw();
// A particle spread uniformly over the field: x in [-16, 16), y in [-11, 11), angle in
// [-180, 180) degrees.
salt::Vector3f DrawUniformParticle();

#endif
