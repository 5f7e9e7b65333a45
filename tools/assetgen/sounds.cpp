#include "tools/assetgen/sounds.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

// −10.5 dBFS: the peak of the sounds that pile up when a kill or a death comes at once.
constexpr float DEEP_CEILING = 0.3f;

// Heard up to 25 times a second: short, bright and soft-edged. The pulse narrows as the pitch
// falls and a falling low-pass rounds its corners, so no two moments of it sound the same box.
Samples make_shoot() {
    Osc pulse, body;
    Noise hiss(11);
    HighPass hp;
    LowPass lp1, lp2;
    const double len = 0.075;
    Samples s = render(len, [&](double t) {
        const double u = t / len;
        const float f = glide(2600, 640, std::pow(u, 0.6));
        const float duty = 0.5f - 0.36f * static_cast<float>(u);
        const float tone = pulse.square(f, duty) * 0.55f + body.triangle(f * 0.5f) * 0.45f;
        const float cut = glide(14000, 2500, u);
        const float soft = lp2.process(lp1.process(tone, cut), cut);
        const float click = hp.process(hiss.next(22050), 4000) * env_perc(t, 0.0003, 0.008);
        return soft * env_perc(t, 0.0015, len) + click * 0.6f;
    });
    finish_effect(s, -22);
    return s;
}

Samples make_enemy_shoot() {
    Osc body, thump;
    Noise noise(23);
    LowPass lp;
    const double len = 0.16;
    Samples s = render(len, [&](double t) {
        const double u = t / len;
        const float tone = body.saw(glide(520, 110, u)) * 0.6f + thump.sine(glide(160, 50, u));
        const float grit = noise.next(3000) * env_perc(t, 0.001, 0.05) * 0.6f;
        return lp.process(tone + grit, glide(3500, 600, u)) * env_perc(t, 0.002, len);
    });
    finish_effect(s, -20);
    return s;
}

Samples make_laser() {
    Osc a, b, wob;
    const double len = 0.34;
    Samples s = render(len, [&](double t) {
        const double u = t / len;
        const float vib = 1 + 0.04f * wob.sine(30);
        const float f = glide(180, 1500, u * u) * vib;
        const float charge = a.saw(f) * 0.5f + b.square(f * 1.502f, 0.3f) * 0.35f;
        const float env = static_cast<float>(std::min(1.0, u * 1.6)) * env_ahr(t, 0.005, len, 0.06);
        return charge * env;
    });
    finish_effect(s, -18.5f);
    return s;
}

// One second of whole cycles of every component: the end runs straight into the start.
Samples make_laser_loop() {
    Osc a, b, c, trem;
    LowPass lp;
    const std::size_t n = RATE;
    auto sample = [&] {
        const float buzz = a.saw(110) * 0.45f + b.saw(166) * 0.3f + c.square(55, 0.5f) * 0.25f;
        const float t = 0.8f + 0.2f * trem.sine(12);
        return lp.process(buzz * t, 2400);
    };
    for (std::size_t i = 0; i < n; ++i) sample();  // settle the filter on one pass first
    Samples s(n);
    for (float& v : s) v = sample();
    // Start on an upward zero crossing; rotating a periodic signal keeps the seam.
    std::size_t start = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            start = i;
            break;
        }
    std::rotate(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(start), s.end());
    float mean = 0;
    for (float v : s) mean += v;
    mean /= static_cast<float>(n);
    for (float& v : s) v -= mean;
    set_loudness(s, -20);
    return s;
}

Samples make_hit() {
    Osc p1, p2, p3;
    Noise click(37);
    HighPass hp;
    const double len = 0.05;
    Samples s = render(len, [&](double t) {
        const float ring =
            p1.sine(2630) * 0.5f + p2.sine(3910) * 0.35f + p3.square(5270, 0.5f) * 0.15f;
        const float n = hp.process(click.next(20000), 3000) * env_perc(t, 0.0003, 0.01);
        return ring * env_perc(t, 0.0008, len) + n;
    });
    finish_effect(s, -23);
    return s;
}

