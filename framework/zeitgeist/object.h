#ifndef ZEITGEIST_OBJECT_H
#define ZEITGEIST_OBJECT_H

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace zeitgeist {

class Class;
class Core;
class LogServer;
class ScriptServer;
class FileServer;

/** The root of every framework object: knows its class object and its core. */
class Object : public boost::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    boost::shared_ptr<Class> GetClass() const { return mClass.lock(); }
    void SetClass(const boost::shared_ptr<Class>& cls) { mClass = cls; }

    boost::shared_ptr<Core> GetCore() const { return mCore.lock(); }
    void SetCore(const boost::weak_ptr<Core>& core) { mCore = core; }

    /** The core's log server; a process-wide fallback (errors to standard error) without a core,
        so logging never needs a null check. */
    boost::shared_ptr<LogServer> GetLog() const;
    /** The core's script server, or null. */
    boost::shared_ptr<ScriptServer> GetScript() const;
    /** The core's file server, or null. */
    boost::shared_ptr<FileServer> GetFile() const;

    boost::shared_ptr<Object> GetSelf() { return shared_from_this(); }
    boost::shared_ptr<const Object> GetSelf() const { return shared_from_this(); }

private:
    boost::weak_ptr<Class> mClass;
    boost::weak_ptr<Core> mCore;
};

}  // namespace zeitgeist

#endif
