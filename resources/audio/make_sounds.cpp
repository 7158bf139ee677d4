// Makes Mobtown's clips at build time, from the readable recipes beside this file:
//   make_sounds effects.txt SOUNDFONT.sf2 OUT_DIR music/*.score
// Effects are synthesised from oscillators, noise, envelopes and filters (effects.txt
// says how); music is played from its score through FluidSynth with a General MIDI
// soundfont. Every clip is written as OUT_DIR/NAME.wav, 48 kHz 16-bit.
#include <fluidsynth.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns a recipe file of effects and any number of score files into WAV clips. Each effect is read
// into a list of layers, rendered sample by sample as oscillator or noise through envelope and
// filters, and summed to mono. Each score is read into timed notes, turned into note-on and
// note-off events and rendered in stereo by FluidSynth. Both paths end in the same peak scaling
// and the same writer. The stages pass plain vectors and structs by value or reference and share
// no mutable globals, and a bad input ends the process at the first error.
constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

// Exits with status 1 at once, so the parsers can call it in mid-expression and carry no error
// state. Clips written before the failure stay on disk.
[[noreturn]] void Fail(const std::string& where, const std::string& why) {
    std::cerr << "make_sounds: " << where << ": " << why << "\n";
    std::exit(1);
}

// `samples` is interleaved, so its size is frames times channels: 96,000 floats in stereo are
// 48,000 frames, one second. False comes back when the file cannot be opened (a missing output
// folder, for one, as nothing here creates it) or when fewer frames were taken than given.
bool Write(const std::string& path, const std::vector<float>& samples, int channels) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels));
    const bool ok = sf_writef_float(f, samples.data(), frames) == frames;
    sf_close(f);
    return ok;
}

// Peak at `peak`, so clips sit together at the levels their recipes give them.
void Normalise(std::vector<float>& s, float peak) {
    // One factor is used for the whole vector, so interleaved stereo keeps its left-right balance.
    // With a top of 0.5 and a peak of 0.9 every sample is multiplied by 1.8.
    float top = 0;
    for (float v : s) top = std::max(top, std::fabs(v));
    // Silence stays silence: without this test an all-zero or empty clip would divide by zero.
    if (top > 0)
        for (float& v : s) v *= peak / top;
}

// A loop's tail (what rings on past its end) is laid over its start, so the seam is
// seamless.
void FoldTail(std::vector<float>& s, size_t loopSamples) {
    // Counts vector elements, not frames, so a stereo caller must pass twice the loop's frames to
    // keep left on left and right on right.
    for (size_t i = loopSamples; i < s.size(); ++i) s[i - loopSamples] += s[i];
    s.resize(loopSamples);
}

// A comment runs from a '#' that starts a word to the end of the line ("f#3" is a note).
void StripComment(std::string& line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
            line.erase(i);
            return;
        }
}

// ---- effects ----

// The RBJ biquad, for the filters of a layer.
struct Biquad {
    // The defaults pass the input through unchanged. x1, x2, y1 and y2 are the last two inputs and
    // outputs, so one filter serves one stream, with its samples given in order.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    static Biquad Make(const std::string& kind, double freq, double q) {
        Biquad f;
        // The corner is held between 10 Hz and 21,600 Hz (0.45 of 48,000), short of half the
        // sample rate, where the sine reaches zero.
        const double w = 2 * kPi * std::clamp(freq, 10.0, kRate * 0.45) / kRate;
        const double alpha = std::sin(w) / (2 * q), c = std::cos(w);
        double b0, b1, b2;
        if (kind == "lowpass")
            b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
        else if (kind == "highpass")
            b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
        else
            b0 = alpha, b1 = 0, b2 = -alpha;  // bandpass
        // The coefficients are divided by a0 here, once, so that Run needs no division per sample.
        const double a0 = 1 + alpha;
        f.b0 = b0 / a0, f.b1 = b1 / a0, f.b2 = b2 / a0, f.a1 = -2 * c / a0, f.a2 = (1 - alpha) / a0;
        return f;
    }
    double Run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The order matters: the older slot must take its value before the newer one is
        // overwritten.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// One sound source of an effect. Times are in seconds from the start of the clip. Two negative
