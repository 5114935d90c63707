#include "zeitgeist/gcvalue.h"

namespace zeitgeist {

bool GCValue::GetBool(bool& out) const {
    if (mType != eBool) return false;
    out = mBool;
    return true;
}

bool GCValue::GetInt(int& out) const {
    if (mType != eInt) return false;
    out = mInt;
    return true;
}

bool GCValue::GetFloat(float& out) const {
    if (mType == eFloat) {
        out = mFloat;
        return true;
    }
    if (mType == eInt) {
        out = static_cast<float>(mInt);
        return true;
    }
    return false;
}

bool GCValue::GetString(std::string& out) const {
    if (mType != eString) return false;
    out = mString;
    return true;
}

}  // namespace zeitgeist
