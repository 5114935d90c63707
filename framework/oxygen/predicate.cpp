/*
 * Searches a parameter list in order for a nested list by its leading text: in ((a 1)(b 2)), "b"
 * leaves iter on 2.
 */
#include "oxygen/predicate.h"

namespace oxygen {

const zeitgeist::ParameterList* Predicate::FindParameter(const zeitgeist::ParameterList& list,
                                                         const std::string& name, Iterator& iter) {
    for (Iterator i = list.begin(); i != list.end(); ++i) {
        const zeitgeist::ParameterList* sub = list.GetList(i);
        // The size check makes index 0 and begin() + 1 below valid.
        if (sub == nullptr || sub->GetSize() < 2) continue;
        const std::string* head = (*sub)[0].As<std::string>();
        if (head == nullptr || *head != name) continue;
        iter = sub->begin() + 1;
        return sub;
    }
    return nullptr;
}

}  // namespace oxygen
