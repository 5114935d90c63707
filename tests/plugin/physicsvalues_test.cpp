// Values ODE cannot take, given the way a user gives them: a scene snippet read by the scene
// importer into the local simulation's field with the robot standing on it (the field from
// "rsg/agent/soccer.rsg", the robot from "rsg/agent/nao/nao.rsg"), or a wrapper's method. Each
// refused value writes exactly one error line naming the method, the node and the value, keeps
// the value there was, and the simulation steps on; plausible values are still taken.
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "oxygen/physics/collider.h"
#include "oxygen/physics/contactjointhandler.h"
#include "oxygen/physics/hingejoint.h"
#include "oxygen/physics/space.h"
#include "oxygen/physics/spherecollider.h"
#include "oxygen/physics/world.h"
#include "oxygen/transform.h"
#include "plugin/rubysceneimporter.h"
#include "support/localrobot.h"
#include "support/odechecks.h"

namespace {

using salt::Vector3f;

// Reaches the wrappers' setters directly, in the gravity and knee velocity rows. The scene
// snippets spell such a value as text instead, as in (setContactFrictionMu nan). A NaN compares
// false with everything, so a bound written as "refuse if above the limit" would let it through;
// these rows hold the setters to a check that catches it.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Ends in a slash so that a node's name can be appended directly: kRobot + "lthigh/joint". Alone
// it also serves as the root a snippet is read below, and the expected error lines use the same
// form, since the paths they print end in a slash too.
const std::string kRobot = "/usr/scene/AgentAspect1/spacenao/";

// Public: the table's rows look into it.
class PhysicsValuesFixture : public korvanti_test::LocalRobotFixture {
public:
    // The rows' functions are plain lambdas and not members, so they reach the core through this.
    // The row with a body of another scene uses it to create nodes that no snippet describes.
    zeitgeist::Core& Core() { return *mCore; }
    // Hands out the fixture's own pointer by reference, so it is good only as long as the fixture,
    // which is the length of one test.
    const boost::shared_ptr<oxygen::Body>& Ball() const { return mBall; }

    /** Reads a snippet of scene statements below the node at path, as a scene file's. */
    void Read(const std::string& path, const std::string& statements) {
        // The importer is looked up anew in each call, which lets a test read several snippets one
        // after another.
        auto importer = boost::dynamic_pointer_cast<RubySceneImporter>(
            mCore->Get(SERVER_PATH + "scene/RubySceneImporter"));
        // A path that leads nowhere and a node that is no BaseNode both give null here, and the
        // assertion below reports either with the path. The cast is needed because the core
        // returns a plain leaf, while the importer hangs new nodes below a scene node.
        auto root = boost::dynamic_pointer_cast<oxygen::BaseNode>(mCore->Get(path));
        // A failed ASSERT leaves only this function, not the test that called it: the caller steps
        // on and then compares its error lines, so a wrong path can show up as several failures.
        // The first one, with the path, is the cause.
        ASSERT_TRUE(importer && root) << path;
        // The importer expects a header and one list after it. The added parentheses make that
        // list of any number of statements side by side, so "(node Transform ...)(node Transform
        // ...)" is as good a snippet as a single (setAxis 0 0 0) meant for the root itself.
        const std::string scene = "(RubySceneGraph 0 1) (" + statements + ")";
        // The parameter list is null because the snippets are complete as written and take no
        // template arguments. A statement that fails shows itself through the error lines, which
        // the caller collects with TakeErrorLines.
        importer->ParseScene(scene.data(), static_cast<int>(scene.size()), root,
                             boost::shared_ptr<zeitgeist::ParameterList>());
    }

    // Turns seconds into steps of 0.02 s: Run(3.0f) makes 150 steps and Run(1.0f) makes 50. The
    // quotient is rounded and not cut off, because 0.02 has no exact float value and a quotient
    // just below 150 would otherwise lose a step.
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) Step();
    }

    // Looks a node up and casts it to the wanted wrapper. The callers use the result at once, so
    // the path must name an existing node of that type; a base class such as oxygen::Joint will do
    // where the concrete joint does not matter.
    template <class T>
    boost::shared_ptr<T> Get(const std::string& path) {
        // An unknown path and a node of another type both end as null after this cast.
        auto node = boost::dynamic_pointer_cast<T>(mCore->Get(path));
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. A failure is recorded with the path and the null pointer is still returned.
        EXPECT_TRUE(node) << path;
        return node;
    }

    /** The error lines written so far, taken out of the capture. */
    std::vector<std::string> TakeErrorLines() {
        // Flushed first, so that lines the log server may still be holding are in the capture
        // before it is read. Without this a count of lines could come out short and the missing
        // ones would turn up in a later call.
        mCore->GetLogServer()->Flush();
        std::vector<std::string> lines = mErrors->Lines();
        // Emptying the capture makes each call return just the lines written since the one before.
        // A test that needs the lines twice, to compare and to print them, has to keep the
        // returned vector, as the value test does.
        mErrors->Clear();
        return lines;
    }

    // The namespace has to be written out: inside the class the bare name finds this member, which
    // takes no argument, and not the helper it forwards to.
    void ExpectFiniteBodies() { korvanti_test::ExpectFiniteBodies(*mCore); }
};

// Two 0.5 kg boxes in the air away from the robot, "a" above "b", and a joint of the given class
// in "b" attached to both (b first), then the calls given for it.
std::string TwoParts(const std::string& jointClass, const std::string& calls) {
    // Both parts get the same mass and collider. Each has a moment of inertia of 0.5 / 12 * (0.1^2
    // + 0.1^2) = 0.000833 kg m^2 about any axis through its centre, the figure the rows on far
    // anchors quote for such a box.
    const std::string box =
        "(node Body (setName body) (setBoxTotal 0.5 0.1 0.1 0.1))"
        "(node BoxCollider (setBoxLengths 0.1 0.1 0.1)"
        " (node ContactJointHandler))";
    // The boxes are 0.1 m high with centres at 0.6 and 0.4, which leaves 0.1 m of air between
    // them. The paths start at the joint: "../body" is the body beside it in "b", and
    // "../../a/body" goes up to the common root first. The attach stands before the given calls,
    // so a call may attach the joint anew, as the row with another scene's body does.
    return "(node Transform (setName a) (setLocalPos 2 2 0.6) " + box +
           ")(node Transform (setName b) (setLocalPos 2 2 0.4) " + box + "(node " + jointClass +
           " (setName joint) (attach ../body ../../a/body) " + calls + "))";
}

// One 0.5 kg box "b" in the air away from the robot, turned by the given angles (degrees), with a
// joint of the given class in it and the calls given for it.
std::string OnePart(const std::string& jointClass, const std::string& calls,
                    const std::string& degrees = "0 0 0") {
    // Unlike TwoParts this attaches nothing: a row that wants the joint to hold the box must put
    // an attach among its calls, with "" for the world. The part is called "b" and the joint
    // "joint" here too, so that kBox + "joint" finds it with either builder.
    return "(node Transform (setName b) (setLocalPos 2 2 0.4) (setLocalRotation " + degrees +
           ") (node Body (setName body) (setBoxTotal 0.5 0.1 0.1 0.1))"
           "(node BoxCollider (setBoxLengths 0.1 0.1 0.1) (node ContactJointHandler))"
           "(node " +
           jointClass + " (setName joint) " + calls + "))";
}

// A box part "b" of the given mass (kg) and 0.1 m mass shape and a 0.1 m box collider "g" held
// out by the TransformColliders given (each "t<n>" at the given offset), then the statements
// given.
std::string PartWithColliderHeldOut(const std::string& mass,
                                    const std::vector<std::string>& offsets,
                                    const std::string& then = "") {
    // The holders nest, so their opening halves and closing parentheses are gathered apart and put
    // around the collider at the end. Two offsets give "(node TransformCollider t1 ... (node
    // TransformCollider t2 ... (node BoxCollider ...) ))".
    std::string holders;
    std::string ends;
    for (size_t i = 0; i < offsets.size(); ++i) {
        // Names count from 1 with t1 outermost, right below the part, so the collider of three
        // offsets is found at b/t1/t2/t3/g. The offsets add up along the chain: what counts for
        // the collider is the sum of the positions its holders have taken.
        holders += "(node TransformCollider (setName t" + std::to_string(i + 1) +
                   ") (setPosition " + offsets[i] + ") ";
        // One closing parenthesis for each holder opened, so the collider lands in the innermost
        // one and the statements in "then" come after the whole chain, back at the level of the
        // part.
        ends += ")";
    }
    // With no offsets the collider sits directly in the part. "then" runs with "b" as its node,
    // which is why a row can write (select body ...) there to change the mass of the body once the
    // collider is in place.
    return "(node Transform (setName b) (setLocalPos 2 2 0.45) (node Body (setName body)"
           " (setBoxTotal " +
           mass + " 0.1 0.1 0.1)) " + holders +
           "(node BoxCollider (setName g) (setBoxLengths 0.1 0.1 0.1) (node ContactJointHandler))" +
           ends + then + ")";
}

// One row of the tables. The fields are filled by position, so their order here is the order in
// every row, but not the order of events: call, snippet and then run before the stepping, errors
// and kept are looked at after it.
struct ValueCase {
    // Shown by PrintTo next to the parameter. It is not part of the test's own name: the tables
    // are instantiated without a name generator, so the tests are numbered by their place, and a
    // row put in the middle shifts the numbers of those behind it.
    const char* name;
    // The node the snippet is read below, and the snippet (empty: none).
    std::string root;
    std::string snippet;
    // What the case does through a method, before the snippet.
    std::function<void(PhysicsValuesFixture&)> call;
    // Pieces of the error lines it must write, one line each, in order (none: taken).
    std::vector<std::string> errors;
    // Checks after the stepping: a refused value left the previous one, a taken one holds.
    std::function<void(PhysicsValuesFixture&)> kept;
    // What the case does through a method after the snippet.
    std::function<void(PhysicsValuesFixture&)> then = nullptr;
};

// googletest finds this by the argument's type and uses it wherever it prints the parameter.
// Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds nothing but the parameter. googletest makes a new fixture for each row, so a detached joint
// or a moved ball in one row cannot reach the next. Both tables below, Refused and Taken, run
// through this one class and its single test.
class PhysicsValues : public PhysicsValuesFixture,
                      public ::testing::WithParamInterface<ValueCase> {};

// Runs one row from either table. A refused value and a taken one go the same way; they differ
// only in the error lines the row lists and in what its check looks at afterwards.
TEST_P(PhysicsValues, AreRefusedWithOneLineOrTakenAndTheSimulationStepsOn) {
    const ValueCase& c = GetParam();
    // Comes before the snippet because some snippets build on it: the second scene must exist
    // before a joint can name its body, and the ball must be over the hill's place when the hill
    // appears. No step is made between the two.
    if (c.call) c.call(*this);
    // Rows that work through a wrapper's method alone leave both root and snippet empty, and Read
    // would fail on an empty path.
    if (!c.snippet.empty()) Read(c.root, c.snippet);
    // For calls that need the nodes of the snippet, such as moving its transforms or giving its
    // box a push. Still before the first step, so that the stepping sees the finished scene.
    if (c.then) c.then(*this);
    // The stepping is where most of these ended the process.
    Run(3.0f);
    // Collected after the stepping on purpose. Joints are judged in a step, so their lines come
    // only then, and a complaint repeated in each of the 150 steps would show here as a count far
    // beyond the one line a row allows.
    const std::vector<std::string> lines = TakeErrorLines();
    // Fatal, because the loop below uses the same index for both lists and would read past the end
    // of the shorter one. An empty list in the row makes this the check that nothing was written
    // at all.
    ASSERT_EQ(lines.size(), c.errors.size()) << ::testing::PrintToString(lines);
    // The lines must come in the order listed, not only in the right number. Each is searched for
    // its piece, so a row may give just the start of a long message and leave out figures that do
    // not matter to it.
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(c.errors[i]), std::string::npos) << lines[i];
    // Looks at the state after three seconds of simulation and not right after the call, so a
    // value that was taken and then upset by the stepping fails too. Rows without such a check
    // rely on their lines and on the finite bodies.
    if (c.kept) c.kept(*this);
    // Holds for every row, whatever it checks itself: no value, refused or taken, may leave a body
    // with numbers that are not finite.
    ExpectFiniteBodies();
}

// The robot's left thigh hinge: anchor (0 -0.01 0.04) in the thigh, axis x.
void ThighHingeKept(PhysicsValuesFixture& f) {
    // The thigh must be the joint's first body, as its frame is the one the anchor and axis below
    // are measured in. A detached joint would have no first body to ask.
    auto joint = f.Get<oxygen::HingeJoint>(kRobot + "lthigh/joint");
    auto thigh = joint->GetBody(oxygen::Joint::BI_FIRST);
    // The robot moves a little while it stands, so the place to compare with is worked out from
    // the thigh's present pose and not written down as a fixed world position.
    const Vector3f anchor = thigh->GetWorldTransform().Transform(Vector3f(0, -0.01f, 0.04f));
    EXPECT_LT((joint->GetAnchor(oxygen::Joint::BI_FIRST) - anchor).Length(), 0.01f);
    // The absolute value lets the axis point either way along the thigh's x. 0.999 is the cosine
    // of about 2.6 degrees, room for the small errors of a running simulation but not for another
    // axis.
    EXPECT_GT(std::fabs(joint->GetAxis().Dot(thigh->GetRotation().Rotate(Vector3f(1, 0, 0)))),
              0.999f);
}

