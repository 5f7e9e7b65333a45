#include "engine/draw.h"
#include "engine/testing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>  // alarm

namespace {

using yox::Vec2;
namespace detail = yox::draw::detail;

struct PolygonCase {
    const char* name;
    std::vector<Vec2<float>> points;
    std::vector<int> indices;
};

TEST(PolygonFill, TriangulatesTheOutlinesItIsGiven) {
    const std::vector<PolygonCase> cases = {
        {"two points", {{0, 0}, {1, 0}}, {}},
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2}},
        {"triangle clockwise", {{0, 0}, {0, 1}, {1, 0}}, {0, 1, 2}},
        {"square ccw", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 2, 0, 2, 3}},
        {"square cw", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {0, 1, 2, 0, 2, 3}},
        {"L shape",
         {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
         {0, 1, 2, 0, 2, 3, 5, 0, 3, 5, 3, 4}},
        {"figure eight", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, {3, 0, 1, 3, 1, 2}},
        {"all on one line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {0, 1, 2, 0, 2, 3}},
        // (1, 0) lies on the bottom edge: flagged reflex, it is passed over until the ear
        // at vertex 0 is cut, which makes it convex.
        {"point on an edge", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, {4, 0, 1, 3, 4, 1, 3, 1, 2}},
    };
    std::vector<int> indices;
    for (const PolygonCase& c : cases) {
        SCOPED_TRACE(c.name);
        detail::triangulate(c.points, indices);
        EXPECT_EQ(indices, c.indices);
    }
}

double signed_area(const std::vector<Vec2<float>>& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto& u = p[i];
        const auto& v = p[(i + 1) % p.size()];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(u.y) * v.x;
    }
    return a / 2;
}

// Random star-shaped outlines (simple by construction): n − 2 triangles whose areas
// add up to the polygon's, in either winding.
TEST(PolygonFill, RandomSimplePolygonsAreCoveredExactly) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> radius(20.0f, 100.0f);
    std::vector<int> indices;
    for (int round = 0; round < 200; ++round) {
        const int n = 3 + round % 20;
        std::vector<Vec2<float>> points;
        for (int i = 0; i < n; ++i) {
            const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
            const float r = radius(rng);
            points.push_back({std::round(r * std::cos(angle)), std::round(r * std::sin(angle))});
        }
        if (round % 2) std::reverse(points.begin(), points.end());
        detail::triangulate(points, indices);
        ASSERT_EQ(indices.size(), static_cast<std::size_t>(3 * (n - 2))) << "round " << round;
        double covered = 0;
        for (std::size_t t = 0; t < indices.size(); t += 3)
            covered += std::fabs(
                signed_area({points[indices[t]], points[indices[t + 1]], points[indices[t + 2]]}));
        EXPECT_NEAR(covered, std::fabs(signed_area(points)), 1e-3) << "round " << round;
    }
}

// The sum of the triangles' unsigned areas against the polygon's: the signed areas of the
// ears always add up to the polygon's, so the two agree only when no triangle is turned over,
// that is when the triangles tile the polygon and nothing outside it.
double covered_area(const std::vector<Vec2<float>>& points, const std::vector<int>& indices) {
    double covered = 0;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
        covered += std::fabs(
            signed_area({points[indices[t]], points[indices[t + 1]], points[indices[t + 2]]}));
    return covered;
}

TEST(PolygonFill, AVertexOnTheEarsEdgeBlocksItAtFractionalCoordinates) {
    // Two rectangles side by side; (8, 8) and (8, 34.666668) lie on the line x = 8.
    const std::vector<Vec2<float>> octagon = {
        {-18.666666f, 8},         {8, 8},          {8, -18.666666f}, {34.666668f, -18.666666f},
        {34.666668f, 34.666668f}, {8, 34.666668f}, {8, 88},          {-18.666666f, 88}};
    std::vector<int> indices;
    detail::triangulate(octagon, indices);
    ASSERT_EQ(indices.size(), 18u);
    EXPECT_NEAR(std::fabs(signed_area(octagon)), 3555.56, 0.01);
    EXPECT_NEAR(covered_area(octagon, indices), std::fabs(signed_area(octagon)), 1e-3);
}

