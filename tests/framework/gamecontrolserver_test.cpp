/*
 * Tests the control server together with what it drives: agents, a parser, control aspects and,
 * through the scene server, scene importers. Small classes defined here fill these roles and
 * record what reaches them. Command text goes through the parser into predicates, which become
 * actions of the agent's effectors; the other way round, perceptors add predicates that the parser
 * writes out as text. The fixture registers the classes that are made by name, then creates both
 * servers. A parser must be chosen before commands can be parsed, and an importer added before a
 * scene can be read.
 */
#include "oxygen/gamecontrolserver.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "oxygen/agentaspect.h"
#include "oxygen/basenode.h"
#include "oxygen/controlaspect.h"
#include "oxygen/effector.h"
#include "oxygen/oxygen.h"
#include "oxygen/perceptor.h"
#include "oxygen/sceneimporter.h"
#include "oxygen/sceneserver.h"
#include "oxygen/simulationserver.h"
#include "support/logcapture.h"
#include "tempdir.h"
#include "zeitgeist/fileserver.h"
#include "zeitgeist/scriptserver.h"

using namespace oxygen;
using korvanti_test::CoreFixture;
using korvanti_test::TempDir;

namespace {

// Reads "name value name value ..." into one-float predicates.
class WordParser : public BaseParser {
public:
    // Reads pairs until one does not fit and ignores the rest. "he2 1.5 beam 3" gives two
    // predicates, he2 with 1.5 and beam with 3. An empty input gives an empty list, not a null
    // pointer.
    boost::shared_ptr<PredicateList> Parse(const std::string& input) override {
        boost::shared_ptr<PredicateList> list(new PredicateList());
        std::istringstream in(input);
        std::string name;
        float value = 0.0f;
        while (in >> name >> value) {
            Predicate& p = list->AddPredicate();
            p.name = name;
            p.parameter.AddValue(value);
        }
        return list;
    }
    // Writes the first parameter of each predicate alone, read as text: A with 1.0f becomes "(A
    // 1)". A null list gives an empty text.
    std::string Generate(boost::shared_ptr<PredicateList> input) override {
        std::string out;
        if (!input) return out;
        for (const Predicate& p : *input) {
            std::string v;
            p.parameter.GetValue(p.parameter.begin(), v);
            out += "(" + p.name + " " + v + ")";
        }
        return out;
    }
};

// The predicate handed to the base says which effector the action belongs to; the speed is what
// that effector is to realise.
class SpeedAction : public ActionObject {
public:
    SpeedAction(const std::string& predicate, float speed)
        : ActionObject(predicate), speed(speed) {}
    float speed;
};

// Takes its node's predicate with one float; refuses negative speeds when realising.
class SpeedEffector : public Effector {
public:
    bool Realize(boost::shared_ptr<ActionObject> action) override {
        boost::shared_ptr<SpeedAction> a = boost::dynamic_pointer_cast<SpeedAction>(action);
        // The cast gives null for an action of another type and for a null pointer, so both are
        // refused here, before anything is recorded.
        if (!a || a->speed < 0.0f) return false;
        realized.push_back(a->speed);
        return true;
    }
    // Names the action after the effector's own predicate, not after the one passed in, so that it
    // leads back to this effector when it is realised. A parameter that cannot be read as a float
    // gives no action.
    boost::shared_ptr<ActionObject> GetActionObject(const Predicate& predicate) override {
        float speed = 0.0f;
        if (!predicate.parameter.GetValue(predicate.parameter.begin(), speed))
            return boost::shared_ptr<ActionObject>();
        return boost::shared_ptr<ActionObject>(new SpeedAction(GetPredicate(), speed));
    }
    // The speeds accepted so far, oldest first; refused ones leave no trace.
    std::vector<float> realized;
};

// Adds the predicate (<its name> <value>).
class ValuePerceptor : public Perceptor {
public:
    // Appends to the list and leaves what is in it alone, since the perceptors of one agent fill
    // the same list one after the other.
    bool Percept(boost::shared_ptr<PredicateList> predList) override {
        Predicate& p = predList->AddPredicate();
        p.name = GetPredicateName();
        p.parameter.AddValue(value);
        return true;
    }
    float value = 0.0f;
};

// Accepts files whose text starts with "scene"; records what it was given.
class TestImporter : public SceneImporter {
public:
    bool ImportScene(const std::string& path, boost::shared_ptr<BaseNode> root,
                     boost::shared_ptr<zeitgeist::ParameterList> params) override {
        std::string text;
        // The result need not be checked: a file that cannot be read leaves text empty, and the
        // comparison below then refuses it like any text with another beginning.
        GetFile()->ReadFile(path, text);
        if (text.compare(0, 5, "scene") != 0) return false;
        lastPath = path;
        lastRoot = root;
        // Leaves a mark in the caller's own list. An import that gets this far therefore needs a
        // list and not a null pointer.
        params->AddValue(std::string("seen"));
        return true;
    }
    // Scenes given as text are always refused; the tests here import from files.
    bool ParseScene(const char*, int, boost::shared_ptr<BaseNode>,
                    boost::shared_ptr<zeitgeist::ParameterList>) override {
        return false;
    }
    std::string lastPath;
    boost::shared_ptr<BaseNode> lastRoot;
};

// Counts its steps; asks to end the run at its quitAt-th step.
class StepCounter : public ControlAspect {
public:
    void Update(float deltaTime) override {
        ++steps;
        seconds += deltaTime;
        // Compared for equality, so the request is made in one step and not repeated in later
        // ones. The preset -1 is never met, since steps counts up from 0. The parent has to be the
        // control server by then, as the request goes to it.
        if (steps == quitAt)
            boost::dynamic_pointer_cast<GameControlServer>(GetParent())->RequestQuit();
    }
    int steps = 0;
    float seconds = 0.0f;
    int quitAt = -1;
};

// These three are made by class name, so they need class objects. The effectors and perceptors are
// made with new and installed as ready nodes, and need none.
DECLARE_CLASS(WordParser)
DECLARE_CLASS(TestImporter)
DECLARE_CLASS(StepCounter)

void CLASS(WordParser)::DefineClass() {
    AddBaseClass("oxygen/BaseParser");
}
void CLASS(TestImporter)::DefineClass() {
    AddBaseClass("oxygen/SceneImporter");
}
void CLASS(StepCounter)::DefineClass() {
    AddBaseClass("oxygen/ControlAspect");
}

class GameControlServerTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // Registers the framework's own classes with the core. This must happen before the
        // CreateNode calls below, which ask for two of them by name.
        Oxygen classes(mCore);
        mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(WordParser)), "/");
        mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(TestImporter)),
                                   "/");
        mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(StepCounter)),
                                   "/");
        // Scene names in the tests are then looked up in the temporary directory, where the tests
        // write their files.
        mCore->GetFileServer()->SetResourcePrefix(mDir.Path());
        mGcs = boost::dynamic_pointer_cast<GameControlServer>(
            mCore->CreateNode("oxygen/GameControlServer", "/sys/server/gamecontrol"));
        mScene = boost::dynamic_pointer_cast<SceneServer>(
            mCore->CreateNode("oxygen/SceneServer", "/sys/server/scene"));
        // A fatal failure in SetUp keeps the test body from running, so the tests may use both
        // pointers without checking them.
        ASSERT_TRUE(mGcs && mScene);
    }

    // An agent with effectors he1 (under a sub-node) and he2, and perceptors a and b.
    boost::shared_ptr<AgentAspect> MakeAgent(int id) {
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(mGcs->AgentConnect(id));
        boost::shared_ptr<AgentAspect> aspect = mGcs->GetAgentAspect(id);
        // Ends in a slash, so the names below can be appended directly.
        const std::string dir = aspect->GetFullPath();
        // The order of these installs matters: body is made first, on the way to he1, so a walk
        // depth first meets he1 and a before he2 and b.
        mCore->Install(boost::shared_ptr<zeitgeist::Leaf>(new SpeedEffector()), dir + "body/he1");
        mCore->Install(boost::shared_ptr<zeitgeist::Leaf>(new SpeedEffector()), dir + "he2");
        boost::shared_ptr<ValuePerceptor> a(new ValuePerceptor());
        a->SetPredicateName("A");
        a->value = 1.0f;
        boost::shared_ptr<ValuePerceptor> b(new ValuePerceptor());
        b->SetPredicateName("B");
        b->value = 2.0f;
        mCore->Install(a, dir + "body/a");
        mCore->Install(b, dir + "b");
        return aspect;
    }

    // Null if nothing is at the path or the node there is no SpeedEffector.
    boost::shared_ptr<SpeedEffector> EffectorAt(const std::string& path) {
        return boost::dynamic_pointer_cast<SpeedEffector>(mCore->Get(path));
    }

    TempDir mDir;
    boost::shared_ptr<GameControlServer> mGcs;
    boost::shared_ptr<SceneServer> mScene;
};

