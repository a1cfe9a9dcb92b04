#pragma once
// Working models of the physics records for tests and fuzz seeds, written with the model builder.

#include "tools/content/ModelBuilder.h"

namespace physics_test {

// A fixed base with an arm hinged to it (limits -0.5 and 1.0), a 10 kg weight hung from the arm by a
// spring (type 2, rest length 1 m, strength 980), a sled on a slide pulled by a dashpot towards a
// world point, two overlapping boxes that do not collide with each other under a lid that does, a
// cab shown by a proxy with a roof as a child record, a ground plane and two lights.
void MakeRigModel(content::ModelBuilder& m);

} // namespace physics_test
