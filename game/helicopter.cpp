/*
 * Defines the enemy helicopters. The constructor takes a row of per-kind stats, scales hit points
 * and fire rate by the wave, and places the helicopter just off a side edge, or above the centre
 * for the boss. Each update counts the timers down, eases the altitude toward a random target, and
 * moves sideways between the margins with pauses and turns. While on screen and the player is
 * alive, it also fires: aimed shots and bomber mines, or the boss's phased attacks, which depend
 * on the share of hp left. draw turns the same state into a sprite, a flickering rotor line and a
 * health bar.
 */
#include "game/helicopter.h"

#include "engine/assets.h"
#include "engine/draw.h"
#include "engine/random.h"
#include "game/entities.h"
#include "game/geometry.h"
#include "game/helpers.h"
#include "game/world.h"

#include <algorithm>
#include <cmath>

namespace {

// Fixed tuning for one kind: speed in pixels per second, hp at wave 0 plus a per-wave gain, a
// multiplier on the wave's shot interval, a scale of the 200 x 62 body, a sprite tint and the
// score for a kill.
struct KindStats {
    float speed;
    float base_hp;
    float hp_per_wave;
    float fire_factor;
    float scale;
    yox::Color tint;
    int score;
};

// By HeliType.
constexpr KindStats KINDS[4] = {
    {280.0f, 30.0f, 2.0f, 1.6f, 0.6f, {255, 225, 150, 255}, 100},
    {140.0f, 100.0f, 6.0f, 2.2f, 1.0f, {255, 255, 255, 255}, 300},
    {190.0f, 60.0f, 4.0f, 3.0f, 0.8f, {170, 175, 215, 255}, 200},
    {110.0f, 700.0f, 120.0f, 1.3f, 1.8f, {255, 140, 130, 255}, 5000},
};

// The enum values 0 to 3 are the row indices, so the rows must stay in HeliType order.
const KindStats& get_stats(HeliType type) { return KINDS[static_cast<int>(type)]; }

// Seconds between shots before the kind's factor; shrinks with the wave down to 0.45.
float get_wave_interval(int wave) {
    // Wave 1 gives 1.0 and wave 10 gives 0.595; wave 13 gives 0.46, and from wave 14 on the floor
    // of 0.45 holds.
    return std::max(0.45f, 1.0f - 0.045f * static_cast<float>(wave - 1));
}

float get_bullet_speed(int wave) {
    // Wave 1 gives 314 and wave 17 gives 538; from wave 18 on (552 before the cap) it stays at
    // 540.
    return std::min(300.0f + 14.0f * static_cast<float>(wave), 540.0f);
}

// The aim point for every aimed shot and for the bomber's range check.
yox::Vec2<float> get_player_centre(const World& world) { return world.player.pos + PLAYER_CENTRE; }

void spawn_enemy_bullet(World& world, const yox::Vec2<float>& pos, float angle, float speed,
                        float radius, float damage) {
    Bullet bullet;
    bullet.pos = pos;
    bullet.vel = yox::Vec2<float>{std::cos(angle), std::sin(angle)} * speed;
    bullet.radius = radius;
    bullet.damage = damage;
    // Marked as not the player's, with five seconds to live and no bounces.
    bullet.life = 5.0f;
    bullet.bounces = 0;
    bullet.from_player = false;
    bullet.alive = true;
    world.spawn_bullet(bullet);
}

}  // namespace

