/*
 * Spawns, moves and draws short-lived visual effects: particles from fixed explosion recipes or
 * from the one-off helpers, rising texts, explosions queued with delays, camera shake and a
 * full-screen flash. Every particle goes in through add, which enforces the cap. update ages and
 * moves all three lists, fires queued explosions whose delay has run out, and then decays the
 * camera and the flash. Particles and texts are drawn as separate passes. draw_flash fills the
 * whole screen from the origin. clear empties everything for a new run.
 */
#include "game/effects.h"

#include "engine/draw.h"
#include "engine/random.h"
#include "game/geometry.h"
#include "game/helpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float TWO_PI = 2.0f * PI;

// Every random value in this file comes through here, so the order of the calls fixes the order in
// which the random source is consumed.
float u(float a, float b) { return yox::random::between(a, b); }

// Truncates toward zero: size 0.7 at 14 per size gives 9.8, so 9 particles.
int count_of(float size, float n) { return static_cast<int>(size * n); }

// Angle is in radians with y down, so PI/2 points down the screen and -PI/2 points up.
yox::Vec2<float> heading(float angle, float speed) {
    return {std::cos(angle) * speed, std::sin(angle) * speed};
}

// What a quantity of an explosion grows with.
enum class Scale { ONE, ROOT, SIZE };

// A random draw from low to high times the scale; low == high is a fixed value, drawn from
// nothing; a negative low is "the same as the start size".
struct Range {
    float low, high;
    Scale by = Scale::ONE;
};

// One kind of particle of an explosion: count per unit of size plus a few, the offset from the
// centre per unit of size (none at 0), speed, heading, life, sizes, colours and motion.
struct Emitter {
    float per_size;
    int extra;
    yox::Vec2<float> offset;
    Range speed;
    float angle_low, angle_high;
    float life_low, life_high;
    Range start_size, end_size;
    yox::Color color, end_color;
    float drag, gravity;
};

// Smoke, debris, fire, then the flash.
// clang-format off
constexpr Emitter EXPLOSION[] = {
    // per size, extra, offset, speed, heading, life, start and end size, colours, drag, gravity
    {14.0f, 0, {20.0f, 15.0f}, {10.0f, 80.0f}, 0.0f, TWO_PI, 0.8f, 1.6f,
     {10.0f, 20.0f, Scale::ROOT}, {26.0f, 40.0f, Scale::ROOT},
     {90, 80, 70, 220}, {60, 60, 60, 0}, 1.5f, -70.0f},
    {12.0f, 0, {0.0f, 0.0f}, {150.0f, 450.0f}, PI, TWO_PI, 0.8f, 1.6f,
     {3.0f, 7.0f}, {-1.0f, -1.0f},
     {40, 60, 40, 255}, {30, 30, 30, 0}, 0.0f, 900.0f},
    {24.0f, 0, {0.0f, 0.0f}, {40.0f, 260.0f, Scale::ROOT}, 0.0f, TWO_PI, 0.3f, 0.7f,
     {12.0f, 24.0f, Scale::ROOT}, {2.0f, 2.0f},
     {255, 230, 90, 255}, {200, 40, 10, 0}, 3.0f, -60.0f},
    {6.0f, 2, {10.0f, 10.0f}, {10.0f, 60.0f}, 0.0f, TWO_PI, 0.12f, 0.25f,
     {30.0f, 50.0f, Scale::SIZE}, {10.0f, 10.0f, Scale::SIZE},
     {255, 255, 220, 255}, {255, 200, 60, 200}, 0.0f, 0.0f},
};
// clang-format on

std::uint8_t blend_channel(std::uint8_t from, std::uint8_t to, float t) {
    // Works in float so the difference can go negative, then clamps and rounds back to a byte:
    // from 255 to 200 at t 0.5 gives 227.5, stored as 228.
    const float c = static_cast<float>(from);
    const float e = static_cast<float>(to);
    return static_cast<std::uint8_t>(std::round(std::clamp(c + (e - c) * t, 0.0f, 255.0f)));
}

// Room for a busy scene from the start, so steady play never grows these vectors.
constexpr std::size_t TEXT_ROOM = 64;
constexpr std::size_t PENDING_ROOM = 32;

}  // namespace

// The particle reserve equals MAX_PARTICLES, and add never pushes past that size, so the particle
// vector keeps this buffer for its whole life.
Effects::Effects() : camera(SCREEN_SIZE) {
    camera.set_shake_decay(45.0f);
    particles.reserve(MAX_PARTICLES);
    texts.reserve(TEXT_ROOM);
    pending.reserve(PENDING_ROOM);
}

void Effects::clear() {
    particles.clear();
    texts.clear();
    pending.clear();
    // Puts the camera back on the screen centre and stops the flash; the flash colour and duration
    // stay, but nothing is drawn while the timer is 0.
    camera.snap_to(SCREEN_CENTRE);
    flash_timer = 0.0f;
}

