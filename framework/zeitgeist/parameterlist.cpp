/*
 * Stores the tagged values of a parameter list and converts them when they are read. CopyFrom and
 * MoveFrom build the union member that the kind names. The numeric GetValue overloads check for
 * the end, then go through ReadDouble or ReadWhole, and both of these pass texts to
 * ReadLeadingNumber. A result reaches the caller's target after the last check has passed, so a
 * refused read changes nothing. The vector reads are built on the float read.
 */
#include "zeitgeist/parameterlist.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "zeitgeist/gcvalue.h"

namespace zeitgeist {

// Builds the member with placement new, so this value must hold no live text, list or reference at
// the call: constructors start from raw storage, and assignments run Destroy first.
void Value::CopyFrom(const Value& other) {
    if (other.mKind == kText) {
        new (&mText) std::string(other.mText);
    } else if (other.mKind == kList) {
        new (&mList) ParameterList(other.mList);
    } else if (other.mKind == kLeaf) {
        new (&mLeaf) boost::shared_ptr<Leaf>(other.mLeaf);
    } else {
        CopyScalar(other);
    }
    mKind = other.mKind;
}

void Value::MoveFrom(Value&& other) noexcept {
    if (other.mKind == kText) {
        new (&mText) std::string(std::move(other.mText));
    } else if (other.mKind == kList) {
        new (&mList) ParameterList(std::move(other.mList));
    } else if (other.mKind == kLeaf) {
        new (&mLeaf) boost::shared_ptr<Leaf>(std::move(other.mLeaf));
    } else {
        CopyScalar(other);
    }
    // The source keeps its kind, because its moved-from text, list or reference is still a live
    // object that its own destructor must end.
    mKind = other.mKind;
}

void Value::CopyScalar(const Value& other) noexcept {
    switch (other.mKind) {
        case kFloat:
            mFloat = other.mFloat;
            break;
        case kInt:
            mInt = other.mInt;
            break;
        case kBool:
            mBool = other.mBool;
            break;
        case kDouble:
            mDouble = other.mDouble;
            break;
        case kUnsigned:
            mUnsigned = other.mUnsigned;
            break;
        default:
            break;
    }
}

namespace {

// ParseLeadingNumber's reading; named: a text that names a value that is not finite ("inf",
// "-nan") reads as that value. A number beyond the double range is refused either way.
bool ReadLeadingNumber(const std::string& text, double& value, bool* found, bool named) {
    if (found != nullptr) *found = true;
    const char* begin = text.data();
    const char* last = begin + text.size();
    // from_chars reads the same longest decimal number as strtod; strtod still takes what it
    // alone accepts (leading blanks, '+', "inf" words, out-of-range values).
    if (begin != last && ((*begin >= '0' && *begin <= '9') || *begin == '-' || *begin == '.')) {
        double d = 0.0;
        const std::from_chars_result r = std::from_chars(begin, last, d);
        // An error, as for "-" or "1e999", falls through to strtod, which tells them apart: the
        // first has no number and reads as 0, the second is refused.
        if (r.ec == std::errc()) {
            // from_chars reads a value that is not finite only where the text names it.
            if (!std::isfinite(d) && !named) return false;
            value = d;
            return true;
        }
    }
    // Numbers are decimal: of strtod's hexadecimal form only the leading "0" is a number.
    const char* p = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    // Plain "0x10" was already read as 0 above; this catches " 0x10" and "+0x10", which strtod
    // would read as 16.
    if (*p == '+' || *p == '-') ++p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        value = 0.0;
        return true;
    }
    char* end = nullptr;
    // strtod does not clear errno, and a leftover ERANGE would make a named "inf" look out of
    // range.
    errno = 0;
    const double d = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) {
        if (found != nullptr) *found = false;
        value = 0.0;
        return true;
    }
    // strtod answers a number beyond the range with an infinity and ERANGE.
    if (!std::isfinite(d) && (!named || errno == ERANGE)) return false;
    // Underflow stays finite and passes the test above, so "1e-999" is accepted as zero or a tiny
    // value.
    value = d;
    return true;
}

}  // namespace

bool ParseLeadingNumber(const std::string& text, double& value, bool* found) {
    return ReadLeadingNumber(text, value, found, false);
}

ParameterList& ParameterList::AddList() {
    mList.emplace_back(ParameterList());
    return *mList.back().AsList();
}

