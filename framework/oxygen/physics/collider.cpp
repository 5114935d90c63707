/*
 * Gives a shape node its ODE geom and keeps that geom in place. OnLink has the derived class
 * create it, adds it to the space, ties it to the part's body if there is one, and calls
 * PlaceGeom. A geom on a body is placed by an offset in the body's frame, a static one by a world
 * pose that is renewed when something above it moves. The offset setters try a change, ask
 * PlacementProblemBelow about this collider and those under it, and undo it on a refusal. A geom
 * refused at link stays disabled until a later PlaceGeom succeeds.
 */
#include "oxygen/physics/collider.h"

#include <string>

#include "oxygen/physics/body.h"
#include "oxygen/physics/collisionhandler.h"
#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/transformcollider.h"
#include "oxygen/physics/valuecheck.h"

namespace oxygen {

namespace {
// For geoms without a body only: on an attached geom these ODE calls would move the body itself.
void SetGeomPose(dGeomID geom, const salt::Matrix& pose) {
    dMatrix3 rot;
    ODEObject::ConvertRotationMatrix(pose, rot);
    dGeomSetRotation(geom, rot);
    const salt::Vector3f pos = pose.Pos();
    dGeomSetPosition(geom, pos.x(), pos.y(), pos.z());
}
}  // namespace

// In a destructor the call reaches Collider's own DestroyODEObject, not an override, and does
// nothing if the geom is already gone.
Collider::~Collider() {
    // A collider never unlinked (its core never shut down) still frees its geom.
    DestroyODEObject();
}

boost::shared_ptr<Collider> Collider::GetCollider(dGeomID geom) {
    // ODE spaces are geoms too, but their user data is not a Collider, so they must be ruled out
    // before the cast.
    if (!geom || dGeomIsSpace(geom)) return boost::shared_ptr<Collider>();
    Collider* node = static_cast<Collider*>(dGeomGetData(geom));
    return node ? boost::static_pointer_cast<Collider>(node->GetSelf())
                : boost::shared_ptr<Collider>();
}

void Collider::OnCollision(boost::shared_ptr<Collider> collidee, dContact& contact) {
    for (const auto& child : *this) {
        CollisionHandler* handler = dynamic_cast<CollisionHandler*>(child.get());
        if (handler != nullptr) handler->HandleCollision(collidee, contact);
    }
}

// Like OnCollision, but children that are not symmetric handlers are left out.
void Collider::OnSymmetricCollision(boost::shared_ptr<Collider> collidee, dContact& contact) {
    for (const auto& child : *this) {
        CollisionHandler* handler = dynamic_cast<CollisionHandler*>(child.get());
        if (handler != nullptr && handler->IsSymmetricHandler())
            handler->HandleCollision(collidee, contact);
    }
}

bool Collider::SetPosition(const salt::Vector3f& pos) {
    const physics::ValueCheck check(*this, "setPosition");
    if (!TakesOffset())
        return check.Refuse("position", physics::ValueCheck::Text(pos), "it takes no offset");
    // On a body the offset is a distance from the part and gets the tighter meaning of body
    // extent; without one it is bounded like a world coordinate.
    const float bound = MovesWithBody() ? physics::kMaxBodyExtent : physics::kMaxCoordinate;
    if (!check.Near("position", pos, bound, "m")) return false;
    const salt::Matrix before = mOffset;
    // The new offset has to be in mOffset while it is judged, since the tests compute poses from
    // it. No geom moves until PlaceGeoms, so restoring the matrix undoes everything.
    mOffset.SetPos(pos);
    const std::string problem = PlacementProblemBelow();
    if (!problem.empty()) {
        mOffset = before;
        return check.Refuse("position", physics::ValueCheck::Text(pos) + " m", problem);
    }
    PlaceGeoms();
    return true;
}

bool Collider::SetRotation(const salt::Vector3f& degrees) {
    const physics::ValueCheck check(*this, "setRotation");
    if (!TakesOffset()) {
        return check.Refuse("rotation", physics::ValueCheck::Text(degrees), "it takes no offset");
    }
    if (!check.Finite("rotation", degrees, "deg")) return false;
    const salt::Matrix before = mOffset;
    mOffset = salt::Matrix::RotationDeg(degrees);
    // RotationDeg builds a whole new matrix, so the old position must be put back.
    mOffset.SetPos(before.Pos());
    // Turning a holder also swings the colliders inside it, which can carry one of them out of
    // range even though this collider's own position is unchanged.
    const std::string problem = PlacementProblemBelow();
    if (!problem.empty()) {
        mOffset = before;
        return check.Refuse("rotation", physics::ValueCheck::Text(degrees) + " deg", problem);
    }
    PlaceGeoms();
    return true;
}

void Collider::OnLink() {
    ODEObject::OnLink();
    if (mODEGeom) return;
    // ODE has to be initialised before a geom can be created.
    InitODE();
    mODEGeom = CreateGeom();
    if (!mODEGeom) return;
    dGeomSetData(mODEGeom, this);
    dSpaceID space = GetSpaceID();
    if (space) dSpaceAdd(space, mODEGeom);
    // An ODE plane has no position or rotation and cannot be attached to a body, so it is finished
    // here.
    if (dGeomGetClass(mODEGeom) == dPlaneClass) return;
    dBodyID body = FindBody();
    // Must come before PlaceGeom, which chooses between body offset and world pose by the geom's
    // body. If the Body node has no ODE body by now, the geom is static.
    if (body) dGeomSetBody(mODEGeom, body);
    if (PlaceGeom()) return;
    dGeomDisable(mODEGeom);
    RefusePlacement("it was linked with", "it takes no contacts until that changes");
}

void Collider::DestroyODEObject() {
    if (!mODEGeom) return;
    dGeomDestroy(mODEGeom);
    mODEGeom = nullptr;
}

dBodyID Collider::FindBody() {
    boost::shared_ptr<zeitgeist::Node> part = GetPart();
    if (!part) return nullptr;
    boost::shared_ptr<Body> body = part->GetChildOfClass<Body>();
    return body ? body->GetODEBody() : nullptr;
}

// Also true when the part has a Body node whose ODE body was not made, so size limits do not
// depend on whether that body exists yet.
bool Collider::MovesWithBody() const {
    if (mODEGeom && dGeomGetBody(mODEGeom)) return true;
    boost::shared_ptr<zeitgeist::Node> part = GetPart();
    return part && part->GetChildOfClass<Body>();
}

float Collider::MaxSize(float staticBound) const {
    return MovesWithBody() ? physics::kMaxBodyExtent : staticBound;
}

// Climbs past nested TransformColliders to the first other ancestor, or null if there is none.
boost::shared_ptr<zeitgeist::Node> Collider::GetPart() const {
    boost::shared_ptr<zeitgeist::Node> part = GetParent();
    while (boost::dynamic_pointer_cast<TransformCollider>(part)) part = part->GetParent();
    return part;
}

// Multiplies the holders' offsets on from the inside out. A holder at (1, 0, 0) turned 180 degrees
// about z brings a collider at (1, 0, 0) inside it back to the part's origin.
salt::Matrix Collider::GetPartOffset() const {
    salt::Matrix offset = mOffset;
    for (boost::shared_ptr<TransformCollider> holder =
             boost::dynamic_pointer_cast<TransformCollider>(GetParent());
         holder; holder = boost::dynamic_pointer_cast<TransformCollider>(holder->GetParent()))
        offset = holder->mOffset * offset;
    return offset;
}

// Distance of the shape's centre plus its radius, so no point of the shape lies farther out: a
// centre 0.3 m away with radius 0.1 reaches 0.4 m. A negative ShapeRadius marks a shape without a
// lever and gives 0.
double Collider::GetContactReach() const {
    const double radius = ShapeRadius();
    return radius < 0 ? 0.0 : physics::ValueCheck::Length(GetPartOffset().Pos()) + radius;
}

// The geom must exist; callers test mODEGeom first.
salt::Matrix Collider::GeomPose() const {
    // A collider has no transform of its own: a static one's world transform is the part's.
    if (dGeomGetBody(mODEGeom)) return GetPartOffset();
    return GetWorldTransform() * GetPartOffset();
}

// Returns a clause without a subject, which callers complete, or an empty string when the pose
// will do.
std::string Collider::PoseProblem(const salt::Matrix& pose, bool onBody) const {
    using physics::ValueCheck;
    if (!ValueCheck::IsRotation(pose)) return "is turned by offsets that make no rotation together";
    const double distance = ValueCheck::Length(pose.Pos());
    const float bound = onBody ? physics::kMaxBodyExtent : physics::kMaxCoordinate;
    if (distance <= bound) return std::string();
    return "sits " + ValueCheck::TextBeside(distance, bound) + " m from " +
           (onBody ? "its body" : "the origin") + ", farther than " + ValueCheck::Text(bound) +
           " m";
}

std::string Collider::PlacementProblem(bool lever) const {
    using physics::ValueCheck;
    if (!mODEGeom || dGeomGetClass(mODEGeom) == dPlaneClass) return std::string();
    const dBodyID body = dGeomGetBody(mODEGeom);
    const std::string problem = PoseProblem(GeomPose(), body != nullptr);
    // The lever test applies only to a geom on a body, with a shape that has a radius, and only if
    // the pose itself has passed.
    if (!problem.empty() || !body || !lever || ShapeRadius() < 0) return problem;
    const double reach = GetContactReach();
    const boost::shared_ptr<Body> node = Body::GetBody(body);
    const std::string unborne = Body::LeverProblem(node ? node->GetSmallestMoment() : 0.0, reach);
    if (unborne.empty()) return unborne;
    return "reaches " + ValueCheck::Text(reach) + " m from its body's centre, " + unborne;
}

// Judges the geom against a world pose given for the part instead of its present one, so nothing
// has to move first.
std::string Collider::StaticPlacementProblem(const salt::Matrix& partWorld) const {
    // A geom refused when it was linked may stay so: a move does not concern it.
    if (!mODEGeom || dGeomGetClass(mODEGeom) == dPlaneClass || dGeomGetBody(mODEGeom) ||
        !dGeomIsEnabled(mODEGeom))
        return std::string();
    return PoseProblem(partWorld * GetPartOffset(), false);
}

// Searches depth first and returns the first problem. With own set, this collider's geom is tested
// even if disabled; the recursion passes false, so disabled geoms further down are skipped.
std::string Collider::PlacementProblemBelow(bool own) const {
    // A geom below refused when it was linked may stay so: the change does not concern it.
    if (mODEGeom && (own || dGeomIsEnabled(mODEGeom))) {
        const std::string problem = PlacementProblem();
        if (!problem.empty()) return "with it the collider '" + GetFullPath() + "' " + problem;
    }
    for (const auto& child : *this) {
        const Collider* collider = dynamic_cast<const Collider*>(child.get());
        if (collider == nullptr) continue;
        std::string problem = collider->PlacementProblemBelow(false);
        if (!problem.empty()) return problem;
    }
    return std::string();
}

std::string Collider::ReachProblem() const {
    // Only the shape's reach changed: a placement refused for its offsets stays the offsets'.
    if (!mODEGeom || !PlacementProblem(false).empty()) return std::string();
    const std::string problem = PlacementProblem();
    return problem.empty() ? problem : "with it the collider " + problem;
}

// True means placed, or nothing to place. On false the geom keeps its old pose and its enabled
// state, so the caller decides what follows.
bool Collider::PlaceGeom() {
    if (!mODEGeom || dGeomGetClass(mODEGeom) == dPlaneClass) return true;
    if (!PlacementProblem().empty()) return false;
    const salt::Matrix pose = GeomPose();
    if (!dGeomGetBody(mODEGeom)) {
        SetGeomPose(mODEGeom, pose);
    } else if (pose == salt::Matrix::GetIdentity()) {
        // An identity offset needs no offset record: ODE then skips a transform per step.
        dGeomClearOffset(mODEGeom);
    } else {
        dMatrix3 rot;
        ConvertRotationMatrix(pose, rot);
        dGeomSetOffsetRotation(mODEGeom, rot);
        const salt::Vector3f pos = pose.Pos();
        dGeomSetOffsetPosition(mODEGeom, pos.x(), pos.y(), pos.z());
    }
    // This is also what brings back a geom that OnLink had disabled.
    dGeomEnable(mODEGeom);
    return true;
}

// Goes on to the children whatever became of this geom, because their poses include this
// collider's offset.
void Collider::PlaceGeoms() {
    PlaceGeom();
    for (const auto& child : *this) {
        Collider* collider = dynamic_cast<Collider*>(child.get());
        if (collider != nullptr) collider->PlaceGeoms();
    }
}

void Collider::UpdateHierarchyInternal() {
    // A geom on a body is carried along by ODE, so only static ones need placing after a move.
    if (!mODEGeom || dGeomGetBody(mODEGeom) || PlaceGeom()) return;
    // One refused when it was linked has said so.
    if (dGeomIsEnabled(mODEGeom)) RefusePlacement("after a move above it", "it keeps its place");
}

// Works the reason out afresh, so it must be called while the placement is still refused;
// otherwise the line would give no reason.
void Collider::RefusePlacement(const char* when, const char* consequence) const {
    physics::ValueCheck(*this, "PlaceGeom", consequence)
        .Refuse("placement", when, "it " + PlacementProblem());
}

void Collider::ComputeOwnBoundingBox(salt::AABB3& box) const {
    if (!mODEGeom) return;
    dReal aabb[6];
    dGeomGetAABB(mODEGeom, aabb);
    // ODE lists the bounds as min and max for each axis in turn, so entries 0, 2 and 4 are the low
    // corner and 1, 3 and 5 the high one.
    box.Encapsulate(salt::Vector3f(static_cast<float>(aabb[0]), static_cast<float>(aabb[2]),
                                   static_cast<float>(aabb[4])));
    box.Encapsulate(salt::Vector3f(static_cast<float>(aabb[1]), static_cast<float>(aabb[3]),
                                   static_cast<float>(aabb[5])));
}

FUNCTION(Collider, setPosition) {
    salt::Vector3f pos;
    zeitgeist::ParameterList::TIterator it = in.begin();
    // Exactly three numbers are expected; any other count returns false before a value is read.
    return in.GetSize() == 3 && in.AdvanceValue(it, pos) && obj->SetPosition(pos);
}

FUNCTION(Collider, setRotation) {
    salt::Vector3f degrees;
    zeitgeist::ParameterList::TIterator it = in.begin();
    return in.GetSize() == 3 && in.AdvanceValue(it, degrees) && obj->SetRotation(degrees);
}

void CLASS(Collider)::DefineClass() {
    AddBaseClass("oxygen/ODEObject");
    DEFINE_FUNCTION(Collider, setPosition);
    DEFINE_FUNCTION(Collider, setRotation);
}

}  // namespace oxygen