// Four layers: a clean sub thump for the body, a crushed noise crunch on the attack, low-passed
// rumble with a falling cutoff, and scattered crackles in the tail.
Samples make_blast(double len, float cutoff0, float cutoff1, float thump0, float thump1,
                   float thump_len, float thump_gain, std::uint32_t seed) {
    Noise noise(seed), crackle(seed + 1), grit(seed + 3);
    Rng rng(seed + 2);
    Osc sub, sub2;
    LowPass lp1, lp2, crunch_lp;
    HighPass crunch_hp;
    float spark = 0;
    Samples s = render(len, [&](double t) {
        const double u = t / len;
        const float cut = glide(cutoff0, cutoff1, std::sqrt(u));
        const float rumble = lp2.process(lp1.process(noise.next(22050), cut), cut);
        const float thump_f = glide(thump0, thump1, std::min(1.0, t / (thump_len * 0.5)));
        const float thump =
            (sub.sine(thump_f) + 0.3f * sub2.sine(thump_f * 2)) * env_perc(t, 0.003, thump_len);
        // The crunch: coarse noise, clipped and quantised, through a mid band.
        float c = crunch_lp.process(crunch_hp.process(grit.next(7000), 400), 3500) * 3;
        c = std::round(std::clamp(c, -1.0f, 1.0f) * 5) / 5;
        const float crunch = c * env_perc(t, 0.001, 0.22);
        if (t > 0.08 && rng.uniform() < 0.0012f * (1 - u)) spark = rng.between(0.3f, 0.8f);
        spark *= 0.995f;
        const float debris = crackle.next(8000) * spark;
        // Saturation keeps the rumble loud against its own peaks; the thump stays clean so its
        // weight stays below 80 Hz.
        return std::tanh(2.5f * rumble * 2.2f) * env_perc(t, 0.003, len) * 0.55f +
               thump * thump_gain + crunch * 0.3f + debris * 0.3f;
    });
    // Held well under full scale: a kill's blasts land on top of each other, of a hurt and of
    // the music, and their sum must still fit. The knee squeezes the attack, so what is left
    // is about 3.5 dB under the loudness asked for here.
    finish_effect(s, len > 1.5 ? -14.5f : -15, DEEP_CEILING);
    return s;
}

Samples make_pickup() {
    // A major arpeggio climbing two octaves, each note a bright pulse.
    static constexpr double notes[] = {72, 76, 79, 84, 88};
    Osc o, o2;
    const double step = 0.065, len = 0.42;
    Samples s = render(len, [&](double t) {
        const int k = std::min(static_cast<int>(t / step), 4);
        const double tn = t - k * step;
        const float f = static_cast<float>(midi_hz(notes[k]));
        const float tail =
            k == 4 ? env_perc(tn, 0.002, len - 4 * step) : env_perc(tn, 0.002, step * 2.2);
        return (o.square(f, 0.5f) * 0.6f + o2.square(f * 2, 0.25f) * 0.2f) * tail;
    });
    finish_effect(s, -18.5f);
    return s;
}

Samples make_jump() {
    Osc o;
    Noise air(53);
    HighPass hp;
    const double len = 0.15;
    Samples s = render(len, [&](double t) {
        const double u = t / len;
        const float f = glide(260, 980, std::sqrt(u));
        const float swoosh = hp.process(air.next(16000), glide(1500, 5000, u)) * 0.35f;
        return (o.square(f, 0.125f) * 0.6f + swoosh) * env_ahr(t, 0.004, len, 0.09);
    });
    finish_effect(s, -21);
    return s;
}

Samples make_hurt() {
    Osc buzz, ring;
    Noise crunch(71);
    const double len = 0.3;
    Samples s = render(len, [&](double t) {
        const double u = t / len;
        const float f = glide(220, 70, u);
        const float harsh = buzz.square(f, 0.4f) * ring.sine(f * 1.37f);  // ring modulation
        const float grit = crunch.next(glide(6000, 1200, u)) * 0.6f;
        float v = (harsh + grit) * 1.8f;
        v = std::clamp(v, -1.0f, 1.0f);  // hard clip for the crunch
        v = std::round(v * 6) / 6;       // and a coarse bit depth for the buzz
        return v * env_perc(t, 0.002, len);
    });
    finish_effect(s, -20, DEEP_CEILING);
    return s;
}

Samples make_select() {
    Osc o, tri;
    const double len = 0.1;
    Samples s = render(len, [&](double t) {
        const float f = t < 0.04 ? 988 : 1480;
        const double tn = t < 0.04 ? t : t - 0.04;
        const double ln = t < 0.04 ? 0.04 : len - 0.04;
        // A plucked decay rather than a held tone: crisp, and no louder than it needs to be.
        return (o.square(f, 0.5f) * 0.7f + tri.triangle(f) * 0.3f) * env_perc(tn, 0.001, ln * 1.6);
    });
    finish_effect(s, -22.5f);
    return s;
}

Samples make_combo() {
    // Bell-like notes (sine with an inharmonic partial) in a rising fourth-fifth pattern.
    static constexpr double notes[] = {79, 84, 91};
    Osc fund[3], part[3];
    const double step = 0.09, len = 0.45;
    Samples s = render(len, [&](double t) {
        float v = 0;
        for (int k = 0; k < 3; ++k) {
            const double tn = t - k * step;
            if (tn < 0) continue;
            const float f = static_cast<float>(midi_hz(notes[k]));
            v += (fund[k].sine(f) + 0.4f * part[k].sine(f * 2.76f) * env_perc(tn, 0.001, 0.12)) *
                 env_perc(tn, 0.002, len - k * step);
        }
        return v;
    });
    finish_effect(s, -18.5f);
    return s;
}