TEST_F(GameControlServerTest, AgentsGetTheirAspectUnderTheScene) {
    ExpectErrorLine("agent 3 is already connected");

    EXPECT_TRUE(mGcs->AgentConnect(3));
    boost::shared_ptr<AgentAspect> aspect = mGcs->GetAgentAspect(3);
    ASSERT_TRUE(aspect);
    // The id is part of the node's name, which is how the aspect can be found in the tree as well
    // as through the server.
    EXPECT_EQ(mCore->Get("/usr/scene/AgentAspect3"), aspect);
    EXPECT_EQ(aspect->GetClass()->GetRegistryName(), "oxygen/AgentAspect");
    EXPECT_FALSE(mGcs->AgentConnect(3));
    EXPECT_FALSE(mGcs->GetAgentAspect(4));

    EXPECT_TRUE(mGcs->AgentDisappear(3));
    EXPECT_FALSE(mGcs->GetAgentAspect(3));
    // The aspect is gone from both places, the server's own record and the tree. Letting the same
    // agent go a second time then fails.
    EXPECT_FALSE(mCore->Get("/usr/scene/AgentAspect3"));
    EXPECT_FALSE(mGcs->AgentDisappear(3));
}

TEST_F(GameControlServerTest, AgentsAreCountedAndListedById) {
    EXPECT_EQ(mGcs->GetAgentCount(), 0);
    // Connected in falling order, so that a list in order of arrival would differ from the
    // expected one, 2 before 7.
    mGcs->AgentConnect(7);
    mGcs->AgentConnect(2);
    EXPECT_EQ(mGcs->GetAgentCount(), 2);
    std::list<boost::shared_ptr<AgentAspect> > aspects;
    mGcs->GetAgentAspects(aspects);
    ASSERT_EQ(aspects.size(), 2u);
    EXPECT_EQ(aspects.front(), mGcs->GetAgentAspect(2));
    EXPECT_EQ(aspects.back(), mGcs->GetAgentAspect(7));
}

