/*
 * Checks the property sets from platform/sdl.h. A value stored under a name reads back only
 * through the getter of its own type. A second set under the same name replaces it, whatever the
 * type. Unknown names, wrong types, destroyed or never-made ids, and null or empty names give
 * failure or the caller's default. Each test creates its own set and destroys it, so nothing is
 * shared between tests.
 */
#include "platform/sdl.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Properties, ValuesReadBackByTheirOwnTypeOnly) {
    const SDL_PropertiesID p = SDL_CreateProperties();
    ASSERT_NE(p, 0u);
    EXPECT_TRUE(SDL_SetNumberProperty(p, "SDL_mixer.play.loops", -1));
    EXPECT_TRUE(SDL_SetFloatProperty(p, "gain", 0.5f));
    EXPECT_TRUE(SDL_SetBooleanProperty(p, "on", true));
    EXPECT_TRUE(SDL_SetStringProperty(p, "name", "pad"));
    // The defaults differ from the stored values (7 against -1, 2.0 against 0.5), so reading back
    // a default instead of the stored value would fail.
    EXPECT_EQ(SDL_GetNumberProperty(p, "SDL_mixer.play.loops", 7), -1);
    EXPECT_FLOAT_EQ(SDL_GetFloatProperty(p, "gain", 2.0f), 0.5f);
    EXPECT_TRUE(SDL_GetBooleanProperty(p, "on", false));
    EXPECT_STREQ(SDL_GetStringProperty(p, "name", "none"), "pad");
    // Another type, or an unknown name, gives the default.
    EXPECT_EQ(SDL_GetNumberProperty(p, "gain", 7), 7);
    EXPECT_FALSE(SDL_GetBooleanProperty(p, "missing", false));
    // Setting again replaces, also with another type.
    EXPECT_TRUE(SDL_SetNumberProperty(p, "on", 3));
    EXPECT_EQ(SDL_GetNumberProperty(p, "on", 0), 3);
    // A default of true now reads back true, which shows that the false read earlier came from the
    // default and not from a stored value.
    EXPECT_TRUE(SDL_GetBooleanProperty(p, "missing", true));
    SDL_DestroyProperties(p);
}

TEST(Properties, AStringStaysInPlaceWhileOthersChange) {
    const SDL_PropertiesID p = SDL_CreateProperties();
    SDL_SetStringProperty(p, "first", "short");
    // The pointer is kept so the test can check, by address, that a hundred insertions and one
    // removal leave the string where it was.
    const char* kept = SDL_GetStringProperty(p, "first", nullptr);
    for (int i = 0; i < 100; ++i) SDL_SetNumberProperty(p, ("n" + std::to_string(i)).c_str(), i);
    SDL_ClearProperty(p, "n5");
    EXPECT_EQ(SDL_GetStringProperty(p, "first", nullptr), kept);
    EXPECT_STREQ(kept, "short");
    EXPECT_FALSE(SDL_HasProperty(p, "n5"));
    EXPECT_TRUE(SDL_HasProperty(p, "n6"));
    SDL_DestroyProperties(p);
}

TEST(Properties, ADestroyedSetIsGoneEvenWhenItsPlaceIsReused) {
    const SDL_PropertiesID old = SDL_CreateProperties();
    SDL_SetNumberProperty(old, "x", 1);
    SDL_DestroyProperties(old);
    EXPECT_FALSE(SDL_SetNumberProperty(old, "x", 2));
    const SDL_PropertiesID fresh = SDL_CreateProperties();
    // The id of a destroyed set is not handed out again, so a stale id cannot reach the new set.
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(SDL_HasProperty(fresh, "x"));  // nothing carried over
    EXPECT_EQ(SDL_GetNumberProperty(old, "x", 9), 9);
    SDL_DestroyProperties(fresh);
    SDL_DestroyProperties(fresh);  // twice is harmless
}

TEST(Properties, BadArgumentsAreRefused) {
    EXPECT_FALSE(SDL_SetNumberProperty(0, "x", 1));
    EXPECT_FALSE(SDL_SetNumberProperty(12345, "x", 1));
    const SDL_PropertiesID p = SDL_CreateProperties();
    EXPECT_FALSE(SDL_SetNumberProperty(p, nullptr, 1));
    EXPECT_FALSE(SDL_SetNumberProperty(p, "", 1));
    EXPECT_EQ(SDL_GetNumberProperty(p, nullptr, 4), 4);
    EXPECT_FALSE(SDL_HasProperty(p, nullptr));
    SDL_DestroyProperties(p);
}

}  // namespace
