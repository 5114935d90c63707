#include "zeitgeist/parameterlist.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace zeitgeist {

bool ParseLeadingNumber(const std::string& text, double& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double d = std::strtod(begin, &end);
    if (end == begin) {
        value = 0.0;
        return true;
    }
    if (!std::isfinite(d)) return false;
    value = d;
    return true;
}

ParameterList& ParameterList::AddList() {
    mList.push_back(ParameterList());
    return *boost::any_cast<ParameterList>(&mList.back());
}

namespace {

bool ReadDouble(const boost::any& a, double& out) {
    if (const float* f = boost::any_cast<float>(&a)) {
        out = *f;
        return true;
    }
    if (const double* d = boost::any_cast<double>(&a)) {
        out = *d;
        return true;
    }
    if (const int* i = boost::any_cast<int>(&a)) {
        out = *i;
        return true;
    }
    if (const std::string* s = boost::any_cast<std::string>(&a)) return ParseLeadingNumber(*s, out);
    return false;
}

bool ReadWhole(const boost::any& a, double lo, double hi, double& out) {
    if (const int* i = boost::any_cast<int>(&a)) {
        out = *i;
        return *i >= lo;
    }
    if (const unsigned int* u = boost::any_cast<unsigned int>(&a)) {
        out = *u;
        return *u <= hi;
    }
    const std::string* s = boost::any_cast<std::string>(&a);
    double d = 0.0;
    if (s == nullptr || !ParseLeadingNumber(*s, d)) return false;
    d = std::trunc(d);
    if (d < lo || d > hi) return false;
    out = d;
    return true;
}

}  // namespace

bool ParameterList::GetValue(const TIterator& it, std::string& value) const {
    if (it == mList.end()) return false;
    if (const std::string* s = boost::any_cast<std::string>(&*it)) {
        value = *s;
        return true;
    }
    std::ostringstream os;
    if (const int* i = boost::any_cast<int>(&*it)) {
        os << *i;
    } else if (const float* f = boost::any_cast<float>(&*it)) {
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
    value = static_cast<float>(d);
    return true;
}

bool ParameterList::GetValue(const TIterator& it, double& value) const {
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
    if (const bool* b = boost::any_cast<bool>(&*it)) {
        value = *b;
        return true;
    }
    if (const std::string* s = boost::any_cast<std::string>(&*it)) {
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

const ParameterList* ParameterList::GetList(const TIterator& it) const {
    if (it == mList.end()) return nullptr;
    return boost::any_cast<ParameterList>(&*it);
}

bool ParameterList::AdvanceValue(TIterator& it, salt::Vector3f& value) const {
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
