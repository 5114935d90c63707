#ifndef KORVANTI_TESTS_SUPPORT_SCRIPTCALL_H
#define KORVANTI_TESTS_SUPPORT_SCRIPTCALL_H

#include <gtest/gtest.h>

#include <string>

#include "zeitgeist/class.h"
#include "zeitgeist/object.h"

namespace korvanti_test {

/** Calls the script function of obj's class and gives the bool it returned; a call that cannot
    be made or gives no bool fails the test. */
inline bool CallBool(zeitgeist::Object& obj, const std::string& function,
                     const zeitgeist::ParameterList& args) {
    zeitgeist::GCValue out;
    bool result = false;
    const boost::shared_ptr<zeitgeist::Class> cls = obj.GetClass();
    EXPECT_TRUE(cls && cls->Invoke(&obj, function, args, out)) << function;
    EXPECT_TRUE(out.GetBool(result)) << function;
    return result;
}

}  // namespace korvanti_test

#endif
