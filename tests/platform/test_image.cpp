#include "platform/sdl.h"

#include "../support/scratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

class Image : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }
    void TearDown() override { std::filesystem::remove(path); }
    const std::string path = test_support::scratch_path("picture.png");
};

// A 3 × 2 picture with every pixel different, translucent ones included.
SDL_Surface* make_picture() {
    SDL_Surface* surface = SDL_CreateSurface(3, 2, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    for (int y = 0; y < 2; ++y) {
        auto* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < 3; ++x) {
            const Uint8 rgba[4] = {Uint8(40 * x + 1), Uint8(100 * y + 2), Uint8(7 * x + 3),
                                   Uint8(255 - 60 * (x + y))};
            std::memcpy(row + 4 * x, rgba, 4);
        }
    }
    return surface;
}

TEST_F(Image, PngRoundTripKeepsEveryPixel) {
    SDL_Surface* picture = make_picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(IMG_SavePNG(picture, path.c_str())) << SDL_GetError();
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    ASSERT_EQ(loaded->w, 3);
    ASSERT_EQ(loaded->h, 2);
    ASSERT_EQ(loaded->format, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(std::memcmp(static_cast<Uint8*>(loaded->pixels) + y * loaded->pitch,
                              static_cast<Uint8*>(picture->pixels) + y * picture->pitch, 12),
                  0)
            << "row " << y;
    SDL_DestroySurface(loaded);
    SDL_DestroySurface(picture);
}

TEST_F(Image, LoadTextureHasTheImagesSize) {
    SDL_Surface* picture = make_picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(IMG_SavePNG(picture, path.c_str()));
    SDL_DestroySurface(picture);
    SDL_Window* window = SDL_CreateWindow("image", 64, 64, 0);
    ASSERT_NE(window, nullptr);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, nullptr);
    ASSERT_NE(renderer, nullptr);

    SDL_Texture* texture = IMG_LoadTexture(renderer, path.c_str());
    ASSERT_NE(texture, nullptr) << SDL_GetError();
    float w = 0, h = 0;
    ASSERT_TRUE(SDL_GetTextureSize(texture, &w, &h));
    EXPECT_EQ(w, 3.0f);
    EXPECT_EQ(h, 2.0f);
    SDL_DestroyTexture(texture);

    SDL_SetError("");
    EXPECT_EQ(IMG_LoadTexture(nullptr, path.c_str()), nullptr);
    EXPECT_NE(std::string(SDL_GetError()).find("is invalid"), std::string::npos);
    EXPECT_EQ(IMG_LoadTexture(renderer, "no/such/image.png"), nullptr);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

TEST_F(Image, FailuresAreReported) {
    SDL_SetError("");
    EXPECT_EQ(IMG_Load("no/such/image.png"), nullptr);
    EXPECT_STRNE(SDL_GetError(), "");
    EXPECT_EQ(IMG_Load(nullptr), nullptr);
    EXPECT_FALSE(IMG_SavePNG(nullptr, path.c_str()));
    SDL_Surface* picture = make_picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(IMG_SavePNG(picture, nullptr));
    EXPECT_FALSE(IMG_SavePNG(picture, "/no/such/dir/out.png"));
    SDL_DestroySurface(picture);
}

}  // namespace
