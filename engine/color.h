// RGBA colours, their hexadecimal texts and the named colours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace yox {

// Channels in SDL's order: as one little-endian word, red is the lowest byte.
struct Color {
    // A default `Color{}` is opaque black, not transparent.
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    // "#rrggbb" or "#rrggbbaa", either case; any other text gives opaque black.
    // A string view, so that the named colours are built at compile time with any compiler.
    static constexpr Color from_hex(std::string_view text);

    // All four channels are compared, so black and a transparent black differ.
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

namespace detail {

// Compares bytes as unsigned, so texts with bytes of 0x80 and above are simply rejected.
constexpr int hex_digit_value(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    // -1 marks a non-digit; the only callers test for a negative result.
    return -1;
}

}  // namespace detail

constexpr Color Color::from_hex(std::string_view text) {
    // This is the same as a default `Color`, so a caller cannot tell a rejected text from a real
    // "#000000".
    constexpr Color black{0, 0, 0, 255};
    // The short forms such as "#abc", a bare "#" and a text without the leading '#' are all
    // rejected by length or first character.
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return black;
    // Every digit is checked before any channel is built, so the channel lambda never multiplies a
    // -1. A bad digit anywhere rejects the whole text.
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (detail::hex_digit_value(text[i]) < 0) return black;
    }
    // Each channel is the high digit times 16 plus the low digit. Example: "#1a2b3c" gives r
    // 1*16+10 = 26, g 2*16+11 = 43, b 3*16+12 = 60.
    const auto channel = [&text](std::size_t at) {
        return static_cast<std::uint8_t>(detail::hex_digit_value(text[at]) * 16 +
                                         detail::hex_digit_value(text[at + 1]));
    };
    // A seven-character text is fully opaque. Example: "#1a2b3c80" sets alpha to 8*16+0 = 128.
    return Color{channel(1), channel(3), channel(5),
                 text.size() == 9 ? channel(7) : std::uint8_t{255}};
}