// Builds the part of a line that names the method, the node and the value, for example "setAxis of
// '/usr/scene/b/joint/' refused the axis (0 0 0)". The path must be given with its closing slash,
// as the log prints it. "what" may stop early, since the test looks for a piece of the line.
std::string Refused(const std::string& method, const std::string& path, const std::string& what) {
    return method + " of '" + path + "' refused the " + what;
}

// A joint judged before the step and detached.
std::string Stepped(const std::string& path, const std::string& what) {
    // The same form as Refused with the step in the method's place, for values that are fine alone
    // and wrong only together or in the world, such as two parallel axes. These cannot be judged
    // when they are set, as the next call may still put them right.
    return "Step of '" + path + "' refused the " + what;
}

// Appended in a few of the rows that expect a detached joint; the others leave it out, as a piece
// of the line is enough. Being a plain character pointer, it must be wrapped in a std::string
// before it can be added to a literal.
const char* const kDetached = "; the joint is detached until a change mends it";

// Both sides have to be empty. A joint between a part and the world has one empty side while it
// works, so looking at a single body would not tell it from a detached one.
void ExpectDetached(PhysicsValuesFixture& f, const std::string& path) {
    auto joint = f.Get<oxygen::Joint>(path);
    EXPECT_FALSE(joint->GetBody(oxygen::Joint::BI_FIRST));
    EXPECT_FALSE(joint->GetBody(oxygen::Joint::BI_SECOND));
}

// The part "b" directly below the scene, the name that TwoParts, OnePart, PartWithColliderHeldOut
// and BoxOnTheGround all give their part. It fits only when their snippet is read at /usr/scene.
const std::string kBox = "/usr/scene/b/";

// An axis (0 or 1) of the hinge-2 joint of TwoParts lies along y.
void ExpectHinge2AxisAlongY(PhysicsValuesFixture& f, int axis) {
    // Asks ODE itself and not the wrapper, so the check is on the axis the simulation really uses.
    // ODE returns it in world coordinates.
    const dJointID joint = f.Get<oxygen::Joint>(kBox + "joint")->GetODEJoint();
    dVector3 v;
    if (axis == 0) {
        dJointGetHinge2Axis1(joint, v);
    } else {
        dJointGetHinge2Axis2(joint, v);
    }
    // Either direction along y will do. A y part of 0.99 allows a tilt of about 8 degrees, which
    // leaves room for the free parts to turn a little during the stepping.
    EXPECT_NEAR(std::fabs(v[1]), 1.0, 0.01);
}

// The offset ODE holds for the geom of the collider at path, relative to its body.
Vector3f GeomOffset(PhysicsValuesFixture& f, const std::string& path) {
    // Goes past the wrapper to the geom, since the question in these rows is what reached ODE, not
    // what a TransformCollider remembers.
    const dGeomID geom = f.Get<oxygen::Collider>(path)->GetODEGeom();
    // A geom without an offset of its own gives Vector3f(), the very value the row of the collider
    // refused on a light body compares with.
    return dGeomIsOffset(geom) ? oxygen::ToVector(dGeomGetOffsetPosition(geom)) : Vector3f();
}

// A unit vector along (x y z), turned by the rotation of the body at path.
Vector3f TurnedUnit(PhysicsValuesFixture& f, const std::string& path, const Vector3f& v) {
    // Uses the body's rotation at the time of the call, after the stepping, so the comparison
    // stays right when the part has turned along with its joint. Callers pass a short vector of
    // the same direction as the huge one in the snippet: (1 1 1) for (3.4e38 3.4e38 3.4e38).
    return f.Get<oxygen::Body>(path)->GetRotation().Rotate(v.Normalized());
}

void ExpectAlong(const Vector3f& got, const Vector3f& want) {
    // Both vectors must have length 1, as the product is then the cosine of the angle between
    // them: 0.9999 allows about 0.8 degrees. The sign counts here, so an axis that was turned
    // round fails, and so does one of zeros.
    EXPECT_GT(got.Dot(want), 0.9999f) << "(" << got << ") along (" << want << ")";
}

// A box part "c" placed by the given whole local matrix (16 numbers).
std::string PartPlacedBy(const std::string& matrix) {
    // The numbers go column by column, with the position in the 13th to 15th place: "1 0 0 0 0 1 0
    // 0 0 0 1 0 100001 0 0.5 1" is an unturned part at (100001 0 0.5).
    return "(node Transform (setName c) (setLocalTransform " + matrix +
           ") (node Body (setName body) (setBoxTotal 0.5 0.1 0.1 0.1))"
           " (node BoxCollider (setBoxLengths 0.1 0.1 0.1) (node ContactJointHandler)))";
}

// The ball's body placed at pos.
void PlaceBall(PhysicsValuesFixture& f, const Vector3f& pos) {
    // Starts from the identity, so the ball is placed unturned whatever its pose was before. The
    // position is in the world, not in the frame of the ball's Transform.
    salt::Matrix pose = salt::Matrix::GetIdentity();
    pose.SetPos(pos);
    f.Ball()->SetWorldTransform(pose);
}

// The ball's body placed at (x 0 0.04).
void PlaceBall(PhysicsValuesFixture& f, float x) {
    // 0.04 is the ball's radius, which puts it just on the ground at y = 0. Used with x on either
    // side of the 100000 m bound.
    PlaceBall(f, Vector3f(x, 0, 0.04f));
}

// The ball placed 5 cm over a top 0.1 m above the ground at (3 3), and resting on it.
void PlaceBallOverATop(PhysicsValuesFixture& f) {
    // The height is that of the centre. With a radius of 0.04 the ball's underside starts at 0.11,
    // one centimetre clear of the top at 0.1, so it drops onto the hill and does not begin inside
    // it.
    PlaceBall(f, Vector3f(3, 3, 0.15f));
}

void ExpectBallOnATop(PhysicsValuesFixture& f) {
    // A ball at rest has its centre one radius over the top: 0.1 + 0.04 = 0.14. Had the hill not
    // held it, it would lie on the ground at 0.04.
    EXPECT_NEAR(f.Ball()->GetPosition().z(), 0.14f, 0.01f);
}

// A 1 kg box "b" of 0.1 m resting on the ground at (3 3), its contact handler given its calls.
std::string BoxOnTheGround(const std::string& handlerCalls) {
    // The centre is half a side up, so the box touches the ground from the start with a whole
    // face, and the handler's values act in every step. The calls go into the handler's own node
    // and must be methods of a ContactJointHandler.
    return "(node Transform (setName b) (setLocalPos 3 3 0.05) (node Body (setName body)"
           " (setBoxTotal 1 0.1 0.1 0.1)) (node BoxCollider (setBoxLengths 0.1 0.1 0.1)"
           " (node ContactJointHandler " +
           handlerCalls + ")))";
}

void ExpectBoxOnTheGround(PhysicsValuesFixture& f) {
    // Half the side of 0.1 m. The 5 mm either way leave room for the contacts to give a little,
    // but not for a box that sinks in or is thrown up.
    EXPECT_NEAR(f.Get<oxygen::Body>(kBox + "body")->GetPosition().z(), 0.05f, 0.005f);
}

// The plane at path lies z = height, its normal up.
void ExpectPlane(PhysicsValuesFixture& f, const std::string& path, double height) {
    // ODE keeps a plane as a x + b y + c z = d with a normal of length 1. For a level plane c is
    // then 1 and d is its height: a plane given as 2 z = -150000 comes back as 0, 0, 1, -75000.
    dVector4 params;
    dGeomPlaneGetParams(f.Get<oxygen::Collider>(path)->GetODEGeom(), params);
    EXPECT_NEAR(params[2], 1.0, 1e-9);
    EXPECT_NEAR(params[3], height, 1e-3);
}

// An axis as ODE holds it, in the world.
Vector3f HeldAxis(dJointID joint, int axis) {
    // Starts as zeros, so a joint type without axes returns a zero vector, which ExpectAlong
    // cannot mistake for a match. For a hinge or a slider the axis number is not looked at, as
    // they have just one.
    dVector3 v = {0, 0, 0, 0};
    switch (dJointGetType(joint)) {
        case dJointTypeHinge:
            dJointGetHingeAxis(joint, v);
            break;
        case dJointTypeSlider:
            dJointGetSliderAxis(joint, v);
            break;
        case dJointTypeHinge2:
            (axis == 0 ? dJointGetHinge2Axis1 : dJointGetHinge2Axis2)(joint, v);
            break;
        case dJointTypeUniversal:
            (axis == 0 ? dJointGetUniversalAxis1 : dJointGetUniversalAxis2)(joint, v);
            break;
        default:
            break;
    }
    return oxygen::ToVector(v);
}

// Random pairs of robot-sized parts joined as a user would join them: every value given and
// valid, the setters in any order. Every joint is taken as given, with no line.
class RandomJointScenes : public PhysicsValuesFixture {
protected:
    // What MakePair drew for one pair, in world terms. The scene's text says the same in the
    // parts' own frames, so comparing ODE's answer with this record checks the whole way from text
    // through frames to joint.
    struct Pair {
        // Names the node's class in the snippet and appears in the failure's trace, where it tells
        // which of the six kinds went wrong.
        std::string jointClass;
        // The joint's path; its first and second bodies' paths ("" the world).
        std::string joint;
        // The sides as the joint should report them, not as the parts were drawn: for a joint
        // whose first side is the world this is empty and the part is in second.
        std::string first;
        std::string second;
        // The anchor and the axes in the world, as given.
        Vector3f anchor;
        Vector3f axes[2];
        // Zero for ball and fixed joints, one for hinge and slider, two for universal and hinge-2.
        // The loops over axes depend on it, both those that write the calls and the one that
        // checks them.
        int axisCount = 0;
        // False for the slider and the fixed joint, which get no setAnchor call and whose anchor
        // is not compared.
        bool anchored = false;
    };

    // The upper end is left out, as the standard distribution draws from low up to but not
    // including high. A low stop from -170 to 0 and a high stop from 0 to 170 therefore never
    // cross.
    float Uniform(float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(mRandom);
    }
    // The integer distribution includes both its ends, hence the count - 1: Pick(4) gives 0, 1, 2
    // or 3, ready for use as an index.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(mRandom); }

    // A turn of whole quarter turns, exactly, about a coordinate axis, or of random angles.
    salt::Matrix Turn() {
        // 0 to 2 choose the coordinate axis to turn about and 3 a free turn, so three in four
        // poses are square to the world, the exact cases where parts and axes line up.
        const int kind = Pick(4);
        if (kind == 3)
            return salt::Matrix::RotationDeg(
                Vector3f(Uniform(-180, 180), Uniform(-90, 90), Uniform(-180, 180)));
        salt::Matrix m = salt::Matrix::GetIdentity();
        const int quarters = Pick(4);
        // The two other axes in cyclic order, which keeps the turn right-handed. For kind 2 they
        // are 0 and 1, a turn about z; for kind 0 they are 1 and 2, a turn about x.
        const int a = (kind + 1) % 3, b = (kind + 2) % 3;
        // Cosine and sine of 0, 90, 180 and 270 degrees from a table. Computed from a float angle
        // they would miss zero by a tiny amount, and the turn would no longer be exact. One
        // quarter about z sets El(0, 1) = -1 and El(1, 0) = 1, which takes x to y.
        const float c[4] = {1, 0, -1, 0}, sn[4] = {0, 1, 0, -1};
        m.El(a, a) = c[quarters];
        m.El(b, b) = c[quarters];
        m.El(a, b) = -sn[quarters];
        m.El(b, a) = sn[quarters];
        return m;
    }

