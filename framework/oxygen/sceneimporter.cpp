/*
 * Records which file and line each scene node came from, and tells importers when to stop. Insert
 * prunes dead entries as the dictionary grows, so no caller has to remove nodes.
 */
#include "oxygen/sceneimporter.h"

#include "oxygen/simulationserver.h"
#include "zeitgeist/scriptserver.h"

namespace oxygen {

bool SceneImporter::ImportsInterrupted(const zeitgeist::Object& node) {
    if (SimulationServer::Interrupted()) return true;
    boost::shared_ptr<zeitgeist::ScriptServer> script = node.GetScript();
    return script && script->InterruptPending();
}

SceneDict& SceneDict::GetInstance() {
    static SceneDict instance;
    return instance;
}

void SceneDict::Insert(const boost::shared_ptr<zeitgeist::Leaf>& node, const std::string& file,
                       unsigned line) {
    if (!node) return;
    // Keys compare by owner, so an entry keeps its place after its node dies. Inserting a node
    // again overwrites its file and line.
    FileRef& ref = mEntries[boost::weak_ptr<zeitgeist::Leaf>(node)];
    ref.file = file;
    ref.line = line;
    // Scenes are built and dropped again and again (training episodes): keep only live nodes.
    if (mEntries.size() >= 2 * mPrunedSize + 64) Prune();
}

const SceneDict::FileRef* SceneDict::Lookup(const boost::shared_ptr<zeitgeist::Leaf>& node) const {
    if (!node) return nullptr;
    const auto it = mEntries.find(boost::weak_ptr<zeitgeist::Leaf>(node));
    return it == mEntries.end() ? nullptr : &it->second;
}

void SceneDict::Prune() {
    for (auto it = mEntries.begin(); it != mEntries.end();) {
        if (it->first.expired()) {
            // Erasing invalidates the iterator, so the loop goes on from the one returned.
            it = mEntries.erase(it);
        } else {
            ++it;
        }
    }
    mPrunedSize = mEntries.size();
}

void CLASS(SceneImporter)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
}

}  // namespace oxygen
