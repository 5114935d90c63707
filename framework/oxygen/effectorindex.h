#ifndef OXYGEN_EFFECTORINDEX_H
#define OXYGEN_EFFECTORINDEX_H

#include <boost/shared_ptr.hpp>
#include <string>
#include <utility>
#include <vector>

namespace oxygen {

class Effector;

/**
 * The effectors of a list by the predicate each takes: Find gives the first effector of the list
 * whose GetPredicate is the name, as a scan of the list does, but without reading every
 * effector's predicate again for each of a command's predicates. The predicates are read once
 * per Update.
 */
class EffectorIndex {
public:
    typedef std::vector<boost::shared_ptr<Effector> > TEffectorList;

    /** Indexes the list with the predicates its effectors take now; the index is made anew only
        when the list or one of the predicates changed. */
    void Update(const boost::shared_ptr<const TEffectorList>& effectors);
    /** The first effector that took the predicate at the last Update, or null. */
    boost::shared_ptr<Effector> Find(const std::string& predicate) const;
    /** Lets go of the list and its effectors. */
    void Clear();

private:
    boost::shared_ptr<const TEffectorList> mEffectors;
    // The predicate of each effector of the list, in list order, as the last Update read it.
    std::vector<std::string> mPredicates;
    // Each predicate with the index of the first effector taking it, sorted by predicate.
    std::vector<std::pair<std::string, size_t> > mFirstByPredicate;
};

}  // namespace oxygen

#endif
