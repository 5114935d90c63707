#ifndef KORVANTI_TESTS_SUPPORT_NULLPARSER_H
#define KORVANTI_TESTS_SUPPORT_NULLPARSER_H

#include <string>

#include "oxygen/baseparser.h"
#include "zeitgeist/core.h"

namespace korvanti_test {

/** A parser that makes nothing of any text: for set-ups whose state is written by hand. */
class NullParser : public oxygen::BaseParser {
public:
    boost::shared_ptr<oxygen::PredicateList> Parse(const std::string&) override {
        return boost::shared_ptr<oxygen::PredicateList>(new oxygen::PredicateList());
    }
    std::string Generate(boost::shared_ptr<oxygen::PredicateList>) override { return ""; }
};

DECLARE_CLASS(NullParser)

inline void CLASS(NullParser)::DefineClass() {
    AddBaseClass("oxygen/BaseParser");
}

/** Registers the null parser under the name of the application's parser class, "SexpParser". */
inline void RegisterNullParserAsSexpParser(zeitgeist::Core& core) {
    boost::shared_ptr<zeitgeist::Class> parser(new CLASS(NullParser));
    parser->SetName("SexpParser");
    core.RegisterClassObject(parser, "/");
}

}  // namespace korvanti_test

#endif