// The CSS Color Module Level 4 names: the sixteen basic colours, then the rest alphabetically,
// then transparent. One list feeds both the constants and yox::color::all.
#define YOX_NAMED_COLORS(X)            \
    X(black, "#000000")                \
    X(silver, "#c0c0c0")               \
    X(gray, "#808080")                 \
    X(white, "#ffffff")                \
    X(maroon, "#800000")               \
    X(red, "#ff0000")                  \
    X(purple, "#800080")               \
    X(fuchsia, "#ff00ff")              \
    X(green, "#008000")                \
    X(lime, "#00ff00")                 \
    X(olive, "#808000")                \
    X(yellow, "#ffff00")               \
    X(navy, "#000080")                 \
    X(blue, "#0000ff")                 \
    X(teal, "#008080")                 \
    X(aqua, "#00ffff")                 \
    X(aliceblue, "#f0f8ff")            \
    X(antiquewhite, "#faebd7")         \
    X(aquamarine, "#7fffd4")           \
    X(azure, "#f0ffff")                \
    X(beige, "#f5f5dc")                \
    X(bisque, "#ffe4c4")               \
    X(blanchedalmond, "#ffebcd")       \
    X(blueviolet, "#8a2be2")           \
    X(brown, "#a52a2a")                \
    X(burlywood, "#deb887")            \
    X(cadetblue, "#5f9ea0")            \
    X(chartreuse, "#7fff00")           \
    X(chocolate, "#d2691e")            \
    X(coral, "#ff7f50")                \
    X(cornflowerblue, "#6495ed")       \
    X(cornsilk, "#fff8dc")             \
    X(crimson, "#dc143c")              \
    X(cyan, "#00ffff")                 \
    X(darkblue, "#00008b")             \
    X(darkcyan, "#008b8b")             \
    X(darkgoldenrod, "#b8860b")        \
    X(darkgray, "#a9a9a9")             \
    X(darkgreen, "#006400")            \
    X(darkgrey, "#a9a9a9")             \
    X(darkkhaki, "#bdb76b")            \
    X(darkmagenta, "#8b008b")          \
    X(darkolivegreen, "#556b2f")       \
    X(darkorange, "#ff8c00")           \
    X(darkorchid, "#9932cc")           \
    X(darkred, "#8b0000")              \
    X(darksalmon, "#e9967a")           \
    X(darkseagreen, "#8fbc8f")         \
    X(darkslateblue, "#483d8b")        \
    X(darkslategray, "#2f4f4f")        \
    X(darkslategrey, "#2f4f4f")        \
    X(darkturquoise, "#00ced1")        \
    X(darkviolet, "#9400d3")           \
    X(deeppink, "#ff1493")             \
    X(deepskyblue, "#00bfff")          \
    X(dimgray, "#696969")              \
    X(dimgrey, "#696969")              \
    X(dodgerblue, "#1e90ff")           \
    X(firebrick, "#b22222")            \
    X(floralwhite, "#fffaf0")          \
    X(forestgreen, "#228b22")          \
    X(gainsboro, "#dcdcdc")            \
    X(ghostwhite, "#f8f8ff")           \
    X(gold, "#ffd700")                 \
    X(goldenrod, "#daa520")            \
    X(greenyellow, "#adff2f")          \
    X(grey, "#808080")                 \
    X(honeydew, "#f0fff0")             \
    X(hotpink, "#ff69b4")              \
    X(indianred, "#cd5c5c")            \
    X(indigo, "#4b0082")               \
    X(ivory, "#fffff0")                \
    X(khaki, "#f0e68c")                \
    X(lavender, "#e6e6fa")             \
    X(lavenderblush, "#fff0f5")        \
    X(lawngreen, "#7cfc00")            \
    X(lemonchiffon, "#fffacd")         \
    X(lightblue, "#add8e6")            \
    X(lightcoral, "#f08080")           \
    X(lightcyan, "#e0ffff")            \
    X(lightgoldenrodyellow, "#fafad2") \
    X(lightgray, "#d3d3d3")            \
    X(lightgreen, "#90ee90")           \
    X(lightgrey, "#d3d3d3")            \
    X(lightpink, "#ffb6c1")            \
    X(lightsalmon, "#ffa07a")          \
    X(lightseagreen, "#20b2aa")        \
    X(lightskyblue, "#87cefa")         \
    X(lightslategray, "#778899")       \
    X(lightslategrey, "#778899")       \
    X(lightsteelblue, "#b0c4de")       \
    X(lightyellow, "#ffffe0")          \
    X(limegreen, "#32cd32")            \
    X(linen, "#faf0e6")                \
    X(magenta, "#ff00ff")              \
    X(mediumaquamarine, "#66cdaa")     \
    X(mediumblue, "#0000cd")           \
    X(mediumorchid, "#ba55d3")         \
    X(mediumpurple, "#9370db")         \
    X(mediumseagreen, "#3cb371")       \
    X(mediumslateblue, "#7b68ee")      \
    X(mediumspringgreen, "#00fa9a")    \
    X(mediumturquoise, "#48d1cc")      \
    X(mediumvioletred, "#c71585")      \
    X(midnightblue, "#191970")         \
    X(mintcream, "#f5fffa")            \
    X(mistyrose, "#ffe4e1")            \
    X(moccasin, "#ffe4b5")             \
    X(navajowhite, "#ffdead")          \
    X(oldlace, "#fdf5e6")              \
    X(olivedrab, "#6b8e23")            \
    X(orange, "#ffa500")               \
    X(orangered, "#ff4500")            \
    X(orchid, "#da70d6")               \
    X(palegoldenrod, "#eee8aa")        \
    X(palegreen, "#98fb98")            \
    X(paleturquoise, "#afeeee")        \
    X(palevioletred, "#db7093")        \
    X(papayawhip, "#ffefd5")           \
    X(peachpuff, "#ffdab9")            \
    X(peru, "#cd853f")                 \
    X(pink, "#ffc0cb")                 \
    X(plum, "#dda0dd")                 \
    X(powderblue, "#b0e0e6")           \
    X(rebeccapurple, "#663399")        \
    X(rosybrown, "#bc8f8f")            \
    X(royalblue, "#4169e1")            \
    X(saddlebrown, "#8b4513")          \
    X(salmon, "#fa8072")               \
    X(sandybrown, "#f4a460")           \
    X(seagreen, "#2e8b57")             \
    X(seashell, "#fff5ee")             \
    X(sienna, "#a0522d")               \
    X(skyblue, "#87ceeb")              \
    X(slateblue, "#6a5acd")            \
    X(slategray, "#708090")            \
    X(slategrey, "#708090")            \
    X(snow, "#fffafa")                 \
    X(springgreen, "#00ff7f")          \
    X(steelblue, "#4682b4")            \
    X(tan, "#d2b48c")                  \
    X(thistle, "#d8bfd8")              \
    X(tomato, "#ff6347")               \
    X(turquoise, "#40e0d0")            \
    X(violet, "#ee82ee")               \
    X(wheat, "#f5deb3")                \
    X(whitesmoke, "#f5f5f5")           \
    X(yellowgreen, "#9acd32")          \
    X(transparent, "#00000000")

namespace color {

// Constant-initialised, so no other file's static initialiser can see them unbuilt.
#define YOX_DECLARE_COLOR(name, hex) inline constexpr Color name = Color::from_hex(hex);
// Expands each list entry into an `inline constexpr Color` in `yox::color`, so every translation
// unit shares one object per name. Because `from_hex` rejects silently, a malformed text in the
// list still compiles and yields opaque black.
YOX_NAMED_COLORS(YOX_DECLARE_COLOR)
#undef YOX_DECLARE_COLOR

struct NamedColor {
    // The name comes from stringizing the identifier in the list. It views a string literal, so it
    // never dangles.
    std::string_view name;
    Color value;
};

// Every named colour with its name, in declaration order.
#define YOX_LIST_COLOR(name, hex) NamedColor{#name, name},
// Class template argument deduction takes both the element type and the count from the braced
// list. The trailing comma each entry leaves is allowed there. A name added to the list therefore
// appears both as a constant and in this array, with its text identical to the identifier.
inline constexpr std::array all{YOX_NAMED_COLORS(YOX_LIST_COLOR)};
#undef YOX_LIST_COLOR

}  // namespace color

#undef YOX_NAMED_COLORS

}  // namespace yox
