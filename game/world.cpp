/*
 * Runs one play session: the player, helicopters, bullets, mines, pickups, effects and the wave,
 * combo, score and lives state. update keeps a fixed order. Time and background advance first,
 * then hitstop may freeze the rest. Effects, player, helicopters, bullets, pickups and mines
 * update next, then collisions, and last the erasing of flagged entities, combo decay, respawn or
 * game over, and wave progress. During a step entities are only flagged dead, which keeps loop
 * indices valid while kill_helicopter, drop_pickups, explode_mine and add_score cascade into each
 * other. reset starts a run at wave 1; draw renders the scene and draw_hud the overlay on top.
 */
#include "game/world.h"

#include "engine/assets.h"
#include "engine/draw.h"
#include "engine/easing.h"
#include "engine/random.h"
#include "game/geometry.h"
#include "game/helpers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr yox::Color GOLD{255, 220, 60, 255};
constexpr yox::Color WHITE{255, 255, 255, 255};

yox::Vec2<float> centre_of(const Player& player) { return player.pos + PLAYER_CENTRE; }

float dot(const yox::Vec2<float>& a, const yox::Vec2<float>& b) { return a.x * b.x + a.y * b.y; }

// Uses the rectangle point nearest the circle centre; min and max let a quad with negative size
// work too.
bool circle_touches_rect(const yox::Vec2<float>& p, float r, const yox::Quad<float>& q) {
    const float x0 = std::min(q.position.x, q.position.x + q.size.x);
    const float x1 = std::max(q.position.x, q.position.x + q.size.x);
    const float y0 = std::min(q.position.y, q.position.y + q.size.y);
    const float y1 = std::max(q.position.y, q.position.y + q.size.y);
    const yox::Vec2<float> closest{std::clamp(p.x, x0, x1), std::clamp(p.y, y0, y1)};
    return length(p - closest) < r;
}

// Strict comparisons, so rectangles that only share an edge do not overlap.
bool rects_overlap(const yox::Quad<float>& a, const yox::Quad<float>& b) {
    return a.position.x < b.position.x + b.size.x && b.position.x < a.position.x + a.size.x &&
           a.position.y < b.position.y + b.size.y && b.position.y < a.position.y + a.size.y;
}

// Projects p onto the segment and clamps to its ends; a zero-length segment gives the distance to
// o.
float distance_to_segment(const yox::Vec2<float>& p, const yox::Vec2<float>& o,
                          const yox::Vec2<float>& e) {
    const yox::Vec2<float> d = e - o;
    const float len2 = dot(d, d);
    float t = 0.0f;
    if (len2 > 0.0f) t = std::clamp(dot(p - o, d) / len2, 0.0f, 1.0f);
    return length(p - (o + d * t));
}

// Works on the digits as text, so the most negative int needs no negation.
std::string with_commas(int value) {
    // Example: 1234567 has 7 digits, and a comma goes before each index where the digits left are
    // a multiple of three, giving 1,234,567.
    const std::string text = std::to_string(value);
    const bool negative = value < 0;
    const std::string digits = negative ? text.substr(1) : text;
    std::string out = negative ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// One step up every three kills, at most 8.
int multiplier_for(int combo) { return combo <= 0 ? 1 : std::min((combo - 1) / 3 + 1, 8); }

// Draws a black 2-pixel border, the track, then the fill; the fraction is clamped so overfull or
// negative values stay inside the track.
void draw_gauge(const yox::Quad<float>& track, yox::Color track_color, yox::Color fill_color,
                float fraction) {
    yox::draw::rect_fill(
        {track.position - yox::Vec2<float>{2.0f, 2.0f}, track.size + yox::Vec2<float>{4.0f, 4.0f}},
        {0, 0, 0, 255});
    yox::draw::rect_fill(track, track_color);
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    yox::draw::rect_fill({track.position, {track.size.x * f, track.size.y}}, fill_color);
}

// Room reserved with the world and kept across runs, well above what play reaches (about 100 shots,
// 10 mines and 7 crates at most over hours of autopilot play), so steady steps never grow a vector.
constexpr std::size_t BULLET_ROOM = 1024;
constexpr std::size_t MINE_ROOM = 64;
constexpr std::size_t PICKUP_ROOM = 32;
constexpr std::size_t HELICOPTER_ROOM = 16;
constexpr std::size_t SPAWN_QUEUE_ROOM = 24;  // the largest wave
constexpr std::size_t BANNER_ROOM = 32;       // "PERFECT! BONUS " and the longest number

}  // namespace