    // A part "name" at pos with a random robot-sized shape: its statements, and its extent.
    std::string Part(const std::string& name, const salt::Matrix& pose, float& extent,
                     const std::string& inside) {
        const float mass = Uniform(0.05f, 3.0f);
        std::string shape;
        std::ostringstream out;
        // Nine digits are enough to bring any float back unchanged from its text. With the default
        // of six, sizes and poses read by the importer would differ from the ones drawn here.
        out.precision(9);
        // Each case writes a body and a collider of the same shape and size, and leaves the
        // collider's parenthesis open. The contact handler written after the switch goes inside it
        // and closes it, so a new shape must end the same way.
        switch (Pick(3)) {
            case 0: {
                // Sides from 15 mm to 0.3 m. The farthest corner of the largest box is 0.26 m from
                // its centre, which matters for the distances MakePair puts between the parts.
                const Vector3f size(Uniform(0.015f, 0.3f), Uniform(0.015f, 0.3f),
                                    Uniform(0.015f, 0.3f));
                extent = size.Length() / 2;
                out << "(node Body (setName body) (setBoxTotal " << mass << " " << size.x() << " "
                    << size.y() << " " << size.z() << ")) (node BoxCollider (setBoxLengths "
                    << size.x() << " " << size.y() << " " << size.z() << ")";
                break;
            }
            case 1: {
                const float radius = Uniform(0.0075f, 0.15f);
                extent = radius;
                out << "(node Body (setName body) (setSphereTotal " << mass << " " << radius
                    << ")) (node SphereCollider (setRadius " << radius << ")";
                break;
            }
            default: {
                // The length is that of the straight piece, so the capsule's end lies radius +
                // length / 2 from the centre: at most 0.1 + 0.1 = 0.2 m.
                const float radius = Uniform(0.0075f, 0.1f), length = Uniform(0.015f, 0.2f);
                extent = radius + length / 2;
                out << "(node Body (setName body) (setCappedCylinderTotal " << mass << " " << radius
                    << " " << length << ")) (node CCylinderCollider (setParams " << radius << " "
                    << length << ")";
                break;
            }
        }
        // Closes the handler and then the collider that the switch left open.
        out << " (node ContactJointHandler))";
        std::ostringstream part;
        part.precision(9);
        // The pose is written as a whole matrix, so an exact quarter turn reaches the importer
        // exactly and does not pass through angles. The parts are read directly below the scene,
        // which makes this local pose their pose in the world.
        part << "(node Transform (setName " << name << ") (setLocalTransform";
        for (float v : pose.m) part << " " << v;
        // "inside" comes last in the part, behind the body and the collider. It is the joint's
        // whole statement if this part holds the joint, and empty otherwise.
        part << ") " << out.str() << " " << inside << ")";
        return part.str();
    }

    // Writes with nine digits for the same reason as the parts: the test compares anchors to
    // within 0.1 mm at coordinates of up to about 14 m.
    static std::string Text(const Vector3f& v) {
        std::ostringstream out;
        out.precision(9);
        out << v.x() << " " << v.y() << " " << v.z();
        return out.str();
    }

    // A pair of parts at (x y), one above the other, joined by a random joint; its statements.
    std::string MakePair(int index, float x, float y, Pair& pair) {
        // The order counts: the lines below tell the kinds apart by their place in this list. 1 is
        // the hinge-2, which cannot be held to the world, and 3 the slider, whose stops are
        // lengths. A class put in anywhere but at the end needs those lines changed as well.
        const char* const classes[] = {"HingeJoint",  "Hinge2Joint", "UniversalJoint",
                                       "SliderJoint", "BallJoint",   "FixedJoint"};
        const int type = Pick(6);
        pair.jointClass = classes[type];
        // Hinge and slider have one axis, hinge-2 and universal two, ball and fixed none.
        pair.axisCount = type == 0 || type == 3 ? 1 : type == 1 || type == 2 ? 2 : 0;
        pair.anchored = type <= 2 || type == 4;
        // The index makes the names unique among all pairs, which matters because they are all
        // children of the one scene and the joints find their bodies by name.
        const std::string lower = "l" + std::to_string(index);
        const std::string upper = "u" + std::to_string(index);
        salt::Matrix lowerPose = Turn();
        salt::Matrix upperPose = Turn();
        lowerPose.SetPos(Vector3f(x, y, 0.5f));
        // The centres are 0.65 m apart. The largest shape reaches 0.26 m from its centre, so two
        // of them take up 0.52 m at most and the parts never start in contact, however they are
        // turned. The lower one clears the ground at 0.5 m by the same figures.
        upperPose.SetPos(Vector3f(x, y, 0.5f + 0.65f));
        // Which part holds the joint and comes first; a joint other than a hinge-2 may hold a
        // part to the world, either way round.
        const bool upperFirst = Pick(2) == 0;
        // A hinge-2 joint must connect two bodies; the table of refused values has rows for the
        // world on either side of it. It is therefore left at 0, without a draw, while the other
        // kinds get each arrangement one time in three.
        const int world = type == 1 ? 0 : Pick(3);  // 0: two parts, 1: world second, 2: world first
        // "First" is the part the joint is built around. In the arrangement with the world first,
        // that part is given to attach as the second body, and the other part stays free.
        const std::string& firstName = upperFirst ? upper : lower;
        const std::string& secondName = upperFirst ? lower : upper;
        const salt::Matrix& firstPose = upperFirst ? upperPose : lowerPose;
        // The joint sits in the first part or, one time in four, in a Transform of its own.
        const bool ownHolder = Pick(4) == 0;
        // The node the joint hangs in. A holder of its own has no body and a turn of its own,
        // which shows up any code that takes the joint's parent for its first body.
        const std::string holder = ownHolder ? "h" + std::to_string(index) : firstName;
        salt::Matrix holderPose = Turn();
        holderPose.SetPos(Vector3f(x, y, 2.0f));
        // The frame the anchor and axes are written in. It is that of the first body, wherever the
        // joint hangs. With the world as first body there is none, and the frame of the node
        // holding the joint takes its place: the extra Transform if there is one, else the part.
        const salt::Matrix& frame = world == 2 ? (ownHolder ? holderPose : firstPose) : firstPose;
        // Two levels up lead from the joint to the scene in both cases, as a part and an extra
        // holder alike are direct children of it.
        const std::string toFirst = "../../" + firstName + "/body";
        const std::string toSecond = "../../" + secondName + "/body";
        std::vector<std::string> calls;
        // An empty name stands for the world. Exactly one of the three attach calls is made, and
        // the shuffle below may put it anywhere among the others.
        if (world == 0) calls.push_back("(attach " + toFirst + " " + toSecond + ")");
        if (world == 1) calls.push_back("(attach " + toFirst + " \"\")");
        if (world == 2) calls.push_back("(attach \"\" " + toFirst + ")");
        pair.joint = "/usr/scene/" + holder + "/joint";
        // These follow the attach calls: the world is written as an empty path, on the side where
        // attach was given the empty name.
        pair.first = world == 2 ? "" : "/usr/scene/" + firstName + "/body";
        pair.second = world == 0   ? "/usr/scene/" + secondName + "/body"
                      : world == 2 ? "/usr/scene/" + firstName + "/body"
                                   : "";
        // The anchor between the parts, given in the frame of the first body.
        pair.anchor = Vector3f(x, y, 0.5f + 0.325f);
        if (pair.anchored) {
            // World to local: the difference from the frame's origin, turned back by the frame's
            // rotation. For an unturned lower part at 0.5 the anchor at 0.825 becomes (0 0 0.325).
            calls.push_back("(setAnchor " + Text(frame.InverseRotate(pair.anchor - frame.Pos())) +
                            ")");
        }
        // Axes at right angles in the world, given in the frame of the first body.
        const Vector3f a = salt::Matrix::RotationDeg(
                               Vector3f(Uniform(-180, 180), Uniform(-90, 90), Uniform(-180, 180)))
                               .Rotate(Vector3f(1, 0, 0));
        // A cross product with a is at right angles to a, whatever the random vector, so a
        // two-axis joint never gets the parallel axes that the step refuses.
        Vector3f b = a.Cross(Vector3f(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)));
        // A random vector that is short or nearly along a leaves a product too small to give a
        // clean direction once normalized. Another vector, made from a itself, then takes its
        // place.
        if (b.Length() < 0.1f) b = a.Cross(Vector3f(a.y(), a.z(), a.x()) + Vector3f(1, 0, 0));
        pair.axes[0] = a;
        pair.axes[1] = b.Normalized();
        // The first index is the number of axes less one: a single axis is set with setAxis, two
        // with setAxis1 and setAxis2. Joints without axes do not enter the loop, so the index
        // never becomes negative.
        const char* const axisSetters[2][2] = {{"setAxis", ""}, {"setAxis1", "setAxis2"}};
        for (int i = 0; i < pair.axisCount; ++i) {
            // Only the rotation is undone here and not the position, since an axis is a direction.
            calls.push_back(std::string("(") + axisSetters[pair.axisCount - 1][i] + " " +
                            Text(frame.InverseRotate(pair.axes[i])) + ")");
        }
        const bool turning = type != 3;
        for (int i = 0; i < pair.axisCount; ++i) {
            // Angles stay inside the 180 degrees a turning stop may have. For a slider the same
            // setters read the number as degrees and hold it in metres, at 0.0174533 m a degree,
            // so 20 means about 0.35 m, far inside the limit of 10 m.
            const float reach = turning ? 170.0f : 20.0f;
            std::ostringstream low;
            std::ostringstream high;
            // The low stop is drawn below zero and the high one from zero up, so the pair is valid
            // in either order and the joint's starting position lies between them.
            low << "(setLowStopDeg " << i << " " << Uniform(-reach, 0) << ")";
            high << "(setHighStopDeg " << i << " " << Uniform(0, reach) << ")";
            calls.push_back(low.str());
            calls.push_back(high.str());
            calls.push_back("(setMaxMotorForce " + std::to_string(i) + " 5)");
        }
        // This is the point of the scene: an anchor, an axis or a stop may now come before the
        // attach that decides which frame it belongs to, and the outcome must be the same. Calls
        // that needed a fixed order among themselves could not be added to this list.
        std::shuffle(calls.begin(), calls.end(), mRandom);
        std::string joint = "(node " + pair.jointClass + " (setName joint)";
        for (const std::string& call : calls) joint += " " + call;
        joint += ")";
        float extent = 0.0f;
        // The lower part is written first, so a joint inside it may name the body of the upper
        // part before that body's statement has come. The joint goes into the part that is its
        // holder and into neither if it has a Transform of its own.
        std::string statements =
            Part(lower, lowerPose, extent, !ownHolder && holder == lower ? joint : "") +
            Part(upper, upperPose, extent, !ownHolder && holder == upper ? joint : "");
        // The extra holder follows both parts and carries just the joint. It stands 2 m up, away
        // from the anchor, so that its position matters when it serves as the frame.
        if (ownHolder) {
            std::ostringstream own;
            own.precision(9);
            own << "(node Transform (setName " << holder << ") (setLocalTransform";
            for (float v : holderPose.m) own << " " << v;
            own << ") " << joint << ")";
            statements += own.str();
        }
        return statements;
    }

    // A fixed seed, so a failure comes back on the next run. The draws are used up in sequence:
    // one more or one fewer anywhere changes all pairs after it. The standard leaves the
    // distributions' exact results, and the order of draws within one argument list, to the
    // implementation, so another library or compiler may build other scenes.
    std::mt19937 mRandom{20261218};
};

TEST_F(RandomJointScenes, WhoseValuesAreAllGivenAndValidAreTakenInAnyOrder) {
    // Made before the scene is read, so that messages ODE writes while the joints are being set up
    // are counted along with those from the stepping.
    const korvanti_test::OdeMessageCount odeMessages;
    std::vector<Pair> pairs;
    std::string scene;
    // A grid of pairs 1.4 m apart on the field's half away from the robot and the ball.
    for (int i = 0; i < 80; ++i) {
        pairs.emplace_back();
        // Ten pairs to a row and eight rows: x runs from 1.5 to 14.1 and y from -8.5 to 6.9. The
        // reference to the last pair is used only within this call, so the growth of the vector in
        // the next round does no harm.
        scene += MakePair(i, 1.5f + 1.4f * (i % 10), -8.5f + 2.2f * (i / 10), pairs.back());
    }
    // All 80 pairs go in as one scene, which lets them share one field and one second of stepping.
    Read("/usr/scene", scene);
    for (const Pair& pair : pairs) {
        // Adds the joint's class and path to each failure in this round, the only way to tell
        // which of the random pairs it came from.
        SCOPED_TRACE(pair.jointClass + " " + pair.joint);
        auto joint = Get<oxygen::Joint>(pair.joint);
        // An empty path means the world, for which the joint reports no body. Looking up an empty
        // path with Get would record a failure instead.
        auto body = [this](const std::string& path) {
            return path.empty() ? boost::shared_ptr<oxygen::Body>() : Get<oxygen::Body>(path);
        };
        EXPECT_EQ(joint->GetBody(oxygen::Joint::BI_FIRST), body(pair.first));
        EXPECT_EQ(joint->GetBody(oxygen::Joint::BI_SECOND), body(pair.second));
        // Checked before the first step, while the parts are where the scene put them and the
        // anchor drawn in world coordinates still applies.
        if (pair.anchored) {
            EXPECT_LT((joint->GetAnchor(oxygen::Joint::BI_FIRST) - pair.anchor).Length(), 1e-4f);
            // ODE works out the joint's point from each side separately. The two agree only if the
            // anchor was set when both bodies were known, so this side fails if an early setAnchor
            // was not applied again after the attach.
            EXPECT_LT((joint->GetAnchor(oxygen::Joint::BI_SECOND) - pair.anchor).Length(), 1e-4f);
        }
        // Compares direction and sign with what was drawn. For two axes it also shows that
        // setAxis1 and setAxis2 each reached their own axis when the second was set first.
        for (int i = 0; i < pair.axisCount; ++i)
            ExpectAlong(HeldAxis(joint->GetODEJoint(), i), pair.axes[i]);
    }
    Run(1.0f);
    EXPECT_TRUE(TakeErrorLines().empty()) << ::testing::PrintToString(TakeErrorLines());
    for (const Pair& pair : pairs) {
        auto joint = Get<oxygen::Joint>(pair.joint);
        // A joint judged bad in a step would have lost both bodies. One is enough here, since two
        // of the three arrangements hold a part to the world.
        EXPECT_TRUE(joint->GetBody(oxygen::Joint::BI_FIRST) ||
                    joint->GetBody(oxygen::Joint::BI_SECOND))
            << pair.joint;
    }
    ExpectFiniteBodies();
    // ODE's own complaints do not all pass through the log server's lines, so they are counted
    // separately.
    EXPECT_EQ(odeMessages.Messages(), 0);
}

