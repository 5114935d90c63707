/*
 * Builds the pieces that sense predicates share, appending them to the caller's lists, so the
 * order of the calls is the order of the output.
 */
#include "plugin/predicatetext.h"

oxygen::Predicate& AddNamedPredicate(oxygen::PredicateList& list, const char* predicateName,
                                     const std::string& nodeName) {
    oxygen::Predicate& predicate = list.AddPredicate();
    predicate.name = predicateName;
    zeitgeist::ParameterList& name = predicate.parameter.AddList();
    name.AddText("n");
    name.AddText(nodeName);
    return predicate;
}

void AddVectorList(zeitgeist::ParameterList& list, const char* name, const salt::Vector3f& v) {
    zeitgeist::ParameterList& values = list.AddList();
    // Four places: the name and the three components.
    values.Reserve(4);
    values.AddText(name);
    for (int i = 0; i < 3; ++i) values.AddValue(v[i]);
}
