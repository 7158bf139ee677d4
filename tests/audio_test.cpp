// Sources that play for as long as their clip lasts, in unscaled time, follow their
// object's activity, and the master volume of the listener.
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/engine.h"
#include "platform/scene/scene_file.h"

namespace mobtown {
namespace {

class AudioTest : public ::testing::Test {
  protected:
    // Returns the parse errors if there is no blueprint, and otherwise the build errors. An empty
    // list means the scene is now in `engine`.
    std::vector<std::string> Load(const std::string& objects) {
        ParseResult parsed = ParseText(R"({"scene": "Audio", "objects": )" + objects + "}",
                                       "audio.json", FileKind::Scene);
        if (!parsed.blueprint) return parsed.errors;
        return engine.Build(*parsed.blueprint, nullptr, true);
    }
    // A source with a half-second clip that does not play by itself.
    AudioSource* Source() {
        // The source is added without a clip and its play-on-awake flag is cleared before a clip
        // is set, so nothing sounds until a test calls Play.
        GameObject* object = engine.CreateObject("Music");
        auto* source = object->AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->clip = AudioClip{"Tick", 0.5f};
        return source;
    }
    // At the default step, five frames last as long as the half-second clip from Source.
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }
    // Reads a field by name through the type's table, as code outside the class would. The reader
    // expects the base component, hence the cast.
    static Value Read(AudioSource* source, const char* field) {
        return AudioSource::StaticType().FindField(field)->read(static_cast<Component*>(source));
    }

    // The scenes and clips here come from text and plain values, so the engine needs no real
    // folder.
    Engine engine{EngineSettings{"/nonexistent"}};
};

struct LengthCase {
    const char* what;
    bool loop;
    float timeScale;
    int frames;  // of 0.1 s after Play
    bool playing;
};

TEST_F(AudioTest, ClipPlaysForItsLengthInUnscaledTime) {
    // Five frames are 0.5 s, the clip's length, whatever the time scale. At scale 4, four frames
    // are 1.6 s of scaled time but only 0.4 s unscaled, so the clip still plays.
    const LengthCase cases[] = {
        {"just before its end", false, 1, 4, true},
        {"at its end", false, 1, 5, false},
        {"with time stopped, still at its end", false, 0, 5, false},
        {"with time sped up, still before its end", false, 4, 4, true},
        {"looping, long after", true, 1, 50, true},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.what);
        Engine fresh{EngineSettings{"/nonexistent"}};
        fresh.timeScale = c.timeScale;
        auto* source = fresh.CreateObject("S")->AddComponent<AudioSource>();
        source->clip = AudioClip{"Tick", 0.5f};
        source->loop = c.loop;
        fresh.Step(0.1f);
        // Play begins the clip from its start even if it is already sounding, so the frames are
        // counted from here.
        source->Play();
        for (int i = 0; i < c.frames; ++i) fresh.Step(0.1f);
        EXPECT_EQ(source->isPlaying(), c.playing);
    }
}

