#ifndef OXYGEN_SCENEIMPORTER_H
#define OXYGEN_SCENEIMPORTER_H

#include <boost/smart_ptr/owner_less.hpp>
#include <cstddef>
#include <map>
#include <string>

#include "zeitgeist/class.h"
#include "zeitgeist/node.h"
#include "zeitgeist/parameterlist.h"

namespace oxygen {

class BaseNode;

/**
 * The process-wide scene dictionary: for scene nodes built from scene files, the file and the
 * line that created them. Nodes are held weakly; a node that is gone is found no more.
 */
class SceneDict {
public:
    struct FileRef {
        std::string file;
        /** line of the node's class name, counted from 1 */
        unsigned line = 0;
    };

    static SceneDict& GetInstance();

    void Insert(const boost::shared_ptr<zeitgeist::Leaf>& node, const std::string& file,
                unsigned line);
    /** Where the node was created, or null when it is not in the dictionary. */
    const FileRef* Lookup(const boost::shared_ptr<zeitgeist::Leaf>& node) const;
    void Clear() { mEntries.clear(); }

private:
    typedef std::map<boost::weak_ptr<zeitgeist::Leaf>, FileRef,
                     boost::owner_less<boost::weak_ptr<zeitgeist::Leaf> > >
        TEntries;

    /** Drops the entries of nodes that are gone. */
    void Prune();

    TEntries mEntries;
    /** entry count after the last prune: the next one runs when the count has doubled */
    std::size_t mPrunedSize = 0;
};

typedef SceneDict TSceneDict;

/**
 * Reads scene descriptions of its format into the node tree. The scene server creates the
 * importers by class name and hands every import to them in turn.
 */
class SceneImporter : public zeitgeist::Leaf {
public:
    /**
     * Builds the scene of the file at path below root; params are the caller's values, shared so
     * that the scene may add to them. False when the file is not of this importer's format or
     * cannot be read.
     */
    virtual bool ImportScene(const std::string& path, boost::shared_ptr<BaseNode> root,
                             boost::shared_ptr<zeitgeist::ParameterList> params) = 0;

    /** Builds the scene given as size bytes of text at scene below root, as ImportScene. */
    virtual bool ParseScene(const char* scene, int size, boost::shared_ptr<BaseNode> root,
                            boost::shared_ptr<zeitgeist::ParameterList> params) = 0;

    /** Whether Ctrl-C stops every import now: the run loop was interrupted, or the script that
        runs in the core of node holds a Ctrl-C that it has not acted on yet. */
    static bool ImportsInterrupted(const zeitgeist::Object& node);

    /** The dictionary that records where scene nodes come from; the scene server sets it before
        each import (null until then). */
    void SetSceneDic(TSceneDict* dictionary) { mSceneDict = dictionary; }
    TSceneDict* GetSceneDic() const { return mSceneDict; }

protected:
    /** not owned: the process-wide dictionary, set by the scene server */
    TSceneDict* mSceneDict = nullptr;
};

DECLARE_ABSTRACTCLASS(SceneImporter)

}  // namespace oxygen

#endif