// A brass-like voice: two detuned saws through a low-pass that opens with the attack.
float horn(Osc& a, Osc& b, LowPass& lp, float f, double tn, double ln) {
    const float env = env_ahr(tn, 0.02, ln, 0.05);
    const float raw = a.saw(f) + b.saw(f * 1.006f);
    return lp.process(raw, 500 + 3000 * env) * env * 0.5f;
}

Samples make_wave() {
    // Short-short-long call on the triad: G4 C5 | E5 G5 held.
    struct Note {
        double at, len, midi;
    };
    static constexpr Note notes[] = {
        {0, 0.12, 67}, {0.14, 0.12, 72}, {0.28, 0.9, 76}, {0.28, 0.9, 79}, {0.28, 0.9, 72}};
    Samples s(static_cast<std::size_t>(1.2 * RATE));
    for (const Note& n : notes) {
        Osc a, b, vib;
        LowPass lp;
        const float f = static_cast<float>(midi_hz(n.midi));
        Samples part = render(n.len, [&](double tn) {
            return horn(a, b, lp, f * (1 + 0.006f * vib.sine(5.5f) * static_cast<float>(tn > 0.2)),
                        tn, n.len);
        });
        mix_into(s, part, static_cast<std::size_t>(n.at * RATE));
    }
    finish_effect(s, -18.5f);
    return s;
}

Samples make_boss() {
    // Two rising-and-falling wails of a two-tone alarm, with a pulse beating under them.
    Osc a, b;
    LowPass lp;
    const double len = 1.6, wail = 0.8;
    Samples s = render(len, [&](double t) {
        const double u = std::fmod(t, wail) / wail;
        const double shape = u < 0.5 ? u * 2 : 2 - u * 2;
        const float f = static_cast<float>(440 + 440 * shape);
        const float v = a.square(f, 0.5f) * 0.55f + b.saw(f * 0.5f) * 0.45f;
        return lp.process(v, 3200) * env_ahr(t, 0.03, len, 0.15);
    });
    finish_effect(s, -19);
    return s;
}

Samples make_gameover() {
    // Descending minor line ending on a low held note with a slow vibrato.
    struct Note {
        double at, len, midi;
    };
    static constexpr Note notes[] = {
        {0, 0.2, 72}, {0.22, 0.2, 70}, {0.44, 0.2, 67}, {0.66, 0.2, 63}, {0.9, 0.9, 60}};
    Samples s(static_cast<std::size_t>(1.85 * RATE));
    for (const Note& n : notes) {
        Osc lead, bass, vib;
        const float f = static_cast<float>(midi_hz(n.midi));
        Samples part = render(n.len, [&](double tn) {
            const float wob =
                n.len > 0.5 ? 1 + 0.012f * vib.sine(5) * static_cast<float>(std::min(1.0, tn * 3))
                            : 1;
            const float v = lead.square(f * wob, 0.5f) * 0.5f + bass.triangle(f * 0.5f) * 0.5f;
            return v * env_ahr(tn, 0.004, n.len, n.len > 0.5 ? 0.5 : 0.05);
        });
        mix_into(s, part, static_cast<std::size_t>(n.at * RATE));
    }
    finish_effect(s, -18.5f);
    return s;
}

Samples make_mine() {
    Osc o;
    const double len = 0.04;
    Samples s = render(len, [&](double t) {
        return o.square(2093, 0.5f) * env_ahr(t, 0.002, len, 0.008) *
               static_cast<float>(std::exp(-t * 30));
    });
    finish_effect(s, -23);
    return s;
}

}  // namespace

std::vector<Sound> make_effects() {
    std::vector<Sound> out;
    out.push_back({"shoot", make_shoot()});
    out.push_back({"enemy_shoot", make_enemy_shoot()});
    out.push_back({"laser", make_laser()});
    out.push_back({"hit", make_hit()});
    out.push_back({"explosion", make_blast(0.85, 4500, 180, 80, 40, 0.55f, 1.4f, 101)});
    out.push_back({"big_explosion", make_blast(2.2, 2800, 90, 60, 30, 1.5f, 1.5f, 202)});
    out.push_back({"pickup", make_pickup()});
    out.push_back({"jump", make_jump()});
    out.push_back({"hurt", make_hurt()});
    out.push_back({"select", make_select()});
    out.push_back({"combo", make_combo()});
    out.push_back({"wave", make_wave()});
    out.push_back({"boss", make_boss()});
    out.push_back({"gameover", make_gameover()});
    out.push_back({"mine", make_mine()});
    out.push_back({"laser_loop", make_laser_loop()});
    return out;
}

}  // namespace assetgen
