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
    // Up past the nodes that pass the placement on, without a call per level: plain scene nodes
    // may be nested deep.
    boost::shared_ptr<BaseNode> base = GetParentBase();
    while (base && !base->HasOwnWorldTransform()) base = base->GetParentBase();
    // The ancestor outlives this call: it owns this node.
    return base ? base->GetWorldTransform() : Identity();
}

boost::shared_ptr<BaseNode> BaseNode::GetParentBase() const {
    return mParentBase.Get([this] { return FindParentSupportingClass<BaseNode>(); });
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

void BaseNode::ListSubtree() {
    const std::uint64_t generation = zeitgeist::Leaf::GetStructureGeneration();
    if (mVisitsGeneration == generation) return;
    // Depth first without recursion (a scene may be deep), parents before children, looking
    // through plain nodes (directories made on the way by an install) as if they were not there.
    mVisits.clear();
    mFrames.clear();
    mVisits.push_back(Visit{this, -1, boost::weak_ptr<zeitgeist::Leaf>()});
    mFrames.push_back(Frame{this, begin(), 0});
    while (!mFrames.empty()) {
        Frame& frame = mFrames.back();
        if (frame.next == frame.node->end()) {
            mFrames.pop_back();
            continue;
        }
        const boost::shared_ptr<zeitgeist::Leaf>& leaf = *frame.next++;
        const int base = frame.baseIndex;
        if (BaseNode* node = dynamic_cast<BaseNode*>(leaf.get())) {
            mVisits.push_back(Visit{node, base, leaf});
            mFrames.push_back(Frame{node, node->begin(), static_cast<int>(mVisits.size()) - 1});
        } else if (zeitgeist::Node* plain = dynamic_cast<zeitgeist::Node*>(leaf.get())) {
            mFrames.push_back(Frame{plain, plain->begin(), base});
        }
    }
    mVisitsGeneration = generation;
}

bool BaseNode::IsStillListed(size_t index) const {
    const boost::shared_ptr<zeitgeist::Leaf> held = mVisits[index].held.lock();
    if (!held) return false;
    for (boost::shared_ptr<zeitgeist::Node> up = held->GetParent(); up; up = up->GetParent())
        if (up.get() == this) return true;
    return false;
}

template <class F>
void BaseNode::VisitSubtree(F visit) {
    ListSubtree();
    const std::uint64_t generation = mVisitsGeneration;
    for (size_t i = 0; i < mVisits.size(); ++i) {
        // Once a hook has changed the tree, a listed node may be gone: each is checked first.
        if (i > 0 && zeitgeist::Leaf::GetStructureGeneration() != generation && !IsStillListed(i))
            continue;
        visit(*mVisits[i].node);
    }
}

void BaseNode::UpdateBoundingBoxes() {
    // The boxes need the tree as it is now, should a hook have changed it.
    ListSubtree();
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
    // The subtree is taken apart: its list would only keep dead entries.
    mVisits.clear();
    mVisitsGeneration = 0;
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
