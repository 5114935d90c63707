// The Ruby side of the script API:
//   new(className, path)  a new node of a registered class at an absolute path: Ref or nil
//   get(path)             the node at an absolute path: Ref or nil
//   setVar(name, value)   sets the variable "Group.Name" (Integer, Float, true, false, String)
//   getVar(name)          the variable's value, or nil
//   ref.function(...)     calls the script function of the node's class or of a declared base
//                         class, with Integer, Float, true, false, String and Array arguments
//
// Ruby leaves a C function by longjmp when it raises, which would skip C++ destructors, so every
// function below does its C++ work in a closed scope and raises only after that scope has ended.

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

VALUE Wrap(const boost::shared_ptr<Object>& object) {
    if (!object) return Qnil;
    return TypedData_Wrap_Struct(gRefClass, &kRefType, new RefData{object});
}

// The failure of a scope body: the Ruby exception class and its message.
struct Failure {
    VALUE errorClass = Qnil;
    std::string message;

    void Set(VALUE cls, const std::string& text) {
        errorClass = cls;
        message = text;
    }
};

// Runs body (VALUE(Failure&)) with C++ exceptions turned into a failure; the message comes back
// as a Ruby string so that no C++ object outlives this call.
template <class F>
VALUE RunScope(F& body, VALUE& errorClass, VALUE& message) {
    Failure failure;
    VALUE result = Qnil;
    try {
        result = body(failure);
    } catch (const std::exception& e) {
        failure.Set(rb_eRuntimeError, std::string("C++ exception: ") + e.what());
    } catch (...) {
        failure.Set(rb_eRuntimeError, "unknown C++ exception");
    }
    if (NIL_P(failure.errorClass)) return result;
    errorClass = failure.errorClass;
    message = rb_utf8_str_new(failure.message.data(), static_cast<long>(failure.message.size()));
    return Qnil;
}

template <class F>
VALUE Guarded(F body) {
    VALUE errorClass = Qnil;
    VALUE message = Qnil;
    const VALUE result = RunScope(body, errorClass, message);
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
        return Wrap(core->CreateNode(ToString(className), ToString(path)));
    });
}

VALUE RbGet(VALUE, VALUE path) {
    Check_Type(path, T_STRING);
    return Guarded([=](Failure& failure) -> VALUE {
        boost::shared_ptr<Core> core = ActiveCore(failure);
        if (!core) return Qnil;
        return Wrap(core->Get(ToString(path)));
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
        if (!IsVariableName(key)) {
            failure.Set(rb_eArgError, "setVar: '" + key + "' is not of the form Group.Name");
        } else if (!ToValue(value, false, stored)) {
            failure.Set(rb_eTypeError,
                        "setVar: '" + key + "' takes an Integer, Float, true, false or String");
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
    return Guarded([=](Failure&) -> VALUE {
        const Value* value = Active() ? Active()->FindVariable(ToString(name)) : nullptr;
        return value ? FromValue(*value) : Qnil;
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
    if (argc < 1 || !RB_TYPE_P(argv[0], T_SYMBOL)) rb_raise(rb_eArgError, "no function name");
    const RefData* data = static_cast<const RefData*>(rb_check_typeddata(self, &kRefType));
    return Guarded([=](Failure& failure) -> VALUE {
        const std::string function = ToString(rb_sym2str(argv[0]));
        ParameterList in;
        for (int i = 1; i < argc; ++i) {
            Value arg;
            if (!ToValue(argv[i], true, arg)) {
                failure.Set(rb_eTypeError,
                            "argument " + std::to_string(i) + " of '" + function +
                                "' is no Integer, Float, true, false, String or Array");
                return Qnil;
            }
            in.AddValue(std::move(arg));
        }
        boost::shared_ptr<Object> object = data->object.lock();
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
        return FromGCValue(out);
    });
}

VALUE RefToS(VALUE self) {
    const RefData* data = static_cast<const RefData*>(rb_check_typeddata(self, &kRefType));
    return Guarded([=](Failure&) -> VALUE {
        boost::shared_ptr<Leaf> leaf = boost::dynamic_pointer_cast<Leaf>(data->object.lock());
        const std::string text =
            "#<Zeitgeist::Ref " + (leaf ? leaf->GetFullPath() : "(gone)") + ">";
        return rb_utf8_str_new(text.data(), static_cast<long>(text.size()));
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

    rb_define_global_function("new", RUBY_METHOD_FUNC(RbNew), 2);
    rb_define_global_function("get", RUBY_METHOD_FUNC(RbGet), 1);
    rb_define_global_function("setVar", RUBY_METHOD_FUNC(RbSetVar), 2);
    rb_define_global_function("getVar", RUBY_METHOD_FUNC(RbGetVar), 1);
    rb_define_global_function("updateCachedAllNodes", RUBY_METHOD_FUNC(RbUpdateCachedAllNodes), 0);
}

}  // namespace ruby
}  // namespace zeitgeist
