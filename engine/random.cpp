#include "engine/random.h"

#include "engine/testing.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>

namespace yox::random {
namespace {

std::random_device rd{"default"};
std::mt19937 rng{rd()};
std::function<std::uint32_t()> scripted;  // set by tests only

// Adapts the generator (or a test's script) to the standard distributions.
struct Source {
    using result_type = std::uint32_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xFFFFFFFFu; }
    result_type operator()() const {
        return scripted ? scripted() : static_cast<result_type>(rng());
    }
};

// Written out rather than std::generate_canonical, which clamps a 1.0 instead of drawing again.
float draw_unit() {
    for (;;) {
        const float u = static_cast<float>(Source{}()) * 0x1p-32f;
        if (u < 1.0f) return u;
    }
}

int draw_int(int low, int high) {
    Source source;
    return std::uniform_int_distribution<int>{low, high}(source);
}

}  // namespace

bool chance(float p) { return draw_unit() < p; }

bool chance() { return draw_int(0, 1) == 1; }

float between(float a, float b) {
    const float low = a < b ? a : b;
    const float high = a < b ? b : a;
    const float value = low + (high - low) * draw_unit();
    // The product can round up to high itself, which the half-open range excludes.
    if (value >= high && high > low) return std::nextafter(high, low);
    return value;
}

float random(float x) { return between(0.0f, x); }

int between(int a, int b) { return a < b ? draw_int(a, b) : draw_int(b, a); }

int random(int x) { return between(0, x); }

namespace testing {

void set_source(std::function<std::uint32_t()> source) { scripted = std::move(source); }

void reset_source() { scripted = nullptr; }

}  // namespace testing
}  // namespace yox::random
