/*
 * Registers the base class of each placeholder class with the class system; none defines a script
 * function of its own. The base is given as a path string, so the compiler cannot check it against
 * the C++ inheritance declared in the header. Change both together: FPSController, for example,
 * derives from BodyController and names "oxygen/BodyController" here.
 */
#include "oxygen/unusedclasses.h"

namespace oxygen {

void CLASS(Camera)::DefineClass() {
    AddBaseClass("oxygen/BaseNode");
}

void CLASS(BodyController)::DefineClass() {
    AddBaseClass("oxygen/BaseNode");
}

void CLASS(FPSController)::DefineClass() {
    AddBaseClass("oxygen/BodyController");
}

void CLASS(DragController)::DefineClass() {
    AddBaseClass("oxygen/BodyController");
}

void CLASS(VelocityController)::DefineClass() {
    AddBaseClass("oxygen/BodyController");
}

// NetControl sits between SimControlNode and the agent and monitor controls, which name it as
// their base below.
void CLASS(NetControl)::DefineClass() {
    AddBaseClass("oxygen/SimControlNode");
}

void CLASS(NetMessage)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
}

void CLASS(AgentControl)::DefineClass() {
    AddBaseClass("oxygen/NetControl");
}

void CLASS(MonitorControl)::DefineClass() {
    AddBaseClass("oxygen/NetControl");
}

void CLASS(MonitorLogger)::DefineClass() {
    AddBaseClass("oxygen/SimControlNode");
}

void CLASS(GeometryServer)::DefineClass() {
    AddBaseClass("zeitgeist/Node");
}

void CLASS(MeshExporter)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
}

void CLASS(MeshImporter)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
}

void CLASS(StdMeshImporter)::DefineClass() {
    AddBaseClass("oxygen/MeshImporter");
}

void CLASS(PhysicsServer)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
}

// Base of CustomMonitor, so renaming it means changing that string too.
void CLASS(MonitorSystem)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
}

void CLASS(CustomMonitor)::DefineClass() {
    AddBaseClass("oxygen/MonitorSystem");
}

void CLASS(MonitorCmdParser)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
}

}  // namespace oxygen
