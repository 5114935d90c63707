#include "oxygen/sceneimporter.h"

namespace oxygen {

void CLASS(SceneImporter)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
}

}  // namespace oxygen