// Reserving once here means reset's clears keep the capacity for later runs.
World::World() {
    helicopters.reserve(HELICOPTER_ROOM);
    bullets.reserve(BULLET_ROOM);
    mines.reserve(MINE_ROOM);
    pickups.reserve(PICKUP_ROOM);
    spawn_queue.reserve(SPAWN_QUEUE_ROOM);
    banner_title.reserve(BANNER_ROOM);
    banner_sub.reserve(BANNER_ROOM);
}

// best seeds high_score so the HUD shows the stored record from the first frame.
void World::reset(int best) {
    helicopters.clear();
    bullets.clear();
    mines.clear();
    pickups.clear();
    effects.clear();
    player.reset();
    game_over = false;
    combo_timer = 0.0f;
    lives = 3;
    respawn_timer = 0.0f;
    hitstop = 0.0f;
    time = 0.0f;
    score = 0;
    high_score = best;
    next_life = 30000;
    combo = 0;
    // start_wave sets perfect, the queue, the banner and the wave timers.
    start_wave(1);
}

void World::update(float dt) {
    time += dt;
    background.update(dt);
    // During hitstop only time, background and the effects' still frame move; gameplay, combo and
    // respawn timers wait.
    if (hitstop > 0.0f) {
        hitstop -= dt;
        effects.update(0.0f);
        return;
    }
    effects.update(dt);
    // After game over only effects keep animating, so the game-over sound set below plays once.
    if (game_over) return;

    player.update(dt, *this);
    // Indexed loops: the updates may append to the vectors they walk.
    for (std::size_t i = 0; i < helicopters.size(); ++i) {
        // A wreck left by this step's laser neither flies nor fires.
        if (helicopters[i].hp > 0.0f) helicopters[i].update(dt, *this);
    }
    for (Bullet& bullet : bullets) bullet.update(dt);
    for (Pickup& pickup : pickups) pickup.update(dt);
    for (std::size_t i = 0; i < mines.size(); ++i) {
        if (mines[i].alive && mines[i].update(dt, *this)) explode_mine(mines[i], false);
    }
    update_collisions();

    // Written as !(hp > 0) so a NaN hp also counts as destroyed.
    std::erase_if(helicopters, [](const Helicopter& h) { return !(h.hp > 0.0f); });
    std::erase_if(bullets, [](const Bullet& b) { return !b.alive; });
    std::erase_if(mines, [](const Mine& m) { return !m.alive; });
    std::erase_if(pickups, [](const Pickup& p) { return !p.alive; });

    // The combo lapses 3 seconds after the last kill, since kill_helicopter refills combo_timer to
    // 3.
    if (combo > 0) {
        combo_timer -= dt;
        if (combo_timer <= 0.0f) combo = 0;
    }
    if (!player.alive) {
        respawn_timer -= dt;
        if (respawn_timer <= 0.0f) {
            // lives was already reduced at death, so zero here means that death used the last
            // life.
            if (lives <= 0) {
                game_over = true;
                audio::play("gameover", 0.9f, SCREEN_CENTRE.x);
            } else {
                player.respawn();
                // Enemy shots in flight are removed so the respawned player is not hit at once.
                clear_enemy_bullets();
            }
        }
    }
    update_waves(dt);
}

