/*
 * Keeps a sorted table from predicate name to list position, so that a lookup is a binary search.
 * Update must run before Find whenever effectors or their predicates may have changed, as Find
 * answers from the last Update.
 */
#include "oxygen/effectorindex.h"

#include <algorithm>

#include "oxygen/effector.h"

namespace oxygen {

void EffectorIndex::Update(const boost::shared_ptr<const TEffectorList>& effectors) {
    bool changed = effectors != mEffectors || mPredicates.size() != effectors->size();
    mEffectors = effectors;
    mPredicates.resize(effectors->size());
    for (size_t i = 0; i < effectors->size(); ++i) {
        std::string predicate = (*effectors)[i]->GetPredicate();
        // After the first difference the remaining names are stored without comparing.
        if (changed || predicate != mPredicates[i]) {
            changed = true;
            mPredicates[i] = std::move(predicate);
        }
    }
    if (!changed) return;
    // For the predicates b, a, b the sorted pairs are (a,1), (b,0), (b,2), and dropping repeated
    // names leaves (a,1), (b,0).
    mFirstByPredicate.clear();
    for (size_t i = 0; i < mPredicates.size(); ++i)
        mFirstByPredicate.emplace_back(mPredicates[i], i);
    // By predicate, then by place in the list: the first of each run is the one a scan finds.
    std::sort(mFirstByPredicate.begin(), mFirstByPredicate.end());
    mFirstByPredicate.erase(
        std::unique(mFirstByPredicate.begin(), mFirstByPredicate.end(),
                    [](const auto& a, const auto& b) { return a.first == b.first; }),
        mFirstByPredicate.end());
}

boost::shared_ptr<Effector> EffectorIndex::Find(const std::string& predicate) const {
    auto it = std::lower_bound(mFirstByPredicate.begin(), mFirstByPredicate.end(), predicate,
                               [](const std::pair<std::string, size_t>& entry,
                                  const std::string& name) { return entry.first < name; });
    // lower_bound gives the first name not less than the one sought, which may be a different
    // name.
    if (it == mFirstByPredicate.end() || it->first != predicate)
        return boost::shared_ptr<Effector>();
    return (*mEffectors)[it->second];
}

void EffectorIndex::Clear() {
    mEffectors.reset();
    mPredicates.clear();
    mFirstByPredicate.clear();
}

}  // namespace oxygen
