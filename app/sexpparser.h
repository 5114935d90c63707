#ifndef KORVANTI_APP_SEXPPARSER_H
#define KORVANTI_APP_SEXPPARSER_H

#include <string>

#include "oxygen/baseparser.h"

namespace sexp {
class Element;
}

/**
 * Converts between the s-expression text of the simulation protocol and predicate lists.
 *
 * Parsing keeps every atom as text (numbers included) and every nested list as a nested
 * parameter list; only white space and parentheses are syntax, so a team message holding ";",
 * quotes or backslashes arrives as it was sent. Generating writes floats with two decimals.
 * Stateless between calls.
 */
class SexpParser : public oxygen::BaseParser {
public:
    boost::shared_ptr<oxygen::PredicateList> Parse(const std::string& input) override;
    std::string Generate(boost::shared_ptr<oxygen::PredicateList> input) override;

private:
    /** Appends a predicate for a top-level list headed by an atom; skips anything else. */
    static void SexpToPredicate(oxygen::PredicateList& list, const sexp::Element& expression);
    /** Appends first and the elements after it: atoms as text, lists as nested lists. */
    static void SexpToParameterList(zeitgeist::ParameterList& target, const sexp::Element* first);
    /** Append to out: the text of a perception is written every cycle, so without a stream. */
    static void PredicateToString(std::string& out, const oxygen::Predicate& predicate);
    static void ParameterListToString(std::string& out, const zeitgeist::ParameterList& list);
};

DECLARE_CLASS(SexpParser)

#endif  // KORVANTI_APP_SEXPPARSER_H