Helicopter::Helicopter(HeliType type, int wave)
    : type(type),
      wave(wave),
      pos{0.0f, 0.0f},
      cruise_y(0.0f),
      target_y(0.0f),
      speed(0.0f),
      dir(1.0f),
      scale(1.0f),
      tint{255, 255, 255, 255},
      hp(0.0f),
      max_hp(0.0f),
      fire_timer(0.0f),
      fire_interval(0.0f),
      mine_timer(0.0f),
      pause_timer(0.0f),
      retarget_timer(0.0f),
      hit_flash(0.0f),
      phase(0.0f),
      tilt(0.0f),
      entering(true),
      spiral_timer(0.0f),
      spiral_angle(0.0f),
      spiral_shot_timer(0.0f),
      ring_timer(0.0f) {
    const KindStats& kind = get_stats(type);
    speed = kind.speed;
    scale = kind.scale;
    tint = kind.tint;
    // A gunship on wave 5 gets 100 + 6 * 5 = 130 hp, and a boss on wave 5 gets 700 + 600 = 1300.
    hp = max_hp = kind.base_hp + kind.hp_per_wave * static_cast<float>(wave);
    // A gunship on wave 1 fires every 1.0 * 2.2 = 2.2 s, and a boss on wave 1 every 1.3 s.
    fire_interval = get_wave_interval(wave) * kind.fire_factor;

    // The first shot comes after 60 to 120 percent of the interval, so helicopters spawned
    // together do not fire in step.
    fire_timer = fire_interval * yox::random::between(0.6f, 1.2f);
    mine_timer = 1.5f;
    phase = yox::random::between(0.0f, 10.0f);

    const yox::Vec2<float> size = get_size();
    if (type == HeliType::BOSS) {
        // The boss starts a full body height above the top and descends in update while entering
        // is set.
        pos = {SCREEN_CENTRE.x, -size.y};
        cruise_y = target_y = 170.0f;
        dir = yox::random::chance() ? 1.0f : -1.0f;
        ring_timer = 2.0f;
    } else {
        if (yox::random::chance()) {
            // Half a body width past the edge puts it wholly off screen, with dir pointing inward.
            pos.x = -size.x / 2.0f;
            dir = 1.0f;
        } else {
            pos.x = SCREEN_W + size.x / 2.0f;
            dir = -1.0f;
        }
        const float altitude = type == HeliType::SCOUT ? yox::random::between(70.0f, 380.0f)
                                                       : yox::random::between(70.0f, 320.0f);
        pos.y = cruise_y = target_y = altitude;
    }

    retarget_timer = yox::random::between(2.0f, 5.0f);
}

// A scout at scale 0.6 is 120 x 37.2, and the boss at 1.8 is 360 x 111.6.
yox::Vec2<float> Helicopter::get_size() const { return yox::Vec2<float>{200.0f, 62.0f} * scale; }

yox::Quad<float> Helicopter::get_hitbox() const {
    const yox::Vec2<float> size = get_size();
    // The box spans 0.9 of the width and runs from 0.2 of the height above the centre to 0.5 below
    // it.
    return {{pos.x - 0.45f * size.x, pos.y - 0.2f * size.y}, {0.9f * size.x, 0.7f * size.y}};
}

int Helicopter::get_score() const { return get_stats(type).score; }

yox::Vec2<float> Helicopter::gun_position() const {
    const yox::Vec2<float> size = get_size();
    return pos + yox::Vec2<float>{0.38f * size.x * dir, 0.25f * size.y};
}

bool Helicopter::damage(float amount) {
    // A wreck neither flashes nor reports a second kill.
    if (hp <= 0.0f) return false;
    // While positive, draw uses the hurt texture.
    hit_flash = 0.05f;
    hp -= amount;
    return hp <= 0.0f;
}

