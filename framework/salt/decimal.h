#ifndef SALT_DECIMAL_H
#define SALT_DECIMAL_H

#include <charconv>
#include <string>

namespace salt {

namespace detail {
// Room for the shortest text of any float or double.
constexpr int kShortestTextSize = 32;

// Writes the shortest decimal text that reads back to the same value; returns its end.
template <class T>
char* WriteShortest(char (&text)[kShortestTextSize], T value) {
    return std::to_chars(text, text + kShortestTextSize, value).ptr;
}
}  // namespace detail

/** The shortest decimal text that reads back to the same value. */
template <class T>
std::string ShortestText(T value) {
    char text[detail::kShortestTextSize];
    return std::string(text, detail::WriteShortest(text, value));
}

/**
 * The decimal a float was written as, in double: 0.02f gives 0.02, not 0.0199999995529651. Sums
 * of such steps stay on their decimal grid, where sums of the float itself drift off it.
 */
inline double AsDecimal(float value) {
    char text[detail::kShortestTextSize];
    double result = value;
    std::from_chars(text, detail::WriteShortest(text, value), result);
    return result;
}

}  // namespace salt

#endif
