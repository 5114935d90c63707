// The Ruby side of the script API:
//   new(className, path)  a new node of a registered class at an absolute path: Ref or nil
//   get(path)             the node at an absolute path: Ref or nil
//   setVar(name, value)   sets the variable "Group.Name" (Integer, Float, true, false, String)
//   getVar(name)          the variable's value, or nil
//   ref.function(...)     calls the script function of the node's class or of a declared base
//                         class, with Integer, Float, true, false, String and Array arguments
//
// Ruby leaves a C function by longjmp when it raises, which would skip C++ destructors, so every
// function below does its C++ work in a closed scope and raises only after that scope has ended;
// inside the scope, Ruby calls that may raise (allocations included) run under rb_protect.

#include <exception>

#include "zeitgeist/core.h"
#include "zeitgeist/rubyinterpreter.h"
#include "zeitgeist/scriptserver.h"

namespace zeitgeist {
namespace ruby {

namespace {

VALUE gRefClass = Qnil;

struct RefData {
    boost::weak_ptr<Object> object;
};

void RefFree(void* data) {
    delete static_cast<RefData*>(data);
}

size_t RefSize(const void*) {
    return sizeof(RefData);
}

const rb_data_type_t kRefType = {"Zeitgeist::Ref",
                                 {nullptr, RefFree, RefSize, nullptr, {nullptr}},
                                 nullptr,
                                 nullptr,
                                 RUBY_TYPED_FREE_IMMEDIATELY};

// The failure of a scope body: a Ruby error already raised (its rb_protect state), or the Ruby
// exception class and message of one to raise.
struct Failure {
    int state = 0;
    VALUE errorClass = Qnil;
    std::string message;

