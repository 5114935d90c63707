// Scenes the physics must step without ODE ending the process: each input writes a small scene in
// the scene language (two to four bodies with their mass shapes and colliders, static colliders,
// a ground plane, joints of every type with their setters in any order) and the scene reader
// imports it into a fresh scene with its own World and Space, which is then stepped like the
// local simulation steps its scene. Every value ODE gets passes a check of the wrappers first, so
// an ODE error or internal error (a failed assertion, which ends the process) is a crash. ODE's
// messages are not: it goes on after them (an LCP it could not solve exactly in degenerate
// contact, such as two colliders in one place). A value the wrappers refuse is only an error line.
//
// The input's bytes are choices, not text: each byte picks the next element of the scene (how many
// parts, which class, which setter, which value from a table of the bounds' corners, or a value
// in a plausible range), and an input that ends leaves every further choice at its first option.
// fuzz/make_physics_seeds.rb writes the seeds in this encoding.
//
// With FUZZ_PHYSICS_PRINT set, every scene is printed to standard error before it is imported,
// followed by the error lines it makes.
#include <ode/ode.h>

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "oxygen/oxygen.h"
#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/valuecheck.h"
#include "oxygen/scene.h"
#include "plugin/rubysceneimporter.h"
#include "salt/matrix.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/zeitgeist.h"