std::string describe(const std::vector<Vec2<float>>& points) {
    std::ostringstream text;
    text.precision(9);
    for (const auto& p : points) text << "(" << p.x << ", " << p.y << ") ";
    return text.str();
}

using Cell = std::pair<int, int>;

// The outline of a set of unit cells, or nothing when it is not one closed loop (a hole).
// Points where two corners of the set meet are counted in `pinches`; there the loop takes the
// sharpest right turn. Points where the outline runs straight on are left out unless asked for.
std::vector<Vec2<float>> outline(const std::set<Cell>& cells, bool keep_straight, int* pinches) {
    std::map<Cell, std::vector<Cell>> out;
    std::set<std::pair<Cell, Cell>> edges;
    for (const auto& [x, y] : cells) {
        const Cell corners[4] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
        for (int i = 0; i < 4; ++i) {
            const Cell from = corners[i], to = corners[(i + 1) % 4];
            if (!edges.erase({to, from})) edges.insert({from, to});
        }
    }
    for (const auto& [from, to] : edges) out[from].push_back(to);
    *pinches = 0;
    for (const auto& [at, targets] : out) *pinches += targets.size() > 1;
    std::vector<Cell> loop;
    Cell at = edges.begin()->first, came_from = at;
    for (std::size_t step = 0; step < edges.size(); ++step) {
        std::vector<Cell>& targets = out[at];
        if (targets.empty()) return {};
        auto pick = targets.begin();
        if (targets.size() > 1) {
            const int dx = at.first - came_from.first, dy = at.second - came_from.second;
            // The most clockwise turn from the incoming direction (x right, y up).
            pick = std::min_element(targets.begin(), targets.end(), [&](Cell a, Cell b) {
                auto turn = [&](Cell t) {
                    return dx * (t.second - at.second) - dy * (t.first - at.first);
                };
                return turn(a) < turn(b);
            });
        }
        loop.push_back(at);
        came_from = at;
        at = *pick;
        targets.erase(pick);
    }
    if (at != loop.front()) return {};
    std::vector<Vec2<float>> points;
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Cell p = loop[(i + n - 1) % n], c = loop[i], q = loop[(i + 1) % n];
        const bool straight = (c.first - p.first) * (q.second - c.second) ==
                              (c.second - p.second) * (q.first - c.first);
        if (keep_straight || !straight)
            points.push_back({static_cast<float>(c.first), static_cast<float>(c.second)});
    }
    return points;
}

// Cells grown one side-by-side neighbour at a time from one cell.
std::set<Cell> grow(std::mt19937& rng, int count) {
    std::set<Cell> cells{{0, 0}};
    const std::vector<Cell> steps = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (static_cast<int>(cells.size()) < count) {
        auto from = cells.begin();
        std::advance(
            from, std::uniform_int_distribution<int>(0, static_cast<int>(cells.size()) - 1)(rng));
        const Cell step =
            steps[std::uniform_int_distribution<std::size_t>(0, steps.size() - 1)(rng)];
        cells.insert({from->first + step.first, from->second + step.second});
    }
    return cells;
}

bool tiles(const std::vector<Vec2<float>>& points, const std::vector<int>& indices) {
    const double area = std::fabs(signed_area(points));
    return indices.size() == 3 * (points.size() - 2) &&
           std::fabs(covered_area(points, indices) - area) <= 1e-6 * area;
}

