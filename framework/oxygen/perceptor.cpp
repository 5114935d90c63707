#include "oxygen/perceptor.h"

namespace oxygen {

void CLASS(Perceptor)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
}

}  // namespace oxygen
