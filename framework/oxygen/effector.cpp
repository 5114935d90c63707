#include "oxygen/effector.h"

namespace oxygen {

void CLASS(Effector)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
}

}  // namespace oxygen
