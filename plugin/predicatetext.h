#ifndef KORVANTI_PLUGIN_PREDICATETEXT_H
#define KORVANTI_PLUGIN_PREDICATETEXT_H

#include <string>

#include "oxygen/predicate.h"
#include "salt/vector.h"

/** Adds a predicate of that name with its first list (n NODENAME), as every body sense names
    itself; the caller adds the value lists. */
oxygen::Predicate& AddNamedPredicate(oxygen::PredicateList& list, const char* predicateName,
                                     const std::string& nodeName);

/** Appends the list (NAME x y z) of three floats. */
void AddVectorList(zeitgeist::ParameterList& list, const char* name, const salt::Vector3f& v);

#endif
