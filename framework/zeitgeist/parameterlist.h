#ifndef ZEITGEIST_PARAMETERLIST_H
#define ZEITGEIST_PARAMETERLIST_H

#include <boost/any.hpp>
#include <string>
#include <utility>
#include <vector>

#include "salt/vector.h"

namespace zeitgeist {

/**
 * An ordered list of type-erased values: texts (std::string), floats, ints, bools and nested
 * parameter lists. Carries script-function arguments and the parameters of parsed predicates.
 *
 * Reading converts where the rules allow it:
 * - std::string: a text as is; an int or a float as its decimal text; nothing else.
 * - float/double: a float, double or int; a text by its longest leading number ("1e2" is 100,
 *   "12abc" is 12, a text without a number is 0); a text naming a value that is not finite
 *   ("nan", "inf") is refused.
 * - int: an int; a text by its leading number truncated toward zero (refused when it does not
 *   fit); a float is refused.
 * - unsigned int: like int, refused when negative.
 * - bool: a bool, or the texts "true" and "false".
 * - salt::Vector3f / salt::Vector2f: three (two) consecutive values that read as floats
 *   (AdvanceValue only).
 * A refused read returns false and leaves the target untouched.
 */
class ParameterList {
public:
    typedef std::vector<boost::any> TVector;
    typedef TVector::const_iterator TIterator;

    void AddValue(const boost::any& value) { mList.push_back(value); }
    /** Appends a value without copying it (the parser fills lists this way every cycle). */
    void AddValue(boost::any&& value) { mList.push_back(std::move(value)); }
    /** Makes room for n values in all, so that filling a list of known size allocates once. */
    void Reserve(size_t n) { mList.reserve(n); }
    /** Appends an empty nested list and returns it (valid until the next change of this list). */
    ParameterList& AddList();

    size_t GetSize() const { return mList.size(); }
    bool IsEmpty() const { return mList.empty(); }
    void Clear() { mList.clear(); }

    TIterator begin() const { return mList.begin(); }
    TIterator end() const { return mList.end(); }
    const boost::any& operator[](size_t i) const { return mList[i]; }
    boost::any& operator[](size_t i) { return mList[i]; }

    /** Reads the value at `it` without advancing. False (target untouched) at end() or when
        the value does not convert. */
    bool GetValue(const TIterator& it, std::string& value) const;
    bool GetValue(const TIterator& it, float& value) const;
    bool GetValue(const TIterator& it, double& value) const;
    bool GetValue(const TIterator& it, int& value) const;
    bool GetValue(const TIterator& it, unsigned int& value) const;
    bool GetValue(const TIterator& it, bool& value) const;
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

/** Reads the longest leading number of a text; false when it is not finite. A text without a
    number reads as 0. */
bool ParseLeadingNumber(const std::string& text, double& value);

}  // namespace zeitgeist

#endif