void World::spawn_bullet(const Bullet& bullet) { bullets.push_back(bullet); }

// New mines start airborne with a 5-second fuse; their update reports when they should blow.
void World::spawn_mine(const yox::Vec2<float>& pos, const yox::Vec2<float>& vel) {
    Mine mine;
    mine.pos = pos;
    mine.vel = vel;
    mine.fuse = 5.0f;
    mine.blink = 0.0f;
    mine.landed = false;
    mine.alive = true;
    mines.push_back(mine);
}

void World::spawn_pickup(const yox::Vec2<float>& pos, PickupType type) {
    Pickup pickup;
    pickup.type = type;
    // The crate's x is kept PICKUP_MARGIN from both screen edges so it stays reachable.
    pickup.pos = {std::min(std::max(pos.x, PICKUP_MARGIN), SCREEN_W - PICKUP_MARGIN), pos.y};
    pickup.vy = 0.0f;
    pickup.ground_timer = 9.0f;
    pickup.phase = 0.0f;
    pickup.landed = false;
    pickup.alive = true;
    pickups.push_back(pickup);
}

void World::clear_enemy_bullets() {
    for (Bullet& bullet : bullets) {
        if (bullet.alive && !bullet.from_player) {
            bullet.alive = false;
            effects.sparks(bullet.pos, GOLD, 3, 0.0f, PI, 120.0f);
        }
    }
}

// Any hit loses the perfect-wave bonus and resets the combo.
void World::on_player_damaged() {
    perfect = false;
    combo = 0;
}

void World::on_player_death() {
    lives -= 1;
    perfect = false;
    combo = 0;
    // The 2-second respawn delay runs in update after the 0.2 s hitstop ends.
    respawn_timer = 2.0f;
    const yox::Vec2<float> c = centre_of(player);
    effects.explosion(c, 1.2f);
    effects.shake(22.0f);
    effects.flash({255, 60, 20, 160}, 0.6f);
    hitstop = 0.2f;
    audio::play("big_explosion", 0.9f, c.x);
}

int World::get_multiplier() const { return multiplier_for(combo); }

// Every fifth wave is a lone boss, with room for up to 2 escorts. Other waves hold min(2n+3, 24)
// helicopters: wave 1 has 5 scouts, wave 2 mixes scouts and gunships evenly, and from wave 3 on
// about 22% are bombers, 28% gunships and 50% scouts.
void World::start_wave(int n) {
    wave = n;
    state = WaveState::INTRO;
    state_timer = 2.2f;
    perfect = true;
    spawn_queue.clear();
    spawn_timer = 0.0f;
    escort_timer = 6.0f;
    if (n % 5 == 0) {
        spawn_queue.push_back(HeliType::BOSS);
        max_alive = 3;
        spawn_interval = 0.5f;
        banner_title = "WARNING!";
        banner_sub = "BOSS APPROACHING";
        banner_boss = true;
        audio::play("boss", 0.9f, SCREEN_CENTRE.x);
        return;
    }
    // The cap of 24 matches SPAWN_QUEUE_ROOM and is reached from wave 11 on.
    const int count = std::min(2 * n + 3, 24);
    for (int i = 0; i < count; ++i) {
        const float r = yox::random::between(0.0f, 1.0f);
        HeliType kind = HeliType::SCOUT;
        if (n == 2) {
            if (r < 0.5f) kind = HeliType::GUNSHIP;
        } else if (n >= 3) {
            if (r < 0.22f) {
                kind = HeliType::BOMBER;
            } else if (r < 0.5f) {
                kind = HeliType::GUNSHIP;
            }
        }
        spawn_queue.push_back(kind);
    }
    // Example: wave 1 allows 2 alive at once and spawns every 1.7 s; wave 8 allows 6 and spawns
    // every 1.0 s; from wave 13 the interval stays at 0.5 s.
    max_alive = static_cast<std::size_t>(std::min(n / 2 + 2, 6));
    spawn_interval = std::max(0.5f, 1.8f - 0.1f * static_cast<float>(n));
    banner_title = "WAVE " + std::to_string(n);
    banner_sub = "GET READY";
    banner_boss = false;
    audio::play("wave", 0.8f, SCREEN_CENTRE.x);
}

