/*
 * Checks Color's hex parser, its memory layout and the table of named colour constants. from_hex
 * runs over a table of accepted and rejected texts, and every rejection must give opaque black.
 * Two static_asserts require from_hex and the named constants to be usable at compile time. The
 * named constants are compared against values typed out here in a table built with the C macro,
 * and the same table fixes the length and order of yox::color::all.
 */
#include "engine/color.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

using yox::Color;

// This is the value from_hex must return for every rejected text below.
constexpr Color opaque_black{0, 0, 0, 255};

struct HexCase {
    std::string text;
    Color expected;
};

// Accepted texts are '#' followed by exactly six or eight hex digits in either case; six digits
// give alpha 255, and with eight the last pair is alpha. Anything else must come back as opaque
// black: no '#', five, seven or nine digits, surrounding spaces, a sign, a '0x' prefix or bytes
// above 0x7f.
TEST(ColorFromHex, ParsesOrRejectsEachText) {
    // The entry built with an explicit length of 7 keeps its NUL byte inside the string, so all
    // seven bytes reach from_hex.
    const HexCase cases[] = {
        {"#ff8000", {255, 128, 0, 255}},
        {"#FF8000", {255, 128, 0, 255}},
        {"#Ff8000", {255, 128, 0, 255}},
        {"#ff800080", {255, 128, 0, 128}},
        {"#00000000", {0, 0, 0, 0}},
        {"#0a1B2c", {10, 27, 44, 255}},
        {"#fFfFfFfF", {255, 255, 255, 255}},
        {"#123456", {0x12, 0x34, 0x56, 255}},
        // rejected texts
        {"", opaque_black},
        {"#", opaque_black},
        {"ff8000", opaque_black},
        {"ff800080", opaque_black},
        {"#ff800", opaque_black},
        {"#ff8000f", opaque_black},
        {"#ff8000800", opaque_black},
        {"#gg0000", opaque_black},
        {"#ff800g", opaque_black},
        {"#ff8000gg", opaque_black},
        {" #ff8000", opaque_black},
        {"#ff8000 ", opaque_black},
        {"#+f8000", opaque_black},
        {"#-f8000", opaque_black},
        {"0xff8000", opaque_black},
        {"#0xff80", opaque_black},
        {"$ff8000", opaque_black},
        {std::string("#ff\0"
                     "000",
                     7),
         opaque_black},
        // bytes above 0x7f: rejected, not misread as digits
        {"#\xff"
         "f8000",
         opaque_black},
        {"#ff8000\xe9\xe9", opaque_black},
        {"#\xc3\xa9\xc3\xa9\xc3\xa9", opaque_black},
    };
    for (const auto& c : cases) {
        // The input goes into the trace so a failing case names its text.
        SCOPED_TRACE("text: \"" + c.text + "\"");
        const Color got = Color::from_hex(c.text);
        // Each channel is compared on its own, so a failure shows which one differs.
        EXPECT_EQ(got.r, c.expected.r);
        EXPECT_EQ(got.g, c.expected.g);
        EXPECT_EQ(got.b, c.expected.b);
        EXPECT_EQ(got.a, c.expected.a);
    }
}

// The named colours must be constants, so that no static initialiser elsewhere can read them
// unbuilt.
static_assert(Color::from_hex("#01020304") == Color{1, 2, 3, 4});
static_assert(yox::color::rebeccapurple == Color{102, 51, 153, 255});

TEST(Color, IsFourBytesInTheOrderRedGreenBlueAlpha) {
    static_assert(sizeof(Color) == 4);
    // memcpy reads the object's bytes in memory order, so this fixes r, g, b, a at offsets 0 to 3;
    // the size check rules out padding.
    const Color c{0x11, 0x22, 0x33, 0x44};
    unsigned char bytes[4];
    std::memcpy(bytes, &c, sizeof bytes);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x33);
    EXPECT_EQ(bytes[3], 0x44);
}

// One row of the expected table: the name as text, the engine constant, and the expected channels
// as plain ints.
struct Named {
    const char* name;
    Color constant;  // the constant under that name
    int r, g, b, a;  // its CSS value, typed apart from the engine's table
};