// defaults mean "not given": `to` leaves the pitch steady at `from`, and `hold` lets the layer
// last to the end of the clip. A filter is its kind, then frequency and q.
struct Layer {
    std::string wave = "sine";  // sine square saw triangle noise crackle
    double from = 440, to = -1;  // Hz, swept exponentially from `from` to `to`
    double gain = 1, start = 0;
    double attack = 0.005, decay = 0.1, sustain = 0, release = 0.05, hold = -1;
    double vibRate = 0, vibDepth = 0;  // Hz, fraction of the frequency
    double amRate = 0, amDepth = 0;    // a throb: Hz, 0..1
    std::vector<std::pair<std::string, std::pair<double, double>>> filters;
};

struct Effect {
    std::string name;
    double length = 1;
    bool loop = false;
    double peak = 0.9;
    std::vector<Layer> layers;
};

// Deterministic noise: the same recipe gives the same clip on every machine.
struct Noise {
    // A xorshift generator, which would stay at zero for ever once there; the 1 added in the
    // constructor keeps a seed of 0 away from that.
    std::uint32_t state;
    explicit Noise(std::uint32_t seed) : state(seed * 2654435761u + 1) {}
    double Next() {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        // The state runs from 1 to 2^32 - 1, so dividing by 2^31 and taking 1 away gives values
        // between -1 and 1.
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// The level of a layer at time `t`: up to 1 over the attack, down to `sustain` over the decay,
// then steady. With the default attack of 0.005, decay of 0.1 and sustain of 0, the level 0.055 s
// after the start is 1 - 0.05 / 0.1 = 0.5.
double Envelope(const Layer& l, double t, double length) {
    if (t < l.start) return 0;
    // Render never asks for a time past the clip's length, so the release is heard only in a layer
    // that gives a `hold`.
    const double end = l.hold >= 0 ? l.start + l.hold : length;
    const double local = t - l.start;
    double e;
    if (local < l.attack)
        e = local / l.attack;
    else if (local < l.attack + l.decay)
        e = 1 - (1 - l.sustain) * (local - l.attack) / l.decay;
    else
        e = l.sustain;
    // The release scales whatever level the attack, decay or sustain has at that moment, so a hold
    // shorter than the decay still fades without a jump. The floor of 0.0001 s keeps a release of
    // 0 from dividing by zero.
    if (t > end) e *= std::max(0.0, 1 - (t - end) / std::max(l.release, 1e-4));
    return e;
}

// A loop is rendered twice over with its time, envelopes and noise starting again each
// round, and the second round is kept: the filters have settled and its end runs on into
// its start exactly (the tones of a loop are whole multiples of 1 / its length).
std::vector<float> Render(const Effect& fx, size_t index) {
    const auto period = static_cast<size_t>(fx.length * kRate);
    const size_t total = fx.loop ? 2 * period : period;
    std::vector<float> out(total, 0.0f);
    for (size_t li = 0; li < fx.layers.size(); ++li) {
        const Layer& l = fx.layers[li];
        // The seed comes from the clip's position in the recipe file and the layer's position in
        // the clip, so layers of noise in one clip differ from each other. Reordering clips or
        // layers changes the noise they get.
        const auto seed = static_cast<std::uint32_t>(index * 97 + li + 1);
        Noise noise(seed);
        std::vector<Biquad> filters;
        for (const auto& [kind, fq] : l.filters) filters.push_back(Biquad::Make(kind, fq.first, fq.second));
        // The phase is summed step by step rather than computed as frequency times time, so the
        // wave stays continuous while a sweep or vibrato changes the frequency. It is wrapped to
        // 0..1, the range the wave shapes below expect.
        double phase = 0;
        const double to = l.to > 0 ? l.to : l.from;
        for (size_t i = 0; i < total; ++i) {
            if (fx.loop && i % period == 0) noise = Noise(seed);
            const double t = static_cast<double>(i % period) / kRate;
            // The sweep is spread from the layer's start to the end of the clip, whatever its
            // hold. The floor of 1 ms covers a layer that starts at or after the clip's end.
            const double span = std::max(fx.length - l.start, 1e-3);
            const double along = std::clamp((t - l.start) / span, 0.0, 1.0);
            // Equal times give equal ratios: from 880 to 220 Hz the pitch is 440 Hz halfway. With
            // no `to` the ratio is 1 and the frequency stays put.
            double f = l.from * std::pow(to / l.from, along);
            if (l.vibRate > 0) f *= 1 + l.vibDepth * std::sin(2 * kPi * l.vibRate * t);
            phase += f / kRate;
            phase -= std::floor(phase);
            double v;
            // For crackle, the noise is spread evenly over a width of 2, so passing the threshold
            // has a chance of `from` / 48,000 per sample. With `from` at 480 the threshold is 0.98
            // and one sample in a hundred clicks. A click then draws a second value for its
            // height.
            if (l.wave == "sine")
                v = std::sin(2 * kPi * phase);
            else if (l.wave == "square")
                v = phase < 0.5 ? 1 : -1;
            else if (l.wave == "saw")
                v = 2 * phase - 1;
            else if (l.wave == "triangle")
                v = 4 * std::fabs(phase - 0.5) - 1;
            else if (l.wave == "noise")
                v = noise.Next();
            else  // crackle: sparse clicks, `from` of them a second
                v = noise.Next() > 1 - 2 * l.from / kRate ? noise.Next() * 2 : 0;
            // The throb only lowers the level: a depth of 0.4 swings it between 0.6 and 1.
            if (l.amRate > 0) v *= 1 - l.amDepth * (0.5 + 0.5 * std::sin(2 * kPi * l.amRate * t));
            v *= Envelope(l, t, fx.length);
            // Filters run in the order the recipe gives them, after the envelope, so they can go
            // on ringing once the envelope has reached zero.
            for (Biquad& b : filters) v = b.Run(v);
            out[i] += static_cast<float>(v * l.gain);
        }
    }
    // A loop of 2 s has 192,000 samples at this point, and the first 96,000 are dropped. This
    // comes before the peak scaling, so the unsettled first round has no say in the level.
    if (fx.loop) out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(period));
    Normalise(out, static_cast<float>(fx.peak));
    return out;
}

double Number(std::istringstream& in, const std::string& where) {
    double v;
    if (!(in >> v)) Fail(where, "a number was expected");
    return v;
}

// A "clip" line opens an effect, and each line after it adds one layer to the latest clip, up to
// the next "clip". The order of the result is the order of the file, which Render uses for its
// noise seeds.
std::vector<Effect> ReadEffects(const std::string& path) {
    std::ifstream file(path);
    if (!file) Fail(path, "cannot read");
    std::vector<Effect> effects;
    std::string line;
    for (int n = 1; std::getline(file, line); ++n) {
        StripComment(line);
        std::istringstream in(line);
        std::string word;
        // Blank lines, and lines that were only a comment, end here but still count in `n`, so
        // error messages name the true line.
        if (!(in >> word)) continue;
        const std::string where = path + ":" + std::to_string(n);
        if (word == "clip") {
            Effect fx;
            if (!(in >> fx.name)) Fail(where, "clip NAME SECONDS [loop] [peak P]");
            fx.length = Number(in, where);
            while (in >> word)
                if (word == "loop")
                    fx.loop = true;
                else if (word == "peak")
                    fx.peak = Number(in, where);
                else
                    Fail(where, "unknown word \"" + word + "\"");
            effects.push_back(fx);
            continue;
        }
        if (effects.empty()) Fail(where, "a layer before any clip");
        Layer l;
        l.wave = word;
        if (word != "sine" && word != "square" && word != "saw" && word != "triangle" &&
            word != "noise" && word != "crackle")
            Fail(where, "unknown wave \"" + word + "\"");
        // Options may come in any order, and one given twice keeps its last value, except that
        // filters add up. Attack and decay are raised to at least 0.0001 s as they are read.
        while (in >> word) {
            if (word == "hz") {
                l.from = Number(in, where);
                std::string arrow;
                // "hz 440 to 220" sweeps, while "hz 440 gain 0.5" must give the word "gain" back
                // to the outer loop, hence the saved position. The error flags are cleared before
                // seeking because a stream that has failed ignores a seek.
                std::streampos back = in.tellg();
                if (in >> arrow && arrow == "to")
                    l.to = Number(in, where);
                else
                    in.clear(), in.seekg(back);
            } else if (word == "gain") l.gain = Number(in, where);
            else if (word == "start") l.start = Number(in, where);
            else if (word == "attack") l.attack = std::max(1e-4, Number(in, where));
            else if (word == "decay") l.decay = std::max(1e-4, Number(in, where));
            else if (word == "sustain") l.sustain = Number(in, where);
            else if (word == "release") l.release = Number(in, where);
            else if (word == "hold") l.hold = Number(in, where);
            else if (word == "vibrato") l.vibRate = Number(in, where), l.vibDepth = Number(in, where);
            else if (word == "throb") l.amRate = Number(in, where), l.amDepth = Number(in, where);
            else if (word == "lowpass" || word == "highpass" || word == "bandpass") {
                // The declarators are evaluated left to right, so the frequency is read before q.
                const double f = Number(in, where), q = Number(in, where);
                l.filters.push_back({word, {f, q}});
            } else
                Fail(where, "unknown word \"" + word + "\"");
        }
        effects.back().layers.push_back(l);
    }
    return effects;
}

// ---- music ----

struct Note {
    // Start and length in beats, counted from the start of the track. Channels are 0 to 15 here,
    // though scores write 1 to 16.
    double beat, beats;
    int channel, key, velocity;
};

struct Score {
    std::string name;
    double tempo = 100;  // beats a minute
    // The length that each track must add up to, for a sting as well as for a loop.
    double loopBeats = 0;
    double peak = 0.55;  // music sits under the effects, which peak near full scale
    bool once = false;  // a sting: played once, ringing out, not looped
    std::vector<Note> notes;
    std::vector<std::pair<int, int>> programs;  // channel, General MIDI program
    std::vector<std::pair<int, int>> volumes;   // channel, 0..127
};

// "c4" "f#3" "bb2" -> MIDI key; drum names for channel 10.
int Key(const std::string& word, const std::string& where) {
    static const std::map<std::string, int> drums = {
        {"kick", 36}, {"snare", 38}, {"clap", 39}, {"hat", 42}, {"openhat", 46},
        {"crash", 49}, {"ride", 51}, {"tomlo", 45}, {"tomhi", 50}, {"shaker", 70},
        {"rim", 37}, {"tamb", 54}};
    // Drum names are looked up first, because "clap" and "crash" also begin with a note letter.
    if (auto d = drums.find(word); d != drums.end()) return d->second;
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (word.empty() || word[0] < 'a' || word[0] > 'g') Fail(where, "not a note: " + word);
    int key = steps[word[0] - 'a'];
    size_t i = 1;
    // Only the first letter is the note; each 'b' after it is a flat. So "bb2" starts from 11 and
    // drops to 10.
    for (; i < word.size() && (word[i] == '#' || word[i] == 'b'); ++i) key += word[i] == '#' ? 1 : -1;
    if (i >= word.size()) Fail(where, "a note needs an octave: " + word);
    // Octave 4 holds middle C: "c4" is 0 + 12 * 5 = 60. "f#3" is 5 + 1 + 12 * 4 = 54.
    return key + 12 * (std::stoi(word.substr(i)) + 1);
}

// Reads the tokens of a track: NOTE:BEATS, chords NOTE+NOTE:BEATS, r:BEATS for a rest,
// vNN for the velocity from here on, "repeat N {" ... "}" and bar lines "|" to read by.
void ReadTrack(std::vector<std::string>& tokens, size_t& at, int channel, double& beat,
               int& velocity, std::vector<Note>& notes, const std::string& where) {
    // `at`, `beat` and `velocity` are references shared with the calls for nested repeats, so an
    // inner call moves the reading place and the time on for its caller. A velocity set inside a
    // repeat stays in force after it.
    while (at < tokens.size()) {
        const std::string t = tokens[at++];
        if (t == "|") continue;
        if (t == "}") return;
        if (t == "repeat") {
            if (at + 1 >= tokens.size() || tokens[at + 1] != "{") Fail(where, "repeat N {");
            const int times = std::stoi(tokens[at]);
            at += 2;
            // Each pass goes back to the first token of the body, and the inner call returns just
            // past the matching brace. "repeat 2 { c4:1 r:1 }" from beat 0 puts notes at beats 0
            // and 2 and ends at beat 4.
            const size_t body = at;
            for (int k = 0; k < times; ++k) {
                at = body;
                ReadTrack(tokens, at, channel, beat, velocity, notes, where);
            }
            continue;
        }
        if (t[0] == 'v' && t.size() > 1 && std::isdigit(static_cast<unsigned char>(t[1]))) {
            velocity = std::clamp(std::stoi(t.substr(1)), 1, 127);
            continue;
        }
        const size_t colon = t.find(':');
        if (colon == std::string::npos) Fail(where, "NOTE:BEATS expected, not " + t);
        const double beats = std::stod(t.substr(colon + 1));
        const std::string pitch = t.substr(0, colon);
        // The notes of a chord share one start, and time moves on once for the whole token:
        // "c4+e4:2" at beat 3 adds two notes there and goes on at beat 5. A rest only moves the
        // time.
        if (pitch != "r") {
            std::stringstream keys(pitch);
            std::string one;
            while (std::getline(keys, one, '+'))
                notes.push_back({beat, beats, channel, Key(one, where), velocity});
        }
        beat += beats;
    }
}

Score ReadScore(const std::string& path) {
    std::ifstream file(path);
    if (!file) Fail(path, "cannot read");
    Score score;
    std::string line;
    int channel = -1;
    std::vector<std::string> tokens;
    // Parses the track gathered so far. It runs when the next "track" line or the end of the file
    // closes a track, and does nothing before the first one. Time starts again at 0 and velocity
    // at 90, so tracks play side by side and inherit nothing from each other.
    auto flush = [&](const std::string& where) {
        if (channel < 0) return;
        size_t at = 0;
        double beat = 0;
        int velocity = 90;
        ReadTrack(tokens, at, channel, beat, velocity, score.notes, where);
        // A track of another length would drift against the loop. The tolerance absorbs rounding
        // when beats are fractions. The check needs the "beats" line to have been read before the
        // first track is closed.
        if (std::fabs(beat - score.loopBeats) > 1e-6)
            Fail(where, "the track on channel " + std::to_string(channel + 1) + " lasts " +
                            std::to_string(beat) + " beats, the loop " +
                            std::to_string(score.loopBeats));
        tokens.clear();
    };
    for (int n = 1; std::getline(file, line); ++n) {
        StripComment(line);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word)) continue;
        const std::string where = path + ":" + std::to_string(n);
        if (word == "name") in >> score.name;
        else if (word == "tempo") score.tempo = Number(in, where);
        else if (word == "beats") score.loopBeats = Number(in, where);
        else if (word == "peak") score.peak = Number(in, where);
        else if (word == "once") score.once = true;
        else if (word == "track") {
            // This must come before `channel` is changed, or the finished track's notes would go
            // to the new channel.
            flush(where);
            // track CHANNEL PROGRAM VOLUME (channel 10 is the drum kit)
            channel = static_cast<int>(Number(in, where)) - 1;
            const int program = static_cast<int>(Number(in, where));
            const int volume = static_cast<int>(Number(in, where));
            if (channel < 0 || channel > 15) Fail(where, "channels are 1 to 16");
            score.programs.push_back({channel, program});
            score.volumes.push_back({channel, volume});
        } else {
            if (channel < 0) Fail(where, "notes before any track");
            // Tokens are gathered across lines and parsed only when the track closes, so a repeat
            // may span several lines.
            tokens.push_back(word);
            while (in >> word) tokens.push_back(word);
        }
    }
    // The last track has no "track" line after it to close it.
    flush(path);
    if (score.name.empty() || score.loopBeats <= 0) Fail(path, "a score needs a name and beats");
    return score;
}