void World::update_waves(float dt) {
    // INTRO lasts 2.2 s and CLEARED 3.0 s; draw_banner uses the same lengths to time its slide-in.
    state_timer -= dt;
    switch (state) {
        case WaveState::INTRO:
            if (state_timer <= 0.0f) {
                state = WaveState::ACTIVE;
                banner_title.clear();
            }
            return;
        case WaveState::ACTIVE: {
            spawn_timer -= dt;
            // At most one helicopter enters per step, and only when the timer is up and fewer than
            // max_alive are flying.
            if (!spawn_queue.empty() && spawn_timer <= 0.0f && helicopters.size() < max_alive) {
                helicopters.emplace_back(spawn_queue.front(), wave);
                // Popping from the front keeps the queue's random order.
                spawn_queue.erase(spawn_queue.begin());
                spawn_timer = spawn_interval;
            }
            if (helicopters.empty()) {
                // A wave is clear only when nothing flies and nothing waits. The bonus is 1000 per
                // wave number, doubled without damage: a perfect wave 4 pays 8000.
                if (spawn_queue.empty()) {
                    state = WaveState::CLEARED;
                    state_timer = 3.0f;
                    banner_title = "WAVE CLEAR!";
                    const int bonus = (perfect ? 2000 : 1000) * wave;
                    // Built in place, so the reserved room is reused instead of a longer temporary.
                    banner_sub = perfect ? "PERFECT! BONUS " : "BONUS ";
                    banner_sub += with_commas(bonus);
                    banner_boss = false;
                    add_score(bonus);
                    clear_enemy_bullets();
                    audio::play("pickup", 0.8f, SCREEN_CENTRE.x);
                }
                return;
            }
            const bool boss_alive =
                std::any_of(helicopters.begin(), helicopters.end(),
                            [](const Helicopter& h) { return h.type == HeliType::BOSS; });
            // While the boss lives, a scout escort arrives after 6 s and then every 7 s, as long
            // as fewer than 3 are alive.
            if (boss_alive) {
                escort_timer -= dt;
                if (escort_timer <= 0.0f && helicopters.size() < max_alive) {
                    escort_timer = 7.0f;
                    helicopters.emplace_back(HeliType::SCOUT, wave);
                }
            }
            return;
        }
        case WaveState::CLEARED:
            // The next wave's INTRO begins right after the 3-second CLEARED pause.
            if (state_timer <= 0.0f) start_wave(wave + 1);
            return;
    }
}