void Helicopter::update(float dt, World& world) {
    // A wreck waits for the world's erasure and must not fire, drop mines or smoke meanwhile.
    if (hp <= 0.0f) return;

    hit_flash -= dt;
    phase += dt;

    const bool boss = type == HeliType::BOSS;
    // The same ratio as the attack phases, so the speed-up and the last phase start together.
    const float v = boss && hp / max_hp < 0.33f ? 1.6f * speed : speed;

    if (boss && entering) {
        // Descends at 120 px/s; from -111.6 to 170 that takes about 2.3 s, with no movement or
        // attacks meanwhile.
        pos.y += 120.0f * dt;
        if (pos.y >= target_y) {
            pos.y = target_y;
            entering = false;
        }
        tilt = 0.0f;
        return;
    }

    const yox::Vec2<float> size = get_size();
    // The margins keep the whole body plus 10 px on screen; for a scout, left is 60 + 10 = 70.
    const float left = size.x / 2.0f + 10.0f;
    const float right = SCREEN_W - size.x / 2.0f - 10.0f;
    float vx = 0.0f;
    // While paused, vx stays 0, so the tilt levels out and a bomber's mine gets no sideways speed.
    if (pause_timer > 0.0f) {
        pause_timer -= dt;
    } else {
        vx = dir * v;
        pos.x += vx * dt;
        // A newcomer starts outside the margins; until it is inside, the limit check would turn it
        // straight back.
        if (entering && left < pos.x && pos.x < right) entering = false;
        if (!entering) {
            // Only the limit it is heading toward counts, so after the clamp and the turn it does
            // not trigger again.
            const bool at_limit = (dir > 0.0f && pos.x >= right) || (dir < 0.0f && pos.x <= left);
            // Ordinary kinds also turn at random, about a quarter of the time per second of
            // travel.
            if (at_limit || (!boss && yox::random::chance(0.25f * dt))) {
                pos.x = std::clamp(pos.x, left, right);
                pause_timer = yox::random::between(0.3f, 1.1f);
                dir = -dir;
            }
        }
    }

    retarget_timer -= dt;
    if (retarget_timer <= 0.0f) {
        retarget_timer = yox::random::between(2.5f, 5.0f);
        if (type == HeliType::SCOUT) {
            target_y = yox::random::between(70.0f, 400.0f);
        } else if (boss) {
            target_y = yox::random::between(120.0f, 260.0f);
        } else {
            target_y = yox::random::between(70.0f, 320.0f);
        }
    }
    const float climb = 50.0f * dt;
    const float gap = target_y - cruise_y;
    // Climbs at 50 px/s and snaps onto the target when within one step, so it never overshoots and
    // jitters.
    cruise_y = std::fabs(gap) <= climb ? target_y : cruise_y + std::copysign(climb, gap);

    // A bob of 8 px times scale, 14.4 px for the boss, on top of the cruise height.
    pos.y = cruise_y + 8.0f * scale * std::sin(2.2f * phase);
    // The target tilt is 0.14 rad in the direction of travel, or 0 when paused. It is eased at a
    // rate of 6 per second, with the factor capped at 1 so a long frame cannot overshoot.
    tilt += (0.14f * vx / std::max(v, 1.0f) - tilt) * std::min(6.0f * dt, 1.0f);

    // Below 40 percent hp, about 12 puffs a second come out behind the tail.
    if (hp < 0.4f * max_hp && yox::random::chance(12.0f * dt)) {
        world.effects.smoke_puff(pos + yox::Vec2<float>{-0.25f * size.x * dir, -0.1f * size.y});
    }

    // Off screen or with the player dead, no attack timers run, so nothing is fired from outside
    // the view.
    if (!(0.0f < pos.x && pos.x < SCREEN_W) || !world.player.alive) return;
    if (boss) {
        update_boss_attacks(dt, world);
        return;
    }

    fire_timer -= dt;
    if (fire_timer <= 0.0f) {
        fire_timer = fire_interval * yox::random::between(0.8f, 1.2f);
        const float s = get_bullet_speed(wave);
        switch (type) {
            case HeliType::SCOUT:
                fire_aimed(world, 0.0f, 1, 1.1f * s);
                break;
            case HeliType::GUNSHIP:
                // A fan of 0.2 rad spacing, with 5 bullets from wave 6 on and 3 before.
                fire_aimed(world, 0.2f, wave >= 6 ? 5 : 3, s);
                break;
            case HeliType::BOMBER:
                fire_aimed(world, 0.0f, 1, 0.9f * s);
                break;
            case HeliType::BOSS:
                break;
        }
    }

    if (type == HeliType::BOMBER) {
        mine_timer -= dt;
        // An overdue mine waits for the player to come within reach.
        if (mine_timer <= 0.0f && std::fabs(get_player_centre(world).x - pos.x) < 260.0f) {
            world.spawn_mine(pos + yox::Vec2<float>{0.0f, 0.4f * size.y}, {0.5f * vx, 0.0f});
            // Wave 1 gives 2.2 s between mines.
            mine_timer = get_wave_interval(wave) * 2.2f;
        }
    }
}

void Helicopter::update_boss_attacks(float dt, World& world) {
    // ring_timer counts down in every phase, so the first ring fires as soon as r drops below 0.66
    // once its 2 s have run.
    ring_timer -= dt;
    mine_timer -= dt;
    fire_timer -= dt;
    const float r = hp / max_hp;
    const float s = get_bullet_speed(wave);

    if (fire_timer <= 0.0f) {
        fire_aimed(world, 0.16f, r >= 0.66f ? 3 : 5, s);
        fire_timer = r >= 0.33f ? fire_interval : 0.9f;
    }

    if (mine_timer <= 0.0f) {
        mine_timer = r >= 0.33f ? 3.5f : 2.2f;
        // Dropped below the body with a random sideways drift of up to 150 px/s.
        world.spawn_mine(pos + yox::Vec2<float>{0.0f, 0.4f * get_size().y},
                         {yox::random::between(-150.0f, 150.0f), 0.0f});
    }

    if (r < 0.66f && ring_timer <= 0.0f) {
        ring_timer = r >= 0.33f ? 3.2f : 2.4f;
        // Turns the ring's pattern so that its gaps move from one ring to the next.
        const float offset = yox::random::between(0.0f, PI);
        fire_ring(world, 14, 0.75f * s, offset);
        // The spiral runs 1.6 s, at one pair every 0.07 s, which makes about 23 pairs.
        if (r < 0.33f) spiral_timer = 1.6f;
    }

    if (spiral_timer > 0.0f) {
        spiral_timer -= dt;
        spiral_shot_timer -= dt;
        if (spiral_shot_timer <= 0.0f) {
            spiral_shot_timer = 0.07f;
            // The angle carries over between spirals, and the two bullets of each pair fly
            // opposite ways.
            spiral_angle += 0.35f;
            spawn_enemy_bullet(world, pos, spiral_angle, 260.0f, 5.0f, 8.0f);
            spawn_enemy_bullet(world, pos, spiral_angle + PI, 260.0f, 5.0f, 8.0f);
        }
    }
}