// Stringizes the name for the trace and names the constant of the same name, so a missing constant
// fails to compile; every row made this way has alpha 255.
#define C(n, r, g, b) \
    Named { #n, yox::color::n, r, g, b, 255 }
// Row order must match yox::color::all. The sixteen basic colours come first, then the rest
// alphabetically, with transparent last and added by hand because its alpha is 0.
const Named expected_colors[] = {
    C(black, 0, 0, 0),
    C(silver, 192, 192, 192),
    C(gray, 128, 128, 128),
    C(white, 255, 255, 255),
    C(maroon, 128, 0, 0),
    C(red, 255, 0, 0),
    C(purple, 128, 0, 128),
    C(fuchsia, 255, 0, 255),
    C(green, 0, 128, 0),
    C(lime, 0, 255, 0),
    C(olive, 128, 128, 0),
    C(yellow, 255, 255, 0),
    C(navy, 0, 0, 128),
    C(blue, 0, 0, 255),
    C(teal, 0, 128, 128),
    C(aqua, 0, 255, 255),
    C(aliceblue, 240, 248, 255),
    C(antiquewhite, 250, 235, 215),
    C(aquamarine, 127, 255, 212),
    C(azure, 240, 255, 255),
    C(beige, 245, 245, 220),
    C(bisque, 255, 228, 196),
    C(blanchedalmond, 255, 235, 205),
    C(blueviolet, 138, 43, 226),
    C(brown, 165, 42, 42),
    C(burlywood, 222, 184, 135),
    C(cadetblue, 95, 158, 160),
    C(chartreuse, 127, 255, 0),
    C(chocolate, 210, 105, 30),
    C(coral, 255, 127, 80),
    C(cornflowerblue, 100, 149, 237),
    C(cornsilk, 255, 248, 220),
    C(crimson, 220, 20, 60),
    C(cyan, 0, 255, 255),
    C(darkblue, 0, 0, 139),
    C(darkcyan, 0, 139, 139),
    C(darkgoldenrod, 184, 134, 11),
    C(darkgray, 169, 169, 169),
    C(darkgreen, 0, 100, 0),
    C(darkgrey, 169, 169, 169),
    C(darkkhaki, 189, 183, 107),
    C(darkmagenta, 139, 0, 139),
    C(darkolivegreen, 85, 107, 47),
    C(darkorange, 255, 140, 0),
    C(darkorchid, 153, 50, 204),
    C(darkred, 139, 0, 0),
    C(darksalmon, 233, 150, 122),
    C(darkseagreen, 143, 188, 143),
    C(darkslateblue, 72, 61, 139),
    C(darkslategray, 47, 79, 79),
    C(darkslategrey, 47, 79, 79),
    C(darkturquoise, 0, 206, 209),
    C(darkviolet, 148, 0, 211),
    C(deeppink, 255, 20, 147),
    C(deepskyblue, 0, 191, 255),
    C(dimgray, 105, 105, 105),
    C(dimgrey, 105, 105, 105),
    C(dodgerblue, 30, 144, 255),
    C(firebrick, 178, 34, 34),
    C(floralwhite, 255, 250, 240),
    C(forestgreen, 34, 139, 34),
    C(gainsboro, 220, 220, 220),
    C(ghostwhite, 248, 248, 255),
    C(gold, 255, 215, 0),
    C(goldenrod, 218, 165, 32),
    C(greenyellow, 173, 255, 47),
    C(grey, 128, 128, 128),
    C(honeydew, 240, 255, 240),
    C(hotpink, 255, 105, 180),
    C(indianred, 205, 92, 92),
    C(indigo, 75, 0, 130),
    C(ivory, 255, 255, 240),
    C(khaki, 240, 230, 140),
    C(lavender, 230, 230, 250),
    C(lavenderblush, 255, 240, 245),
    C(lawngreen, 124, 252, 0),
    C(lemonchiffon, 255, 250, 205),
    C(lightblue, 173, 216, 230),
    C(lightcoral, 240, 128, 128),
    C(lightcyan, 224, 255, 255),
    C(lightgoldenrodyellow, 250, 250, 210),
    C(lightgray, 211, 211, 211),
    C(lightgreen, 144, 238, 144),
    C(lightgrey, 211, 211, 211),
    C(lightpink, 255, 182, 193),
    C(lightsalmon, 255, 160, 122),
    C(lightseagreen, 32, 178, 170),
    C(lightskyblue, 135, 206, 250),
    C(lightslategray, 119, 136, 153),
    C(lightslategrey, 119, 136, 153),
    C(lightsteelblue, 176, 196, 222),
    C(lightyellow, 255, 255, 224),
    C(limegreen, 50, 205, 50),
    C(linen, 250, 240, 230),
    C(magenta, 255, 0, 255),
    C(mediumaquamarine, 102, 205, 170),
    C(mediumblue, 0, 0, 205),
    C(mediumorchid, 186, 85, 211),
    C(mediumpurple, 147, 112, 219),
    C(mediumseagreen, 60, 179, 113),
    C(mediumslateblue, 123, 104, 238),
    C(mediumspringgreen, 0, 250, 154),
    C(mediumturquoise, 72, 209, 204),
    C(mediumvioletred, 199, 21, 133),
    C(midnightblue, 25, 25, 112),
    C(mintcream, 245, 255, 250),
    C(mistyrose, 255, 228, 225),
    C(moccasin, 255, 228, 181),
    C(navajowhite, 255, 222, 173),
    C(oldlace, 253, 245, 230),
    C(olivedrab, 107, 142, 35),
    C(orange, 255, 165, 0),
    C(orangered, 255, 69, 0),
    C(orchid, 218, 112, 214),
    C(palegoldenrod, 238, 232, 170),
    C(palegreen, 152, 251, 152),
    C(paleturquoise, 175, 238, 238),
    C(palevioletred, 219, 112, 147),
    C(papayawhip, 255, 239, 213),
    C(peachpuff, 255, 218, 185),
    C(peru, 205, 133, 63),
    C(pink, 255, 192, 203),
    C(plum, 221, 160, 221),
    C(powderblue, 176, 224, 230),
    C(rebeccapurple, 102, 51, 153),
    C(rosybrown, 188, 143, 143),
    C(royalblue, 65, 105, 225),
    C(saddlebrown, 139, 69, 19),
    C(salmon, 250, 128, 114),
    C(sandybrown, 244, 164, 96),
    C(seagreen, 46, 139, 87),
    C(seashell, 255, 245, 238),
    C(sienna, 160, 82, 45),
    C(skyblue, 135, 206, 235),
    C(slateblue, 106, 90, 205),
    C(slategray, 112, 128, 144),
    C(slategrey, 112, 128, 144),
    C(snow, 255, 250, 250),
    C(springgreen, 0, 255, 127),
    C(steelblue, 70, 130, 180),
    C(tan, 210, 180, 140),
    C(thistle, 216, 191, 216),
    C(tomato, 255, 99, 71),
    C(turquoise, 64, 224, 208),
    C(violet, 238, 130, 238),
    C(wheat, 245, 222, 179),
    C(whitesmoke, 245, 245, 245),
    C(yellowgreen, 154, 205, 50),
    Named{"transparent", yox::color::transparent, 0, 0, 0, 0},
};
#undef C

TEST(NamedColors, EachConstantHasItsCssValue) {
    // Channels are compared as ints against the typed-out values, and the trace names the colour
    // that differs.
    for (const auto& e : expected_colors) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.constant.r, e.r);
        EXPECT_EQ(e.constant.g, e.g);
        EXPECT_EQ(e.constant.b, e.b);
        EXPECT_EQ(e.constant.a, e.a);
    }
}