namespace {

// named: a text that names a value that is not finite reads as that value.
bool ReadDouble(const Value& a, double& out, bool named = false) {
    if (const float* f = a.As<float>()) {
        out = *f;
        return true;
    }
    if (const double* d = a.As<double>()) {
        out = *d;
        return true;
    }
    if (const int* i = a.As<int>()) {
        out = *i;
        return true;
    }
    if (const std::string* s = a.As<std::string>())
        return ReadLeadingNumber(*s, out, nullptr, named);
    // Bools, unsigned ints, lists, node references and empty values have no floating-point
    // reading.
    return false;
}

// Reads a whole number within lo and hi. Callers pass limits of int or unsigned int, so an int can
// miss only the lower one (-3 with lo 0) and an unsigned int only the upper one (3000000000 with
// hi 2147483647). out may be written even on refusal, so callers pass a local.
bool ReadWhole(const Value& a, double lo, double hi, double& out) {
    if (const int* i = a.As<int>()) {
        out = *i;
        return *i >= lo;
    }
    if (const unsigned int* u = a.As<unsigned int>()) {
        out = *u;
        return *u <= hi;
    }
    const std::string* s = a.As<std::string>();
    double d = 0.0;
    if (s == nullptr || !ParseLeadingNumber(*s, d)) return false;
    // Truncating before the range test lets "-0.5" read as 0 for an unsigned target and
    // "2147483647.9" fit an int.
    d = std::trunc(d);
    if (d < lo || d > hi) return false;
    out = d;
    return true;
}

}  // namespace

bool ParameterList::GetValue(const TIterator& it, std::string& value) const {
    if (it == mList.end()) return false;
    if (const std::string* s = it->As<std::string>()) {
        value = *s;
        return true;
    }
    // The stream's default precision keeps six significant digits of a float: 1234567 becomes
    // "1.23457e+06".
    std::ostringstream os;
    if (const int* i = it->As<int>()) {
        os << *i;
    } else if (const float* f = it->As<float>()) {
        os << *f;
    } else {
        return false;
    }
    value = os.str();
    return true;
}

bool ParameterList::GetValue(const TIterator& it, float& value) const {
    double d = 0.0;
    if (it == mList.end() || !ReadDouble(*it, d)) return false;
    // A number beyond the float range has no float value: narrowing it would be undefined.
    if (!FitsFloat(d)) return false;
    value = static_cast<float>(d);
    return true;
}

bool ParameterList::GetValueOrNonFinite(const TIterator& it, float& value) const {
    double d = 0.0;
    if (it == mList.end() || !ReadDouble(*it, d, true) || !FitsFloat(d)) return false;
    value = static_cast<float>(d);
    return true;
}

bool ParameterList::GetValue(const TIterator& it, double& value) const {
    // The target is passed straight on because ReadDouble writes it only when it returns true.
    return it != mList.end() && ReadDouble(*it, value);
}

bool ParameterList::GetValue(const TIterator& it, int& value) const {
    double d = 0.0;
    if (it == mList.end() || !ReadWhole(*it, INT_MIN, INT_MAX, d)) return false;
    value = static_cast<int>(d);
    return true;
}

bool ParameterList::GetValue(const TIterator& it, unsigned int& value) const {
    double d = 0.0;
    if (it == mList.end() || !ReadWhole(*it, 0.0, UINT_MAX, d)) return false;
    value = static_cast<unsigned int>(d);
    return true;
}

bool ParameterList::GetValue(const TIterator& it, bool& value) const {
    if (it == mList.end()) return false;
    if (const bool* b = it->As<bool>()) {
        value = *b;
        return true;
    }
    if (const std::string* s = it->As<std::string>()) {
        // The match is exact: "True" and "1" are refused, and so is an int.
        if (*s == "true") {
            value = true;
            return true;
        }
        if (*s == "false") {
            value = false;
            return true;
        }
    }
    return false;
}

bool ParameterList::GetValue(const TIterator& it, boost::shared_ptr<Leaf>& value) const {
    if (it == mList.end()) return false;
    const boost::shared_ptr<Leaf>* leaf = it->As<boost::shared_ptr<Leaf> >();
    if (leaf == nullptr) return false;
    value = *leaf;
    return true;
}

const ParameterList* ParameterList::GetList(const TIterator& it) const {
    if (it == mList.end()) return nullptr;
    return it->As<ParameterList>();
}

bool ParameterList::AdvanceValue(TIterator& it, salt::Vector3f& value) const {
    // Works on a copy of the iterator. With 1, 2, "nan" the third read fails, and both it and
    // value stay as they were; a list that ends early fails the same way, since GetValue refuses
    // the end.
    TIterator i = it;
    float v[3];
    for (float& c : v) {
        if (!GetValue(i, c)) return false;
        ++i;
    }
    value.Set(v[0], v[1], v[2]);
    it = i;
    return true;
}

bool ParameterList::AdvanceValue(TIterator& it, salt::Vector2f& value) const {
    // From 4, 5, 6 this sets (4, 5) and leaves it at the 6.
    TIterator i = it;
    float v[2];
    for (float& c : v) {
        if (!GetValue(i, c)) return false;
        ++i;
    }
    value.Set(v[0], v[1]);
    it = i;
    return true;
}

}  // namespace zeitgeist