std::vector<float> Play(const Score& score, const std::string& soundfont) {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (fluid_synth_sfload(synth, soundfont.c_str(), 1) == FLUID_FAILED)
        Fail(soundfont, "FluidSynth cannot load the soundfont");
    for (auto [ch, program] : score.programs) fluid_synth_program_change(synth, ch, program);
    // MIDI controller 7 is the channel's volume.
    for (auto [ch, volume] : score.volumes) fluid_synth_cc(synth, ch, 7, volume);
    struct Event {
        size_t at;
        bool on;
        int channel, key, velocity;
    };
    // Samples in one beat: at a tempo of 100, 0.6 s or 28,800 samples. A one-beat note at beat 2
    // starts at 57,600 and is released near 84,096, some 2,300 samples before the next beat.
    const double perBeat = 60.0 / score.tempo * kRate;
    std::vector<Event> events;
    for (const Note& n : score.notes) {
        events.push_back({static_cast<size_t>(n.beat * perBeat), true, n.channel, n.key, n.velocity});
        // A little short of the full length, so repeated notes are heard as two.
        events.push_back({static_cast<size_t>((n.beat + n.beats * 0.92) * perBeat), false,
                          n.channel, n.key, 0});
    }
    // At the same sample, releases go before starts; the other way round, a note just begun could
    // be stopped by the release of an earlier one on the same key. The stable sort keeps equal
    // events in score order.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.at != b.at ? a.at < b.at : !a.on && b.on;
    });
    const auto loopSamples = static_cast<size_t>(score.loopBeats * perBeat);
    // The ring-out: folded over the start of a loop, a sting's last second.
    const size_t total = loopSamples + (score.once ? 1 : 4) * kRate;
    std::vector<float> left(total), right(total);
    size_t done = 0;
    // Renders from where the last call stopped up to `until`, in blocks of at most 512 frames. For
    // events at the same sample it has nothing left to do, so they reach the synth together.
    auto renderTo = [&](size_t until) {
        while (done < until) {
            const int n = static_cast<int>(std::min<size_t>(until - done, 512));
            fluid_synth_write_float(synth, n, left.data() + done, 0, 1, right.data() + done, 0, 1);
            done += static_cast<size_t>(n);
        }
    };
    for (const Event& e : events) {
        // The sound before an event is rendered first, since a note-on or note-off affects only
        // what is rendered after it.
        renderTo(std::min(e.at, total));
        if (e.on)
            fluid_synth_noteon(synth, e.channel, e.key, e.velocity);
        else
            fluid_synth_noteoff(synth, e.channel, e.key);
    }
    renderTo(total);
    // The synth goes before its settings, which it may use for as long as it lives.
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    std::vector<float> stereo(total * 2);
    for (size_t i = 0; i < total; ++i) stereo[i * 2] = left[i], stereo[i * 2 + 1] = right[i];
    // Folding comes before the peak scaling because adding the tail can raise the loudest sample.
    // At tempo 120, a 16-beat loop is rendered as 576,000 frames and folded back to 384,000.
    if (!score.once) FoldTail(stereo, loopSamples * 2);
    Normalise(stereo, static_cast<float>(score.peak));
    return stereo;
}

}  // namespace

// Returns 2 on wrong usage and 0 when every clip is written; other failures leave through Fail
// with 1. Scores are optional, and the soundfont is loaded afresh for each, so nothing in the
// synth carries over between pieces.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: make_sounds effects.txt SOUNDFONT.sf2 OUT_DIR [SCORE...]\n";
        return 2;
    }
    const std::string out = argv[3];
    const std::vector<Effect> effects = ReadEffects(argv[1]);
    for (size_t i = 0; i < effects.size(); ++i)
        if (!Write(out + "/" + effects[i].name + ".wav", Render(effects[i], i), 1))
            Fail(out, "cannot write " + effects[i].name + ".wav");
    for (int a = 4; a < argc; ++a) {
        const Score score = ReadScore(argv[a]);
        if (!Write(out + "/" + score.name + ".wav", Play(score, argv[2]), 2))
            Fail(out, "cannot write " + score.name + ".wav");
    }
    return 0;
}
