// Scene and template loads as the game uses them: by name and by build index, across
// frames, with persistent objects, templates from resources/ and lists read past their end.
#include <gtest/gtest.h>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/scene/scene_file.h"
#include "probe_type.h"

namespace mobtown {

// Records its lifecycle messages, tagged with its object's name.
class SceneProbe : public Script {
    MOBTOWN_COMPONENT(SceneProbe, Script)
  public:
    // Points at the running test's journal and is null outside a test. It is static because a
    // scene load creates the probes, so a test could not hand one its journal before Awake.
    static std::vector<std::string>* journal;
    // A list of the run that no scene fills.
    struct Run {
        List<int> Bonus;
        // This list hangs on no object, so it needs a label of its own: a read past its end is
        // then logged as "SceneProbe.Bonus[3]", where an object's list gives the object's path.
        Run() { Codec<List<int>>::Label(Bonus, "SceneProbe.Bonus"); }
    };
    ObjRef target;
    List<ObjRef> levels;
    List<ObjRef> stops;  // no scene sets it

    void Note(const std::string& what) {
        // With no journal the message is dropped, which covers probes that go down with the engine
        // after TearDown has cleared the pointer.
        if (journal) journal->push_back(gameObject()->name() + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // The operation comes in by value, so the coroutine frame holds its own share of it while the
    // routine waits. The lookup after the await shows whether the new scene's objects exist at the
    // moment of resuming.
    Routine AwaitLoad(std::shared_ptr<AsyncOperation> op) {
        co_await Until(op);
        Engine& engine = Engine::Current();
        Note("resumed in frame " + std::to_string(engine.frameCount()) +
             (engine.FindPath("/Managers/GameManager") ? " with" : " without") + " the new scene");
    }
};
std::vector<std::string>* SceneProbe::journal = nullptr;
MOBTOWN_PROBE_TYPE(SceneProbe)
void SceneProbe::Describe(Describer<SceneProbe>& d) {
    MOBTOWN_FIELD(d, target);
    MOBTOWN_FIELD(d, levels);
    MOBTOWN_FIELD(d, stops);
    // Bonus lives in the run's state and not in a probe, so it is declared with a function that
    // finds it through the engine.
    d.RunField("Bonus", [](Engine& e) -> List<int>& { return e.state<Run>().Bonus; });
}

using Journal = std::vector<std::string>;
constexpr float kFrame = 1.0f / 60;

class SceneLoadTest : public ::testing::Test {
  protected:
    // Declared before the engine, which is given its address. Members are destroyed in reverse
    // order, so the run state and the journal both outlive the engine.
    RunState run;
    void SetUp() override {
        SceneProbe::journal = &journal;
        run.log.Clear();
        ASSERT_TRUE(engine.LoadSceneNow(0)) << engine.fatalError();
        journal.clear();
    }
    void TearDown() override { SceneProbe::journal = nullptr; }
    // Hands over the messages so far and leaves the journal empty, so the next comparison sees
    // just what came after.
    Journal Take() { return std::exchange(journal, {}); }
    SceneProbe* Probe(const std::string& path) {
        GameObject* object = engine.FindPath(path);
        return object ? object->GetComponent<SceneProbe>() : nullptr;
    }
    // Requests Town and finishes the load with one Step, then discards its messages, so a later
    // Take holds what the test itself causes.
    void LoadTown() {
        auto op = engine.LoadScene("Town");
        engine.Step(kFrame);
        ASSERT_TRUE(op->isDone);
        ASSERT_EQ(op->error, "");
        Take();
    }
    std::vector<std::string> ErrorLines() {
        std::vector<std::string> out;
        for (const LogLine& line : run.log.Lines())
            if (line.error) out.push_back(line.text);
        return out;
    }

    Journal journal;
    Engine engine{EngineSettings{std::string(MOBTOWN_ROOT) + "/tests/fixtures/loader", &run}};
};

TEST_F(SceneLoadTest, ALoadByNameReplacesTheSceneAndPersistentObjectsSurviveIt) {
    GameObject* keeper = engine.FindPath("/Keeper");
    ASSERT_TRUE(keeper);
    // Without this call Keeper goes down with the boot scene, as the journal in the next test
    // shows.
    engine.DontDestroyOnLoad(keeper);
    SceneProbe* keeperProbe = keeper->GetComponent<SceneProbe>();
    ASSERT_EQ(keeperProbe->target.get(), engine.FindPath("/Old"))
        << "the keeper points into the boot scene";
    // Taken while the probe is alive: a Ref turns false once its object is gone, and the check
    // after the load relies on that.
    Ref<SceneProbe> old = Probe("/Old");

    // The call files a request and the next Step carries it out, so the checks before that Step
    // still see Boot.
    auto op = engine.LoadScene("Town");
    EXPECT_FALSE(op->isDone) << "a load by name finishes in a later frame";
    EXPECT_EQ(engine.activeScene().name, "Boot");
    engine.Step(kFrame);

    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(op->error, "");
    EXPECT_EQ(engine.activeScene().name, "Town");
    EXPECT_EQ(engine.activeScene().buildIndex, 1);
    EXPECT_EQ(engine.FindPath("/Keeper"), keeper);
    EXPECT_TRUE(keeper->persistent());
    EXPECT_FALSE(keeperProbe->target) << "its reference into the old scene expired";
    EXPECT_FALSE(old);
    EXPECT_EQ(engine.FindPath("/Old"), nullptr);
    EXPECT_EQ(Probe("/Spawner")->target.get(), engine.FindPath("/Managers/GameManager"))
        << "references of the new scene point into it";
}

TEST_F(SceneLoadTest, EveryNewObjectGetsAwakeAndOnEnableBeforeAnyStart) {
    // Keeper is not marked persistent here, so it is destroyed along with Old. The expected order
    // has three parts: OnDisable and OnDestroy of the old scene, Awake and OnEnable object by
    // object, then the Starts.
    engine.LoadScene("Town");
    engine.Step(kFrame);
    // Level1's script is disabled (Awake only), Level2 is inactive (nothing yet).
    EXPECT_EQ(Take(),
              (Journal{"Keeper.OnDisable", "Keeper.OnDestroy", "Old.OnDisable", "Old.OnDestroy",
                       "GameManager.Awake", "GameManager.OnEnable", "Level1.Awake", "Spawner.Awake",
                       "Spawner.OnEnable", "GameManager.Start", "Spawner.Start"}));
}

TEST_F(SceneLoadTest, TheActiveSceneReloadsByItsBuildIndex) {
    LoadTown();
    Ref<SceneProbe> before = Probe("/Managers/GameManager");
    // Town has build index 1 and is active, so this asks for the scene already there. It is built
    // anew and not kept: the earlier Ref expires although a probe stands at the same path again.
    auto op = SceneManager::LoadSceneAsync(SceneManager::ActiveBuildIndex());
    engine.Step(kFrame);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(op->error, "");
    EXPECT_EQ(engine.activeScene().name, "Town");
    EXPECT_FALSE(before) << "the scene's objects were replaced";
    ASSERT_TRUE(Probe("/Managers/GameManager"));
    // Level1 gets OnDestroy with no OnDisable before it, because its disabled script had no
    // OnEnable.
    EXPECT_EQ(Take(), (Journal{"GameManager.OnDisable", "GameManager.OnDestroy", "Level1.OnDestroy",
                               "Spawner.OnDisable", "Spawner.OnDestroy", "GameManager.Awake",
                               "GameManager.OnEnable", "Level1.Awake", "Spawner.Awake",
                               "Spawner.OnEnable", "GameManager.Start", "Spawner.Start"}));
}

TEST_F(SceneLoadTest, ARoutineAwaitingALoadResumesInTheFrameItFinishes) {
    GameObject* keeper = engine.FindPath("/Keeper");
    engine.DontDestroyOnLoad(keeper);
    // This Step is frame 1 and takes up whatever Keeper still has to record. The Step after the
    // request is therefore frame 2, the number in the expected message.
    engine.Step(kFrame);
    Take();
    SceneProbe* probe = keeper->GetComponent<SceneProbe>();
    auto op = SceneManager::LoadSceneAsync("Town");
    probe->StartRoutine("AwaitLoad", probe->AwaitLoad(op));
    EXPECT_EQ(Take(), Journal{}) << "the routine waits";
    engine.Step(kFrame);
    ASSERT_TRUE(op->isDone);
    ASSERT_FALSE(journal.empty());
    // The routine's line is the last one: Town's own Awake, OnEnable and Start messages from the
    // same Step come before it.
    EXPECT_EQ(journal.back(), "Keeper.resumed in frame 2 with the new scene");
}

TEST_F(SceneLoadTest, ASceneWithErrorsDoesNotReplaceTheCurrentOne) {
    LoadTown();
    Ref<SceneProbe> manager = Probe("/Managers/GameManager");
    // One list entry that names a missing object is enough to refuse the whole scene. The
    // operation still ends as done, and the same text goes to it, to the engine's fatal error and
    // to the log.
    auto op = engine.LoadScene("Broken");
    engine.Step(kFrame);
    const std::string expected =
        "scenes/broken.json: /Managers/GameManager:SceneProbe.levels[3]: no object at "
        "\"/World/Level4\"";
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(op->error, expected);
    EXPECT_EQ(engine.fatalError(), expected);
    EXPECT_TRUE(run.log.Contains(expected));
    EXPECT_EQ(engine.activeScene().name, "Town");
    EXPECT_TRUE(manager) << "the current scene's objects live on";
    EXPECT_EQ(Take(), Journal{}) << "and got no message";
    EXPECT_FALSE(engine.LoadSceneNow(2));
    EXPECT_EQ(engine.activeScene().name, "Town");
}

TEST_F(SceneLoadTest, ATemplateLoadsInALaterFrameAndEachInstanceReferencesItsOwnObjects) {
    auto op = Resources::LoadAsync("Prefabs/Environment");
    EXPECT_FALSE(op->isDone);
    engine.Step(kFrame);
    ASSERT_TRUE(op->isDone);
    ASSERT_TRUE(op->blueprint) << op->error;
    Take();

    // Both copies come from one blueprint, yet each must point at its own Lamp. A target resolved
    // once and shared would fail the loop for one of them.
    GameObject* first = engine.Instantiate(*op->blueprint);
    GameObject* second = engine.Instantiate(*op->blueprint);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    for (GameObject* copy : {first, second}) {
        EXPECT_EQ(copy->name(), "Environment");
        EXPECT_TRUE(copy->activeInHierarchy());
        EXPECT_EQ(copy->position(), (Vec3{10, 0, -5})) << "at the template's own pose";
        GameObject* lamp = copy->FindChild("Lamp");
        ASSERT_TRUE(lamp);
        EXPECT_EQ(copy->GetComponent<SceneProbe>()->target.get(), lamp);
    }
    // Instantiate sends Awake and OnEnable at once; no Step has run since, so there is no Start.
    EXPECT_EQ(Take(), (Journal{"Environment.Awake", "Environment.OnEnable", "Environment.Awake",
                               "Environment.OnEnable"}));

    auto again = Resources::LoadAsync("Prefabs/Environment");
    EXPECT_FALSE(again->isDone) << "a template already read still finishes in a later frame";
    engine.Step(kFrame);
    EXPECT_EQ(again->blueprint, op->blueprint);
}

TEST_F(SceneLoadTest, ATemplateThatCannotLoadFailsItsRequestAndTheRunGoesOn) {
    LoadTown();  // has /Managers/GameManager, which a template cannot reach
    struct Case {
        std::string path;
        std::string error;
    } cases[] = {
        {"Prefabs/Leaky",
         "resources/Prefabs/Leaky.json: /Leaky:SceneProbe.target: no object at "
         "\"/Managers/GameManager\""},
        {"Prefabs/Missing", "resources/Prefabs/Missing.json: file: cannot be read"},
        {"../scenes/boot", "resources/../scenes/boot.json: file: the path leaves resources/"},
        {"Prefabs/../../scenes/boot",
         "resources/Prefabs/../../scenes/boot.json: file: the path leaves resources/"},
        {"/etc/hostname", "resources//etc/hostname.json: file: the path leaves resources/"},
        {"", "resources/.json: file: the path leaves resources/"},
        {"Prefabs//Environment",
         "resources/Prefabs//Environment.json: file: the path leaves resources/"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a line from an earlier one cannot satisfy Contains. The
        // file in a message is "resources/", the path and ".json", which is how an empty path
        // becomes "resources/.json".
        run.log.Clear();
        auto op = engine.LoadTemplate(c.path);
        engine.Step(kFrame);
        EXPECT_TRUE(op->isDone) << c.path;
        EXPECT_FALSE(op->blueprint) << c.path;
        EXPECT_EQ(op->error, c.error);
        EXPECT_TRUE(run.log.Contains(c.error)) << c.path;
    }
    // A failed template is an error of its own request: unlike a broken scene, it sets no fatal
    // error.
    EXPECT_EQ(engine.fatalError(), "");
    EXPECT_EQ(engine.activeScene().name, "Town");
    EXPECT_TRUE(Probe("/Managers/GameManager"));
}

TEST_F(SceneLoadTest, AListReadOutsideItsEntriesIsEmptyAndLogsTheFieldAndIndex) {
    LoadTown();
    SceneProbe* manager = Probe("/Managers/GameManager");
    ASSERT_TRUE(manager);
    // levels holds two entries, so index 1 is the last good one, and the reads of 2 and -1 fall
    // just outside either end.
    EXPECT_EQ(manager->levels[1].get(), engine.FindPath("/World/Level2"));
    run.log.Clear();
    EXPECT_EQ(manager->levels[2].get(), nullptr);
    EXPECT_EQ(manager->levels[-1].get(), nullptr);
    EXPECT_EQ(manager->stops[0].get(), nullptr);
    EXPECT_EQ(engine.state<SceneProbe::Run>().Bonus[3], 0);
    EXPECT_EQ(ErrorLines(),
              (std::vector<std::string>{
                  "/Managers/GameManager:SceneProbe.levels[2]: index outside the list of 2",
                  "/Managers/GameManager:SceneProbe.levels[-1]: index outside the list of 2",
                  "/Managers/GameManager:SceneProbe.stops[0]: index outside the list of 0",
                  "SceneProbe.Bonus[3]: index outside the list of 0",
              }));
}

}  // namespace mobtown