void Helicopter::fire_aimed(World& world, float spread, int count, float speed) {
    const yox::Vec2<float> gun = gun_position();
    const yox::Vec2<float> d = get_player_centre(world) - gun;
    // The guard gives a defined angle of 0 when the player's centre sits exactly on the gun.
    const float base = (d.x == 0.0f && d.y == 0.0f) ? 0.0f : std::atan2(d.y, d.x);
    // One jitter for the whole fan, so the fan shifts as a unit.
    const float jitter = yox::random::between(-0.05f, 0.05f);
    // Centres the fan on the aim: count 3 with spread 0.2 gives offsets of -0.2, 0 and 0.2; count
    // 1 gives 0.
    const float middle = static_cast<float>(count - 1) / 2.0f;
    for (int i = 0; i < count; ++i) {
        const float angle = base + jitter + (static_cast<float>(i) - middle) * spread;
        spawn_enemy_bullet(world, gun, angle, speed, 5.0f, 10.0f);
    }
    // Panned by the gun's x.
    audio::play("enemy_shoot", 0.35f, gun.x);
}

void Helicopter::fire_ring(World& world, int count, float speed, float offset) {
    for (int i = 0; i < count; ++i) {
        // 14 bullets are spaced 2 * PI / 14, about 0.45 rad, apart.
        const float angle = static_cast<float>(i) * 2.0f * PI / static_cast<float>(count) + offset;
        spawn_enemy_bullet(world, pos, angle, speed, 6.0f, 10.0f);
    }
    audio::play("enemy_shoot", 0.6f, pos.x);
}

void Helicopter::draw() const {
    const yox::Vec2<float> size = get_size();
    const yox::Quad<float> body{pos - size / 2.0f, size};
    // The sprite is mirrored while flying right.
    const bool mirrored = dir > 0.0f;

    if (hit_flash > 0.0f) {
        yox::draw::stretch_sprite_rotate(yox::assets::get_texture("helicopter_hurt"), body, tilt,
                                         mirrored, false);
    } else {
        const auto texture = yox::assets::get_texture("helicopter");
        yox::Color color = tint;
        if (type == HeliType::BOSS && hp / max_hp < 0.33f) {
            // p swings between 0 and 60 about twice a second, pulsing the colour from (255, 80,
            // 70) to (255, 140, 130).
            const auto p =
                static_cast<std::uint8_t>(60.0f * (0.5f + 0.5f * std::sin(12.0f * phase)));
            color = {255, static_cast<std::uint8_t>(80 + p), static_cast<std::uint8_t>(70 + p),
                     255};
        }
        yox::draw::set_tint(texture, color);
        yox::draw::stretch_sprite_rotate(texture, body, tilt, mirrored, false);
        // The texture is shared, so the tint goes back to white for the next draw.
        yox::draw::set_tint(texture, {255, 255, 255, 255});
    }

    // The rotor line shows for half of each 0.08 s, giving a flicker.
    if (std::fmod(phase, 0.08f) < 0.04f) {
        const float c = pos.x + 0.1f * size.x * dir;
        const float t = pos.y - size.y / 2.0f + 0.16f * size.y;
        yox::draw::line({c - 0.4f * size.x, t}, {c + 0.4f * size.x, t}, {40, 40, 40, 160});
    }

    if (type != HeliType::BOSS && hp < max_hp) {
        // The bar is half the body width but at least 40 px: 60 px for a scout, 100 px for a
        // gunship.
        const float b = std::max(40.0f, 0.5f * size.x);
        const yox::Vec2<float> corner{pos.x - b / 2.0f, pos.y - size.y / 2.0f - 10.0f};
        yox::draw::rect_fill({corner, {b, 5.0f}}, {0, 0, 0, 180});
        // The clamp keeps negative hp from giving a negative width.
        yox::draw::rect_fill({corner, {std::max(hp / max_hp, 0.0f) * b, 5.0f}}, {255, 70, 50, 255});
    }
}