// The smallest and lightest part of the robot's kind: a 15 mm box of 50 g.
const char* const kLightBox =
    "(node Body (setName body) (setBoxTotal 0.05 0.015 0.015 0.015))"
    " (node BoxCollider (setBoxLengths 0.015 0.015 0.015) (node ContactJointHandler))";

// A static box "hill" of the given sides, centred 0.5 m up at (3 3) and turned by the given
// angles (degrees), and a part "c" at the given place, its body and collider given, turned alike
// (its faces along the hill's) and handed to ODE before the hill in each pair.
struct DeepPart {
    // For the printed parameter only; the scene's nodes are always called "hill" and "c".
    const char* name;
    // Pasted as text into setBoxLengths. With the centre at 0.5, "1 1 0.6" puts the top at 0.8,
    // while "300 300 300" reaches 150 m to each side and has the part deep inside it.
    const char* sides;
    // One text for both the hill and the part. Equal turns make the faces of the two parallel, the
    // case these rows are about.
    const char* degrees;
    // Within a large hill the part starts 0.2 m below its centre and a little to the side, far
    // from every face; for the slab it starts just above the top.
    const char* place;
    // Holds the body and the collider together, so a row can choose a light box, a heavier one or
    // a capsule. The body has to be named "body" for the test to find it.
    const char* part;
    // Its fastest turn, rad/s, for a part that lands on a face (negative: one that tumbles).
    float maxTurn;
    // How far up the part comes to rest, m.
    float restHeight;
};

// Prints the row's name in place of the struct's bytes, as for the value rows.
void PrintTo(const DeepPart& c, std::ostream* os) {
    *os << c.name;
}

// Separate from PhysicsValues because these rows judge the motion during the steps, not error
// lines against a list.
class PartsInAStaticBox : public PhysicsValuesFixture,
                          public ::testing::WithParamInterface<DeepPart> {};

TEST_P(PartsInAStaticBox, AreMetOnThemselvesAndNeverSpunByAFarContact) {
    const DeepPart& c = GetParam();
    // Stands before the scene is read, to catch what ODE says from the first contact on.
    const korvanti_test::OdeMessageCount odeMessages;
    Read("/usr/scene", std::string("(node Transform (setName hill) (setLocalPos 3 3 0.5)"
                                   " (setLocalRotation ") +
                           c.degrees + ") (node BoxCollider (setBoxLengths " + c.sides +
                           ") (node ContactJointHandler)))"
                           "(node Transform (setName c) (setLocalPos " +
                           c.place + ") (setLocalRotation " + c.degrees + ") " + c.part + ")");
    // The pointer is kept for the whole run, as the speed is read after each step.
    auto part = Get<oxygen::Body>("/usr/scene/c/body");
    float fastestTurn = 0;
    // Steps one at a time and not through Run, because a spin that has died away by the end would
    // leave no trace in the final state. 150 steps are 3 s.
    for (int i = 0; i < 150; ++i) {
        Step();
        // The length of the angular velocity, so a turn about any axis counts.
        fastestTurn = std::max(fastestTurn, part->GetAngularVelocity().Length());
    }
    EXPECT_EQ(odeMessages.Messages(), 0);
    EXPECT_TRUE(TakeErrorLines().empty());
    ExpectFiniteBodies();
    // Pushed out along its faces at no more than the contacts' correcting speed, never spun.
    if (c.maxTurn >= 0) {
        // Left out for parts that are meant to tumble, which carry a negative bound. Applied to
        // them, it would fail on ordinary rolling.
        EXPECT_LT(fastestTurn, c.maxTurn);
    }
    // Tells where the part ended. A light box held at 0.3 stays at its height inside the hill, one
    // that reaches the ground rests at 0.0075, half its 15 mm, and one on the slab at 0.8 + 0.0075
    // = 0.8075.
    EXPECT_NEAR(part->GetPosition().z(), c.restHeight, 0.005f);
}

INSTANTIATE_TEST_SUITE_P(
    DeepOrOnTop, PartsInAStaticBox,
    ::testing::Values(
        // Each of the first three ended the process in ODE, met on the hill's face. Pushed out
        // sideways, a part that lands on a face is held where it was by its friction on the hill.
        DeepPart{"AnUnturnedBoxDeepInAKilometreBox", "1000 1000 1000", "0 0 0", "3.2 3.1 0.3",
                 "(node Body (setName body) (setBoxTotal 1 0.1 0.1 0.1))"
                 " (node BoxCollider (setBoxLengths 0.1 0.1 0.1) (node ContactJointHandler))",
                 1.0f, 0.3f},
        DeepPart{"ALightBoxTurnedAboutZAlikeDeepInAStaticBox", "300 300 300", "0 0 30",
                 "3.2 3.1 0.3", kLightBox, 1.0f, 0.3f},
        DeepPart{"ALightBoxTurnedAboutXAlikeDeepInAStaticBox", "300 300 300", "45 0 0",
                 "3.2 3.1 0.3", kLightBox, -1.0f, 0.0075f},
        DeepPart{"ALightBoxTurnedAboutZAlikeDeepInTheLargestStaticBox", "100000 100000 100000",
                 "0 0 30", "3.2 3.1 0.3", kLightBox, 1.0f, 0.3f},
        DeepPart{"ALightCapsuleTurnedAlikeDeepInAStaticBox", "300 300 300", "90 0 30",
                 "3.2 3.1 0.3",
                 "(node Body (setName body) (setCappedCylinderTotal 0.05 0.0075 0.015))"
                 " (node CCylinderCollider (setParams 0.0075 0.015) (node ContactJointHandler))",
                 -1.0f, 0.0075f},
        // Shallow contacts still hold a part up: it rests on the slab's top, 0.8 m up.
        DeepPart{"ALightBoxOnATurnedSlab", "1 1 0.6", "0 0 30", "3.2 3.1 0.85", kLightBox, 1.0f,
                 0.8075f}));

