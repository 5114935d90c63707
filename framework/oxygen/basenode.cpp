#include "oxygen/basenode.h"

#include "oxygen/physics/odeobject.h"
#include "oxygen/scene.h"
#include "oxygen/sceneserver.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

namespace oxygen {

namespace {
const salt::Matrix& Identity() {
    static const salt::Matrix identity = salt::Matrix::GetIdentity();
    return identity;
}

template <class F>
void ForEachBaseChild(const zeitgeist::Node& node, F f) {
    for (const auto& child : node) {
        BaseNode* base = dynamic_cast<BaseNode*>(child.get());
        if (base != nullptr) f(*base);
    }
}
}  // namespace

const salt::Matrix& BaseNode::GetLocalTransform() const {
    return Identity();
}

const salt::Matrix& BaseNode::GetWorldTransform() const {
    return GetParentWorldTransform();
}

const salt::Matrix& BaseNode::GetParentWorldTransform() const {
    boost::shared_ptr<zeitgeist::Node> parent = GetParent();
    const BaseNode* base = dynamic_cast<const BaseNode*>(parent.get());
    // The parent outlives this call: it owns this node.
    return base != nullptr ? base->GetWorldTransform() : Identity();
}

boost::shared_ptr<Scene> BaseNode::GetScene() {
    boost::shared_ptr<Scene> scene = boost::dynamic_pointer_cast<Scene>(GetSelf());
    return scene ? scene : FindParentSupportingClass<Scene>();
}

bool BaseNode::ImportScene(const std::string& fileName,
                           boost::shared_ptr<zeitgeist::ParameterList> params) {
    boost::shared_ptr<zeitgeist::Core> core = GetCore();
    boost::shared_ptr<SceneServer> server =
        boost::dynamic_pointer_cast<SceneServer>(core ? core->Get("/sys/server/scene") : nullptr);
    if (!server) {
        boost::shared_ptr<zeitgeist::Class> cls = GetClass();
        GetLog()->Error() << "(" << (cls ? cls->GetName() : std::string("BaseNode"))
                          << ") ERROR: no scene server to import '" << fileName << "'\n";
        return false;
    }
    return server->ImportScene(fileName, boost::static_pointer_cast<zeitgeist::Node>(GetSelf()),
                               params);
}

void BaseNode::PrePhysicsUpdate(float deltaTime) {
    PrePhysicsUpdateInternal(deltaTime);
    ForEachBaseChild(*this, [deltaTime](BaseNode& child) { child.PrePhysicsUpdate(deltaTime); });
}

void BaseNode::PostPhysicsUpdate() {
    PostPhysicsUpdateInternal();
    ForEachBaseChild(*this, [](BaseNode& child) { child.PostPhysicsUpdate(); });
    UpdateBoundingBox();
}

void BaseNode::UpdateHierarchy() {
    UpdateHierarchyInternal();
    ForEachBaseChild(*this, [](BaseNode& child) { child.UpdateHierarchy(); });
    UpdateBoundingBox();
}

void BaseNode::UpdateBoundingBox() {
    mWorldBoundingBox.Init();
    ComputeOwnBoundingBox(mWorldBoundingBox);
    ForEachBaseChild(*this, [this](BaseNode& child) {
        mWorldBoundingBox.Encapsulate(child.GetWorldBoundingBox());
    });
}

void BaseNode::OnUnlink() {
    zeitgeist::Node::OnUnlink();
    std::list<boost::shared_ptr<ODEObject> > objects;
    ListChildrenSupportingClass<ODEObject>(objects);
    for (const auto& object : objects) object->DestroyODEObject();
}

FUNCTION(BaseNode, importScene) {
    std::string fileName;
    zeitgeist::ParameterList::TIterator it = in.begin();
    if (!in.AdvanceValue(it, fileName)) return false;
    boost::shared_ptr<zeitgeist::ParameterList> params(new zeitgeist::ParameterList());
    for (; it != in.end(); ++it) {
        std::string text;
        if (!in.GetValue(it, text)) return false;
        params->AddValue(text);
    }
    return obj->ImportScene(fileName, params);
}

void CLASS(BaseNode)::DefineClass() {
    AddBaseClass("zeitgeist/Node");
    DEFINE_FUNCTION(BaseNode, importScene);
}

}  // namespace oxygen
