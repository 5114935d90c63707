/*
 * Gives the abstract perceptor's class its base, oxygen/BaseNode, and no script functions.
 */
#include "oxygen/perceptor.h"

namespace oxygen {

void CLASS(Perceptor)::DefineClass() {
    AddBaseClass("oxygen/BaseNode");
}

}  // namespace oxygen
