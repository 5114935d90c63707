#ifndef ZEITGEIST_PARAMETERLIST_H
#define ZEITGEIST_PARAMETERLIST_H

#include <boost/shared_ptr.hpp>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "salt/vector.h"
#include "zeitgeist/poolallocator.h"

namespace zeitgeist {

class Leaf;
class Value;

/**
 * An ordered list of values: texts (std::string), floats, ints, bools and nested parameter
 * lists (doubles, unsigned ints and shared node references may be stored too). Carries
 * script-function arguments and the parameters of parsed predicates.
 *
 * Reading converts where the rules allow it:
 * - std::string: a text as is; an int or a float as its decimal text; nothing else.
 * - float/double: a float, double or int; a text by its longest leading number ("1e2" is 100,
 *   "12abc" is 12, a text without a number is 0); a text naming a value that is not finite
 *   ("nan", "inf") is refused (GetValueOrNonFinite takes it).
 * - int: an int; a text by its leading number truncated toward zero (refused when it does not
 *   fit); a float is refused.
 * - unsigned int: like int, refused when negative.
 * - bool: a bool, or the texts "true" and "false".
 * - boost::shared_ptr<Leaf>: a node reference only.
 * - salt::Vector3f / salt::Vector2f: three (two) consecutive values that read as floats
 *   (AdvanceValue only).
 * A refused read returns false and leaves the target untouched.
 */
class ParameterList {
public:
    typedef std::vector<Value, PoolAllocator<Value> > TVector;
    typedef TVector::const_iterator TIterator;

    inline void AddValue(const Value& value);
    /** Appends a value without copying it (the parser fills lists this way every cycle). */
    inline void AddValue(Value&& value);
    /** Appends a text, built in place. */
    inline void AddText(std::string_view text);
    /** Makes room for n values in all, so that filling a list of known size allocates once. */
    void Reserve(size_t n) { mList.reserve(n); }
    /** Appends an empty nested list and returns it (valid until the next change of this list). */
    ParameterList& AddList();

    size_t GetSize() const { return mList.size(); }
    bool IsEmpty() const { return mList.empty(); }
    void Clear() { mList.clear(); }

    TIterator begin() const { return mList.begin(); }
    TIterator end() const { return mList.end(); }
    inline const Value& operator[](size_t i) const;
    inline Value& operator[](size_t i);

    /** Reads the value at `it` without advancing. False (target untouched) at end() or when
        the value does not convert (a float refuses numbers beyond the float range). */
    bool GetValue(const TIterator& it, std::string& value) const;
    bool GetValue(const TIterator& it, float& value) const;
    bool GetValue(const TIterator& it, double& value) const;
    bool GetValue(const TIterator& it, int& value) const;
    bool GetValue(const TIterator& it, unsigned int& value) const;
    bool GetValue(const TIterator& it, bool& value) const;
    bool GetValue(const TIterator& it, boost::shared_ptr<Leaf>& value) const;
    /** Reads a float like GetValue, and also a text that names a value that is not finite
        ("inf", "-inf", "nan"), as that value: for a setter to which infinity means something and
        which refuses the rest itself. A number beyond the range is still refused. */
    bool GetValueOrNonFinite(const TIterator& it, float& value) const;
    /** A nested list at `it`, as a pointer into this list (null when the value is no list). */
    const ParameterList* GetList(const TIterator& it) const;

    /** Reads like GetValue and advances `it` past the value(s) on success only. */
    template <class T>
    bool AdvanceValue(TIterator& it, T& value) const {
        if (!GetValue(it, value)) return false;
        ++it;
        return true;
    }
    bool AdvanceValue(TIterator& it, salt::Vector3f& value) const;
    bool AdvanceValue(TIterator& it, salt::Vector2f& value) const;

private:
    TVector mList;
};

/**
 * One value of a parameter list, held in place: a text (short ones without allocation), a
 * float, int, bool, double, unsigned int, a nested list or a shared node reference; or nothing
 * (default constructed).
 * As<T>() gives the value when it holds exactly a T, else null: no conversion happens here.
 */
class Value {
public:
    enum Kind : unsigned char {
        kEmpty,
        kText,
        kFloat,
        kInt,
        kBool,
        kDouble,
        kUnsigned,
        kList,
        kLeaf
    };