void World::update_collisions() {
    // Indexed loops with dead entries skipped, since erasing happens later in update.
    for (std::size_t b = 0; b < bullets.size(); ++b) {
        if (!bullets[b].alive) continue;
        // A player shot hits at most one target: the first live helicopter it touches, otherwise
        // the first live mine.
        if (bullets[b].from_player) {
            bool hit = false;
            for (std::size_t h = 0; h < helicopters.size(); ++h) {
                if (!(helicopters[h].hp > 0.0f)) continue;
                if (!circle_touches_rect(bullets[b].pos, bullets[b].radius,
                                         helicopters[h].get_hitbox())) {
                    continue;
                }
                const Bullet shot = bullets[b];
                bullets[b].alive = false;
                const float back = (shot.vel.x == 0.0f && shot.vel.y == 0.0f)
                                       ? PI
                                       : std::atan2(shot.vel.y, shot.vel.x) + PI;
                effects.sparks(shot.pos, {255, 230, 120, 255}, 5, back, 0.8f, 250.0f);
                audio::play("hit", 0.3f, shot.pos.x);
                // Each hit scores 5 before any kill points.
                add_score(5);
                if (helicopters[h].damage(shot.damage)) kill_helicopter(helicopters[h]);
                hit = true;
                break;
            }
            if (hit) continue;
            for (std::size_t m = 0; m < mines.size(); ++m) {
                if (!mines[m].alive) continue;
                const Mine& mine = mines[m];
                const yox::Quad<float> body{
                    {mine.pos.x - MINE_SIZE.x / 2.0f, mine.pos.y - MINE_SIZE.y}, MINE_SIZE};
                if (circle_touches_rect(bullets[b].pos, bullets[b].radius, body)) {
                    bullets[b].alive = false;
                    explode_mine(mines[m], true);
                    break;
                }
            }
        } else if (player.alive) {
            // Enemy shots test a 25 × 35 box inside the body.
            const yox::Quad<float> inner{player.pos + yox::Vec2<float>{12.0f, 8.0f},
                                         {25.0f, 35.0f}};
            if (circle_touches_rect(bullets[b].pos, bullets[b].radius, inner)) {
                const Bullet shot = bullets[b];
                // The shot is spent only if hurt accepted the hit, so it passes through a dashing
                // or invulnerable player.
                if (player.hurt(shot.damage, *this, shot.pos)) bullets[b].alive = false;
            }
        }
    }

    if (!player.alive) return;
    const yox::Quad<float> body{player.pos, PLAYER_SIZE};
    for (std::size_t i = 0; i < pickups.size(); ++i) {
        if (!pickups[i].alive || !rects_overlap(pickups[i].get_bounds(), body)) continue;
        // Flagged before give_power and scoring so it can't be collected twice.
        pickups[i].alive = false;
        const Pickup crate = pickups[i];
        player.give_power(crate.type);
        const PickupInfo& info = get_pickup_info(crate.type);
        effects.float_text(crate.pos + yox::Vec2<float>{0.0f, -60.0f}, info.label, info.color,
                           true);
        effects.sparks(crate.pos + yox::Vec2<float>{0.0f, -15.0f}, info.color, 20, -PI / 2.0f, PI,
                       350.0f);
        audio::play("pickup", 0.8f, crate.pos.x);
        add_score(100);
    }
}

// Helicopters within 0.35 of their height from the beam take damage. Enemy bullets near it are
// destroyed for 5 points each, and mines whose centre, 10 above pos, lies within 14 of it explode.
void World::laser_sweep(const yox::Vec2<float>& origin, const yox::Vec2<float>& dir, float length,
                        float damage) {
    const yox::Vec2<float> end = origin + dir * length;
    const float back = (dir.x == 0.0f && dir.y == 0.0f) ? PI : std::atan2(dir.y, dir.x) + PI;
    for (std::size_t h = 0; h < helicopters.size(); ++h) {
        if (!(helicopters[h].hp > 0.0f)) continue;
        if (!(distance_to_segment(helicopters[h].pos, origin, end) <
              0.35f * helicopters[h].get_size().y)) {
            continue;
        }
        if (yox::random::chance(0.3f)) {
            effects.sparks(helicopters[h].pos, {255, 150, 255, 255}, 3, back, 1.0f, 250.0f);
        }
        if (helicopters[h].damage(damage)) kill_helicopter(helicopters[h]);
    }
    for (Bullet& bullet : bullets) {
        if (!bullet.alive || bullet.from_player) continue;
        if (distance_to_segment(bullet.pos, origin, end) < bullet.radius + 6.0f) {
            bullet.alive = false;
            effects.sparks(bullet.pos, {255, 120, 120, 255}, 4, 0.0f, PI, 150.0f);
            add_score(5);
        }
    }
    for (std::size_t m = 0; m < mines.size(); ++m) {
        if (!mines[m].alive) continue;
        if (distance_to_segment({mines[m].pos.x, mines[m].pos.y - 10.0f}, origin, end) < 14.0f) {
            explode_mine(mines[m], true);
        }
    }
}

