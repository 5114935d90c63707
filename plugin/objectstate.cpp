/*
 * Keeps an object's names and ids in two separate maps, both keyed by percept type. Scripts fill
 * the PT_DEFAULT entries through setPerceptName and setID; the other types are set from C++.
 */
#include "plugin/objectstate.h"

void ObjectState::SetPerceptName(const std::string& name, int type) {
    mPerceptNames[type] = name;
}

void ObjectState::SetPerceptName(const std::string& name, int firstType, int secondType) {
    // The order matters when both types are equal: name then replaces "P".
    mPerceptNames[firstType] = "P";
    mPerceptNames[secondType] = name;
}

std::string ObjectState::GetPerceptName(int type) const {
    // A lookup with find adds no entry for an unknown type, as operator[] would.
    auto it = mPerceptNames.find(type);
    return it == mPerceptNames.end() ? std::string() : it->second;
}

void ObjectState::SetID(const std::string& id, int type) {
    mIds[type] = id;
}

std::string ObjectState::GetID(int type) const {
    auto it = mIds.find(type);
    return it == mIds.end() ? std::string() : it->second;
}

FUNCTION(ObjectState, setPerceptName) {
    std::string name;
    // Anything but one readable argument is refused and leaves the old name.
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), name)) return false;
    obj->SetPerceptName(name, PT_DEFAULT);
    return true;
}

FUNCTION(ObjectState, setID) {
    std::string id;
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), id)) return false;
    obj->SetID(id, PT_DEFAULT);
    return true;
}

void CLASS(ObjectState)::DefineClass() {
    AddBaseClass("SoccerNode");
    DEFINE_FUNCTION(ObjectState, setPerceptName);
    DEFINE_FUNCTION(ObjectState, setID);
}