    Value() noexcept : mKind(kEmpty) {}
    Value(const std::string& text) : mKind(kText) { new (&mText) std::string(text); }
    Value(std::string&& text) noexcept : mKind(kText) { new (&mText) std::string(std::move(text)); }
    Value(const char* text) : mKind(kText) { new (&mText) std::string(text); }
    explicit Value(std::string_view text) : mKind(kText) { new (&mText) std::string(text); }
    Value(float f) noexcept : mKind(kFloat), mFloat(f) {}
    Value(int i) noexcept : mKind(kInt), mInt(i) {}
    Value(bool b) noexcept : mKind(kBool), mBool(b) {}
    Value(double d) noexcept : mKind(kDouble), mDouble(d) {}
    Value(unsigned int u) noexcept : mKind(kUnsigned), mUnsigned(u) {}
    Value(const ParameterList& list) : mKind(kList) { new (&mList) ParameterList(list); }
    Value(ParameterList&& list) noexcept : mKind(kList) {
        new (&mList) ParameterList(std::move(list));
    }
    Value(const boost::shared_ptr<Leaf>& leaf) : mKind(kLeaf) {
        new (&mLeaf) boost::shared_ptr<Leaf>(leaf);
    }
    Value(const Value& other) { CopyFrom(other); }
    Value(Value&& other) noexcept { MoveFrom(std::move(other)); }
    Value& operator=(const Value& other) {
        if (this != &other) {
            Value copy(other);
            Destroy();
            MoveFrom(std::move(copy));
        }
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            Destroy();
            MoveFrom(std::move(other));
        }
        return *this;
    }
    ~Value() { Destroy(); }

    Kind GetKind() const { return mKind; }
    bool IsEmpty() const { return mKind == kEmpty; }

    template <class T>
    const T* As() const;
    ParameterList* AsList() { return mKind == kList ? &mList : nullptr; }

private:
    void Destroy() noexcept {
        if (mKind == kText) {
            mText.~basic_string();
        } else if (mKind == kList) {
            mList.~ParameterList();
        } else if (mKind == kLeaf) {
            mLeaf.~shared_ptr();
        }
        mKind = kEmpty;
    }
    void CopyFrom(const Value& other);
    void MoveFrom(Value&& other) noexcept;
    /** Copies the number or bool of other (not its kind). */
    void CopyScalar(const Value& other) noexcept;

    Kind mKind;
    union {
        std::string mText;
        ParameterList mList;
        boost::shared_ptr<Leaf> mLeaf;
        float mFloat;
        int mInt;
        bool mBool;
        double mDouble;
        unsigned int mUnsigned;
    };
};

template <>
inline const std::string* Value::As<std::string>() const {
    return mKind == kText ? &mText : nullptr;
}
template <>
inline const float* Value::As<float>() const {
    return mKind == kFloat ? &mFloat : nullptr;
}
template <>
inline const int* Value::As<int>() const {
    return mKind == kInt ? &mInt : nullptr;
}
template <>
inline const bool* Value::As<bool>() const {
    return mKind == kBool ? &mBool : nullptr;
}
template <>
inline const double* Value::As<double>() const {
    return mKind == kDouble ? &mDouble : nullptr;
}
template <>
inline const unsigned int* Value::As<unsigned int>() const {
    return mKind == kUnsigned ? &mUnsigned : nullptr;
}
template <>
inline const ParameterList* Value::As<ParameterList>() const {
    return mKind == kList ? &mList : nullptr;
}
template <>
inline const boost::shared_ptr<Leaf>* Value::As<boost::shared_ptr<Leaf> >() const {
    return mKind == kLeaf ? &mLeaf : nullptr;
}

void ParameterList::AddValue(const Value& value) {
    mList.push_back(value);
}
void ParameterList::AddValue(Value&& value) {
    mList.push_back(std::move(value));
}
void ParameterList::AddText(std::string_view text) {
    mList.emplace_back(text);
}
const Value& ParameterList::operator[](size_t i) const {
    return mList[i];
}
Value& ParameterList::operator[](size_t i) {
    return mList[i];
}

/** Reads the longest leading number of a text; false when it is not finite. A text without a
    number reads as 0 and, when found is given, sets it false (true for a text with one). */
bool ParseLeadingNumber(const std::string& text, double& value, bool* found = nullptr);

}  // namespace zeitgeist

#endif
