#include "oxygen/controlaspect.h"

namespace oxygen {

void CLASS(ControlAspect)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
}

}  // namespace oxygen
