#ifndef SALT_DECIMAL_H
#define SALT_DECIMAL_H

#include <charconv>
#include <string>

namespace salt {

/** The shortest decimal text that reads back to the same value. */
template <class T>
std::string ShortestText(T value) {
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, r.ptr);
}

/**
 * The decimal a float was written as, in double: 0.02f gives 0.02, not 0.0199999995529651. Sums
 * of such steps stay on their decimal grid, where sums of the float itself drift off it.
 */
inline double AsDecimal(float value) {
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof(text), value);
    double result = value;
    std::from_chars(text, r.ptr, result);
    return result;
}

}  // namespace salt

#endif