// m equals the multiplier after this kill: with c0 = 3, combo becomes 4 and m = 2 while
// multiplier_for(3) = 1, so x2 COMBO! is announced.
void World::kill_helicopter(Helicopter& heli) {
    const yox::Vec2<float> p = heli.pos;
    combo_timer = 3.0f;
    const int c0 = combo;
    combo = c0 + 1;
    const int m = c0 <= 0 ? 1 : std::min(c0 / 3 + 1, 8);
    if (c0 > 0 && m > multiplier_for(c0)) {
        effects.float_text(p + yox::Vec2<float>{0.0f, -40.0f}, "x" + std::to_string(m) + " COMBO!",
                           GOLD, true);
        audio::play("combo", 0.7f, p.x);
    }
    // Kill score is the helicopter's value times the multiplier.
    const int points = m * heli.get_score();
    add_score(points);
    effects.float_text(p, "+" + with_commas(points), WHITE, false);
    // Explosion size, shake and hitstop scale with the helicopter's width against 150; a boss
    // instead shakes hard, freezes 0.3 s and clears enemy bullets.
    const float s = heli.get_size().x / 150.0f;
    effects.explosion(p, s);
    const bool boss = heli.type == HeliType::BOSS;
    if (boss) {
        effects.shake(25.0f);
        hitstop = 0.3f;
    } else {
        effects.shake(4.0f * s + 6.0f);
        hitstop = 0.035f;
    }
    audio::play(boss ? "big_explosion" : "explosion", 0.8f, p.x);
    if (boss) {
        effects.chain_explosion(p, heli.get_size() * 0.5f, 10, 1.8f);
        effects.flash({255, 255, 255, 220}, 0.5f);
        effects.float_text({SCREEN_CENTRE.x, 300.0f}, "BOSS DESTROYED!", GOLD, true);
        clear_enemy_bullets();
    }
    drop_pickups(heli);
}

void World::drop_pickups(const Helicopter& heli) {
    float drop_chance = 0.0f;
    int count = 0;
    switch (heli.type) {
        case HeliType::SCOUT:
            drop_chance = 0.12f;
            count = 1;
            break;
        case HeliType::GUNSHIP:
            drop_chance = 0.38f;
            count = 1;
            break;
        case HeliType::BOMBER:
            drop_chance = 0.30f;
            count = 1;
            break;
        case HeliType::BOSS:
            drop_chance = 1.0f;
            count = 3;
            break;
    }
    // The drop roll happens once per kill; a boss always drops 3 crates.
    if (count == 0 || !yox::random::chance(drop_chance)) return;
    const yox::Vec2<float> p = heli.pos;
    for (int i = 0; i < count; ++i) {
        // Weights over the five pickup kinds: the first rises from 2 to 6 below 50 hp, and the
        // fifth is zero in wave 1.
        const int weights[5] = {player.hp < 50.0f ? 6 : 2, 3, 2, 3, wave >= 2 ? 2 : 0};
        int total = 0;
        for (int w : weights) total += w;
        const int r = yox::random::between(0, total - 1);
        int kind = 0;
        // Walks the running sum until it passes r. Example: weights {2,3,2,3,0}, total 10, r = 4:
        // sums 2, then 5 > 4, so kind 1.
        for (int sum = 0; kind < 5; ++kind) {
            sum += weights[kind];
            if (sum > r) break;
        }
        // Crates fan out 90 pixels apart around the wreck: for 3 crates, offsets are −90, 0 and
        // 90.
        const float offset = (static_cast<float>(i) - static_cast<float>(count - 1) / 2.0f) * 90.0f;
        spawn_pickup(p + yox::Vec2<float>{offset, 0.0f}, static_cast<PickupType>(kind));
    }
}

