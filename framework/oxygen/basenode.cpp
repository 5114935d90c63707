#include "oxygen/basenode.h"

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

// Calls f for the BaseNodes right below node, looking through plain nodes (directories made
// on the way by an install) as if they were not there.
template <class F>
void ForEachBaseChild(const zeitgeist::Node& node, F& f) {
    for (const auto& child : node) {
        zeitgeist::Leaf* leaf = child.get();
        if (BaseNode* base = dynamic_cast<BaseNode*>(leaf)) {
            f(*base);
        } else if (zeitgeist::Node* plain = dynamic_cast<zeitgeist::Node*>(leaf)) {
            ForEachBaseChild(*plain, f);
        }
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
    boost::shared_ptr<BaseNode> base = FindParentSupportingClass<BaseNode>();
    // The ancestor outlives this call: it owns this node.
    return base ? base->GetWorldTransform() : Identity();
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
    auto pre = [deltaTime](BaseNode& child) { child.PrePhysicsUpdate(deltaTime); };
    ForEachBaseChild(*this, pre);
}

void BaseNode::PostPhysicsUpdate() {
    PostPhysicsUpdateInternal();
    auto post = [](BaseNode& child) { child.PostPhysicsUpdate(); };
    ForEachBaseChild(*this, post);
    UpdateBoundingBox();
}

void BaseNode::UpdateHierarchy() {
    UpdateHierarchyInternal();
    auto update = [](BaseNode& child) { child.UpdateHierarchy(); };
    ForEachBaseChild(*this, update);
    UpdateBoundingBox();
}

void BaseNode::UpdateBoundingBox() {
    mWorldBoundingBox.Init();
    ComputeOwnBoundingBox(mWorldBoundingBox);
    auto grow = [this](BaseNode& child) {
        mWorldBoundingBox.Encapsulate(child.GetWorldBoundingBox());
    };
    ForEachBaseChild(*this, grow);
}

void BaseNode::OnUnlink() {
    zeitgeist::Node::OnUnlink();
    UnlinkChildren();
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
