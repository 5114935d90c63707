/*
 * Finds an object's servers through its core, which is held weakly and may be gone. Script and
 * file lookups then give null, whereas the log lookup falls back to one process-wide server.
 */
#include "zeitgeist/object.h"

#include <iostream>

#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

namespace zeitgeist {

namespace {

boost::shared_ptr<LogServer> FallbackLog() {
    // Built on the first call and then shared by later ones; initialization runs once even with
    // several threads.
    static boost::shared_ptr<LogServer> log = [] {
        boost::shared_ptr<LogServer> l(new LogServer());
        l->AddStream(&std::cerr, LogServer::eWarning | LogServer::eError);
        return l;
    }();
    return log;
}

}  // namespace

boost::shared_ptr<LogServer> Object::GetLog() const {
    boost::shared_ptr<Core> core = GetCore();
    boost::shared_ptr<LogServer> log = core ? core->GetLogServer() : boost::shared_ptr<LogServer>();
    return log ? log : FallbackLog();
}

boost::shared_ptr<ScriptServer> Object::GetScript() const {
    boost::shared_ptr<Core> core = GetCore();
    return core ? core->GetScriptServer() : boost::shared_ptr<ScriptServer>();
}

boost::shared_ptr<FileServer> Object::GetFile() const {
    boost::shared_ptr<Core> core = GetCore();
    return core ? core->GetFileServer() : boost::shared_ptr<FileServer>();
}

}  // namespace zeitgeist