TEST(NamedColors, ListHoldsAll149InDeclarationOrder) {
    // The 149 rows are 16 basic, 132 more and transparent. The static_assert keeps the table
    // itself from gaining or losing a row unnoticed, and the ASSERT stops the loop before it
    // indexes past a shorter list.
    constexpr std::size_t count = std::size(expected_colors);
    static_assert(count == 149);
    ASSERT_EQ(yox::color::all.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        // Each index must carry the same name and the same constant as the table row.
        EXPECT_EQ(yox::color::all[i].name, expected_colors[i].name);
        EXPECT_EQ(yox::color::all[i].value, expected_colors[i].constant);
    }
}

TEST(NamedColors, AfterTheBasicSixteenNamesAreAlphabeticalAndUnique) {
    const auto& all = yox::color::all;
    // Starting at 17 compares all[16], the first name after the basic sixteen, with all[17]
    // onward. The i + 1 bound stops before the last pair, so transparent, which breaks the order,
    // is checked on its own. Strictly less also rules out a repeated name.
    for (std::size_t i = 17; i + 1 < all.size(); ++i) {
        EXPECT_LT(all[i - 1].name, all[i].name) << "at " << i;
    }
    EXPECT_EQ(all.back().name, "transparent");
}

TEST(NamedColors, AliasesAreSeparateConstantsOfEqualValue) {
    // Alias pairs hold equal channels, and the address check shows each is its own object rather
    // than a reference to the other.
    EXPECT_EQ(yox::color::gray, yox::color::grey);
    EXPECT_EQ(yox::color::aqua, yox::color::cyan);
    EXPECT_EQ(yox::color::fuchsia, yox::color::magenta);
    EXPECT_NE(&yox::color::aqua, &yox::color::cyan);
    EXPECT_EQ(yox::color::transparent, Color::from_hex("#00000000"));
}

}  // namespace
