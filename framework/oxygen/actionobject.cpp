/*
 * Registers the abstract action class, adding no base class or functions.
 */
#include "oxygen/actionobject.h"

namespace oxygen {

void CLASS(ActionObject)::DefineClass() {}

}  // namespace oxygen