void Effects::add(const Particle& particle) {
    // Past the cap the new particle is dropped and no older one is replaced. At size 1 one
    // explosion adds 58: 14 smoke, 12 debris, 24 fire and 6 + 2 flash.
    if (particles.size() < MAX_PARTICLES) particles.push_back(particle);
}

void Effects::explosion(const yox::Vec2<float>& pos, float size) {
    // ROOT rows grow with the square root so big blasts do not get huge particles: at size 4,
    // smoke starts at 20 to 40 instead of 10 to 20, while SIZE rows scale by the full 4.
    const float root = std::sqrt(size);
    const auto scale = [&](Scale by) {
        return by == Scale::SIZE ? size : by == Scale::ROOT ? root : 1.0f;
    };
    // Drawn in this order, so a scripted random source meets the same sequence every time.
    const auto draw = [&](const Range& range) {
        // Equal bounds skip the random call, so fixed values such as fire's end size of 2 consume
        // nothing from the random source.
        const float value = range.low == range.high ? range.low : u(range.low, range.high);
        return value * scale(range.by);
    };
    for (const Emitter& row : EXPLOSION) {
        // Counts are per row: size 2 gives 28 smoke, 24 debris, 48 fire and 14 flash, because the
        // flash's 2 extra are added unscaled.
        for (int i = 0, n = count_of(size, row.per_size) + row.extra; i < n; ++i) {
            Particle p;
            p.pos = pos;
            // A positive x offset turns scatter on for both axes. y is drawn before x, and both
            // scale with size: at size 2, smoke lands within ±40 horizontally and ±30 vertically.
            if (row.offset.x > 0.0f) {
                const float oy = u(-row.offset.y, row.offset.y) * size;
                const float ox = u(-row.offset.x, row.offset.x) * size;
                p.pos = pos + yox::Vec2<float>{ox, oy};
            }
            const float speed = draw(row.speed);
            // Debris headings run from PI to TWO_PI, the upper half with y down, so debris is
            // thrown upward and then pulled back by gravity 900.
            p.vel = heading(u(row.angle_low, row.angle_high), speed);
            p.life = p.max_life = u(row.life_low, row.life_high);
            p.size = draw(row.start_size);
            // A negative low bound marks the end size as the start size, so debris keeps its size
            // and only fades.
            p.end_size = row.end_size.low < 0.0f ? p.size : draw(row.end_size);
            p.color = row.color;
            p.end_color = row.end_color;
            p.drag = row.drag;
            p.gravity = row.gravity;
            add(p);
        }
    }
}

void Effects::chain_explosion(const yox::Vec2<float>& center, const yox::Vec2<float>& spread,
                              int count, float duration) {
    for (int i = 0; i < count; ++i) {
        const float oy = u(-spread.y, spread.y);
        const float ox = u(-spread.x, spread.x);
        const float size = u(0.7f, 1.4f);
        // Delays are i*duration/count: count 4 over 1 s queues 0, 0.25, 0.5 and 0.75, so the first
        // fires on the next update and none waits the full duration. A count of 0 or less queues
        // nothing and never divides. Sizes range from 0.7 to 1.4.
        pending.push_back({center + yox::Vec2<float>{ox, oy},
                           static_cast<float>(i) * duration / static_cast<float>(count), size});
    }
}

void Effects::sparks(const yox::Vec2<float>& pos, yox::Color color, int count, float angle,
                     float spread, float speed) {
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.pos = pos;
        // Speed runs from 30% to 100% of the given speed; the heading falls within ±spread radians
        // of angle.
        const float v = u(0.3f * speed, speed);
        const float a = angle + u(-spread, spread);
        p.vel = heading(a, v);
        p.life = p.max_life = u(0.15f, 0.4f);
        p.size = u(3.0f, 5.0f);
        p.end_size = 1.0f;
        p.color = color;
        p.end_color = color;
        // Keeps the colour's rgb and fades only its alpha to 0.
        p.end_color.a = 0;
        p.drag = 4.0f;
        p.gravity = 400.0f;
        add(p);
    }
}

void Effects::muzzle_flash(const yox::Vec2<float>& pos, float angle) {
    for (int i = 0; i < 3; ++i) {
        Particle p;
        p.pos = pos;
        const float v = u(100.0f, 300.0f);
        const float a = angle + u(-0.3f, 0.3f);
        p.vel = heading(a, v);
        p.life = p.max_life = 0.06f;
        p.size = u(6.0f, 10.0f);
        p.end_size = 2.0f;
        p.color = {255, 255, 200, 255};
        p.end_color = {255, 180, 40, 0};
        p.drag = 0.0f;
        p.gravity = 0.0f;
        add(p);
    }
}

void Effects::smoke_puff(const yox::Vec2<float>& pos) {
    Particle p;
    p.pos = pos;
    const float vx = u(-20.0f, 20.0f);
    // A negative y velocity rises. With no gravity and drag 1, the puff slows as it grows from
    // 6–10 to 16–24.
    const float vy = u(-60.0f, -20.0f);
    p.vel = {vx, vy};
    p.life = p.max_life = u(0.6f, 1.1f);
    p.size = u(6.0f, 10.0f);
    p.end_size = u(16.0f, 24.0f);
    p.color = {70, 70, 70, 200};
    p.end_color = {120, 120, 120, 0};
    p.drag = 1.0f;
    p.gravity = 0.0f;
    add(p);
}