TEST_F(GameControlServerTest, AControlAspectIsNamedAfterItsClassHoweverThePathToItReads) {
    // Only direct children are stepped: an aspect named "StepCounter/." would never run.
    ASSERT_TRUE(mGcs->InitControlAspect("StepCounter/."));
    boost::shared_ptr<StepCounter> counter =
        boost::dynamic_pointer_cast<StepCounter>(mCore->Get("/sys/server/gamecontrol/StepCounter"));
    ASSERT_TRUE(counter);
    mGcs->Update(0.02f);
    EXPECT_EQ(counter->steps, 1);
}

TEST_F(GameControlServerTest, ControlAspectsRunInEveryPhysicsStepAndMayEndTheRun) {
    ExpectErrorLine("cannot create control aspect 'oxygen/SceneServer'");
    boost::shared_ptr<SimulationServer> sim = boost::dynamic_pointer_cast<SimulationServer>(
        mCore->CreateNode("oxygen/SimulationServer", "/sys/server/simulation"));
    ASSERT_TRUE(mCore->GetScriptServer()->Eval(
        "get('/sys/server/gamecontrol').initControlAspect('StepCounter')"));
    // The class is known and objects of it can be made, but they are no control aspects, and that
    // is enough to refuse it.
    EXPECT_FALSE(mGcs->InitControlAspect("oxygen/SceneServer"));
    boost::shared_ptr<StepCounter> counter =
        boost::dynamic_pointer_cast<StepCounter>(mCore->Get("/sys/server/gamecontrol/StepCounter"));
    ASSERT_TRUE(counter);

    counter->quitAt = 3;
    sim->Run(0, nullptr);
    // No physics step in the first cycle; the quit request ends the run after its cycle.
    EXPECT_EQ(sim->GetCycle(), 4);
    EXPECT_EQ(counter->steps, 3);
    // Three steps of 0.02 seconds each.
    EXPECT_FLOAT_EQ(counter->seconds, 0.06f);
}