void World::explode_mine(Mine& mine, bool by_player) {
    // A mine can be set off by its fuse, a bullet and the laser in one step; this guard makes it
    // explode once.
    if (!mine.alive) return;
    mine.alive = false;
    const yox::Vec2<float> c{mine.pos.x, mine.pos.y - 10.0f};
    effects.explosion(c, 0.8f);
    effects.shake(8.0f);
    audio::play("explosion", 0.6f, c.x);
    // The blast hurts the player within 110 pixels of its centre, whoever set it off; hurt may
    // still refuse the hit.
    if (player.alive && length(centre_of(player) - c) < 110.0f) player.hurt(25.0f, *this, c);
    // Only mines the player destroys score, 50 times the current multiplier.
    if (by_player) {
        const int points = 50 * get_multiplier();
        add_score(points);
        effects.float_text(c + yox::Vec2<float>{0.0f, -20.0f}, "+" + std::to_string(points), WHITE,
                           false);
    }
}

void World::add_score(int points) {
    score += points;
    if (score > high_score) high_score = score;
    // An extra life comes every 30,000 points while lives are below 5, and the loop grants several
    // if one big award crosses more than one threshold.
    while (lives < 5 && score >= next_life) {
        lives += 1;
        next_life += 30000;
        effects.float_text(centre_of(player) + yox::Vec2<float>{0.0f, -50.0f}, "1UP!",
                           {120, 255, 120, 255}, true);
        audio::play("pickup", 1.0f, SCREEN_CENTRE.x);
    }
    // At 5 lives the next threshold moves past the score. Example: 95,000 points with next_life
    // 60,000 moves it to 120,000, so a later lost life is only restored from there.
    if (lives >= 5) {
        while (next_life <= score) next_life += 30000;
    }
}

void World::draw() const {
    // Bullets draw above the player and helicopters, with particles and floating text on top of
    // all.
    background.draw();
    for (const Pickup& pickup : pickups) pickup.draw();
    for (const Mine& mine : mines) mine.draw();
    for (const Helicopter& heli : helicopters) heli.draw();
    player.draw();
    for (const Bullet& bullet : bullets) bullet.draw();
    effects.draw_particles();
    effects.draw_text();
}