void Effects::float_text(const yox::Vec2<float>& pos, const std::string& text, yox::Color color,
                         bool big) {
    const float life = big ? 1.6f : 0.9f;
    // Timer and life start equal; draw_text fades using their ratio.
    texts.push_back({pos, text, color, life, life, big});
}

void Effects::shake(float amount) { camera.shake(std::min(amount, 30.0f)); }

void Effects::flash(yox::Color color, float duration) {
    flash_color = color;
    // The duration is kept so draw_flash can scale the alpha by the share of time left.
    flash_timer = duration;
    flash_duration = duration;
}

void Effects::update(float dt) {
    for (Particle& p : particles) p.life -= dt;
    for (Particle& p : particles) {
        // Drag is a per-second share: drag 1.5 at dt 0.016 gives k 0.976. If drag*dt reaches 1, k
        // is 0 and the particle stops instead of reversing. Gravity is added to vel.y before k, so
        // it is damped too.
        const float k = std::max(0.0f, 1.0f - p.drag * dt);
        p.vel.x = p.vel.x * k;
        p.vel.y = (p.vel.y + p.gravity * dt) * k;
        p.pos += p.vel * dt;
    }
    // Removal comes after the move, so a particle leaves on the step its life runs out and is
    // never drawn with a negative life.
    std::erase_if(particles, [](const Particle& p) { return p.life <= 0.0f; });

    for (FloatText& t : texts) {
        t.timer -= dt;
        // Big texts rise at 30 px per second, small ones at 60.
        t.pos.y -= (t.big ? 30.0f : 60.0f) * dt;
    }
    std::erase_if(texts, [](const FloatText& t) { return t.timer <= 0.0f; });

    // Delays age before the check, so a delay of 0 queued by chain_explosion fires on the very
    // next update.
    for (PendingExplosion& e : pending) e.delay -= dt;
    // Fired in order, then taken out; a blast never queues another, so the list holds still.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const PendingExplosion e = pending[i];
        if (e.delay > 0.0f) continue;
        explosion(e.pos, e.size);
        // Shake grows with size: size 1 gives 8 and size 1.4 gives 11.2, capped at 30.
        camera.shake(std::min(e.size * 8.0f, 30.0f));
        audio::play("explosion", 0.5f, e.pos.x);
    }
    // Fired entries are removed only after the loop, so indices stay valid while firing.
    std::erase_if(pending, [](const PendingExplosion& e) { return e.delay <= 0.0f; });

    camera.update(dt);
    // The timer floors at 0, which makes draw_flash return early once the flash ends.
    flash_timer = std::max(flash_timer - dt, 0.0f);
}

void Effects::draw_particles() const {
    for (const Particle& p : particles) {
        // A particle born without a lifetime is drawn as it was born.
        const float t = p.max_life > 0.0f ? 1.0f - p.life / p.max_life : 0.0f;
        const float side = p.size + (p.end_size - p.size) * t;
        // Particles whose side is under half a pixel are skipped, so shrinking particles vanish
        // before reaching zero size.
        if (side < 0.5f) continue;
        // The clamp keeps the blend between the start and end colours.
        const float tc = std::clamp(t, 0.0f, 1.0f);
        const yox::Color c{blend_channel(p.color.r, p.end_color.r, tc),
                           blend_channel(p.color.g, p.end_color.g, tc),
                           blend_channel(p.color.b, p.end_color.b, tc),
                           blend_channel(p.color.a, p.end_color.a, tc)};
        // pos is the centre, so the square is shifted by half its side.
        yox::draw::rect_fill({{p.pos.x - side / 2.0f, p.pos.y - side / 2.0f}, {side, side}}, c);
    }
}

void Effects::draw_text() const {
    for (const FloatText& t : texts) {
        // Alpha stays full until the last 40% of life, then falls to 0: a life of 0.9 fades over
        // the final 0.36 s.
        const float alpha = std::clamp(t.timer / (0.4f * t.life), 0.0f, 1.0f) * 255.0f;
        const yox::Color color{t.color.r, t.color.g, t.color.b, static_cast<std::uint8_t>(alpha)};
        gfx::text_shadow(t.big ? "font_l" : "font_s", t.text, t.pos, color,
                         yox::TextJustify::CENTER, t.big ? 3.0f : 2.0f);
    }
}

void Effects::draw_flash() const {
    if (flash_timer <= 0.0f) return;
    yox::Color c = flash_color;
    c.a =
        static_cast<std::uint8_t>(static_cast<float>(flash_color.a) * flash_timer / flash_duration);
    yox::draw::rect_fill({{0.0f, 0.0f}, SCREEN_SIZE}, c);
}