TEST_F(GameControlServerTest, AQuitRequestNeedsASimulationServer) {
    // The fixture creates no simulation server, so there is nothing the request could be passed on
    // to.
    EXPECT_FALSE(mGcs->RequestQuit());
}

TEST_F(GameControlServerTest, TheParserIsChosenByClassName) {
    ExpectErrorLine("unknown class 'NoParser'");
    ExpectErrorLine("cannot create parser 'NoParser'");
    ExpectErrorLine("cannot create parser 'oxygen/SceneServer'");

    EXPECT_FALSE(mGcs->GetParser());
    // The answer of initParser is kept in a script variable, from which it is read back below as a
    // bool.
    EXPECT_TRUE(mCore->GetScriptServer()->Eval(
        "setVar('Test.Parser', get('/sys/server/gamecontrol').initParser('WordParser'))"));
    bool ok = false;
    EXPECT_TRUE(mCore->GetScriptServer()->GetVariable("Test.Parser", ok));
    EXPECT_TRUE(ok);
    boost::shared_ptr<BaseParser> parser = mGcs->GetParser();
    EXPECT_TRUE(boost::dynamic_pointer_cast<WordParser>(parser));

    // A failed choice keeps the parser.
    EXPECT_FALSE(mGcs->InitParser("NoParser"));
    EXPECT_FALSE(mGcs->InitParser("oxygen/SceneServer"));
    EXPECT_EQ(mGcs->GetParser(), parser);
}

TEST_F(GameControlServerTest, CommandsBecomeActionsOfTheEffectorsThatTakeThem) {
    ASSERT_TRUE(mGcs->InitParser("WordParser"));
    boost::shared_ptr<AgentAspect> aspect = MakeAgent(1);

    // Four commands, three actions: he2 once and he1 twice. No effector takes "beam", so that
    // command is dropped without an error.
    boost::shared_ptr<ActionObject::TList> actions = mGcs->Parse(1, "he2 1.5 beam 3 he1 -2 he1 4");
    ASSERT_EQ(actions->size(), 3u);
    EXPECT_EQ(actions->front()->GetPredicate(), "he2");

    ExpectErrorLine("(AgentAspect) ERROR: effector 'he1' failed to realize its action");
    // The action with -2 fails, is logged and makes the whole result false, but it does not stop
    // the rest: he1 still realises the 4 that follows.
    EXPECT_FALSE(aspect->RealizeActions(actions));
    EXPECT_EQ(EffectorAt("/usr/scene/AgentAspect1/he2")->realized, std::vector<float>{1.5f});
    EXPECT_EQ(EffectorAt("/usr/scene/AgentAspect1/body/he1")->realized, std::vector<float>{4.0f});
}

TEST_F(GameControlServerTest, ParsingWithoutAgentOrParserGivesNoActions) {
    ExpectErrorLine("(GameControlServer) ERROR: no parser");
    ExpectErrorLine("(GameControlServer) ERROR: no agent 9");
    // Agent 1 exists, so the first call below fails for want of a parser and nothing else. Once a
    // parser is there, the second fails because of the unknown agent 9. Both give an empty list
    // and not a null pointer.
    MakeAgent(1);

    EXPECT_TRUE(mGcs->Parse(1, "he1 1")->empty());
    ASSERT_TRUE(mGcs->InitParser("WordParser"));
    EXPECT_TRUE(mGcs->Parse(9, "he1 1")->empty());
}

