#include "engine/draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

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
        {"point on an edge",
         {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}},
         {4, 0, 1, 3, 4, 1, 3, 1, 2}},
    };
    std::vector<int> indices;
    for (const PolygonCase& c : cases) {
        SCOPED_TRACE(c.name);
        detail::triangulate(c.points, indices);
        EXPECT_EQ(indices, c.indices);
    }
}

float signed_area(const std::vector<Vec2<float>>& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto& u = p[i];
        const auto& v = p[(i + 1) % p.size()];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(u.y) * v.x;
    }
    return static_cast<float>(a / 2);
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
            covered += std::fabs(signed_area({points[indices[t]], points[indices[t + 1]],
                                              points[indices[t + 2]]}));
        EXPECT_NEAR(covered, std::fabs(signed_area(points)), 1e-3) << "round " << round;
    }
}

TEST(Circle, OutlinePointsAreNeverRepeated) {
    std::vector<SDL_FPoint> points;
    detail::circle_points(100, 100, 0, points);
    ASSERT_EQ(points.size(), 1u);
    detail::circle_points(0, 0, 0.5f, points);
    EXPECT_EQ(points.size(), 4u);
    for (float r : {1.0f, 5.0f, 12.0f, 37.5f}) {
        detail::circle_points(100, 100, r, points);
        std::set<std::pair<float, float>> unique;
        for (const SDL_FPoint& p : points) unique.insert({p.x, p.y});
        EXPECT_EQ(unique.size(), points.size()) << "radius " << r;
    }
    detail::circle_points(0, 0, -1.0f, points);
    EXPECT_TRUE(points.empty());
    detail::circle_points(0, 0, std::nanf(""), points);
    EXPECT_TRUE(points.empty());
}

TEST(Circle, FilledSpansAreCentredOnTheRoundedCentre) {
    std::vector<SDL_FRect> spans;
    detail::circle_spans(10.5f, 20.4f, 2.0f, spans);
    ASSERT_EQ(spans.size(), 5u);
    const float widths[] = {1, 3, 5, 3, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(spans[i].y, 18.0f + static_cast<float>(i));
        EXPECT_FLOAT_EQ(spans[i].w, widths[i]);
        EXPECT_FLOAT_EQ(spans[i].x + spans[i].w / 2, 11.5f);  // centred on pixel 11
        EXPECT_FLOAT_EQ(spans[i].h, 1.0f);
    }
    detail::circle_spans(0, 0, -0.5f, spans);
    EXPECT_EQ(spans.size(), 1u);  // n truncates to 0: the row through the centre
    detail::circle_spans(0, 0, -1.0f, spans);
    EXPECT_TRUE(spans.empty());
}

}  // namespace
