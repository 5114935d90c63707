#ifndef ZEITGEIST_CLASS_H
#define ZEITGEIST_CLASS_H

#include <string>
#include <utility>
#include <vector>

#include "zeitgeist/gcvalue.h"
#include "zeitgeist/leaf.h"
#include "zeitgeist/parameterlist.h"

namespace zeitgeist {

/**
 * A class object (Class_X): names the class, declares its base classes by name, registers the
 * script functions callable on its instances, and creates instances by name. Registered with the
 * core at "/classes/" + directory + name; base classes are named, not linked, and resolved
 * through the registry when a function or an is-a test needs them (an unknown base is ignored).
 */
class Class : public Leaf {
public:
    typedef GCValue (*TCmdProc)(Object* obj, const ParameterList& in);

    explicit Class(const std::string& name) : Leaf(name) {}
    ~Class() override = default;

    /** A new instance with its class and core set, or null for an abstract class. */
    boost::shared_ptr<Object> Create();

    void AddBaseClass(const std::string& name) { mBaseClasses.push_back(name); }
    const std::vector<std::string>& GetBaseClasses() const { return mBaseClasses; }

    void AddFunction(const std::string& name, TCmdProc proc);
    /** The class's own script functions, in registration order. */
    std::vector<std::string> GetFunctionNames() const;

    /** The function of that name, searched in this class and then its declared bases. */
    TCmdProc GetCmdProc(const std::string& name) const;
    bool SupportsCommand(const std::string& name) const { return GetCmdProc(name) != nullptr; }
    /** Calls the named function on obj; false when no class in the chain has it. */
    bool Invoke(Object* obj, const std::string& name, const ParameterList& in, GCValue& out) const;

    /** The registry name: directory + name ("oxygen/Joint", "korvan/WalkTo", "SexpParser"). */
    std::string GetRegistryName() const;
    /** True when this class is, or declares as a (transitive) base, the named class; the name
        may be given with or without its registry directory. */
    bool SupportsClass(const std::string& name) const;

protected:
    /** Makes an instance; the default makes none (abstract classes). */
    virtual boost::shared_ptr<Object> CreateInstance() const { return boost::shared_ptr<Object>(); }

private:
    boost::shared_ptr<Class> FindBase(const std::string& name) const;
    TCmdProc FindCmdProc(const std::string& name, int depth) const;
    bool SupportsClassRec(const std::string& name, int depth) const;

    std::vector<std::string> mBaseClasses;
    std::vector<std::pair<std::string, TCmdProc> > mFunctions;
};

}  // namespace zeitgeist

#define CLASS(className) Class_##className

/** Declares Class_X; the source defines CLASS(X)::DefineClass() with the bases and functions. */
#define DECLARE_CLASS(className)                                                \
    class Class_##className : public zeitgeist::Class {                         \
    public:                                                                     \
        Class_##className() : zeitgeist::Class(#className) { DefineClass(); }   \
                                                                                \
    protected:                                                                  \
        boost::shared_ptr<zeitgeist::Object> CreateInstance() const override {  \
            return boost::shared_ptr<zeitgeist::Object>(new className());       \
        }                                                                       \
                                                                                \
    private:                                                                    \
        void DefineClass();                                                     \
    };

/** Declares Class_X for an abstract class: it creates no instances. */
#define DECLARE_ABSTRACTCLASS(className)                                      \
    class Class_##className : public zeitgeist::Class {                       \
    public:                                                                   \
        Class_##className() : zeitgeist::Class(#className) { DefineClass(); } \
                                                                              \
    private:                                                                  \
        void DefineClass();                                                   \
    };

/**
 * Defines a script function of class X:
 *   FUNCTION(X, name) { ... use obj (an X*) and in (the ParameterList) ... return value; }
 * and registers it in CLASS(X)::DefineClass() with DEFINE_FUNCTION(X, name).
 */
#define FUNCTION(className, functionName)                                                       \
    static zeitgeist::GCValue className##_##functionName(className* obj,                        \
                                                         const zeitgeist::ParameterList& in);   \
    static zeitgeist::GCValue className##_##functionName##_thunk(                               \
        zeitgeist::Object* obj, const zeitgeist::ParameterList& in) {                           \
        return className##_##functionName(static_cast<className*>(obj), in);                    \
    }                                                                                           \
    static zeitgeist::GCValue className##_##functionName(                                       \
        className* obj, [[maybe_unused]] const zeitgeist::ParameterList& in)

#define DEFINE_FUNCTION(className, functionName) \
    AddFunction(#functionName, &className##_##functionName##_thunk)

#endif