TEST_F(GameControlServerTest, PerceptorsAddTheirPredicatesDepthFirst) {
    ASSERT_TRUE(mGcs->InitParser("WordParser"));
    boost::shared_ptr<AgentAspect> aspect = MakeAgent(1);
    boost::shared_ptr<PredicateList> first = aspect->QueryPerceptors();
    // A second query must start with a list of its own. Were the first one filled further, it
    // would hold four predicates instead of two.
    boost::shared_ptr<PredicateList> second = aspect->QueryPerceptors();

    EXPECT_EQ(mGcs->GetParser()->Generate(first), "(A 1)(B 2)");
    EXPECT_NE(first, second);
    EXPECT_EQ(second->GetSize(), 2u);
}

// Commands and perceptions walk lists the aspect keeps between cycles: effectors and
// perceptors added to or taken from the robot in between must count from the next cycle on, and
// what was taken away must not be held on to.
TEST_F(GameControlServerTest, EffectorsAndPerceptorsFollowTheRobotBetweenCycles) {
    ASSERT_TRUE(mGcs->InitParser("WordParser"));
    boost::shared_ptr<AgentAspect> aspect = MakeAgent(1);
    boost::shared_ptr<BaseParser> parser = mGcs->GetParser();
    // No effector takes he3 yet, so he1 alone gives an action. This first round also makes the
    // aspect build the lists that the changes below must reach.
    EXPECT_EQ(mGcs->Parse(1, "he1 1 he3 2")->size(), 1u);
    EXPECT_EQ(parser->Generate(aspect->QueryPerceptors()), "(A 1)(B 2)");

    const std::string dir = aspect->GetFullPath();
    mCore->Install(boost::shared_ptr<zeitgeist::Leaf>(new SpeedEffector()), dir + "body/arm/he3");
    boost::shared_ptr<ValuePerceptor> c(new ValuePerceptor());
    c->SetPredicateName("C");
    c->value = 3.0f;
    // Becomes the last child of body, so C comes after A but before B, which lies outside body.
    mCore->Install(c, dir + "body/c");
    EXPECT_TRUE(aspect->RealizeActions(mGcs->Parse(1, "he1 1 he3 2")));
    EXPECT_EQ(EffectorAt(dir + "body/arm/he3")->realized, std::vector<float>{2.0f});
    EXPECT_EQ(parser->Generate(aspect->QueryPerceptors()), "(A 1)(C 3)(B 2)");

    // Weak pointers, so that the test holds neither node: if they have not expired at the end,
    // something else has kept them.
    boost::weak_ptr<zeitgeist::Leaf> he1 = mCore->Get(dir + "body/he1");
    boost::weak_ptr<zeitgeist::Leaf> a = mCore->Get(dir + "body/a");
    mCore->Get(dir + "body/he1")->Unlink();
    mCore->Get(dir + "body/a")->Unlink();
    boost::shared_ptr<ActionObject::TList> actions = mGcs->Parse(1, "he1 1 he3 4");
    ASSERT_EQ(actions->size(), 1u);
    EXPECT_EQ(actions->front()->GetPredicate(), "he3");
    EXPECT_EQ(parser->Generate(aspect->QueryPerceptors()), "(C 3)(B 2)");
    EXPECT_TRUE(he1.expired());
    EXPECT_TRUE(a.expired());

    // An effector put back (under another node) takes commands again.
    boost::shared_ptr<SpeedEffector> again(new SpeedEffector());
    // Placed directly below the aspect this time and not in body, and it is a new object: the name
    // is what matters, not the place or the earlier node.
    mCore->Install(again, dir + "he1");
    EXPECT_TRUE(aspect->RealizeActions(mGcs->Parse(1, "he1 5")));
    EXPECT_EQ(again->realized, std::vector<float>{5.0f});
}