    void Set(VALUE cls, const std::string& text) {
        errorClass = cls;
        message = text;
    }
    bool Failed() const { return state != 0 || !NIL_P(errorClass); }
};

// Runs call (VALUE()) under rb_protect from inside a scope; a raise is kept in failure, to be
// raised again once the scope has ended. Nothing runs after a failure.
template <class F>
VALUE Protected(Failure& failure, F call) {
    if (failure.Failed()) return Qnil;
    int state = 0;
    const VALUE result = rb_protect([](VALUE f) -> VALUE { return (*reinterpret_cast<F*>(f))(); },
                                    reinterpret_cast<VALUE>(&call), &state);
    failure.state = state;
    if (state != 0) ForgetUnwoundFrames();
    return state == 0 ? result : Qnil;
}

VALUE Wrap(Failure& failure, const boost::shared_ptr<Object>& object) {
    if (!object) return Qnil;
    // The Ruby object first: allocating it may raise, and must not leave the node's data behind.
    const VALUE ref =
        Protected(failure, [] { return TypedData_Wrap_Struct(gRefClass, &kRefType, nullptr); });
    if (!NIL_P(ref)) RTYPEDDATA_DATA(ref) = new RefData{object};
    return ref;
}

VALUE NewString(Failure& failure, const std::string& text) {
    return Protected(
        failure, [&text] { return rb_utf8_str_new(text.data(), static_cast<long>(text.size())); });
}

// Runs body (VALUE(Failure&)) in a CallScope, with C++ exceptions turned into a failure. Only Ruby
// values leave this call, so that no C++ object is alive when the caller raises.
template <class F>
void RunScope(F& body, VALUE& result, int& state, VALUE& errorClass, VALUE& message) {
    const CallScope call;
    Failure failure;
    try {
        result = body(failure);
    } catch (const std::exception& e) {
        failure.Set(rb_eRuntimeError, std::string("C++ exception: ") + e.what());
    } catch (...) {
        failure.Set(rb_eRuntimeError, "unknown C++ exception");
    }
    if (failure.state == 0 && !NIL_P(failure.errorClass)) {
        const VALUE cls = failure.errorClass;
        failure.errorClass = Qnil;
        message = NewString(failure, failure.message);
        if (failure.state == 0) errorClass = cls;
    }
    state = failure.state;
}

template <class F>
VALUE Guarded(F body) {
    VALUE result = Qnil;
    int state = 0;
    VALUE errorClass = Qnil;
    VALUE message = Qnil;
    // What the script wrote so far comes out before anything the C++ code logs.
    rb_protect(FlushOutput, Qnil, &state);
    if (state == 0) {
        RunScope(body, result, state, errorClass, message);
    } else {
        ForgetUnwoundFrames();
    }
    if (state != 0 || !NIL_P(errorClass)) PrepareToRaise();
    if (state != 0) rb_jump_tag(state);
    if (!NIL_P(errorClass)) rb_exc_raise(rb_exc_new_str(errorClass, message));
    return result;
}

boost::shared_ptr<Core> ActiveCore(Failure& failure) {
    ScriptServer* server = Active();
    boost::shared_ptr<Core> core = server ? server->GetCore() : boost::shared_ptr<Core>();
    if (!core) failure.Set(rb_eRuntimeError, "no framework core is running this script");
    return core;
}

VALUE RbNew(VALUE, VALUE className, VALUE path) {
    Check_Type(className, T_STRING);
    Check_Type(path, T_STRING);
    return Guarded([=](Failure& failure) -> VALUE {
        boost::shared_ptr<Core> core = ActiveCore(failure);
        if (!core) return Qnil;
        return Wrap(failure, core->CreateNode(ToString(className), ToString(path)));
    });
}

VALUE RbGet(VALUE, VALUE path) {
    Check_Type(path, T_STRING);
    return Guarded([=](Failure& failure) -> VALUE {
        boost::shared_ptr<Core> core = ActiveCore(failure);
        if (!core) return Qnil;
        return Wrap(failure, core->Get(ToString(path)));
    });
}

// A variable name has the form "Group.Name".
bool IsVariableName(const std::string& name) {
    const size_t dot = name.find('.');
    return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

VALUE RbSetVar(VALUE, VALUE name, VALUE value) {
    Check_Type(name, T_STRING);
    Guarded([=](Failure& failure) -> VALUE {
        const std::string key = ToString(name);
        Value stored;
        const char* problem = nullptr;
        if (!IsVariableName(key)) {
            failure.Set(rb_eArgError, "setVar: '" + key + "' is not of the form Group.Name");
        } else if ((problem = ToValue(value, false, stored)) == kNotAValue) {
            failure.Set(rb_eTypeError,
                        "setVar: '" + key + "' takes an Integer, Float, true, false or String");
        } else if (problem != nullptr) {
            failure.Set(rb_eTypeError, "setVar: the value of '" + key + "' " + problem);
        } else if (Active() == nullptr) {
            failure.Set(rb_eRuntimeError, "no script server is running this script");
        } else {
            Active()->SetVariableValue(key, stored);
        }
        return Qnil;
    });
    return value;
}

VALUE RbGetVar(VALUE, VALUE name) {
    Check_Type(name, T_STRING);
    return Guarded([=](Failure& failure) -> VALUE {
        const Value* value = Active() ? Active()->FindVariable(ToString(name)) : nullptr;
        return value ? Protected(failure, [value] { return FromValue(*value); }) : Qnil;
    });
}

// Refreshes the cached node references of the whole tree, after scripts rebuilt parts of it.
VALUE RbUpdateCachedAllNodes(VALUE) {
    return Guarded([=](Failure& failure) -> VALUE {
        boost::shared_ptr<Core> core = ActiveCore(failure);
        if (!core) return Qnil;
        core->GetRoot()->UpdateCachedRecursive();
        return Qtrue;
    });
}

VALUE RefMethodMissing(int argc, VALUE* argv, VALUE self) {
    if (argc < 1 || !RB_TYPE_P(argv[0], T_SYMBOL)) {
        PrepareToRaise();
        rb_raise(rb_eArgError, "no function name");
    }
    const RefData* data = static_cast<const RefData*>(rb_check_typeddata(self, &kRefType));
    return Guarded([=](Failure& failure) -> VALUE {
        const std::string function = ToString(rb_sym2str(argv[0]));
        ParameterList in;
        for (int i = 1; i < argc; ++i) {
            Value arg;
            if (const char* problem = ToValue(argv[i], true, arg)) {
                failure.Set(rb_eTypeError,
                            "argument " + std::to_string(i) + " of '" + function + "' " + problem);
                return Qnil;
            }
            in.AddValue(std::move(arg));
        }
        boost::shared_ptr<Object> object = data ? data->object.lock() : nullptr;
        if (!object) {
            failure.Set(rb_eRuntimeError, "'" + function + "' called on a node that is gone");
            return Qnil;
        }
        boost::shared_ptr<Leaf> leaf = boost::dynamic_pointer_cast<Leaf>(object);
        const std::string where = leaf ? leaf->GetFullPath() : std::string("an object");
        boost::shared_ptr<Class> cls = object->GetClass();
        GCValue out;
        if (!cls || !cls->Invoke(object.get(), function, in, out)) {
            failure.Set(rb_eNoMethodError, "no script function '" + function + "' for " + where +
                                               (cls ? " (class " + cls->GetRegistryName() + ")"
                                                    : std::string(" (no class)")));
            return Qnil;
        }
        return Protected(failure, [&out] { return FromGCValue(out); });
    });
}

VALUE RefToS(VALUE self) {
    const RefData* data = static_cast<const RefData*>(rb_check_typeddata(self, &kRefType));
    return Guarded([=](Failure& failure) -> VALUE {
        boost::shared_ptr<Leaf> leaf =
            data ? boost::dynamic_pointer_cast<Leaf>(data->object.lock()) : nullptr;
        return NewString(failure,
                         "#<Zeitgeist::Ref " + (leaf ? leaf->GetFullPath() : "(gone)") + ">");
    });
}

}  // namespace

void DefineBridge() {
    const VALUE module = rb_define_module("Zeitgeist");
    // A BasicObject, so that almost every name reaches method_missing as a script function.
    gRefClass = rb_define_class_under(module, "Ref", rb_cBasicObject);
    rb_gc_register_address(&gRefClass);
    rb_undef_alloc_func(gRefClass);
    rb_define_private_method(gRefClass, "method_missing", RUBY_METHOD_FUNC(RefMethodMissing), -1);
    rb_define_method(gRefClass, "to_s", RUBY_METHOD_FUNC(RefToS), 0);
    rb_define_method(gRefClass, "inspect", RUBY_METHOD_FUNC(RefToS), 0);

    rb_define_global_function("new", RbNew, 2);
    rb_define_global_function("get", RbGet, 1);
    rb_define_global_function("setVar", RbSetVar, 2);
    rb_define_global_function("getVar", RbGetVar, 1);
    rb_define_global_function("updateCachedAllNodes", RbUpdateCachedAllNodes, 0);
}

}  // namespace ruby
}  // namespace zeitgeist
