// What a player hears, written with --audio-out and measured: loudness in windows of the
// mix, the side a sound comes from, the engine's pitch by its zero crossings.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/runner/scenario.h"
#include "app/runner/scenario_session.h"
#include "platform/audio/clip_bank.h"
#include "platform/audio/mixer.h"
#include "platform/core/engine.h"

namespace mobtown {
namespace {

namespace fs = std::filesystem;

// The written mix: 48 kHz stereo. A window [from, to) is in seconds from the start, or from
// the end when `from` is negative (to 0: the end).
struct Mix {
    std::vector<short> samples;  // left, right, left, ...
    std::string log;             // the run's error lines

    double frames() const { return static_cast<double>(samples.size() / 2); }
    std::size_t At(double seconds, bool fromEnd) const {
        const double t = fromEnd ? frames() / kMixRate + seconds : seconds;
        return static_cast<std::size_t>(std::clamp(t * kMixRate, 0.0, frames()));
    }
    // Root mean square of channel 0 (left), 1 (right) or -1 (both) in [from, to), 0..1.
    double Rms(double from, double to, int channel = -1) const {
        double sum = 0;
        std::size_t n = 0;
        for (std::size_t i = At(from, from < 0), end = At(to, from < 0); i < end; ++i)
            for (int c = 0; c < 2; ++c)
                if (channel < 0 || channel == c) {
                    const double v = samples[i * 2 + static_cast<std::size_t>(c)] / 32768.0;
                    sum += v * v;
                    ++n;
                }
        return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
    }
    // Sign changes a second of the left channel in [from, to).
    double ZeroCrossings(double from, double to) const {
        int count = 0;
        const std::size_t a = At(from, from < 0), b = At(to, from < 0);
        for (std::size_t i = a + 1; i < b; ++i)
            if ((samples[(i - 1) * 2] < 0) != (samples[i * 2] < 0)) ++count;
        return count / (static_cast<double>(b - a) / kMixRate);
    }
};

fs::path TempFile(const std::string& name) {
    return fs::path(::testing::TempDir()) /
           ("mobtown-sound-" + std::to_string(::getpid()) + "-" + name);
}

Mix ReadMix(const fs::path& path) {
    Mix mix;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        ADD_FAILURE() << "no mix written at " << path;
        return mix;
    }
    EXPECT_EQ(info.samplerate, kMixRate);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    mix.samples.resize(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_short(f, mix.samples.data(), info.frames);
    sf_close(f);
    return mix;
}

// Plays `scenario` on the game (or on `root`) with --audio-out and reads what it wrote.
Mix Hear(const std::string& name, const std::string& scenario, const std::string& root = "") {
    RunOptions options;
    if (!root.empty()) options.root = root;
    const fs::path out = TempFile(name + ".wav");
    options.audioOut = out.string();
    std::vector<LogLine> log;
    const ScenarioResult result = RunScenario(options, name + ".scn", scenario, &log);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    Mix mix = ReadMix(out);
    for (const LogLine& line : log)
        if (line.error) mix.log += line.text + "\n";
    fs::remove(out);
    return mix;
}

const std::string kField = std::string(MOBTOWN_ROOT) + "/tests/fixtures/sound";

// The first level on foot, the intro skipped, with `music` saved as the music volume.
std::string OnFoot(const std::string& music) {
    return "prefs Music float " + music +
           "\n"
           "prefs TotalCash int 1500\n"
           "start \"Gangster Mode\" level 0\n"
           "until active AnimationsHandler.SkipBton within 10\n"
           "wait 1\n"
           "press AnimationsHandler.SkipBtonFn\n"
           "until enabled GameManager within 10\n"
           "press GameManager.InsPnlOk\n";
}

TEST(Sound, AGunshotStandsOutOfTheQuietAndTheMusicSliderSilencesOnlyTheMusic) {
    // Through the drive to the fight, where the guns lie, the police music playing on.
    const std::string shoot =
        "frames 1\n"
        "enter /Player GameManager.PlayerCarScript.EnterRing\n"
        "frames 1\n"
        "press GameManager.CarEnterFn\n"
        "press GameManager.EngineBtnCor\n"
        "enter GameManager.AllCars GameManager.AllLevels/TollBooth\n"
        "frames 1\n"
        "press GameManager.PayToolTax\n"
        "enter GameManager.AllCars GameManager.AllLevels/TpsEndPos\n"
        "until active GameManager.LvlEndInstructionPanel[0] within 15\n"
        "wait 0.5\n"
        "press GameManager.CarExitFn\n"
        "enter /Player GameManager.PickUpGuns[0]/Pistol\n"
        "wait 1.5\n"
        "input fire on\n"
        "wait 0.2\n"
        "input fire off\n"
        "expect field /Player:Shooter.shots 1\n"
        "wait 0.6\n";
    const Mix muted = Hear("shot-muted", OnFoot("0") + shoot);
    const Mix music = Hear("shot-music", OnFoot("1") + shoot);
    ASSERT_GT(muted.frames(), 0);
    // The second before the shot, and the shot.
    const double quiet = muted.Rms(-1.9, -0.9), shot = muted.Rms(-0.8, -0.55);
    EXPECT_LT(quiet, 0.002) << "the music slider at 0 leaves the music silent";
    EXPECT_GT(shot, 0.03);
    EXPECT_GT(shot, 20 * quiet);
    // With the slider up, the same moments carry the on-foot music.
    EXPECT_GT(music.Rms(-1.9, -0.9), 0.02);
    EXPECT_GT(music.Rms(-0.8, -0.55), 0.03);
}

TEST(Sound, TheBackgroundIsSilentTheMenuMusicComesBackAndTheMusicSliderLeavesTheTaps) {
    const Mix mix = Hear("background",
                         "prefs PPCheck int 1\n"
                         "prefs ProfileCheck int 1\n"
                         "prefs ProfileHasName int 1\n"
                         "prefs Name text \"Vito\"\n"
                         "ads fill all off\n"
                         "start MainMenu\n"
                         "wait 4\n"
                         "background\n"
                         "wait 2\n"
                         "foreground\n"
                         "wait 2\n"
                         "press MainMenu.OpenNextPanel /All/Canvas/SettingsPanel\n"
                         "slide MainMenu.MusicSlider 0\n"
                         "wait 1\n"
                         "press MainMenu.ChangeSettingBtons 1\n"
                         "wait 0.3\n");
    const double before = mix.Rms(-6.8, -5.5), away = mix.Rms(-5.2, -3.4),
                 back = mix.Rms(-3.1, -1.5);
    EXPECT_GT(before, 0.02);
    EXPECT_EQ(away, 0) << "not a sample while the game is away";
    EXPECT_GT(back, 0.02);
    // The music slider at 0: the music is gone, a button's tap still clicks.
    const double quiet = mix.Rms(-1.1, -0.35), tap = mix.Rms(-0.3, -0.22);
    EXPECT_LT(quiet, 0.001);
    EXPECT_GT(tap, 0.02);
    EXPECT_GT(tap, 20 * quiet);
}

// The first level's car, the toll paid, from a standstill at the booth until it passes
// `metresPerSecond`.
std::string DriveTo(const std::string& metresPerSecond) {
    return OnFoot("0") +
           "input move 0 -1\n"
           "until active GameManager.CarEnterButton within 10\n"
           "input move 0 0\n"
           "press GameManager.CarEnterFn\n"
           "press GameManager.EngineBtnCor\n"
           "enter GameManager.AllCars GameManager.AllLevels/TollBooth\n"
           "frames 1\n"
           "press GameManager.PayToolTax\n"
           "wait 1.6\n"
           "input drive 1 0\n"
           "until field GameManager.PlayerCarRb.speed > " +
           metresPerSecond + " within 20\n";
}

TEST(Sound, TheEngineRevsUpWithSpeed) {
    const Mix slow = Hear("engine-10", DriveTo("2.78"));  // 10 km/h
    const Mix fast = Hear("engine-58", DriveTo("16.1"));  // 58 km/h
    const double low = slow.ZeroCrossings(-0.25, 0), high = fast.ZeroCrossings(-0.25, 0);
    EXPECT_GT(slow.Rms(-0.25, 0), 0.02) << "the engine is heard";
    // The clip's pitch goes up by some 85 % from 10 to 58 km/h; its noise and overtones
    // make the crossings rise less.
    EXPECT_GT(high, 1.25 * low) << low << " crossings a second at 10 km/h, " << high << " at 58";
}

TEST(Sound, ASoundFarAwayIsQuieterAndOneOnTheRightIsLouderOnTheRight) {
    const std::string field =
        "frames 1\n"
        "call /Near:AudioSource.Play\n"
        "wait 0.5\n"
        "call /Near:AudioSource.Stop\n"
        "call /Far:AudioSource.Play\n"
        "wait 0.5\n"
        "call /Far:AudioSource.Stop\n"
        "call /Right:AudioSource.Play\n"
        "wait 0.5\n"
        "call /Right:AudioSource.Stop\n"
        "call /Missing:AudioSource.Play\n"
        "wait 0.5\n";
    const Mix mix = Hear("field", field, kField);
    const double near = mix.Rms(0.1, 0.45), far = mix.Rms(0.6, 0.95);
    EXPECT_GT(near, 0.05);
    EXPECT_LT(far, 0.3 * near);
    EXPECT_GT(far, 0.0) << "still heard at 40 m";
    // Straight ahead sounds alike in both ears; on the right, louder in the right one.
    EXPECT_NEAR(mix.Rms(0.1, 0.45, 0), mix.Rms(0.1, 0.45, 1), 1e-3);
    EXPECT_GT(mix.Rms(1.1, 1.45, 1), 2 * mix.Rms(1.1, 1.45, 0));
    // A clip that is not there is one clear line and silence, and the run goes on.
    EXPECT_NE(mix.log.find("sound: clip \"NoSuchClip\" plays as silence"), std::string::npos)
        << mix.log;
    EXPECT_EQ(mix.Rms(1.6, 2.0), 0);
    // The run's own time is the clock: the same scenario writes the same samples.
    EXPECT_EQ(Hear("field-again", field, kField).samples, mix.samples);
}

TEST(Sound, ADamagedOrStrayClipIsAnErrorAndSilence) {
    const fs::path folder = TempFile("clips");
    fs::create_directories(folder);
    std::ofstream(folder / "Broken.wav") << "RIFF this is no sound at all";
    Engine engine{EngineSettings{"/nonexistent"}};  // its log takes the lines
    ClipBank bank(folder.string());
    EXPECT_EQ(bank.Find("Broken"), nullptr);
    EXPECT_EQ(bank.Find("Broken"), nullptr) << "asked twice, said once";
    EXPECT_EQ(bank.Find("../Broken"), nullptr) << "a clip name never leaves the clip folder";
    int lines = 0;
    for (const LogLine& line : engine.log().Lines()) lines += line.error;
    EXPECT_EQ(lines, 2);
    EXPECT_TRUE(engine.log().Contains("sound: clip \"Broken\" plays as silence: " +
                                      (folder / "Broken.wav").string()));
    EXPECT_TRUE(engine.log().Contains("a clip name is letters, digits, _ and - only"));
    // A voice with no clip plays nothing.
    Mixer mixer;
    mixer.Apply({VoiceCommand::Start, 0, true, nullptr, 1, 1, 1});
    std::vector<short> out(256, 7);
    mixer.Render(out.data(), 128);
    EXPECT_EQ(out, std::vector<short>(256, 0));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace mobtown
