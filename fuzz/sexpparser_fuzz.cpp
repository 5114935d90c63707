// Perception text comes from the network: parsing any bytes must neither crash, hang nor read
// outside the text, and generating from what was parsed must read back to the same predicates
// whenever every atom is plain enough to survive being written unescaped.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/sexpparser.h"

namespace {

// Protocol text has no quotes, escapes or comments: only white space and parentheses matter.
bool IsPlain(const std::string& atom) {
    return !atom.empty() && atom.find_first_of(" \t\r\n()") == std::string::npos;
}

/** Whether every atom of the list is plain. */
bool AllPlain(const zeitgeist::ParameterList& list) {
    for (const zeitgeist::Value& value : list) {
        if (const std::string* text = value.As<std::string>()) {
            if (!IsPlain(*text)) return false;
        } else if (!AllPlain(*value.As<zeitgeist::ParameterList>())) {
            return false;
        }
    }
    return true;
}

bool Same(const zeitgeist::ParameterList& a, const zeitgeist::ParameterList& b) {
    if (a.GetSize() != b.GetSize()) return false;
    for (size_t i = 0; i < a.GetSize(); ++i) {
        const std::string* textA = a[i].As<std::string>();
        const std::string* textB = b[i].As<std::string>();
        if ((textA == nullptr) != (textB == nullptr)) return false;
        if (textA != nullptr) {
            if (*textA != *textB) return false;
        } else if (!Same(*a[i].As<zeitgeist::ParameterList>(),
                         *b[i].As<zeitgeist::ParameterList>())) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SexpParser parser;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const boost::shared_ptr<oxygen::PredicateList> parsed = parser.Parse(text);
    const std::string generated = parser.Generate(parsed);
    const boost::shared_ptr<oxygen::PredicateList> again = parser.Parse(generated);

    bool plain = true;
    for (const oxygen::Predicate& p : *parsed)
        plain = plain && IsPlain(p.name) && AllPlain(p.parameter);
    if (!plain) return 0;
    if (again->GetSize() != parsed->GetSize()) __builtin_trap();
    auto it = again->begin();
    for (const oxygen::Predicate& p : *parsed) {
        if (p.name != it->name || !Same(p.parameter, it->parameter)) __builtin_trap();
        ++it;
    }
    return 0;
}