INSTANTIATE_TEST_SUITE_P(
    Refused, PhysicsValues,
    ::testing::Values(
        ValueCase{
            "AJointAttachedToOneBodyTwice",
            "/usr/scene",
            "(node Transform (setName c) (setLocalPos 2 2 0.3)"
            " (node Body (setName body) (setBoxTotal 0.5 0.1 0.1 0.1))"
            " (node HingeJoint (setName joint) (attach ../body ../body)))",
            nullptr,
            {Refused("attach", "/usr/scene/c/joint/",
                     "bodies '/usr/scene/c/body/' and '/usr/scene/c/body/'")},
            [](PhysicsValuesFixture& f) {
                // The refused attach is the joint's first, so the state it keeps is that of a
                // joint with no body.
                EXPECT_FALSE(
                    f.Get<oxygen::Joint>("/usr/scene/c/joint")->GetBody(oxygen::Joint::BI_FIRST));
            }},
        ValueCase{"AJointAttachedToABodyOfAnotherWorld",
                  "/usr/scene",
                  TwoParts("HingeJoint", "(attach ../body /usr/other/part/body)"),
                  [](PhysicsValuesFixture& f) {
                      // A second scene with its own world and a body in it.
                      f.Core().CreateNode("oxygen/Scene", "/usr/other");
                      // The world is made before the body, which needs one to belong to: the line
                      // this row expects says that the body moves in another scene's world, not
                      // that it has none.
                      f.Core().CreateNode("oxygen/World", "/usr/other/world");
                      f.Core().CreateNode("oxygen/Space", "/usr/other/space");
                      f.Core().CreateNode("oxygen/Transform", "/usr/other/part");
                      f.Core().CreateNode("oxygen/Body", "/usr/other/part/body");
                  },
                  {Stepped(kBox + "joint/",
                           "body '/usr/other/part/body/': it moves in another scene's world" +
                               std::string(kDetached))},
                  [](PhysicsValuesFixture& f) { ExpectDetached(f, kBox + "joint"); }},
        ValueCase{"AZeroHingeAxis",
                  kRobot + "lthigh/joint",
                  "(setAxis 0 0 0)",
                  nullptr,
                  {Refused("setAxis", kRobot + "lthigh/joint/", "axis (0 0 0)")},
                  ThighHingeKept},
        ValueCase{"AZeroFirstUniversalAxis",
                  "/usr/scene",
                  TwoParts("UniversalJoint", "(setAxis1 0 0 0)"),
                  nullptr,
                  {Refused("setAxis1", kBox + "joint/", "axis (0 0 0)")},
                  nullptr},
        ValueCase{"AZeroSecondUniversalAxis",
                  "/usr/scene",
                  TwoParts("UniversalJoint", "(setAxis1 0 0 1) (setAxis2 0 0 0)"),
                  nullptr,
                  {Refused("setAxis2", kBox + "joint/", "axis (0 0 0)")},
                  nullptr},
        ValueCase{"ParallelUniversalAxes",
                  "/usr/scene",
                  TwoParts("UniversalJoint", "(setAxis1 1 0 0) (setAxis2 -1 0 0)"),
                  nullptr,
                  {Stepped(kBox + "joint/",
                           "axes (world) (1 0 0) and (-1 0 0): they must not be parallel" +
                               std::string(kDetached))},
                  [](PhysicsValuesFixture& f) { ExpectDetached(f, kBox + "joint"); }},
        ValueCase{"AZeroSliderAxis",
                  "/usr/scene",
                  TwoParts("SliderJoint", "(setAxis 0 0 0)"),
                  nullptr,
                  {Refused("setAxis", kBox + "joint/", "axis (0 0 0)")},
                  nullptr},
        ValueCase{"ParallelHinge2Axes",
                  "/usr/scene",
                  TwoParts("Hinge2Joint", "(setAxis1 0 0 1) (setAxis2 0 0 1)"),
                  nullptr,
                  {Stepped(kBox + "joint/",
                           "axes (world) (0 0 1) and (0 0 1): they must not be parallel")},
                  [](PhysicsValuesFixture& f) { ExpectDetached(f, kBox + "joint"); }},
        ValueCase{"AFarBallJointAnchor",
                  "/usr/scene",
                  TwoParts("BallJoint", "(setAnchor 1e30 0 0)"),
                  nullptr,
                  {Refused("setAnchor", kBox + "joint/", "anchor (1e+30 0 0) m")},
                  nullptr},
        ValueCase{"AFarHingeAnchorOfTheRobot",
                  kRobot + "lthigh/joint",
                  "(setAnchor 1e30 -0.01 0.04)",
                  nullptr,
                  {Refused("setAnchor", kRobot + "lthigh/joint/", "anchor (1e+30 -0.01 0.04) m")},
                  ThighHingeKept},
        ValueCase{"ALegTemplateGivenAFarSign",
                  kRobot,
                  "(importScene rsg/agent/nao/leg.rsg x 1e30 -25 45 -45 25 0.385 20 6.1348)",
                  nullptr,
                  {Refused("setLocalPos", kRobot + "xhip1/", "position (5.5e+28 -0.01 0.27) m"),
                   Refused("setLocalPos", kRobot + "xhip2/", "position (5.5e+28 -0.01 0.27) m"),
                   Refused("setLocalPos", kRobot + "xthigh/", "position (5.5e+28 0 0.23) m"),
                   Refused("setLocalPos", kRobot + "xshank/", "position (5.5e+28 0.005 0.105) m"),
                   Refused("setLocalPos", kRobot + "xankle/", "position (5.5e+28 -0.005 0.05) m"),
                   Refused("setLocalPos", kRobot + "xfoot/", "position (5.5e+28 0.025 0.015) m")},
                  nullptr},
        ValueCase{"AHugeBallRadius",
                  "/usr/scene/Ball/geometry",
                  "(setRadius 1e20)",
                  nullptr,
                  {Refused("setRadius", "/usr/scene/Ball/geometry/", "radius 1e+20 m")},
                  [](PhysicsValuesFixture& f) {
                      // The radius the ball had from the scene, read back from the collider after
                      // the stepping.
                      EXPECT_FLOAT_EQ(
                          f.Get<oxygen::SphereCollider>("/usr/scene/Ball/geometry")->GetRadius(),
                          0.04f);
                  }},
        ValueCase{"AHugeNeckCapsule",
                  kRobot + "neck/<unnamed>",
                  "(setParams 100 0.08)",
                  nullptr,
                  {Refused("setParams", kRobot + "neck/<unnamed>/", "radius 100 m")},
                  nullptr},
        ValueCase{"ARotationOfZeros",
                  "/usr/scene",
                  "(node Transform (setName c) (setLocalPos 2 2 0.3)"
                  " (setLocalTransform 0 0 0 0 0 0 0 0 0 0 0 0 2 2 0.3 1)"
                  " (node Body (setName body) (setBoxTotal 0.5 0.1 0.1 0.1))"
                  " (node BoxCollider (setBoxLengths 0.1 0.1 0.1) (node ContactJointHandler)))",
                  nullptr,
                  {Refused("setLocalTransform", "/usr/scene/c/", "rotation (0 0 0; 0 0 0; 0 0 0)")},
                  [](PhysicsValuesFixture& f) {
                      // The body keeps the unturned pose it had, whose El(2, 2) is 1. The refused
                      // matrix would have put 0 there.
                      EXPECT_FLOAT_EQ(
                          f.Get<oxygen::Body>("/usr/scene/c/body")->GetRotation().El(2, 2), 1.0f);
                  }},
        ValueCase{"AMassShapeOfAMicrometre",
                  "/usr/scene",
                  "(node Transform (setName c) (setLocalPos 2 2 1) (setLocalRotation 30 20 0)"
                  " (node Body (setName body) (setBoxTotal 1 0.1 0.1 0.1)"
                  " (setBoxTotal 1 1e-6 1e-6 1e-6))"
                  " (node BoxCollider (setBoxLengths 0.1 0.1 0.1) (node ContactJointHandler)))",
                  nullptr,
                  {Refused("setBoxTotal", "/usr/scene/c/body/", "side 1e-06 m")},
                  nullptr},
        ValueCase{"GravityThatIsNotFinite",
                  "",
                  "",
                  [](PhysicsValuesFixture& f) {
                      // No statement is used for this one: the wrapper's method gets the value
                      // directly, so the line names SetGravity with a capital letter.
                      f.Get<oxygen::World>("/usr/scene/world")->SetGravity(Vector3f(0, 0, kNaN));
                  },
                  {Refused("SetGravity", "/usr/scene/world/", "gravity (0 0 nan) m/s^2")},
                  [](PhysicsValuesFixture& f) {
                      // The whole vector is kept, not just the parts that were finite; z is the
                      // one that shows it.
                      EXPECT_FLOAT_EQ(f.Get<oxygen::World>("/usr/scene/world")->GetGravity().z(),
                                      -9.81f);
                  }},
        ValueCase{"AKneeVelocityThatIsNotFinite",
                  "",
                  "",
                  [](PhysicsValuesFixture& f) {
                      // The line names the parameter by ODE's number, and dParamVel is 2 there.
                      // The infinite force below is number 5 and the negative mixing number 8.
                      f.Get<oxygen::Joint>(kRobot + "lshank/joint")->SetParameter(dParamVel, kNaN);
                  },
                  {Refused("SetParameter", kRobot + "lshank/joint/", "value of parameter 2 nan")},
                  [](PhysicsValuesFixture& f) {
                      // The motor's speed stays at the 0 it had. An exact comparison is right, as
                      // nothing should have been written.
                      EXPECT_EQ(
                          f.Get<oxygen::Joint>(kRobot + "lshank/joint")->GetParameter(dParamVel),
                          0.0f);
                  }},
        ValueCase{"AnInfiniteKneeForce",
                  "",
                  "",
                  [](PhysicsValuesFixture& f) {
                      f.Get<oxygen::Joint>(kRobot + "lshank/joint")
                          ->SetParameter(dParamFMax, std::numeric_limits<float>::infinity());
                      // The knee bends to its stop and pushes against it.
                      f.Get<oxygen::Joint>(kRobot + "lshank/joint")->SetParameter(dParamVel, -5.0f);
                  },
                  {Refused("SetParameter", kRobot + "lshank/joint/", "value of parameter 5 inf")},
                  [](PhysicsValuesFixture& f) {
                      // The force the leg's template gave the knee, still there after the motor
                      // has pushed for 3 s.
                      EXPECT_FLOAT_EQ(
                          f.Get<oxygen::Joint>(kRobot + "lshank/joint")->GetMaxMotorForce(0),
                          20.0f);
                  }},
        ValueCase{"AHinge2JointAttachedToABodyAndTheWorld",
                  "/usr/scene",
                  OnePart("Hinge2Joint", "(attach ../body \"\")"),
                  nullptr,
                  {Refused("attach", kBox + "joint/",
                           "bodies '/usr/scene/b/body/' and the world: the joint connects two "
                           "bodies")},
                  [](PhysicsValuesFixture& f) {
                      // Passes if there is no ODE joint or if the joint has no first body. The
                      // joint is tested first, so that ODE is not asked about a null one.
                      EXPECT_FALSE(
                          f.Get<oxygen::Joint>(kBox + "joint")->GetODEJoint() &&
                          dJointGetBody(f.Get<oxygen::Joint>(kBox + "joint")->GetODEJoint(), 0));
                  }},
        ValueCase{"AHinge2JointAttachedToTheWorldAndABody",
                  "/usr/scene",
                  OnePart("Hinge2Joint", "(attach \"\" ../body)"),
                  nullptr,
                  {Refused("attach", kBox + "joint/", "bodies the world and '/usr/scene/b/body/'")},
                  nullptr},
        ValueCase{"ValuesForAxesTheJointLacks",
                  kRobot + "lthigh/joint",
                  "(setMaxMotorForce 1 5) (setMaxMotorForce 2 5) (setLowStopDeg 1 -10)"
                  " (setHighStopDeg 2 10) (setJointMaxSpeed2 3)",
                  nullptr,
                  {Refused("setMaxMotorForce", kRobot + "lthigh/joint/",
                           "axis number 1: the joint has 1 axes"),
                   Refused("setMaxMotorForce", kRobot + "lthigh/joint/", "axis number 2"),
                   Refused("setLowStopDeg", kRobot + "lthigh/joint/", "axis number 1"),
                   Refused("setHighStopDeg", kRobot + "lthigh/joint/", "axis number 2"),
                   Refused("setJointMaxSpeed2", kRobot + "lthigh/joint/", "axis number 1")},
                  [](PhysicsValuesFixture& f) {
                      auto joint = f.Get<oxygen::Joint>(kRobot + "lthigh/joint");
                      // A number outside the joint's axes must not fall back on the axis it has,
                      // so axis 0 still holds its own force.
                      EXPECT_FLOAT_EQ(joint->GetMaxMotorForce(0), 20.0f);
                      float speed = 0.0f;
                      // The second axis does not exist, so asking for its speed must fail too.
                      // speed only gives the call a place to write to.
                      EXPECT_FALSE(joint->GetJointMaxSpeed2(speed));
                  }},
        ValueCase{
            "AUniversalJointsThirdAxis",
            "/usr/scene",
            TwoParts("UniversalJoint", "(setMaxMotorForce 2 5)"),
            nullptr,
            {Refused("setMaxMotorForce", kBox + "joint/", "axis number 2: the joint has 2 axes")},
            nullptr},
        ValueCase{"FiveNestedColliderOffsetsOfNineMetres",
                  "/usr/scene",
                  PartWithColliderHeldOut("0.5", {"9 0 0", "9 0 0", "9 0 0", "9 0 0", "9 0 0"}),
                  nullptr,
                  {Refused("setPosition", "/usr/scene/b/t1/t2/",
                           "position (9 0 0) m: with it the collider "
                           "'/usr/scene/b/t1/t2/t3/t4/t5/g/' sits 18 m from its body, farther "
                           "than 10 m"),
                   Refused("setPosition", "/usr/scene/b/t1/t2/t3/",
                           "position (9 0 0) m: with it the collider "
                           "'/usr/scene/b/t1/t2/t3/t4/t5/g/' sits 18 m from its body"),
                   Refused("setPosition", "/usr/scene/b/t1/t2/t3/t4/",
                           "position (9 0 0) m: with it the collider "
                           "'/usr/scene/b/t1/t2/t3/t4/t5/g/' sits 18 m from its body"),
                   Refused("setPosition", "/usr/scene/b/t1/t2/t3/t4/t5/",
                           "position (9 0 0) m: with it the collider "
                           "'/usr/scene/b/t1/t2/t3/t4/t5/g/' sits 18 m from its body")},
                  [](PhysicsValuesFixture& f) {
                      // Only t1 has moved. Its 9 m are within the 10 m limit; t2 would make it 18,
                      // and after that refusal t3 would again make it 18 and not 27, which is why
                      // all four lines give the same figure.
                      const Vector3f offset = GeomOffset(f, "/usr/scene/b/t1/t2/t3/t4/t5/g");
                      EXPECT_NEAR(offset.x(), 9.0f, 1e-4f);
                  }},
        ValueCase{"AColliderHeldFarOutOnALightBody",
                  "/usr/scene",
                  PartWithColliderHeldOut("0.001", {"9.9 0 -0.39"}),
                  nullptr,
                  {Refused("setPosition", "/usr/scene/b/t1/",
                           "position (9.9 0 -0.39) m: with it the collider '/usr/scene/b/t1/g/' "
                           "reaches 9.90768 m from its body's centre, which needs a smallest "
                           "moment of inertia of at least 9.81621e-05 kg m^2, not 1.66667e-06")},
                  [](PhysicsValuesFixture& f) {
                      // The moment needed is 1e-6 times the reach squared: 9.9^2 + 0.39^2 =
                      // 98.1621, so 9.81621e-05 kg m^2. The body of 1 g has 0.001 / 12 * 0.02 =
                      // 1.66667e-06, and the collider stays at its centre.
                      EXPECT_EQ(GeomOffset(f, "/usr/scene/b/t1/g"), Vector3f());
                  }},
        ValueCase{"ALighterMassOfABodyWhoseColliderIsHeldOut",
                  "/usr/scene",
                  PartWithColliderHeldOut("1", {"5 0 -0.39"},
                                          " (select body (setBoxTotal 0.001 0.1 0.1 0.1))"),
                  nullptr,
                  {Refused("setBoxTotal", "/usr/scene/b/body/",
                           "inertia 1.66667e-06 kg m^2: the collider '/usr/scene/b/t1/g/' "
                           "reaches")},
                  [](PhysicsValuesFixture& f) {
                      // The same rule from the other side: the collider is out at 5 m already,
                      // which takes at least 2.5e-05 kg m^2. The 1 kg box has 1.67e-03 and bears
                      // it, the 1 g box does not, so the whole mass is refused.
                      EXPECT_FLOAT_EQ(f.Get<oxygen::Body>("/usr/scene/b/body")->GetMass(), 1.0f);
                  }},
        ValueCase{"AStaticColliderLinkedFarBelowTransforms",
                  "/usr/scene",
                  // A Transform is placed as soon as its statement is read, before the nodes
                  // below it are made; the collider is named only after it is linked.
                  "(node Transform (setName u) (setLocalPos 90000 0 0) (node Transform (setName v)"
                  " (setLocalPos 90000 0 0) (node BoxCollider (setName g) (setBoxLengths 1 1 1)"
                  " (node ContactJointHandler))))",
                  nullptr,
                  {Refused("PlaceGeom", "/usr/scene/u/v/<unnamed>/",
                           "placement it was linked with: it sits 180000 m from the origin, "
                           "farther than 100000 m; it takes no contacts until that changes")},
                  [](PhysicsValuesFixture& f) {
                      // Found here under the name "g", while the line calls it <unnamed>, since
                      // the name is set after the link. A disabled geom takes no part in
                      // collisions, so it stays in the scene without effect.
                      EXPECT_FALSE(dGeomIsEnabled(
                          f.Get<oxygen::Collider>("/usr/scene/u/v/g")->GetODEGeom()));
                  }},
        ValueCase{
            "AStaticColliderMovedFarByATransformAboveIt",
            "/usr/scene",
            // A move is taken whole or not at all.
            "(node Transform (setName u) (node Transform (setName v)"
            " (node BoxCollider (setName g) (setBoxLengths 1 1 1) (node ContactJointHandler))))"
            " (select u (setLocalPos 90000 0 0) (select v (setLocalPos 90000 0 0)))",
            nullptr,
            {Refused("setLocalPos", "/usr/scene/u/v/",
                     "position (90000 0 0) m: with it the collider '/usr/scene/u/v/g/' sits "
                     "180000 m from the origin, farther than 100000 m")},
            [](PhysicsValuesFixture& f) {
                const dGeomID geom = f.Get<oxygen::Collider>("/usr/scene/u/v/g")->GetODEGeom();
                // The outer move alone is 90000 m, within the bound, and was taken. Only the inner
                // one, which would have doubled it, was refused.
                EXPECT_FLOAT_EQ(static_cast<float>(dGeomGetPosition(geom)[0]), 90000.0f);
                EXPECT_TRUE(dGeomIsEnabled(geom));
                // The node itself did not move either. If it kept the new position while its
                // collider stayed, the next move above it would start from two different places.
                EXPECT_EQ(f.Get<oxygen::Transform>("/usr/scene/u/v")->GetLocalTransform().Pos(),
                          Vector3f());
            }},
        ValueCase{
            "AStaticColliderMovedFarByTheCodeAboveIt",
            "/usr/scene",
            "(node Transform (setName u) (node Transform (setName v)"
            " (node BoxCollider (setName g) (setBoxLengths 1 1 1) (node ContactJointHandler))))",
            nullptr,
            {Refused("PlaceGeom", "/usr/scene/u/v/g/",
                     "placement after a move above it: it sits 180000 m from the origin, "
                     "farther than 100000 m; it keeps its place")},
            [](PhysicsValuesFixture& f) {
                const dGeomID geom = f.Get<oxygen::Collider>("/usr/scene/u/v/g")->GetODEGeom();
                // The collider keeps the place of the last move it could follow, at 90000 m.
                // Unlike the same move made by a statement, the second one goes through for the
                // Transform and only the geom stays behind.
                EXPECT_FLOAT_EQ(static_cast<float>(dGeomGetPosition(geom)[0]), 90000.0f);
            },
            [](PhysicsValuesFixture& f) {
                // The code's own moves are not checked whole: a node below that cannot take
                // its new place keeps the old one.
                f.Get<oxygen::Transform>("/usr/scene/u")->SetLocalPos(Vector3f(90000, 0, 0));
                // Two moves of 90000 m each: the first is within the bound, the second takes the
                // collider to 180000. The line comes once, although 150 steps follow.
                f.Get<oxygen::Transform>("/usr/scene/u/v")->SetLocalPos(Vector3f(90000, 0, 0));
            }},
        ValueCase{"AnAnchorFarFromTheSecondBody",
                  "/usr/scene",
                  "(node Transform (setName a) (setLocalPos -75000 0 0.5)"
                  " (node Body (setName body) (setBoxTotal 0.5 0.1 0.1 0.1)))"
                  "(node Transform (setName b) (setLocalPos 75000 0 0.5)"
                  " (node Body (setName body) (setBoxTotal 0.5 0.1 0.1 0.1))"
                  " (node HingeJoint (setName joint) (setAnchor 0 0 0)"
                  " (attach ../body ../../a/body)))",
                  nullptr,
                  {Stepped(kBox + "joint/",
                           "anchor (75000 0 0.5) m (world): it must be finite and at most 100000 "
                           "m from '/usr/scene/a/body/'")},
                  [](PhysicsValuesFixture& f) { ExpectDetached(f, kBox + "joint"); }},
        ValueCase{
            "TwoFarBodiesJoinedWithoutAnAnchor",
            "/usr/scene",
            // Without an anchor ODE holds the joint at the first body's centre: the other body
            // would hang 3e4 m out on it.
            "(node Transform (setName a) (setLocalPos 0 30000 0.5)"
            " (node Body (setName body) (setBoxTotal 0.5 0.1 0.1 0.1)))"
            "(node Transform (setName b) (setLocalPos 2 2 0.5)"
            " (node Body (setName body) (setSphereTotal 0.07 0.01))"
            " (node HingeJoint (setName joint) (attach ../body ../../a/body)))",
            nullptr,
            {Stepped(kBox + "joint/",
                     "default anchor (2 2 0.5) m (world): it lies 29998 m from the centre of "
                     "'/usr/scene/a/body/', which needs a smallest moment of inertia of at least "
                     "899.88 kg m^2, not 0.000833333; ODE holds an anchor left unset at the "
                     "first body's centre, at the origin when the world comes first: set the "
                     "anchor")},
            [](PhysicsValuesFixture& f) { ExpectDetached(f, kBox + "joint"); }},
        ValueCase{"AFixedJointAcrossTheField",
                  "/usr/scene",
                  // It keeps the offset: a lever of 3e4 m on the thigh.
                  "(node Transform (setName b) (setLocalPos 0 30000 0.5)"
                  " (node Body (setName body) (setBoxTotal 0.5 0.1 0.1 0.1))"
                  " (node FixedJoint (setName joint)"
                  " (attach ../body /usr/scene/AgentAspect1/spacenao/lthigh)))",
                  nullptr,
                  {Stepped(kBox + "joint/",
                           "bodies '/usr/scene/b/body/' and '" + kRobot +
                               "lthigh/physics/': the joint holds each where the other is: it "
                               "lies")},
                  [](PhysicsValuesFixture& f) { ExpectDetached(f, kBox + "joint"); }},
        ValueCase{"AWorldJointsAnchorBelowFarTransforms",
                  "/usr/scene",
                  "(node Transform (setName u) (setLocalPos 90000 0 0) (node Transform (setName v)"
                  " (setLocalPos 90000 0 0.5) (node HingeJoint (setName joint) (setAnchor 0 0 0)"
                  " (attach \"\" /usr/scene/Ball/physics))))",
                  nullptr,
                  {Stepped("/usr/scene/u/v/joint/",
                           "anchor (180000 0 0.5) m (world): it must be finite and at most 100000 "
                           "m from the origin")},
                  [](PhysicsValuesFixture& f) { ExpectDetached(f, "/usr/scene/u/v/joint"); }},
        ValueCase{"AWholeLocalPoseJustBeyondTheBound",
                  "/usr/scene",
                  PartPlacedBy("1 0 0 0 0 1 0 0 0 0 1 0 100001 0 0.5 1"),
                  nullptr,
                  {Refused("setLocalTransform", "/usr/scene/c/", "position (100001 0 0.5) m")},
                  [](PhysicsValuesFixture& f) {
                      // The part is created at the scene's origin and the refused pose was its
                      // only placement, so it is still near there after the stepping.
                      EXPECT_LT(f.Get<oxygen::Body>("/usr/scene/c/body")->GetPosition().Length(),
                                1.0f);
                  }},
        ValueCase{
            "ABodysWorldPoseJustBeyondTheBound",
            "",
            "",
            [](PhysicsValuesFixture& f) { PlaceBall(f, 100001.0f); },
            {Refused("SetWorldTransform", "/usr/scene/Ball/physics/",
                     "position (100001 0 0.04) m")},
            [](PhysicsValuesFixture& f) { EXPECT_NEAR(f.Ball()->GetPosition().x(), 0.0f, 0.01f); }},
        ValueCase{"AStaticCapsuleAroundTheRobot",
                  "/usr/scene",
                  // A contact deep inside it would lie half its radius from the part it meets.
                  "(node Transform (node CCylinderCollider (setName g) (setParams 100 1)"
                  " (node ContactJointHandler)))",
                  nullptr,
                  {Refused("setParams", "/usr/scene/<unnamed>/g/", "radius 100 m")},
                  nullptr},
        ValueCase{"AStaticSphereOfAHugeRadius",
                  "/usr/scene",
                  "(node Transform (node SphereCollider (setName g) (setRadius 1e30)"
                  " (node ContactJointHandler)))",
                  nullptr,
                  {Refused("setRadius", "/usr/scene/<unnamed>/g/", "radius 1e+30 m")},
                  nullptr},
        ValueCase{"AStaticSphereJustOverItsBound",
                  "/usr/scene",
                  "(node Transform (setLocalPos 3 3 -14.9) (node SphereCollider (setName g)"
                  " (setRadius 15.01) (node ContactJointHandler)))",
                  nullptr,
                  {Refused("setRadius", "/usr/scene/<unnamed>/g/",
                           "radius 15.01 m: it must be finite, positive and at most 15")},
                  nullptr},
        ValueCase{"AStaticCapsuleJustOverItsBound",
                  "/usr/scene",
                  "(node Transform (setLocalPos 3 3 -0.9) (setLocalRotation 90 0 0)"
                  " (node CCylinderCollider (setName g) (setParams 1.001 4)"
                  " (node ContactJointHandler)))",
                  nullptr,
                  {Refused("setParams", "/usr/scene/<unnamed>/g/",
                           "radius 1.001 m: it must be finite, positive and at most 1")},
                  nullptr},
        ValueCase{"AStaticBoxSideJustOverTheCoordinateBound",
                  "/usr/scene",
                  "(node Transform (setLocalPos 0 0 -0.5) (node BoxCollider (setName g)"
                  " (setBoxLengths 1000 100001 1) (node ContactJointHandler)))",
                  nullptr,
                  {Refused("setBoxLengths", "/usr/scene/<unnamed>/g/",
                           "side 100001 m: it must be finite, positive and at most 100000")},
                  nullptr},
        ValueCase{
            "APartInAStaticBoxOfSidesFarBeyondTheCoordinateBound",
            "/usr/scene",
            // Met at the rounding of the static box's faces, 5e13 m, the part aborted ODE.
            "(node Transform (node BoxCollider (setName g) (setBoxLengths 1e30 1e30 1e30)"
            " (node ContactJointHandler)))"
            "(node Transform (setName c) (setLocalPos 3 3 0.1) (node Body (setName body))"
            " (node BoxCollider (setBoxLengths 0.375 0.215 0.02) (node ContactJointHandler)))",
            nullptr,
            {Refused("setBoxLengths", "/usr/scene/<unnamed>/g/",
                     "side 1e+30 m: it must be finite, positive and at most 100000")},
            [](PhysicsValuesFixture& f) {
                // The refused box has no size and takes no contacts: the part lies on the
                // ground.
                EXPECT_NEAR(f.Get<oxygen::Body>("/usr/scene/c/body")->GetPosition().z(), 0.01f,
                            0.005f);
            }},
        ValueCase{"ABallRadiusItsInertiaDoesNotBear",
                  "/usr/scene/Ball/geometry",
                  // Centred on the ball: its reach is its radius.
                  "(setRadius 5)",
                  nullptr,
                  {Refused("setRadius", "/usr/scene/Ball/geometry/",
                           "radius 5 m: with it the collider reaches 5 m from its body's centre, "
                           "which needs a smallest moment of inertia of at least 2.5e-05 kg m^2, "
                           "not 1.664e-05")},
                  [](PhysicsValuesFixture& f) {
                      // A reach of 5 m needs 1e-6 * 5^2 = 2.5e-05 kg m^2 and the ball has
                      // 1.664e-05, which would bear a little over 4 m. The old radius stays.
                      EXPECT_FLOAT_EQ(
                          f.Get<oxygen::SphereCollider>("/usr/scene/Ball/geometry")->GetRadius(),
                          0.04f);
                  }},
        ValueCase{"APlaneFartherOutThanItsOffsetAlongAShortNormal",
                  "/usr/scene",
                  // 0.5 z = -60000 lies 120000 m below the field.
                  "(node PlaneCollider (setName far) (setParams 0 0 0.5 -60000)"
                  " (node ContactJointHandler))",
                  nullptr,
                  {Refused("setParams", "/usr/scene/far/",
                           "offset -60000: over the normal's length it must be finite and at "
                           "most 100000 m")},
                  [](PhysicsValuesFixture& f) { ExpectPlane(f, "/usr/scene/far", 0.0); }},
        ValueCase{"FrictionsThatAreNoNumberOrNegative",
                  "/usr/scene/ground/contact",
                  "(setContactFrictionMu nan) (setContactFrictionMu -1)"
                  " (setContactFrictionMu -inf)",
                  nullptr,
                  {Refused("setContactFrictionMu", "/usr/scene/ground/contact/",
                           "friction nan: it must be at least 0, or inf for a surface that never "
                           "slips"),
                   Refused("setContactFrictionMu", "/usr/scene/ground/contact/", "friction -1"),
                   Refused("setContactFrictionMu", "/usr/scene/ground/contact/", "friction -inf")},
                  [](PhysicsValuesFixture& f) {
                      // The ground never slipped and still does not. Note that isinf is true for
                      // minus infinity as well, so it is the third expected line, not this check,
                      // which shows that -inf was refused.
                      EXPECT_TRUE(
                          std::isinf(f.Get<oxygen::ContactJointHandler>("/usr/scene/ground/contact")
                                         ->GetSurfaceParameter()
                                         .mu));
                  }},
        ValueCase{"AnAnchorFarOutOnTheRobotsThigh",
                  kRobot + "lthigh/joint",
                  "(setAnchor 0 -0.01 30000)",
                  nullptr,
                  {Stepped(kRobot + "lthigh/joint/",
                           "anchor (-0.055 -0.01 30000.2) m (world): it lies 30000 m from the "
                           "centre of '" +
                               kRobot +
                               "lthigh/physics/', which needs a smallest moment of inertia of "
                               "at least 900 kg m^2")},
                  [](PhysicsValuesFixture& f) { ExpectDetached(f, kRobot + "lthigh/joint"); }},
        ValueCase{"ALighterMassOfABodyWhoseJointIsAnchoredFarOut",
                  "/usr/scene",
                  "(node Transform (setName a) (setLocalPos 2 2 0.9)"
                  " (node Body (setName body) (setBoxTotal 0.5 0.1 0.1 0.1)))"
                  "(node Transform (setName b) (setLocalPos 2 2 0.4)"
                  " (node Body (setName body) (setBoxTotal 1 0.5 0.5 0.5))"
                  " (node HingeJoint (setName joint) (attach ../body ../../a/body)"
                  " (setAnchor 0 0 5)))"
                  "(select b (select body (setBoxTotal 0.001 0.1 0.1 0.1)))",
                  nullptr,
                  {Refused("setBoxTotal", kBox + "body/",
                           "inertia 1.66667e-06 kg m^2: the joint '/usr/scene/b/joint/' holds it "
                           "5 m from its centre")},
                  [](PhysicsValuesFixture& f) {
                      // A joint holding the body 5 m from its centre needs 1e-6 * 25 = 2.5e-05 kg
                      // m^2. The first mass has 1 / 12 * 0.5 = 0.042, the lighter one 1.67e-06, so
                      // the first stays.
                      EXPECT_FLOAT_EQ(f.Get<oxygen::Body>(kBox + "body")->GetMass(), 1.0f);
                  }},
        ValueCase{"StopsBeyondAHalfTurn",
                  kRobot + "lthigh/joint",
                  "(setLowStopDeg 0 1e6) (setHighStopDeg 0 400)",
                  nullptr,
                  {Refused("setLowStopDeg", kRobot + "lthigh/joint/",
                           "angle 1e+06 deg: it must be finite and from -180 to 180"),
                   Refused("setHighStopDeg", kRobot + "lthigh/joint/", "angle 400 deg")},
                  [](PhysicsValuesFixture& f) {
                      auto joint = f.Get<oxygen::Joint>(kRobot + "lthigh/joint");
                      // The setters take degrees and ODE holds radians, hence the factor. -25 and
                      // 100 degrees are the thigh's own stops, each kept although both calls were
                      // refused.
                      EXPECT_NEAR(joint->GetParameter(dParamLoStop), -25.0f * 0.0174533f, 1e-5f);
                      EXPECT_NEAR(joint->GetParameter(dParamHiStop), 100.0f * 0.0174533f, 1e-5f);
                  }},
        ValueCase{
            "ANegativeConstraintForceMixing",
            "",
            "",
            [](PhysicsValuesFixture& f) {
                f.Get<oxygen::Joint>(kRobot + "lshank/joint")->SetParameter(dParamCFM, -1e-3f);
            },
            {Refused("SetParameter", kRobot + "lshank/joint/",
                     "value of parameter 8 -0.001: a constraint force mixing must not be "
                     "negative")},
            [](PhysicsValuesFixture& f) {
                // Only the sign is checked, not an exact figure, as this row is about no negative
                // value getting through.
                EXPECT_GE(f.Get<oxygen::Joint>(kRobot + "lshank/joint")->GetParameter(dParamCFM),
                          0.0f);
            }},
        ValueCase{"ABodyLinkedFarBelowTransforms",
                  "/usr/scene",
                  // Made at the origin, it would sit among the robot's parts.
                  "(node Transform (setName u) (setLocalPos 90000 0 0) (node Transform (setName v)"
                  " (setLocalPos 90000 0 0.3) (node Transform (setName w) (node Body (setName body)"
                  " (setBoxTotal 1 0.5 0.5 0.5)) (node BoxCollider (setName g)"
                  " (setBoxLengths 0.5 0.5 0.5) (node ContactJointHandler)))))",
                  nullptr,
                  {Refused("OnLink", "/usr/scene/u/v/w/<unnamed>/",
                           "position (180000 0 0.3) m: it must be finite and at most 100000 m "
                           "from the origin of its frame; the body stays out of the physics"),
                   Refused("PlaceGeom", "/usr/scene/u/v/w/<unnamed>/",
                           "placement it was linked with: it sits 180000 m from the origin"),
                   "method 'setBoxTotal' failed for node '/usr/scene/u/v/w/body/'"},
                  [](PhysicsValuesFixture& f) {
                      // A body that could not be placed has no ODE body at all, which is also why
                      // setBoxTotal fails with a line of its own.
                      EXPECT_FALSE(f.Get<oxygen::Body>("/usr/scene/u/v/w/body")->GetODEBody());
                      // The collider is refused apart from the body, with its own line, since
                      // without an ODE body below it, it would be placed as a geom of its own
                      // 180000 m out.
                      EXPECT_FALSE(dGeomIsEnabled(
                          f.Get<oxygen::Collider>("/usr/scene/u/v/w/g")->GetODEGeom()));
                  }},
        ValueCase{
            "AJointToABodyOutOfThePhysics",
            "/usr/scene",
            // ODE would hold the part to the world instead.
            "(node Transform (setName u) (setLocalPos 90000 0 0) (node Transform (setName v)"
            " (setLocalPos 90000 0 0.3) (node Body (setName body)"
            " (setBoxTotal 1 0.5 0.5 0.5))))" +
                OnePart("HingeJoint", "(attach ../body ../../u/v/body)"),
            nullptr,
            {Refused("OnLink", "/usr/scene/u/v/<unnamed>/", "position (180000 0 0.3) m"),
             "method 'setBoxTotal' failed for node '/usr/scene/u/v/body/'",
             Stepped(kBox + "joint/", "body '/usr/scene/u/v/body/': it is not in the physics" +
                                          std::string(kDetached))},
            [](PhysicsValuesFixture& f) { ExpectDetached(f, kBox + "joint"); }},
        ValueCase{"AMoveThatWouldTakePartOfTheRobotTooFar",
                  "/usr/scene/AgentAspect1",
                  // Taken whole or not at all: no part stays behind.
                  "(setLocalPos 0 99999.9 0)",
                  nullptr,
                  {Refused("setLocalPos", "/usr/scene/AgentAspect1/",
                           "position (0 99999.9 0) m: with it the body '" + kRobot)},
                  [](PhysicsValuesFixture& f) {
                      // The agent's own place of 99999.9 m is within the bound. It is a part
                      // standing a little to its side that would pass it, and then no part is
                      // moved, the torso checked here included.
                      EXPECT_LT(f.Get<oxygen::Body>(kRobot + "body/physics")->GetPosition().y(),
                                1.0f);
                  }},
        ValueCase{"AMoveOfOnePartOfTheRobot",
                  kRobot + "lthigh",
                  // Its joints hold it to the parts that stay.
                  "(setLocalPos 0 1 0.3)",
                  nullptr,
                  {Refused("setLocalPos", kRobot + "lthigh/",
                           "position (0 1 0.3) m: with it the joint '" + kRobot +
                               "lshank/joint/' would be stretched between '" + kRobot +
                               "lthigh/physics/' and '" + kRobot + "lshank/physics/'")},
                  ThighHingeKept},
        ValueCase{"AMirroredPose",
                  "/usr/scene/AgentAspect1",
                  "(setLocalTransform 1 0 0 0 0 1 0 0 0 0 -1 0 -5 0 0 1)",
                  nullptr,
                  {Refused("setLocalTransform", "/usr/scene/AgentAspect1/",
                           "rotation (1 0 0; 0 1 0; 0 0 -1): it must be a rotation: unit columns "
                           "at right angles, right-handed")},
                  [](PhysicsValuesFixture& f) {
                      // An upright torso has an El(2, 2) near 1. The refused matrix had -1 in that
                      // place, so a mirrored robot would fail here by its sign.
                      EXPECT_GT(
                          f.Get<oxygen::Body>(kRobot + "body/physics")->GetRotation().El(2, 2),
                          0.9f);
                  }},
        ValueCase{"ANearRotationUponANearRotation",
                  "/usr/scene",
                  // Each block is a rotation within the tolerance, their product is not.
                  "(node Transform (setName u) (setLocalTransform 1.0004 0 0 0 0 1.0004 0 0 0 0"
                  " 1.0004 0 2 2 0 1) (node Transform (setName v) (node Body (setName body)"
                  " (setBoxTotal 0.5 0.1 0.1 0.1))))"
                  "(select u (select v (setLocalTransform 1.0004 0 0 0 0 1.0004 0 0 0 0 1.0004 0"
                  " 0 0 0.5 1)))",
                  nullptr,
                  {Refused("setLocalTransform", "/usr/scene/u/v/",
                           "pose at (0 0 0.5) m: with it the body '/usr/scene/u/v/body/' would be "
                           "turned by a block that is no rotation")},
                  nullptr},
        ValueCase{"CrossedStops",
                  kRobot + "lthigh/joint",
                  "(setLowStopDeg 0 179) (setHighStopDeg 0 -179)",
                  nullptr,
                  {Stepped(kRobot + "lthigh/joint/",
                           "stops 179 deg (low) and -179 deg (high) of axis 0: the low stop must "
                           "not be above the high one")},
                  [](PhysicsValuesFixture& f) { ExpectDetached(f, kRobot + "lthigh/joint"); }},
        ValueCase{
            "ASliderStopFarAlongItsAxis",
            "/usr/scene",
            "(node Transform (setName b) (setLocalPos 2 2 0.05) (node Body (setName body)"
            " (setBoxTotal 0.5 0.1 0.1 0.1)) (node BoxCollider (setBoxLengths 0.1 0.1 0.1)"
            " (node ContactJointHandler)) (node SliderJoint (setName joint)"
            " (attach ../body /usr/scene/AgentAspect1/spacenao/lfoot) (setAxis 1 0 0)"
            " (setLowStopDeg 0 1e10)))",
            nullptr,
            {Refused("setLowStopDeg", kBox + "joint/",
                     "stop 1e+10 deg (1.74533e+08 m): a sliding axis' stop must be finite and "
                     "at most 10 m from its start")},
            nullptr},
        ValueCase{"ASliderStopJustOverTenMetres",
                  "/usr/scene",
                  // Read as degrees: 573 is 10.0007 m.
                  "(node Transform (setName b) (setLocalPos 2 2 0.05) (node Body (setName body)"
                  " (setBoxTotal 0.5 0.1 0.1 0.1)) (node BoxCollider (setBoxLengths 0.1 0.1 0.1)"
                  " (node ContactJointHandler)) (node SliderJoint (setName joint)"
                  " (attach ../body /usr/scene/AgentAspect1/spacenao/lfoot) (setAxis 1 0 0)"
                  " (setLowStopDeg 0 573)))",
                  nullptr,
                  {Refused("setLowStopDeg", kBox + "joint/", "stop 573 deg (10.0007 m)")},
                  nullptr},
        ValueCase{"APlaneFarFromTheField",
                  "/usr/scene/ground",
                  "(setParams 0 0 1e-30 1e8)",
                  nullptr,
                  {Refused("setParams", "/usr/scene/ground/",
                           "offset 1e+08: over the normal's length it must be finite and at most "
                           "100000 m")},
                  [](PhysicsValuesFixture& f) {
                      // The ball lies at its radius over z = 0, so the ground is still the plane
                      // it was. The offset over the tiny normal would have put it beyond any
                      // bound.
                      EXPECT_NEAR(f.Ball()->GetPosition().z(), 0.04f, 0.01f);
                  }},
        ValueCase{"AGroundSofterThanTheRobotStandsOn",
                  "/usr/scene/ground/contact",
                  "(setContactSoftCFM 1e6)",
                  nullptr,
                  {Refused("setContactSoftCFM", "/usr/scene/ground/contact/",
                           "CFM 1e+06: it must be finite and from 0 to 0.1")},
                  [](PhysicsValuesFixture& f) {
                      // The torso is still well off the ground after 3 s: the robot stands on the
                      // firmness the ground had before.
                      EXPECT_GT(f.Get<oxygen::Body>(kRobot + "body/physics")->GetPosition().z(),
                                0.3f);
                  }}));

