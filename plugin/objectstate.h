#ifndef KORVANTI_PLUGIN_OBJECTSTATE_H
#define KORVANTI_PLUGIN_OBJECTSTATE_H

#include <map>
#include <string>

#include "plugin/soccernode.h"

/** Percept types: which of an object's names and ids vision reports. */
enum TPerceptType {
    // The object's own percept name ("P" for every agent) and id (an agent's uniform number).
    PT_DEFAULT = 0,
    // An agent's long percept name, "player".
    PT_LONG_NAME = 1,
    // An agent's team name, reported beside "P".
    PT_TEAM = 2
};

/**
 * The soccer identity of a scene object (flag, goal post, ball, player): per percept type the
 * name and the id under which vision reports it. Placed by scene files.
 */
class ObjectState : public SoccerNode {
public:
    ObjectState() = default;

    virtual void SetPerceptName(const std::string& name, int type);
    /** The first type's name becomes "P", then the second type's name becomes name. */
    virtual void SetPerceptName(const std::string& name, int firstType, int secondType);
    /** The name of that type, or the empty text. */
    virtual std::string GetPerceptName(int type) const;
    virtual void SetID(const std::string& id, int type);
    /** The id of that type, or the empty text. */
    virtual std::string GetID(int type) const;

private:
    // Percept type -> name and id; written by scripts and the game state.
    std::map<int, std::string> mPerceptNames;
    std::map<int, std::string> mIds;
};

DECLARE_CLASS(ObjectState)

#endif
