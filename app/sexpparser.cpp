#include "app/sexpparser.h"

#include <boost/make_shared.hpp>
#include <charconv>

#include "sexp/sexp.h"

using oxygen::Predicate;
using oxygen::PredicateList;
using zeitgeist::ParameterList;

boost::shared_ptr<PredicateList> SexpParser::Parse(const std::string& input) {
    boost::shared_ptr<PredicateList> list = boost::make_shared<PredicateList>();
    if (input.empty()) return list;

    // Each expression is converted as soon as it is complete; the reader frees it on the next
    // call, so no tree of the whole text is ever held.
    sexp::Continuation reader(input.data(), input.size(), sexp::Continuation::Syntax::kProtocol);
    while (const sexp::Element* expression = reader.Next()) SexpToPredicate(*list, *expression);
    return list;
}

void SexpParser::SexpToPredicate(PredicateList& list, const sexp::Element& expression) {
    if (!expression.IsList()) return;
    const sexp::Element* head = expression.First();
    if (head == nullptr || head->IsList()) return;

    Predicate& predicate = list.AddPredicate();
    predicate.name.assign(head->Text());
    SexpToParameterList(predicate.parameter, head->Next());
}

void SexpParser::SexpToParameterList(ParameterList& target, const sexp::Element* first) {
    // One allocation for the values of each list; the reader bounds the nesting depth, so this
    // recursion is bounded too.
    size_t count = 0;
    for (const sexp::Element* e = first; e != nullptr; e = e->Next()) ++count;
    target.Reserve(count);
    for (const sexp::Element* e = first; e != nullptr; e = e->Next()) {
        if (e->IsAtom()) {
            target.AddText(e->Text());
        } else {
            SexpToParameterList(target.AddList(), e->First());
        }
    }
}

namespace {

// Room for a perception of the in-process robot, so that it is written without regrowing.
const size_t kTextReserve = 4096;

// A value as fixed point with two decimals, as a stream in fixed notation with precision 2
// writes it: the float's exact value rounded in the current rounding mode (ties to even),
// "-" for every negative value and negative zero, nan and inf as "nan", "-nan", "inf", "-inf".
void AppendFixed2(std::string& out, float value) {
    char text[64];
    const std::to_chars_result r = std::to_chars(
        text, text + sizeof(text), static_cast<double>(value), std::chars_format::fixed, 2);
    out.append(text, r.ptr);
}

void AppendInt(std::string& out, int value) {
    char text[16];
    const std::to_chars_result r = std::to_chars(text, text + sizeof(text), value);
    out.append(text, r.ptr);
}

}  // namespace

std::string SexpParser::Generate(boost::shared_ptr<PredicateList> input) {
    if (!input) return std::string();
    std::string out;
    out.reserve(kTextReserve);
    for (const Predicate& predicate : *input) PredicateToString(out, predicate);
    return out;
}

void SexpParser::PredicateToString(std::string& out, const Predicate& predicate) {
    out += '(';
    out += predicate.name;
    out += ' ';
    ParameterListToString(out, predicate.parameter);
    out += ')';
}

void SexpParser::ParameterListToString(std::string& out, const ParameterList& list) {
    bool first = true;
    for (const zeitgeist::Value& value : list) {
        if (!first) out += ' ';
        first = false;
        if (const std::string* text = value.As<std::string>()) {
            out += *text;
        } else if (const float* f = value.As<float>()) {
            AppendFixed2(out, *f);
        } else if (const int* i = value.As<int>()) {
            AppendInt(out, *i);
        } else if (const ParameterList* nested = value.As<ParameterList>()) {
            out += '(';
            ParameterListToString(out, *nested);
            out += ')';
        } else {
            out += "(error data format unknown)";
        }
    }
}

void CLASS(SexpParser)::DefineClass() {
    AddBaseClass("oxygen/BaseParser");
}
