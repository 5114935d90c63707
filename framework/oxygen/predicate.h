#ifndef OXYGEN_PREDICATE_H
#define OXYGEN_PREDICATE_H

#include <deque>
#include <string>

#include "zeitgeist/parameterlist.h"

namespace oxygen {

/** A named parameter list: one parenthesised expression of the protocol. */
class Predicate {
public:
    typedef zeitgeist::ParameterList::TIterator Iterator;

    std::string name;
    zeitgeist::ParameterList parameter;

    /**
     * Finds, in list, the first nested list whose first value is the text `name` and that holds
     * at least one value after it; iter then points at that first value and the list that holds
     * it is returned. Null (iter unchanged) when there is none.
     */
    static const zeitgeist::ParameterList* FindParameter(const zeitgeist::ParameterList& list,
                                                         const std::string& name, Iterator& iter);
    const zeitgeist::ParameterList* FindParameter(const std::string& name, Iterator& iter) const {
        return FindParameter(parameter, name, iter);
    }

    /** The first value after `name` in the named sub-list, read as T; false (value untouched)
        when the sub-list is missing or the value does not convert. */
    template <class T>
    bool GetValue(const std::string& subName, T& value) const {
        Iterator it;
        const zeitgeist::ParameterList* list = FindParameter(subName, it);
        return list != nullptr && list->GetValue(it, value);
    }
};

/** The ordered predicates of one message; a predicate stays in place while others are added. */
class PredicateList {
public:
    typedef std::deque<Predicate, zeitgeist::PoolAllocator<Predicate> > TList;

    Predicate& AddPredicate() {
        mList.emplace_back();
        return mList.back();
    }
    size_t GetSize() const { return mList.size(); }
    void Clear() { mList.clear(); }
    TList::const_iterator begin() const { return mList.begin(); }
    TList::const_iterator end() const { return mList.end(); }
    TList::iterator begin() { return mList.begin(); }
    TList::iterator end() { return mList.end(); }

private:
    TList mList;
};

}  // namespace oxygen

#endif
