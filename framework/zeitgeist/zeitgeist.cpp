#include "zeitgeist/zeitgeist.h"

#include "zeitgeist/fileserver.h"
#include "zeitgeist/scriptserver.h"

namespace zeitgeist {

Zeitgeist::Zeitgeist(const std::string& relPathPrefix) : mCore(Core::Create()) {
    mCore->GetFileServer()->SetResourcePrefix(relPathPrefix);
    mCore->GetScriptServer()->Run("zeitgeist.rb");
}

// Unlinking first lets nodes release the partners they hold, so the tree is really freed.
Zeitgeist::~Zeitgeist() {
    mCore->Shutdown();
}

}  // namespace zeitgeist