// A command goes to the first effector, depth first, that takes its predicate at that moment:
// a renamed effector takes its new name from the next command on, and a later one of the old
// name takes over.
TEST_F(GameControlServerTest, ACommandGoesToTheFirstEffectorTakingItsPredicateNow) {
    ASSERT_TRUE(mGcs->InitParser("WordParser"));
    boost::shared_ptr<AgentAspect> aspect = MakeAgent(1);
    const std::string dir = aspect->GetFullPath();
    boost::shared_ptr<SpeedEffector> second(new SpeedEffector());
    // arm is added after body, so this effector is the later of the two named he1 and gets nothing
    // as long as the first keeps that name.
    mCore->Install(second, dir + "arm/he1");
    boost::shared_ptr<SpeedEffector> first = EffectorAt(dir + "body/he1");

    EXPECT_TRUE(aspect->RealizeActions(mGcs->Parse(1, "he1 7")));
    first->SetName("hx");
    // Both commands find a taker: he1 now means the second effector, hx the renamed first.
    EXPECT_TRUE(aspect->RealizeActions(mGcs->Parse(1, "he1 8 hx 9")));
    // An action made for a predicate no effector takes any more has nowhere to go.
    boost::shared_ptr<ActionObject::TList> stale(new ActionObject::TList());
    stale->push_back(boost::shared_ptr<ActionObject>(new SpeedAction("hx", 1)));
    // Renamed after the action was made for "hx", so at the time it is realised no effector
    // answers to that name.
    first->SetName("hy");
    EXPECT_FALSE(aspect->RealizeActions(stale));

    // The 7 came while it was called he1, the 9 while it was called hx; the 8 in between went to
    // the other one.
    EXPECT_EQ(first->realized, (std::vector<float>{7.0f, 9.0f}));
    EXPECT_EQ(second->realized, std::vector<float>{8.0f});
}

// The same for the rules of the game: a control aspect made while the simulation runs takes
// part from the next step on.
TEST_F(GameControlServerTest, AControlAspectMadeBetweenStepsRunsFromTheNextStep) {
    ASSERT_TRUE(mGcs->InitControlAspect("StepCounter"));
    mGcs->Update(0.02f);
    // Put into the tree directly and not through InitControlAspect, so the server has to notice it
    // from the change of its children.
    mCore->Install(boost::shared_ptr<zeitgeist::Leaf>(new StepCounter()),
                   "/sys/server/gamecontrol/late");
    mGcs->Update(0.02f);
    auto first =
        boost::dynamic_pointer_cast<StepCounter>(mCore->Get("/sys/server/gamecontrol/StepCounter"));
    auto late =
        boost::dynamic_pointer_cast<StepCounter>(mCore->Get("/sys/server/gamecontrol/late"));
    ASSERT_TRUE(first && late);
    EXPECT_EQ(first->steps, 2);
    EXPECT_EQ(late->steps, 1);

    // The test's pointer keeps the object alive, so its count can still be read: it stays at 2
    // because the aspect is no longer stepped.
    first->Unlink();
    mGcs->Update(0.02f);
    EXPECT_EQ(first->steps, 2);
    EXPECT_EQ(late->steps, 2);
}

TEST_F(GameControlServerTest, WithoutImporterASceneImportFailsAndIsLogged) {
    ExpectErrorLine("(SceneServer) ERROR: no scene importer could read 'robot.rsg'");
    mDir.Write("robot.rsg", "scene\n");
    boost::shared_ptr<AgentAspect> aspect = MakeAgent(1);

    // The file exists and can be found; what is missing is an importer to read it, and the logged
    // line says so.
    EXPECT_FALSE(aspect->ImportScene("robot.rsg", boost::make_shared<zeitgeist::ParameterList>()));
}

TEST_F(GameControlServerTest, TheFirstImporterThatReadsTheSceneWins) {
    // Two different failures: the first file does not exist, the second is found but no importer
    // accepts it.
    ExpectErrorLine("cannot find scene 'missing.rsg'");
    ExpectErrorLine("no scene importer could read 'other.rsg'");
    const std::string path = mDir.Write("rsg/robot.rsg", "scene\n");
    mDir.Write("other.rsg", "something else\n");
    ASSERT_TRUE(mCore->GetScriptServer()->Eval(
        "get('/sys/server/scene').initSceneImporter('TestImporter')"));
    boost::shared_ptr<TestImporter> importer =
        boost::dynamic_pointer_cast<TestImporter>(mCore->Get("/sys/server/scene/TestImporter"));
    ASSERT_TRUE(importer);
    boost::shared_ptr<AgentAspect> aspect = MakeAgent(1);
    boost::shared_ptr<zeitgeist::ParameterList> params(new zeitgeist::ParameterList());
    EXPECT_FALSE(importer->GetSceneDic());

    EXPECT_TRUE(aspect->ImportScene("rsg/robot.rsg", params));
    // The importer is given the full path of the file that was found, not the name passed to
    // ImportScene.
    EXPECT_EQ(importer->lastPath, path);
    EXPECT_EQ(importer->lastRoot, aspect);
    EXPECT_EQ(params->GetSize(), 1u);  // the caller's list itself reaches the importer
    // the process-wide scene dictionary reaches every importer before its import
    EXPECT_EQ(importer->GetSceneDic(), &SceneDict::GetInstance());

    // This one does reach the importer, which refuses it because the text does not start with
    // "scene".
    EXPECT_FALSE(aspect->ImportScene("other.rsg", params));
    EXPECT_FALSE(aspect->ImportScene("missing.rsg", params));
}

