/*
 * Fills a core with the class objects of the framework, so that they can be found by paths such as
 * "oxygen/Joint". The constructor does all the work in a single pass: each class object is
 * created, wrapped in a shared pointer and handed to the core before the next one is made. Two
 * entries are not created here but come from the caller, who may leave either out. The object
 * itself has no data members, so nothing depends on it once construction is over.
 */
#include "oxygen/oxygen.h"

#include "oxygen/actionobject.h"
#include "oxygen/agentaspect.h"
#include "oxygen/basenode.h"
#include "oxygen/baseparser.h"
#include "oxygen/controlaspect.h"
#include "oxygen/effector.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/monitoritem.h"
#include "oxygen/monitorserver.h"
#include "oxygen/perceptor.h"
#include "oxygen/physics/balljoint.h"
#include "oxygen/physics/body.h"
#include "oxygen/physics/boxcollider.h"
#include "oxygen/physics/ccylindercollider.h"
#include "oxygen/physics/collider.h"
#include "oxygen/physics/collisionhandler.h"
#include "oxygen/physics/contactjointhandler.h"
#include "oxygen/physics/fixedjoint.h"
#include "oxygen/physics/hinge2joint.h"
#include "oxygen/physics/hingejoint.h"
#include "oxygen/physics/joint.h"
#include "oxygen/physics/odeobject.h"
#include "oxygen/physics/planecollider.h"
#include "oxygen/physics/raycollider.h"
#include "oxygen/physics/recorderhandler.h"
#include "oxygen/physics/sliderjoint.h"
#include "oxygen/physics/space.h"
#include "oxygen/physics/spherecollider.h"
#include "oxygen/physics/transformcollider.h"
#include "oxygen/physics/universaljoint.h"
#include "oxygen/physics/world.h"
#include "oxygen/scene.h"
#include "oxygen/sceneimporter.h"
#include "oxygen/sceneserver.h"
#include "oxygen/simcontrolnode.h"
#include "oxygen/simulationserver.h"
#include "oxygen/transform.h"
#include "oxygen/unusedclasses.h"

namespace oxygen {

// The core must not be null: the first entry already dereferences it.
Oxygen::Oxygen(const boost::shared_ptr<zeitgeist::Core>& core, const BridgeClasses& bridge) {
    // Capturing the core by reference is enough, because the lambda is only called inside this
    // constructor and never stored.
    auto add = [&core](const boost::shared_ptr<zeitgeist::Class>& cls) {
        // The null test matters only for the two bridge entries, as every other class object comes
        // straight from new.
        if (cls) core->RegisterClassObject(cls, "oxygen/");
    };
    // Takes ownership of the raw pointer at once, so no entry below needs a delete.
    auto make = [](zeitgeist::Class* cls) { return boost::shared_ptr<zeitgeist::Class>(cls); };
    // In the order of the framework's class list.
    add(make(new CLASS(SceneServer)));
    add(make(new CLASS(BaseNode)));
    add(make(new CLASS(Camera)));
    add(make(new CLASS(FPSController)));
    add(make(new CLASS(Scene)));
    add(make(new CLASS(Transform)));
    add(make(new CLASS(SceneImporter)));
    add(make(new CLASS(SimulationServer)));
    add(make(new CLASS(SimControlNode)));
    add(make(new CLASS(NetControl)));
    add(make(new CLASS(NetMessage)));
    add(make(new CLASS(AgentControl)));
    add(make(new CLASS(MonitorControl)));
    add(make(new CLASS(MonitorLogger)));
    // Entry 15, after the fourteen above. When it is null nothing holds its place: GeometryServer
    // then directly follows MonitorLogger and becomes the 15th class instead of the 16th.
    add(bridge.mTrainControl);
    add(make(new CLASS(GeometryServer)));
    add(make(new CLASS(MeshExporter)));
    add(make(new CLASS(MeshImporter)));
    add(make(new CLASS(StdMeshImporter)));
    add(make(new CLASS(PhysicsServer)));
    add(make(new CLASS(Body)));
    add(make(new CLASS(BodyController)));
    add(make(new CLASS(DragController)));
    add(make(new CLASS(VelocityController)));
    add(make(new CLASS(ODEObject)));
    add(make(new CLASS(Space)));
    add(make(new CLASS(World)));
    // BallJoint's class names its base by the path this entry gets, "oxygen/Joint", so the
    // directory prefix and that string have to stay in step.
    add(make(new CLASS(Joint)));
    add(make(new CLASS(BallJoint)));
    add(make(new CLASS(HingeJoint)));
    add(make(new CLASS(FixedJoint)));
    add(make(new CLASS(SliderJoint)));
    add(make(new CLASS(UniversalJoint)));
    add(make(new CLASS(Hinge2Joint)));
    add(make(new CLASS(Collider)));
    add(make(new CLASS(TransformCollider)));
    add(make(new CLASS(BoxCollider)));
    add(make(new CLASS(CCylinderCollider)));
    add(make(new CLASS(PlaneCollider)));
    add(make(new CLASS(RayCollider)));
    add(make(new CLASS(SphereCollider)));
    add(make(new CLASS(CollisionHandler)));
    add(make(new CLASS(ContactJointHandler)));
    add(make(new CLASS(RecorderHandler)));
    add(make(new CLASS(AgentAspect)));
    add(make(new CLASS(Effector)));
    // Perceptor, like MonitorItem further down, has pure virtual methods and cannot be
    // instantiated; what is registered is its class object.
    add(make(new CLASS(Perceptor)));
    add(make(new CLASS(MonitorServer)));
    add(make(new CLASS(MonitorSystem)));
    add(make(new CLASS(CustomMonitor)));
    add(make(new CLASS(MonitorItem)));
    add(make(new CLASS(MonitorCmdParser)));
    add(make(new CLASS(BaseParser)));
    add(make(new CLASS(GameControlServer)));
    add(make(new CLASS(ControlAspect)));
    add(make(new CLASS(ActionObject)));
    // Entry 57 and the last. With the default bridge argument both bridge entries are null, which
    // leaves 55 registered classes.
    add(bridge.mBehavior);
}

}  // namespace oxygen
