#ifndef OXYGEN_SCENEIMPORTER_H
#define OXYGEN_SCENEIMPORTER_H

#include <string>

#include "zeitgeist/class.h"
#include "zeitgeist/node.h"
#include "zeitgeist/parameterlist.h"

namespace oxygen {

/** Reads a scene file of its format into the node tree. */
class SceneImporter : public zeitgeist::Leaf {
public:
    /**
     * Builds the scene of the file at path below root; params are the caller's values, shared so
     * that the scene may add to them. False when the file is not of this importer's format or
     * cannot be read.
     */
    virtual bool ImportScene(const std::string& path, boost::shared_ptr<zeitgeist::Node> root,
                             boost::shared_ptr<zeitgeist::ParameterList> params) = 0;
};

DECLARE_ABSTRACTCLASS(SceneImporter)

}  // namespace oxygen

#endif
