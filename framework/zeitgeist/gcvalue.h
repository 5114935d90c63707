#ifndef ZEITGEIST_GCVALUE_H
#define ZEITGEIST_GCVALUE_H

#include <cmath>
#include <limits>
#include <string>

namespace zeitgeist {

/** True when narrowing d to a float is defined: d is within the float range, infinite or NaN. */
inline bool FitsFloat(double d) {
    return !(std::fabs(d) > std::numeric_limits<float>::max()) || std::isinf(d);
}

/** The result of a script function: nothing, a bool, an int, a float or a text. */
class GCValue {
public:
    enum EType { eNil, eBool, eInt, eFloat, eString };

    GCValue() = default;
    GCValue(bool b) : mType(eBool), mBool(b) {}
    GCValue(int i) : mType(eInt), mInt(i) {}
    GCValue(float f) : mType(eFloat), mFloat(f) {}
    /** A double beyond the float range becomes the infinity of its sign. */
    GCValue(double d);
    GCValue(const std::string& s) : mType(eString), mString(s) {}
    GCValue(const char* s) : mType(eString), mString(s) {}

    EType GetType() const { return mType; }
    bool IsNil() const { return mType == eNil; }

    /** Each getter returns false and leaves the output untouched when the value has another type;
        an int reads as a float, a float does not read as an int. */
    bool GetBool(bool& out) const;
    bool GetInt(int& out) const;
    bool GetFloat(float& out) const;
    bool GetString(std::string& out) const;
    /** The text; empty for a value of another type. */
    const std::string& String() const { return mString; }

private:
    EType mType = eNil;
    bool mBool = false;
    int mInt = 0;
    float mFloat = 0.0f;
    std::string mString;
};

}  // namespace zeitgeist

#endif