TEST_F(AudioTest, PlayStartsTheClipAgainFromItsStart) {
    AudioSource* source = Source();
    source->Play();
    Frames(3);
    source->Play();
    Frames(4);
    EXPECT_TRUE(source->isPlaying());  // 0.7 s after the first start
    // The fifth frame after the second start brings it to 0.5 s, the full length of the clip.
    Frames(1);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, SourcesThatCannotPlayStaySilent) {
    AudioSource* source = Source();
    // A disabled source ignores both calls, the one-shot included.
    source->SetEnabled(false);
    source->Play();
    source->PlayOneShot(AudioClip{"Shot", 1});
    EXPECT_FALSE(source->isPlaying());
    // Enabled again, so that the empty clip is the only reason left for the silence.
    source->SetEnabled(true);
    source->clip = AudioClip{};
    source->Play();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, OneShotPlaysOverTheClipAndLeavesItAlone) {
    AudioSource* source = Source();
    // The source's own clip is not playing here, so isPlaying must be counting the one-shot. It
    // lasts 1 s: still on after nine frames, over after the tenth.
    source->PlayOneShot(AudioClip{"Shot", 1.0f});
    EXPECT_EQ(source->clip.name, "Tick");
    Frames(9);
    EXPECT_TRUE(source->isPlaying());
    Frames(1);
    EXPECT_FALSE(source->isPlaying());
    source->PlayOneShot(AudioClip{"Shot", 1.0f});
    // Stop ends one-shots as well as the clip.
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, SourceFollowsItsObjectOnAndOff) {
    // Music objects are switched on and off: a source set to play on awake starts again
    // from the top each time its object comes back.
    ASSERT_EQ(Load(R"([{"name": "Bgmusic", "components": [{"type": "AudioSource", "loop": false,
                          "clip": {"name": "Drive", "length": 2}}]},
                        {"name": "Quiet", "components": [{"type": "AudioSource", "playOnAwake": false,
                          "clip": {"name": "Drive", "length": 2}}]}])"),
              std::vector<std::string>{});
    GameObject* music = engine.FindPath("/Bgmusic");
    auto* source = music->GetComponent<AudioSource>();
    // Playing begins during the build, before any frame has run, and the flag is on unless the
    // scene turns it off.
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(engine.FindPath("/Quiet")->GetComponent<AudioSource>()->isPlaying());
    music->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    // 1.5 s pass while the object is off. The clip lasts 2 s, so playing on through frame 19 after
    // the return shows a fresh start, since a clip that had merely been resumed or kept counting
    // would have ended earlier or at another frame.
    Frames(15);
    music->SetActive(true);
    Frames(19);
    EXPECT_TRUE(source->isPlaying());
    Frames(1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, FieldsReadAsTheRunnerSeesThem) {
    ASSERT_EQ(Load(R"([{"name": "S", "components": [{"type": "AudioSource", "volume": 0.5,
                          "clip": {"name": "Siren", "length": 3}}]},
                        {"name": "N", "components": [{"type": "AudioSource", "clip": null}]}])"),
              std::vector<std::string>{});
    auto* source = engine.FindPath("/S")->GetComponent<AudioSource>();
    // The clip reads as its name alone, and its length has a field of its own.
    EXPECT_EQ(Read(source, "clip").text, "Siren");
    EXPECT_EQ(Read(source, "clipLength").number, 3);
    EXPECT_EQ(Read(source, "volume").number, 0.5);
    EXPECT_TRUE(Read(source, "isPlaying").boolean);
    // A null clip is allowed in a scene and means an empty one. The source then stays silent
    // although it is set to play on awake.
    auto* none = engine.FindPath("/N")->GetComponent<AudioSource>();
    EXPECT_TRUE(none->clip.empty());
    EXPECT_FALSE(Read(none, "isPlaying").boolean);
}

TEST_F(AudioTest, BadClipsAreSceneErrors) {
    struct Bad {
        const char* clip;
        const char* message;
    };
    // Both keys are required, the name must not be empty, the length must be a number that is not
    // negative, and unknown keys are refused.
    for (const Bad& bad :
         {Bad{R"({"name": "A", "length": -1})", "length cannot be negative"},
          Bad{R"({"length": 1})", "expected {\"name\": TEXT"},
          Bad{R"({"name": "", "length": 1})", "expected {\"name\": TEXT"},
          Bad{R"({"name": "A"})", "expected {\"name\": TEXT"},
          Bad{R"({"name": "A", "length": "long"})", "expected a number"},
          Bad{R"({"name": "A", "length": 1, "pitch": 2})", "unknown key \"pitch\""},
          Bad{R"("A")", "expected {\"name\": TEXT"}}) {
        std::vector<std::string> errors =
            Load(std::string(R"([{"name": "S", "components": [{"type": "AudioSource", "clip": )") +
                 bad.clip + "}]}]");
        // Exactly one error is expected for each bad clip. This must be an ASSERT, because the
        // checks below read the first element.
        ASSERT_EQ(errors.size(), 1u) << bad.clip;
        // The error names the object, the component and the field, so the mistake can be found in
        // a large scene.
        EXPECT_NE(errors[0].find("/S:AudioSource.clip: "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(bad.message), std::string::npos) << errors[0];
    }
}

TEST_F(AudioTest, ListenerVolumeIsTheEnginesHeldWithinZeroToOne) {
    AudioListener::SetVolume(0.3f);
    EXPECT_FLOAT_EQ(engine.listenerVolume, 0.3f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.3f);
    // NaN is neither above 1 nor below 0, so limiting the range alone would not catch it. The call
    // leaves the earlier 0.3 in place.
    AudioListener::SetVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.3f);
    // Values outside the range move to its nearer end: 1.5 becomes 1 and -2 becomes 0.
    AudioListener::SetVolume(1.5f);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::SetVolume(-2);
    EXPECT_EQ(AudioListener::volume(), 0.0f);
}

}  // namespace
}  // namespace mobtown