INSTANTIATE_TEST_SUITE_P(
    Taken, PhysicsValues,
    ::testing::Values(
        ValueCase{"TheRobotsOwnAnchorAndAxes",
                  kRobot,
                  "(select lthigh (select joint (setAnchor 0 -0.01 0.04) (setAxis 1 0 0)))"
                  "(select lhip1 (select joint (setAnchor 0 0 0) (setAxis -0.7071 0 -0.7071)))",
                  nullptr,
                  {},
                  ThighHingeKept},
        ValueCase{"TheBallsRadiusOnAFieldSizedPosition",
                  "/usr/scene/Ball",
                  "(setLocalPos 14.9 -9.9 0.04) (select geometry (setRadius 0.04))",
                  nullptr,
                  {},
                  [](PhysicsValuesFixture& f) {
                      // Taken at the corner of the field and still there after the stepping, so
                      // neither the move nor setting the same radius again has set the ball
                      // rolling.
                      const Vector3f ball = f.Ball()->GetPosition();
                      EXPECT_NEAR(ball.x(), 14.9f, 0.01f);
                      EXPECT_NEAR(ball.y(), -9.9f, 0.01f);
                  }},
        ValueCase{"AHinge2SteeringAxisAlongTheDefaultWheelAxisThenTheWheelAxis",
                  "/usr/scene",
                  TwoParts("Hinge2Joint", "(setAxis1 0 1 0) (setAxis2 1 0 0)"),
                  nullptr,
                  {},
                  [](PhysicsValuesFixture& f) { ExpectHinge2AxisAlongY(f, 0); }},
        ValueCase{"AStaticBoxLargerThanTheField",
                  "/usr/scene",
                  // Its top is the ground the robot and the ball stand on.
                  "(node Transform (setLocalPos 0 0 -50) (node BoxCollider (setName big)"
                  " (setBoxLengths 100 100 100) (node ContactJointHandler)))",
                  nullptr,
                  {},
                  [](PhysicsValuesFixture& f) {
                      // A side of 100 m centred at -50 puts the top at 0, level with the ground
                      // plane. The ball then has contacts with both and must neither sink nor
                      // jump.
                      EXPECT_NEAR(f.Ball()->GetPosition().z(), 0.04f, 0.01f);
                  }},
        ValueCase{"AHingeAxisOfLargeFinitePartsOnATurnedBody",
                  "/usr/scene",
                  OnePart("HingeJoint", "(attach ../body \"\") (setAxis 3.4e38 3.4e38 3.4e38)",
                          "30 20 10"),
                  nullptr,
                  {},
                  [](PhysicsValuesFixture& f) {
                      // The parts lie just under the largest float, about 3.403e38, so squaring
                      // them for the length would overflow in float. The expected axis is plainly
                      // the diagonal, turned with the body.
                      ExpectAlong(f.Get<oxygen::HingeJoint>(kBox + "joint")->GetAxis(),
                                  TurnedUnit(f, kBox + "body", Vector3f(1, 1, 1)));
                  }},
        ValueCase{"ASliderAxisOfLargeFinitePartsOnATurnedBody",
                  "/usr/scene",
                  OnePart("SliderJoint", "(attach ../body \"\") (setAxis 3.4e38 -3.4e38 3.4e38)",
                          "30 20 10"),
                  nullptr,
                  {},
                  [](PhysicsValuesFixture& f) {
                      // Read through ODE's own function here, as the row asks for a plain Joint;
                      // ODE gives the axis in the world, like TurnedUnit.
                      dVector3 axis;
                      dJointGetSliderAxis(f.Get<oxygen::Joint>(kBox + "joint")->GetODEJoint(),
                                          axis);
                      ExpectAlong(oxygen::ToVector(axis),
                                  TurnedUnit(f, kBox + "body", Vector3f(1, -1, 1)));
                  }},
        ValueCase{"Hinge2AxesOfLargeFinitePartsOnATurnedBody",
                  "/usr/scene",
                  "(node Transform (setName a) (setLocalPos 2 2 0.6) (setLocalRotation 30 20 10)"
                  " (node Body (setName body) (setBoxTotal 0.5 0.1 0.1 0.1)))" +
                      OnePart("Hinge2Joint",
                              "(attach ../body ../../a/body) (setAxis1 3.4e38 3.4e38 3.4e38)"
                              " (setAxis2 -3.4e38 3.4e38 0)",
                              "30 20 10"),
                  nullptr,
                  {},
                  [](PhysicsValuesFixture& f) {
                      // Only the first axis is compared. The second, along (-1 1 0), is at right
                      // angles to (1 1 1), so the pair is a valid one and the joint is not
                      // detached.
                      dVector3 axis;
                      dJointGetHinge2Axis1(f.Get<oxygen::Joint>(kBox + "joint")->GetODEJoint(),
                                           axis);
                      ExpectAlong(oxygen::ToVector(axis),
                                  TurnedUnit(f, kBox + "body", Vector3f(1, 1, 1)));
                  }},
        ValueCase{"ASceneNestedInAnothersSpace",
                  "/usr/scene",
                  // Its sphere lies on the ball, but the two scenes' worlds never meet.
                  "(node Space (setName outer) (node Scene (setName inner) (node World)"
                  " (node Space (setName space)) (node Transform (setName t) (setLocalPos 0 0 0.1)"
                  " (node Body (setSphereTotal 1 0.1)) (node SphereCollider (setName g)"
                  " (setRadius 0.1) (node ContactJointHandler)))))",
                  nullptr,
                  {},
                  [](PhysicsValuesFixture& f) {
                      // The geom is asked for its space directly, since the outer space also lies
                      // above it in the tree and taking that one would be the mistake to catch.
                      const dGeomID geom =
                          f.Get<oxygen::Collider>("/usr/scene/outer/inner/t/g")->GetODEGeom();
                      EXPECT_EQ(
                          dGeomGetSpace(geom),
                          f.Get<oxygen::Space>("/usr/scene/outer/inner/space")->GetODESpace());
                      // The inner sphere covers the ball's place at the origin. If the two scenes
                      // collided, the ball would be pushed off; it stays on the ground at its
                      // radius.
                      EXPECT_NEAR(f.Ball()->GetPosition().z(), 0.04f, 0.01f);
                  }},
        ValueCase{"AColliderHeldOutOnALightBodyBeforeItIsSized",
                  "/usr/scene",
                  // The offset is set before the size: a shape has none until then. Sized, it
                  // reaches 2.09 m, which the body's moment of 4.5e-6 kg m^2 bears.
                  "(node Transform (setName b) (setLocalPos 2 2 0.45) (node Body (setName body)"
                  " (setBoxTotal 0.03 0.03 0.03 0.03)) (node TransformCollider (setName t1)"
                  " (setPosition 2 0 0) (node BoxCollider (setName g) (setBoxLengths 0.1 0.1 0.1)"
                  " (node ContactJointHandler))))",
                  nullptr,
                  {},
                  [](PhysicsValuesFixture& f) {
                      // The offset is the first value given and the size comes after it, so it
                      // must survive the second check: 1e-6 * 2.09^2 is about 4.4e-06, just under
                      // the body's 4.5e-06.
                      EXPECT_NEAR(GeomOffset(f, "/usr/scene/b/t1/g").x(), 2.0f, 1e-4f);
                  }},
        ValueCase{"EqualStopsLockAJoint",
                  kRobot + "lthigh/joint",
                  // Compared as ODE holds them: 30 degrees is not below 30 degrees read back.
                  "(setLowStopDeg 0 30) (setHighStopDeg 0 30)",
                  nullptr,
                  {},
                  [](PhysicsValuesFixture& f) {
                      auto joint = f.Get<oxygen::Joint>(kRobot + "lthigh/joint");
                      // An exact comparison: both stops come from the same 30 degrees by the same
                      // conversion. A check that compared the new value in degrees with the other
                      // read back from radians could find them crossed by a rounding error.
                      EXPECT_EQ(joint->GetParameter(dParamLoStop),
                                joint->GetParameter(dParamHiStop));
                  }},
        ValueCase{"ASliderStopWithinTenMetres",
                  "/usr/scene",
                  "(node Transform (setName b) (setLocalPos 2 2 0.05) (node Body (setName body)"
                  " (setBoxTotal 0.5 0.1 0.1 0.1)) (node BoxCollider (setBoxLengths 0.1 0.1 0.1)"
                  " (node ContactJointHandler)) (node SliderJoint (setName joint)"
                  " (attach ../body /usr/scene/AgentAspect1/spacenao/lfoot) (setAxis 1 0 0)"
                  " (setLowStopDeg 0 -572) (setHighStopDeg 0 572)))",
                  nullptr,
                  {},
                  nullptr},
        ValueCase{"ASurfaceInSlipModeWithASlipOfZero",
                  "/usr/scene",
                  // A slip of 0 would be no mixing at all on the friction rows of the box's four
                  // contacts with the ground.
                  BoxOnTheGround("(setContactSlipMode true) (setContactSlip 0)"),
                  nullptr,
                  {},
                  ExpectBoxOnTheGround},
        ValueCase{"ASoftCFMOfZeroOnBothSurfaces",
                  "/usr/scene",
                  "(select ground (select contact (setContactSoftCFM 0)))" +
                      BoxOnTheGround("(setContactSoftCFM 0)"),
                  nullptr,
                  {},
                  ExpectBoxOnTheGround},
        ValueCase{"ALongStaticCapsule",
                  "/usr/scene",
                  // A rail along the field: only a capsule's radius is a lever.
                  "(node Transform (setLocalPos 5 5 0.1) (setLocalRotation 0 90 0)"
                  " (node CCylinderCollider (setName rail) (setParams 0.1 30)"
                  " (node ContactJointHandler)))",
                  nullptr,
                  {},
                  nullptr},
        ValueCase{"AStaticSphereOfFifteenMetresAsAHill",
                  "/usr/scene",
                  // Its top 0.1 m above the ground under the ball.
                  "(node Transform (setLocalPos 3 3 -14.9) (node SphereCollider (setName hill)"
                  " (setRadius 15) (node ContactJointHandler)))",
                  PlaceBallOverATop,
                  {},
                  ExpectBallOnATop},
        ValueCase{"AStaticSphereOfFifteenMetresAroundTheRobot",
                  "/usr/scene",
                  // The robot and the ball deep inside it.
                  "(node Transform (setName h) (setLocalPos 0 0 0.4) (node SphereCollider"
                  " (setName hill) (setRadius 15) (node ContactJointHandler)))",
                  nullptr,
                  {},
                  [](PhysicsValuesFixture& f) {
                      // Exactly at the bound of 15 m, which is still allowed; 15.01 has its own
                      // row among the refused.
                      EXPECT_FLOAT_EQ(
                          f.Get<oxygen::SphereCollider>("/usr/scene/h/hill")->GetRadius(), 15.0f);
                  }},
        ValueCase{"AStaticCapsuleAtItsBoundAsARidge",
                  "/usr/scene",
                  // Along y, its top 0.1 m above the ground under the ball.
                  "(node Transform (setLocalPos 3 3 -0.9) (setLocalRotation 90 0 0)"
                  " (node CCylinderCollider (setName ridge) (setParams 1 4)"
                  " (node ContactJointHandler)))",
                  PlaceBallOverATop,
                  {},
                  ExpectBallOnATop},
        ValueCase{"APlaneWithANormalOfLengthTwo",
                  "/usr/scene",
                  // 2 z = 1 lies 0.5 m up.
                  "(node PlaneCollider (setName raised) (setParams 0 0 2 1)"
                  " (node ContactJointHandler))",
                  nullptr,
                  {},
                  [](PhysicsValuesFixture& f) {
                      // The plane lies at 1 / 2 = 0.5 m and the ball rests one radius over it. It
                      // starts below the plane and has to be lifted out within the 3 s.
                      EXPECT_NEAR(f.Ball()->GetPosition().z(), 0.54f, 0.01f);
                  }},
        ValueCase{"APlaneNearerThanItsOffsetAlongALongNormal",
                  "/usr/scene",
                  // 2 z = -150000 lies 75000 m below the field.
                  "(node PlaneCollider (setName far) (setParams 0 0 2 -150000)"
                  " (node ContactJointHandler))",
                  nullptr,
                  {},
                  [](PhysicsValuesFixture& f) { ExpectPlane(f, "/usr/scene/far", -75000.0); }},
        ValueCase{"AFrictionThatNeverSlips",
                  "/usr/scene",
                  // A flat box pushed along the ground stops where it stands: it cannot tip.
                  "(node Transform (setName b) (setLocalPos 2 2 0.025) (node Body (setName body)"
                  " (setBoxTotal 0.5 0.3 0.3 0.05)) (node BoxCollider (setName g)"
                  " (setBoxLengths 0.3 0.3 0.05)"
                  " (node ContactJointHandler (setName contact) (setContactFrictionMu 0.01)"
                  " (setContactFrictionMu inf))))",
                  nullptr,
                  {},
                  [](PhysicsValuesFixture& f) {
                      // The last of the two values given holds, and infinity is stored as it is,
                      // not cut to some large number.
                      EXPECT_TRUE(std::isinf(f.Get<oxygen::ContactJointHandler>(kBox + "g/contact")
                                                 ->GetSurfaceParameter()
                                                 .mu));
                      // It starts at 2 with a speed of 2 m/s. If the friction of 0.01 still ruled
                      // the contact, it would slow by only 0.1 m/s^2 and slide more than 5 m in
                      // the 3 s.
                      EXPECT_NEAR(f.Get<oxygen::Body>(kBox + "body")->GetPosition().x(), 2.0f,
                                  0.05f);
                  },
                  [](PhysicsValuesFixture& f) {
                      // Given after the snippet, since the box must exist, and along x, so that
                      // the check needs to look at x alone.
                      f.Get<oxygen::Body>(kBox + "body")->SetVelocity(Vector3f(2, 0, 0));
                  }},
        ValueCase{
            "AMoveAboveAColliderRefusedWhenItWasLinked",
            "/usr/scene",
            "(node Transform (setName u) (setLocalPos 90000 0 0) (node Transform (setName v)"
            " (setLocalPos 90000 0 0) (node BoxCollider (setName g) (setBoxLengths 1 1 1))))"
            "(select u (setLocalPos 89000 0 0))",
            nullptr,
            // Only the line of its link: the move does not concern it.
            {Refused("PlaceGeom", "/usr/scene/u/v/<unnamed>/", "placement it was linked with")},
            [](PhysicsValuesFixture& f) {
                // The Transform has moved although the collider would still sit at 89000 + 90000 =
                // 179000 m, beyond the bound. A collider that was never placed does not hold back
                // a move and does not write a second line.
                EXPECT_FLOAT_EQ(
                    f.Get<oxygen::Transform>("/usr/scene/u")->GetLocalTransform().Pos().x(),
                    89000.0f);
            }},
        ValueCase{"AWholeLocalPoseJustWithinTheBound",
                  "/usr/scene",
                  PartPlacedBy("1 0 0 0 0 1 0 0 0 0 1 0 99999 0 0.5 1"),
                  nullptr,
                  {},
                  [](PhysicsValuesFixture& f) {
                      // Floats are about 8 mm apart at this distance, so the comparison allows
                      // some 3 cm. It pairs with the refused 100001, and together they pin the
                      // bound to within 2 m.
                      EXPECT_FLOAT_EQ(f.Get<oxygen::Body>("/usr/scene/c/body")->GetPosition().x(),
                                      99999.0f);
                  }},
        ValueCase{"ABodysWorldPoseJustWithinTheBound",
                  "",
                  "",
                  [](PhysicsValuesFixture& f) { PlaceBall(f, 99999.0f); },
                  {},
                  [](PhysicsValuesFixture& f) {
                      // The same pair of values as for the local pose, but through
                      // SetWorldTransform on the body itself, which keeps its own check.
                      EXPECT_FLOAT_EQ(f.Ball()->GetPosition().x(), 99999.0f);
                  }}));

}  // namespace
