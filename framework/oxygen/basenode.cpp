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

template <class F>
void BaseNode::VisitSubtree(F visit) {
    // Depth first without recursion (a scene may be deep), parents before children, looking
    // through plain nodes (directories made on the way by an install) as if they were not there.
    mVisits.clear();
    mFrames.clear();
    mVisits.push_back(Visit{this, -1});
    visit(*this);
    mFrames.push_back(Frame{this, begin(), 0});
    while (!mFrames.empty()) {
        Frame& frame = mFrames.back();
        if (frame.next == frame.node->end()) {
            mFrames.pop_back();
            continue;
        }
        zeitgeist::Leaf* leaf = (frame.next++)->get();
        const int base = frame.baseIndex;
        if (BaseNode* node = dynamic_cast<BaseNode*>(leaf)) {
            mVisits.push_back(Visit{node, base});
            visit(*node);
            mFrames.push_back(Frame{node, node->begin(), static_cast<int>(mVisits.size()) - 1});
        } else if (zeitgeist::Node* plain = dynamic_cast<zeitgeist::Node*>(leaf)) {
            mFrames.push_back(Frame{plain, plain->begin(), base});
        }
    }
}

void BaseNode::UpdateBoundingBoxes() {
    for (Visit& v : mVisits) {
        v.node->mWorldBoundingBox.Init();
        v.node->ComputeOwnBoundingBox(v.node->mWorldBoundingBox);
    }
    // Children come after their parent: backwards, each box is complete when it is added.
    for (size_t i = mVisits.size(); i-- > 1;) {
        const Visit& v = mVisits[i];
        mVisits[v.parent].node->mWorldBoundingBox.Encapsulate(v.node->mWorldBoundingBox);
    }
}

void BaseNode::PrePhysicsUpdate(float deltaTime) {
    VisitSubtree([deltaTime](BaseNode& node) { node.PrePhysicsUpdateInternal(deltaTime); });
}

void BaseNode::PostPhysicsUpdate() {
    VisitSubtree([](BaseNode& node) { node.PostPhysicsUpdateInternal(); });
    UpdateBoundingBoxes();
}

void BaseNode::UpdateHierarchy() {
    VisitSubtree([](BaseNode& node) { node.UpdateHierarchyInternal(); });
    UpdateBoundingBoxes();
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