void World::draw_hud() const {
    gfx::text_shadow("font_s", "SCORE", {20.0f, 16.0f}, GOLD, yox::TextJustify::LEFT, 3.0f);
    gfx::text_shadow("font_l", with_commas(score), {20.0f, 34.0f}, WHITE, yox::TextJustify::LEFT,
                     3.0f);
    gfx::text_shadow("font_s", "HI " + with_commas(high_score), {20.0f, 70.0f},
                     {200, 200, 200, 255}, yox::TextJustify::LEFT, 3.0f);

    // The multiplier and its timer gauge show only from a combo of 4, where x2 begins.
    if (combo >= 4) {
        const float bob = 1.0f + 0.5f * std::sin(12.0f * time);
        gfx::text_shadow("font_l", "x" + std::to_string(multiplier_for(combo)),
                         {20.0f, 94.0f - bob}, GOLD, yox::TextJustify::LEFT, 3.0f);
        draw_gauge({{90.0f, 102.0f}, {80.0f, 8.0f}}, {60, 50, 0, 255}, GOLD, combo_timer / 3.0f);
    }

    gfx::text_shadow("font_m", "WAVE " + std::to_string(wave), {SCREEN_CENTRE.x, 18.0f}, WHITE,
                     yox::TextJustify::CENTER, 3.0f);

    // Each boss alive gets a name label and a health bar.
    for (const Helicopter& heli : helicopters) {
        if (heli.type != HeliType::BOSS) continue;
        gfx::text_shadow("font_s", "IRON STALLION", {SCREEN_CENTRE.x, 46.0f}, {255, 100, 80, 255},
                         yox::TextJustify::CENTER, 2.0f);
        draw_gauge({{262.0f, 64.0f}, {500.0f, 14.0f}}, {40, 20, 20, 255}, {255, 60, 40, 255},
                   heli.hp / heli.max_hp);
    }

    // Compared in float, so 30 hit points are exactly the red threshold.
    const float h = player.hp / 100.0f;
    const yox::Color health_fill = h > 0.5f   ? yox::Color{80, 230, 80, 255}
                                   : h > 0.3f ? yox::Color{240, 200, 40, 255}
                                              : yox::Color{240, 50, 40, 255};
    // Below 30% health the HEALTH label blinks red, half of every 0.5 s.
    const bool alarm = h < 0.3f && std::fmod(time, 0.5f) < 0.25f;
    gfx::text_shadow("font_s", "HEALTH", {784.0f, 16.0f},
                     alarm ? yox::Color{255, 60, 60, 255} : GOLD, yox::TextJustify::LEFT, 3.0f);
    draw_gauge({{784.0f, 34.0f}, {220.0f, 18.0f}}, {40, 20, 20, 255}, health_fill, h);

    const float dash = player.get_dash_ready();
    draw_gauge({{784.0f, 58.0f}, {220.0f, 5.0f}}, {20, 30, 40, 255},
               dash >= 1.0f ? yox::Color{120, 220, 255, 255} : yox::Color{60, 110, 140, 255}, dash);

    const auto icon = yox::assets::get_texture("player");
    // Life icons run leftward from x 974, 34 pixels apart.
    for (int i = 0; i < lives; ++i) {
        yox::draw::stretch_sprite(
            icon, {{974.0f - 34.0f * static_cast<float>(i), 70.0f}, {30.0f, 28.0f}});
    }

    float y = 110.0f;
    for (PickupType kind : {PickupType::RAPID_FIRE, PickupType::RICOCHET, PickupType::SPREAD_SHOT,
                            PickupType::LASER}) {
        const float timer = player.power_timers[static_cast<int>(kind)];
        if (timer <= 0.0f) continue;
        const PickupInfo& info = get_pickup_info(kind);
        // A power with 2 s or less left blinks its label; its gauge treats 10 s as full, so
        // stacked time above that shows full.
        if (timer > 2.0f || std::fmod(timer, 0.3f) < 0.15f) {
            gfx::text_shadow("font_s", info.label, {1004.0f, y}, info.color,
                             yox::TextJustify::RIGHT, 2.0f);
        }
        draw_gauge({{864.0f, y + 16.0f}, {140.0f, 5.0f}}, {30, 30, 30, 255}, info.color,
                   timer / 10.0f);
        y += 32.0f;
    }

    draw_banner();
}

void World::draw_banner() const {
    if (banner_title.empty()) return;
    const float length_of_phase = state == WaveState::INTRO ? 2.2f : 3.0f;
    // Example: p goes from 0 to 1 over the first 0.35 s of the phase, sliding the title from x
    // −400 to 512 while the subtitle mirrors it from the opposite side.
    const float p = std::clamp((length_of_phase - state_timer) / 0.35f, 0.0f, 1.0f);
    const float x = 912.0f * yox::easing::ease_out_back(p) - 400.0f;
    // The boss warning strip flashes red for 0.2 s of every 0.4 s.
    const bool red = banner_boss && std::fmod(time, 0.4f) < 0.2f;
    yox::draw::rect_fill({{0.0f, 270.0f}, {SCREEN_W, 120.0f}},
                         red ? yox::Color{180, 0, 0, 120} : yox::Color{0, 0, 0, 110});
    gfx::text_shadow("font_xl", banner_title, {x, 290.0f},
                     banner_boss ? yox::Color{255, 80, 60, 255} : GOLD, yox::TextJustify::CENTER,
                     5.0f);
    gfx::text_shadow("font_m", banner_sub, {SCREEN_W - x, 355.0f}, WHITE, yox::TextJustify::CENTER,
                     3.0f);
}