TEST_F(GameControlServerTest, AnImporterIsNamedAfterItsClassHoweverThePathToItReads) {
    // A node's name is one element of a path: "TestImporter/." must not become one.
    ASSERT_TRUE(mCore->GetScriptServer()->Eval(
        "get('/sys/server/scene').initSceneImporter('TestImporter/.')"));
    auto scene = boost::dynamic_pointer_cast<zeitgeist::Node>(mCore->Get("/sys/server/scene"));
    ASSERT_TRUE(scene);
    // Exactly one child, so the trailing "/." has not led to a further node beside or below the
    // importer's place.
    ASSERT_EQ(scene->GetNumberOfChildren(), 1u);
    EXPECT_EQ((*scene->begin())->GetName(), "TestImporter");
    EXPECT_TRUE(
        boost::dynamic_pointer_cast<TestImporter>(mCore->Get("/sys/server/scene/TestImporter")));
}

TEST_F(GameControlServerTest, ScenesAreImportedOnlyBelowSceneNodes) {
    ExpectErrorLine(
        "(SceneServer) ERROR: cannot import 'rsg/robot.rsg' below a node that is no "
        "scene node");
    mDir.Write("rsg/robot.rsg", "scene\n");
    ASSERT_TRUE(mScene->InitSceneImporter("TestImporter"));
    // /sys/dir is a plain directory. The null list does no harm, since the call is refused before
    // the importer, which would write to it, is asked.
    EXPECT_FALSE(mScene->ImportScene("rsg/robot.rsg", mCore->GetOrCreateDir("/sys/dir"),
                                     boost::shared_ptr<zeitgeist::ParameterList>()));
    // One line and no more: with the node refused, there is no second complaint about importers.
    EXPECT_EQ(mErrors->Lines().size(), 1u);
}

TEST_F(GameControlServerTest, AnAspectWithoutSceneServerCannotImport) {
    ExpectErrorLine("(AgentAspect) ERROR: no scene server to import 'robot.rsg'");
    boost::shared_ptr<AgentAspect> aspect = MakeAgent(1);
    // Taken away after the agent has connected, so that the import is the first thing to miss it.
    mScene->Unlink();
    EXPECT_FALSE(aspect->ImportScene("robot.rsg", boost::make_shared<zeitgeist::ParameterList>()));
}

TEST_F(GameControlServerTest, FrameworkClassesAreRegisteredUnderOxygen) {
    for (const char* name : {"SceneServer", "SceneImporter", "SimulationServer", "SimControlNode",
                             "AgentAspect", "Effector", "Perceptor", "MonitorServer", "MonitorItem",
                             "BaseParser", "GameControlServer", "ControlAspect", "ActionObject"}) {
        EXPECT_TRUE(mCore->GetClass(std::string("oxygen/") + name)) << name;
    }
    // Abstract bases create nothing.
    EXPECT_FALSE(mCore->New("oxygen/Effector"));
    // These names were found as registered classes in the loop above, so a null pointer here means
    // that the class makes no objects, not that it is unknown.
    EXPECT_FALSE(mCore->New("oxygen/Perceptor"));
    EXPECT_FALSE(mCore->New("oxygen/MonitorItem"));
    // Leaf is found through the declared bases, so the framework's classes join up with those of
    // zeitgeist.
    EXPECT_TRUE(mCore->GetClass("oxygen/SimControlNode")->SupportsClass("zeitgeist/Leaf"));
}

}  // namespace