// Simple orthogonal outlines (cell sets without holes, with and without the points where the
// outline runs straight on) at fractional scales and offsets, in both windings and from every
// starting vertex: the fault showed at scales such as 8/3, where vertices that lie on an ear's
// edge are off it by a rounding.
TEST(PolygonFill, OrthogonalPolygonsAtFractionalScalesAreTiledExactly) {
    const float scales[] = {8.0f / 3.0f, 7.0f / 3.0f, 1.0f / 3.0f,  10.0f / 3.0f,
                            0.7f,        1.3f,        11.0f / 7.0f, 0.1f};
    std::mt19937 rng(2024);
    std::vector<int> indices;
    int checked = 0, wrong = 0;
    for (int made = 0; made < 1500;) {
        int pinches = 0;
        const auto cells = grow(rng, 2 + made % 11);
        auto unit = outline(cells, made % 4 == 3, &pinches);
        if (unit.empty() || pinches != 0) continue;
        ++made;
        for (float scale : scales) {
            std::vector<Vec2<float>> points;
            for (const auto& u : unit)
                points.push_back({u.x * scale - 7.0f * scale, u.y * scale + 0.25f});
            for (int winding = 0; winding < 2; ++winding) {
                for (std::size_t shift = 0; shift < points.size(); ++shift) {
                    std::rotate(points.begin(), points.begin() + 1, points.end());
                    detail::triangulate(points, indices);
                    ++checked;
                    if (!tiles(points, indices) && wrong++ < 3)
                        ADD_FAILURE() << "scale " << scale << ": " << describe(points);
                }
                std::reverse(points.begin(), points.end());
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << checked;
    EXPECT_GT(checked, 200000);
}

// Star-shaped outlines (simple by construction) with vertices anywhere, not on a grid.
TEST(PolygonFill, StarShapedPolygonsWithFractionalVerticesAreTiledExactly) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> radius(1.0f, 60.0f);
    std::uniform_real_distribution<float> jitter(-0.45f, 0.45f);
    std::vector<int> indices;
    int wrong = 0;
    for (int round = 0; round < 20000; ++round) {
        const int n = 4 + round % 28;
        std::vector<Vec2<float>> points;
        for (int i = 0; i < n; ++i) {
            const float angle =
                6.2831853f * (static_cast<float>(i) + jitter(rng)) / static_cast<float>(n);
            const float r = radius(rng);
            points.push_back({13.37f + r * std::cos(angle), -7.1f + r * std::sin(angle)});
        }
        if (round % 2) std::reverse(points.begin(), points.end());
        detail::triangulate(points, indices);
        if (!tiles(points, indices) && wrong++ < 3) ADD_FAILURE() << describe(points);
    }
    EXPECT_EQ(wrong, 0);
}

// A visible area far larger than any circle below.
const SDL_FRect everywhere{-1000, -1000, 2000, 2000};

TEST(Circle, OutlinePointsAreNeverRepeated) {
    std::vector<SDL_FPoint> points;
    detail::circle_points(100, 100, 0, everywhere, points);
    ASSERT_EQ(points.size(), 1u);
    detail::circle_points(0, 0, 0.5f, everywhere, points);
    EXPECT_EQ(points.size(), 4u);
    for (float r : {1.0f, 5.0f, 12.0f, 37.5f}) {
        detail::circle_points(100, 100, r, everywhere, points);
        std::set<std::pair<float, float>> unique;
        for (const SDL_FPoint& p : points) unique.insert({p.x, p.y});
        EXPECT_EQ(unique.size(), points.size()) << "radius " << r;
    }
    detail::circle_points(0, 0, -1.0f, everywhere, points);
    EXPECT_TRUE(points.empty());
    detail::circle_points(0, 0, std::nanf(""), everywhere, points);
    EXPECT_TRUE(points.empty());
}

TEST(Circle, FilledSpansAreCentredOnTheRoundedCentre) {
    std::vector<SDL_FRect> spans;
    detail::circle_spans(10.5f, 20.4f, 2.0f, everywhere, spans);
    ASSERT_EQ(spans.size(), 5u);
    const float widths[] = {1, 3, 5, 3, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(spans[i].y, 18.0f + static_cast<float>(i));
        EXPECT_FLOAT_EQ(spans[i].w, widths[i]);
        EXPECT_FLOAT_EQ(spans[i].x + spans[i].w / 2, 11.5f);  // centred on pixel 11
        EXPECT_FLOAT_EQ(spans[i].h, 1.0f);
    }
    detail::circle_spans(0, 0, -0.5f, everywhere, spans);
    EXPECT_EQ(spans.size(), 1u);  // n truncates to 0: the row through the centre
    detail::circle_spans(0, 0, -1.0f, everywhere, spans);
    EXPECT_TRUE(spans.empty());
}

// A 1024 × 768 target with the drawing's margin.
const SDL_FRect target{-2, -2, 1028, 772};

bool within(const SDL_FRect& area, float x, float y) {
    return x >= area.x && x <= area.x + area.w && y >= area.y && y <= area.y + area.h;
}

// Circles far larger than the target, checked in a child that an alarm ends if the work is
// not bounded by the target; the number of failed checks is its exit status.
int failed_huge_circle_checks() {
    std::vector<SDL_FPoint> points;
    std::vector<SDL_FRect> spans;
    int failed = 0;
    auto check = [&](bool ok, const char* what) {
        if (!ok) std::cerr << "failed: " << what << "\n";
        failed += !ok;
    };
    for (float r : {std::numeric_limits<float>::infinity(), std::nanf("")}) {
        detail::circle_points(512, 384, r, target, points);
        check(points.empty(), "no outline for a radius that is not finite");
        detail::circle_spans(512, 384, r, target, spans);
        check(spans.empty(), "no rows for a radius that is not finite");
    }
    // Around the whole target: no outline on it, every row of it filled across.
    for (float r : {33554432.0f, 3.0e9f, 1.0e30f}) {
        detail::circle_points(512, 384, r, target, points);
        check(points.empty(), "no outline point inside the target");
        detail::circle_spans(512, 384, r, target, spans);
        check(spans.size() == 772, "one row per visible row");
        bool across = true;
        for (const SDL_FRect& s : spans) across = across && s.x <= -2.0f && s.x + s.w >= 1026.0f;
        check(across, "rows across the target");
    }
    // The top of a circle of radius 10^6 crossing the target at row 300.
    const float cy = 1.0e6f + 300.0f;
    detail::circle_spans(512, cy, 1.0e6f, target, spans);
    check(!spans.empty() && spans.front().y == 300.0f && spans.size() == 470, "rows 300 to 769");
    detail::circle_points(512, cy, 1.0e6f, target, points);
    std::set<float> columns;
    bool on_circle = true;
    for (const SDL_FPoint& p : points) {
        columns.insert(p.x);
        const double d = std::hypot(p.x - 512.0, p.y - static_cast<double>(cy));
        on_circle = on_circle && within(target, p.x, p.y) && std::fabs(d - 1.0e6) <= 1.0;
    }
    check(on_circle, "visible points on the circle");
    check(columns.size() == 1029, "a point in every column from -2 to 1026");
    return failed;
}

TEST(CircleDeathTest, HugeRadiiCostNoMoreThanTheTargetShows) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(20);
            std::exit(failed_huge_circle_checks());
        },
        testing::ExitedWithCode(0), "");
}

// Beyond the target's size a circle is not stepped from its start but taken up at the visible
// offsets: the same points as stepping it whole and keeping what the target shows.
TEST(Circle, LargeCirclesShowTheSteppedPointsThatFallOnTheTarget) {
    struct Case {
        float cx, cy, r;
    };
    const Case cases[] = {{3500, 400, 3000},
                          {3500.25f, 400.5f, 2999.5f},
                          {-1500, -1500, 2500},
                          {512, 3000, 2700.75f}};
    std::vector<SDL_FPoint> stepped, direct;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        detail::circle_points(c.cx, c.cy, c.r, {-20000, -20000, 40000, 40000}, stepped);
        std::set<std::pair<float, float>> expected;
        for (const SDL_FPoint& p : stepped)
            if (within(target, p.x, p.y)) expected.insert({p.x, p.y});
        detail::circle_points(c.cx, c.cy, c.r, target, direct);
        std::set<std::pair<float, float>> got;
        for (const SDL_FPoint& p : direct) got.insert({p.x, p.y});
        EXPECT_EQ(got.size(), direct.size()) << "a point repeated";
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(got, expected);
    }
}

}  // namespace
