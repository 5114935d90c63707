#ifndef OXYGEN_UNUSEDCLASSES_H
#define OXYGEN_UNUSEDCLASSES_H

#include "oxygen/basenode.h"
#include "oxygen/simcontrolnode.h"
#include "zeitgeist/class.h"
#include "zeitgeist/leaf.h"

/*
 * Classes of the framework's list that this system names but never uses: the camera, body
 * controllers, network and monitor controls, meshes, the geometry and physics servers. They are
 * registered so that scripts can name them; an instance does nothing here.
 */
namespace oxygen {

/** A viewpoint for rendering; nothing is rendered here. */
class Camera : public BaseNode {};
DECLARE_CLASS(Camera)

/** A node that pushes the body above it; unused. */
class BodyController : public BaseNode {};
DECLARE_CLASS(BodyController)

/** A first-person camera controller; unused. */
class FPSController : public BodyController {};
DECLARE_CLASS(FPSController)

/** A drag on the body above; unused (the scene files set no drag). */
class DragController : public BodyController {};
DECLARE_CLASS(DragController)

/** A speed limit on the body above; unused. */
class VelocityController : public BodyController {};
DECLARE_CLASS(VelocityController)

/** A control node for network agents; this system connects its agent itself. */
class NetControl : public SimControlNode {};
DECLARE_CLASS(NetControl)

/** The framing of network messages; unused. */
class NetMessage : public zeitgeist::Leaf {};
DECLARE_CLASS(NetMessage)

/** The network control of remote agents; unused. */
class AgentControl : public NetControl {};
DECLARE_CLASS(AgentControl)

/** The network control of remote monitors; unused. */
class MonitorControl : public NetControl {};
DECLARE_CLASS(MonitorControl)

/** A recorder of monitor output; unused. */
class MonitorLogger : public SimControlNode {};
DECLARE_CLASS(MonitorLogger)

/** The store of triangle meshes; unused (no rendering). */
class GeometryServer : public zeitgeist::Node {};
DECLARE_CLASS(GeometryServer)

/** A writer of meshes; unused. */
class MeshExporter : public zeitgeist::Leaf {};
DECLARE_CLASS(MeshExporter)

/** A reader of meshes; unused. */
class MeshImporter : public zeitgeist::Leaf {};
DECLARE_CLASS(MeshImporter)

/** The reader of the standard meshes; unused. */
class StdMeshImporter : public MeshImporter {};
DECLARE_CLASS(StdMeshImporter)

/** A physics server; the world and its bodies live in the scene instead. */
class PhysicsServer : public zeitgeist::Leaf {};
DECLARE_CLASS(PhysicsServer)

/** A monitor system of the monitor server; unused. */
class MonitorSystem : public zeitgeist::Leaf {};
DECLARE_CLASS(MonitorSystem)

/** A custom monitor system; unused. */
class CustomMonitor : public MonitorSystem {};
DECLARE_CLASS(CustomMonitor)

/** The parser of monitor commands; unused. */
class MonitorCmdParser : public zeitgeist::Leaf {};
DECLARE_CLASS(MonitorCmdParser)

}  // namespace oxygen

#endif