namespace {

// The scene text of the input being run: the ODE handlers print it before they trap.
std::string gScene;

void Trap(const char* kind, int num, const char* msg, va_list ap) {
    std::fprintf(stderr, "%s\n%s %d: ", gScene.c_str(), kind, num);
    std::vfprintf(stderr, msg, ap);
    std::fputc('\n', stderr);
    __builtin_trap();
}

void OdeError(int num, const char* msg, va_list ap) {
    Trap("ODE Error", num, msg, ap);
}

void OdeDebug(int num, const char* msg, va_list ap) {
    Trap("ODE INTERNAL ERROR", num, msg, ap);
}

void OdeMessage(int, const char*, va_list) {}

/** The input's bytes, read front to back as choices; 0 once they are used up. */
class Choices {
public:
    Choices(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    /** A choice from 0 to n - 1. */
    int Pick(int n) { return Byte() % n; }
    bool Flag() { return Pick(2) == 1; }
    /** A float from the next four bytes (little-endian), any bit pattern. */
    float Bits() {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(Byte()) << (8 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    int Byte() { return mPos < mSize ? mData[mPos++] : 0; }

    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

/** A value as the scene writes it and as the reader would take it (NaN: refused). */
struct Number {
    std::string text;
    float value;
};

/** The shortest text that reads back as value. */
Number Write(float value) {
    char text[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtof(text, nullptr) == value) break;
    }
    return Number{text, std::isfinite(value) ? value : NAN};
}

Number Written(const char* text) {
    const float value = std::strtof(text, nullptr);
    return Number{text, std::isfinite(value) ? value : NAN};
}

// The corners of the bounds in physicsparams.h and valuecheck.h and of the float range: each
// bound, just within and just beyond it, tiny values, huge ones and texts that are no number.
const char* const kCorners[] = {
    "0",       "-0",      "1e-45",     "1e-30",  "-1e-30",    "1e-10",   "1e-8",
    "1e-7",    "1e-5",    "9.9999e-5", "1e-4",   "1.0001e-4", "0.001",   "0.01",
    "0.1",     "0.10001", "0.5",       "1",      "-1",        "2",       "0.7071",
    "-0.7071", "9.999",   "10",        "10.001", "-10.001",   "20",      "45",
    "90",      "-90",     "179.999",   "180",    "-180",      "180.001", "-180.001",
    "572",     "573",     "1000",      "30000",  "99999",     "100000",  "100001",
    "-100001", "1e10",    "1e30",      "-1e30",  "3.4e38",    "-3.4e38", "3.40282347e38",
    "3.5e38",  "1e39",    "inf",       "-inf",   "nan",       "1e-6",    "-100000"};
const int kCornerCount = static_cast<int>(sizeof kCorners / sizeof kCorners[0]);

/** What a number stands for: the plausible range it is drawn from when not a corner. */
enum Quantity { kPosition, kLength, kMass, kAngle, kComponent, kForce, kSpeed, kRatio };

const float kRange[][2] = {{-1.0f, 1.0f}, {0.005f, 0.5f}, {0.01f, 2.0f},   {-180.0f, 180.0f},
                           {-1.0f, 1.0f}, {0.0f, 50.0f},  {-10.0f, 10.0f}, {0.0f, 1.0f}};

// Turns of a placement: none, quarter and half turns.
const float kTurns[] = {0.0f, 90.0f, 180.0f, 270.0f, -90.0f, -180.0f, 45.0f, 360.0f};

struct Vec {
    std::string text;
    salt::Vector3f value;
};

Vec MakeVec(const Number& x, const Number& y, const Number& z) {
    return Vec{x.text + " " + y.text + " " + z.text, salt::Vector3f(x.value, y.value, z.value)};
}

Vec WriteVec(const salt::Vector3f& v) {
    return MakeVec(Write(v.x()), Write(v.y()), Write(v.z()));
}

bool Finite(const salt::Vector3f& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

enum JointType { kHinge, kHinge2, kUniversal, kSlider, kBall, kFixed, kJointTypes };
const char* const kJointClass[] = {"HingeJoint",  "Hinge2Joint", "UniversalJoint",
                                   "SliderJoint", "BallJoint",   "FixedJoint"};

enum Setter {
    kAttach,
    kAnchor,
    kAxis,
    kAxis1,
    kAxis2,
    kLowStop,
    kHighStop,
    kMotorForce,
    kMaxSpeed1,
    kMaxSpeed2
};

// The setters each joint class has.
const std::vector<Setter> kSetters[] = {
    {kAttach, kAnchor, kAxis, kLowStop, kHighStop, kMotorForce, kMaxSpeed1, kMaxSpeed2},
    {kAttach, kAnchor, kAxis1, kAxis2, kLowStop, kHighStop, kMotorForce, kMaxSpeed1, kMaxSpeed2},
    {kAttach, kAnchor, kAxis1, kAxis2, kLowStop, kHighStop, kMotorForce, kMaxSpeed1, kMaxSpeed2},
    {kAttach, kAxis, kLowStop, kHighStop, kMotorForce, kMaxSpeed1, kMaxSpeed2},
    {kAttach, kAnchor, kLowStop, kHighStop, kMotorForce, kMaxSpeed1},
    {kAttach, kLowStop, kHighStop, kMotorForce, kMaxSpeed1}};

// The surface setters of a ContactJointHandler; a mode setter takes true or false.
const struct {
    const char* name;
    bool mode;
} kSurfaceSetters[] = {{"setContactFrictionMu", false},  {"setContactBounceMode", true},
                       {"setContactBounceValue", false}, {"setMinBounceVel", false},
                       {"setContactSoftERPMode", true},  {"setContactSoftERP", false},
                       {"setContactSoftCFMMode", true},  {"setContactSoftCFM", false},
                       {"setContactSlipMode", true},     {"setContactSlip", false}};

/** A joint, chosen before the scene is written: its node goes into its host's statements. */
struct JointPlan {
    int type;
    // Where the node is: a part (0 .. parts-1), a static Transform (parts ..), or the scene's
    // root (-1); first: before the host's other nodes, else after them.
    int host;
    bool first;
    // The bodies attached, as part numbers; -1 is the world.
    int body[2];
    bool transformPath[2];
    std::string text;
};

/** The statements of a Transform: its name and placement, then its nodes. */
struct Statements {
    std::string head;
    std::string rest;
};

/** Writes the scene an input's choices describe. */
class SceneWriter {
public:
    explicit SceneWriter(Choices& in) : mIn(in) {}

    std::string Write() {
        const int parts = 2 + mIn.Pick(3);
        const int statics = mIn.Pick(3);
        mPlace.assign(parts + statics, salt::Matrix::GetIdentity());
        const std::string ground = Ground();
        // Each Transform as its name and placement, then its other statements.
        std::vector<Statements> transforms(parts + statics);
        for (int i = 0; i < statics; ++i) transforms[parts + i] = Static(parts + i, parts);
        for (int i = 0; i < parts; ++i) transforms[i] = Part(i);
        const int joints = mIn.Pick(5);
        std::vector<JointPlan> plans;
        for (int j = 0; j < joints; ++j) plans.push_back(Joint(j, parts, statics));

        std::string out = "(RubySceneGraph 0 1)\n(\n" + ground + HostedJoints(plans, -1, true);
        for (int i = parts; i < parts + statics; ++i) out += Host(i, transforms[i], plans);
        for (int i = 0; i < parts; ++i) out += Host(i, transforms[i], plans);
        return out + HostedJoints(plans, -1, false) + ")\n";
    }

private:
    Number Value(Quantity q) {
        const int b = mIn.Pick(256);
        if (b < kCornerCount) return Written(kCorners[b]);
        if (b == 255) return ::Write(mIn.Bits());
        const float low = kRange[q][0];
        const float high = kRange[q][1];
        char text[32];
        std::snprintf(text, sizeof text, "%.6g",
                      low + (high - low) * static_cast<float>(b - kCornerCount) /
                                static_cast<float>(254 - kCornerCount));
        return Written(text);
    }

    Vec Vector(Quantity q) {
        const int shape = mIn.Pick(16);
        if (shape < 6) {
            salt::Vector3f v(0, 0, 0);
            v[shape / 2] = shape % 2 == 0 ? 1.0f : -1.0f;
            return WriteVec(v);
        }
        if (shape == 6) return WriteVec(salt::Vector3f(0, 0, 0));
        if (shape == 7) return WriteVec(salt::Vector3f(1, 1, 1));
        if (shape == 8) return MakeVec(Written("-0.7071"), Written("0"), Written("0.7071"));
        if (shape == 9) {
            const Number n = Value(q);
            return MakeVec(n, n, n);
        }
        const Number x = Value(q);
        const Number y = Value(q);
        return MakeVec(x, y, Value(q));
    }

    std::string Turns(salt::Vector3f& degrees) {
        std::string text;
        for (int i = 0; i < 3; ++i) {
            const Number n = mIn.Flag() ? Value(kAngle) : ::Write(kTurns[mIn.Pick(8)]);
            degrees[i] = n.value;
            text += (i == 0 ? "" : " ") + n.text;
        }
        return text;
    }

    /** The placement statements of a Transform, following where the reader leaves it. */
    std::string Placement(salt::Matrix& place) {
        std::string out;
        const int count = mIn.Pick(4);
        for (int i = 0; i < count; ++i) {
            const int kind = mIn.Pick(3);
            if (kind == 0) {
                const Vec pos = Vector(kPosition);
                out += " (setLocalPos " + pos.text + ")";
                if (Near(pos.value)) place.SetPos(pos.value);
            } else if (kind == 1) {
                salt::Vector3f degrees;
                out += " (setLocalRotation " + Turns(degrees) + ")";
                if (Finite(degrees)) {
                    salt::Matrix m = salt::Matrix::RotationDeg(degrees);
                    m.SetPos(place.Pos());
                    place = m;
                }
            } else {
                out += " (setLocalTransform " + Matrix(place) + ")";
            }
        }
        return out;
    }

    static bool Near(const salt::Vector3f& v) {
        return oxygen::physics::ValueCheck::Length(v) <= oxygen::physics::kMaxCoordinate;
    }

    /** A whole local matrix: a turn, perhaps spoilt (scaled, an entry replaced, mirrored). */
    std::string Matrix(salt::Matrix& place) {
        salt::Vector3f degrees;
        Turns(degrees);
        salt::Matrix m = salt::Matrix::RotationDeg(degrees);
        // Quarter turns are written exactly, as 0 and 1, so that axes can lie exactly along
        // each other (float's sine of a half turn is not 0).
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) {
                const float whole = std::round(m.El(r, c)) + 0.0f;
                if (std::fabs(m.El(r, c) - whole) < 1e-6f) m.El(r, c) = whole;
            }
        }
        m.SetPos(Vector(kPosition).value);
        std::vector<Number> entries;
        for (float e : m.m) entries.push_back(::Write(e));
        switch (mIn.Pick(6)) {
            case 3:
                for (int c = 0; c < 3; ++c)
                    for (int r = 0; r < 3; ++r) entries[4 * c + r] = ::Write(m.El(r, c) * 1.0004f);
                break;
            case 4: {
                const int entry = mIn.Pick(16);
                entries[entry] = Value(kComponent);
                break;
            }
            case 5:
                for (int r = 0; r < 3; ++r) entries[8 + r] = ::Write(-m.El(r, 2));
                break;
            default:
                break;
        }
        std::string text;
        salt::Matrix taken;
        for (int i = 0; i < 16; ++i) {
            text += (i == 0 ? "" : " ") + entries[i].text;
            taken.m[i] = entries[i].value;
        }
        if (oxygen::physics::ValueCheck::IsRotation(taken) && Near(taken.Pos())) place = taken;
        return text;
    }

    std::string Surface() {
        std::string out = " (node ContactJointHandler";
        const int count = mIn.Pick(4);
        for (int i = 0; i < count; ++i) {
            const auto& setter = kSurfaceSetters[mIn.Pick(10)];
            out += std::string(" (") + setter.name + " " +
                   (setter.mode ? (mIn.Flag() ? "true" : "false") : Value(kRatio).text) + ")";
        }
        return out + ")";
    }

    /** A collider, perhaps held out by TransformColliders, with its contact handler. */
    std::string Colliders() {
        std::string out;
        std::string ends;
        const int holders = mIn.Pick(3);
        for (int i = 0; i < holders; ++i) {
            out += " (node TransformCollider" + Offsets();
            ends += ")";
        }
        const int shape = mIn.Pick(4);
        static const char* const kShapes[] = {"BoxCollider", "SphereCollider", "CCylinderCollider",
                                              "PlaneCollider"};
        out += std::string(" (node ") + kShapes[shape];
        static const int kSizeCalls[] = {1, 0, 2, 1};
        const int sizes = kSizeCalls[mIn.Pick(4)];
        for (int i = 0; i < sizes; ++i) {
            if (shape == 0) out += " (setBoxLengths " + Vector(kLength).text + ")";
            if (shape == 1) out += " (setRadius " + Value(kLength).text + ")";
            if (shape == 2) {
                const Number radius = Value(kLength);
                out += " (setParams " + radius.text + " " + Value(kLength).text + ")";
            }
            if (shape == 3) {
                const Vec normal = Vector(kComponent);
                out += " (setParams " + normal.text + " " + Value(kPosition).text + ")";
            }
        }
        out += Offsets();
        if (mIn.Pick(4) != 0) out += Surface();
        return out + ")" + ends;
    }

    std::string Offsets() {
        std::string out;
        const int count = mIn.Pick(3);
        for (int i = 0; i < count; ++i) {
            if (mIn.Flag()) {
                salt::Vector3f degrees;
                out += " (setRotation " + Turns(degrees) + ")";
            } else {
                out += " (setPosition " + Vector(kPosition).text + ")";
            }
        }
        return out;
    }

    std::string Ground() {
        const int kind = mIn.Pick(3);
        if (kind == 0) return std::string();
        std::string params = "0 0 1 0";
        if (kind == 2) {
            params = Vector(kComponent).text;
            params += " " + Value(kPosition).text;
        }
        std::string out = "(node PlaneCollider (setName ground) (setParams " + params + ")";
        if (mIn.Pick(4) != 0) out += Surface();
        return out + ")\n";
    }

    /** Static Transform index (after the parts) with its collider. */
    Statements Static(int index, int parts) {
        Statements s;
        s.head = " (setName s" + std::to_string(index - parts) + ")" + Placement(mPlace[index]);
        s.rest = Colliders();
        return s;
    }

    Statements Part(int index) {
        Statements s;
        s.head = " (setName p" + std::to_string(index) + ")" + Placement(mPlace[index]);
        s.rest = " (node Body (setName body)";
        static const int kMassCalls[] = {1, 0, 2, 1};
        const int masses = kMassCalls[mIn.Pick(4)];
        for (int i = 0; i < masses; ++i) {
            const Number mass = Value(kMass);
            switch (mIn.Pick(4)) {
                case 0:
                    s.rest += " (setBoxTotal " + mass.text + " " + Vector(kLength).text + ")";
                    break;
                case 1:
                    s.rest += " (setSphereTotal " + mass.text + " " + Value(kLength).text + ")";
                    break;
                case 2: {
                    const Number radius = Value(kLength);
                    s.rest += " (setCappedCylinderTotal " + mass.text + " " + radius.text + " " +
                              Value(kLength).text + ")";
                    break;
                }
                default:
                    s.rest += " (setMass " + mass.text + ")";
                    break;
            }
        }
        s.rest += ")";
        const int colliders = mIn.Pick(3);
        for (int i = 0; i < colliders; ++i) s.rest += Colliders();
        return s;
    }

    /** The frame a joint's anchor and axes are given in: its first body's, or with the world
        first the host's. */
    salt::Matrix Frame(const JointPlan& plan) const {
        if (plan.body[0] >= 0) return mPlace[plan.body[0]];
        return plan.host >= 0 ? mPlace[plan.host] : salt::Matrix::GetIdentity();
    }

    salt::Matrix Other(const JointPlan& plan) const {
        return plan.body[1] >= 0 ? mPlace[plan.body[1]] : salt::Matrix::GetIdentity();
    }

    std::string Path(const JointPlan& plan, int side) {
        const int body = plan.body[side];
        if (body < 0) return "\"\"";
        const std::string tail = plan.transformPath[side] ? "" : "/body";
        if (body == plan.host) return plan.transformPath[side] ? ".." : "../body";
        const std::string up = plan.host >= 0 ? "../../" : "../";
        return up + "p" + std::to_string(body) + tail;
    }

    Vec Anchor(const JointPlan& plan) {
        const salt::Matrix frame = Frame(plan);
        const salt::Vector3f other = frame.InverseRotate(Other(plan).Pos() - frame.Pos());
        switch (mIn.Pick(6)) {
            case 1:
                return WriteVec(salt::Vector3f(0, 0, 0));
            case 2:
                return WriteVec(other);
            case 3:
                return WriteVec(other * 0.5f);
            case 4:
                return WriteVec(other + Vector(kPosition).value);
            default:
                return Vector(kPosition);
        }
    }

    /** An axis (0 or 1) given the other one as set so far (unit, in the frame). */
    Vec Axis(const JointPlan& plan, const salt::Vector3f& other) {
        const int kind = mIn.Pick(8);
        if (kind == 1) return WriteVec(other);
        if (kind == 2) return WriteVec(-other);
        if (kind >= 3 && kind <= 5) {
            // Along one of the second body's axes, as the first body's frame sees it.
            salt::Vector3f unit(0, 0, 0);
            unit[kind - 3] = 1.0f;
            return WriteVec(Frame(plan).InverseRotate(Other(plan).Rotate(unit)));
        }
        if (kind == 6) {
            // Off the other axis by about a sine just under or over the least one taken.
            static const float kOff[] = {1e-7f, 9e-6f, 1.1e-5f, 1e-4f};
            const float off = kOff[mIn.Pick(4)];
            const salt::Vector3f side =
                std::fabs(other.x()) < 0.9f ? salt::Vector3f(1, 0, 0) : salt::Vector3f(0, 1, 0);
            const salt::Vector3f cross(other.y() * side.z() - other.z() * side.y(),
                                       other.z() * side.x() - other.x() * side.z(),
                                       other.x() * side.y() - other.y() * side.x());
            return WriteVec(other + cross * off);
        }
        return Vector(kComponent);
    }

    /** A setter taking an axis number, mostly one the joint may have, and a value. */
    std::string AxisValue(const char* method, Quantity q) {
        static const char* const kNumbers[] = {"0", "1", "0", "1", "2", "-1"};
        const std::string axis = kNumbers[mIn.Pick(6)];
        return std::string(" (") + method + " " + axis + " " + Value(q).text + ")";
    }

    JointPlan Joint(int index, int parts, int statics) {
        JointPlan plan;
        plan.type = mIn.Pick(kJointTypes);
        plan.host = mIn.Pick(parts + statics + 1) - 1;
        plan.first = mIn.Flag();
        for (int side = 0; side < 2; ++side) {
            plan.body[side] = mIn.Pick(parts + 1) - 1;
            plan.transformPath[side] = mIn.Flag();
        }
        // The axes as set so far, in the frame: the defaults until a setter comes.
        salt::Vector3f axes[2] = {salt::Vector3f(1, 0, 0), salt::Vector3f(0, 1, 0)};
        std::string out = std::string(" (node ") + kJointClass[plan.type] + " (setName j" +
                          std::to_string(index) + ")";
        const std::vector<Setter>& setters = kSetters[plan.type];
        const int count = mIn.Pick(10);
        for (int i = 0; i < count; ++i) {
            const Setter setter = setters[mIn.Pick(static_cast<int>(setters.size()))];
            switch (setter) {
                case kAttach:
                    out += " (attach " + Path(plan, 0) + " " + Path(plan, 1) + ")";
                    break;
                case kAnchor:
                    out += " (setAnchor " + Anchor(plan).text + ")";
                    break;
                case kAxis:
                case kAxis1:
                case kAxis2: {
                    const int axis = setter == kAxis2 ? 1 : 0;
                    const Vec v = Axis(plan, axes[1 - axis]);
                    const double length = oxygen::physics::ValueCheck::Length(v.value);
                    if (length > 0 && std::isfinite(length)) axes[axis] = v.value / length;
                    out += std::string(setter == kAxis    ? " (setAxis "
                                       : setter == kAxis1 ? " (setAxis1 "
                                                          : " (setAxis2 ") +
                           v.text + ")";
                    break;
                }
                case kLowStop:
                    out += AxisValue("setLowStopDeg", kAngle);
                    break;
                case kHighStop:
                    out += AxisValue("setHighStopDeg", kAngle);
                    break;
                case kMotorForce:
                    out += AxisValue("setMaxMotorForce", kForce);
                    break;
                case kMaxSpeed1:
                    out += " (setJointMaxSpeed1 " + Value(kSpeed).text + ")";
                    break;
                case kMaxSpeed2:
                    out += " (setJointMaxSpeed2 " + Value(kSpeed).text + ")";
                    break;
            }
        }
        plan.text = out + ")";
        return plan;
    }

    /** The joints placed in host (-1: the scene's root), first or last there. */
    static std::string HostedJoints(const std::vector<JointPlan>& plans, int host, bool first) {
        std::string out;
        for (const JointPlan& plan : plans)
            if (plan.host == host && plan.first == first) out += plan.text + (host < 0 ? "\n" : "");
        return out;
    }

    static std::string Host(int index, const Statements& s, const std::vector<JointPlan>& plans) {
        return "(node Transform" + s.head + HostedJoints(plans, index, true) + s.rest +
               HostedJoints(plans, index, false) + ")\n";
    }

    Choices& mIn;
    // The pose the reader leaves each Transform in (parts first, then the static ones), as far
    // as the writer follows it: joints aim anchors and axes at the parts with it.
    std::vector<salt::Matrix> mPlace;
};

struct Setup {
    Setup() : zg("../../"), classes(zg.GetCore()) {
        core = zg.GetCore();
        print = std::getenv("FUZZ_PHYSICS_PRINT") != nullptr;
        // Printing shows the error lines too, each after the scene that wrote it.
        if (!print) core->GetLogServer()->RemoveAllStreams();
        importer.reset(new RubySceneImporter());
        importer->SetCore(core);
        dSetErrorHandler(&OdeError);
        dSetDebugHandler(&OdeDebug);
        dSetMessageHandler(&OdeMessage);
    }

    zeitgeist::Zeitgeist zg;
    oxygen::Oxygen classes;
    boost::shared_ptr<zeitgeist::Core> core;
    boost::shared_ptr<RubySceneImporter> importer;
    bool print = false;
};

}  // namespace

FUZZ_SET_UP_BEFORE_INPUTS(Setup)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup& setup = fuzz::GetSetup<Setup>();
    zeitgeist::Core& core = *setup.core;
    Choices choices(data, size);
    gScene = SceneWriter(choices).Write();
    if (setup.print) std::fprintf(stderr, "%s", gScene.c_str());

    // A scene of its own, as spark.rb makes the active one, unlinked from the core's tree.
    boost::shared_ptr<oxygen::Scene> scene =
        fuzz::NewNode<oxygen::Scene>(core, "oxygen/Scene", "scene");
    scene->AddChildReference(fuzz::NewNode<oxygen::BaseNode>(core, "oxygen/World", "world"));
    scene->AddChildReference(fuzz::NewNode<oxygen::BaseNode>(core, "oxygen/Space", "space"));
    setup.importer->ParseScene(gScene.data(), static_cast<int>(gScene.size()), scene,
                               boost::shared_ptr<zeitgeist::ParameterList>());

    // Three simulation cycles, each as the scene server runs one.
    const float step = 0.02f / oxygen::physics::kSubStepsPerCycle;
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (int i = 0; i < oxygen::physics::kSubStepsPerCycle; ++i) scene->StepPhysics(step);
        scene->PostPhysicsUpdate();
    }
    // Unlinking frees every ODE object of the scene: nothing outlives the input.
    scene->UnlinkChildren();
    return 0;
}
