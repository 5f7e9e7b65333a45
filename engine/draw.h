// Immediate-mode drawing on the current render target: sprites, shapes, filled
// polygons and cached, resolution-aware text. Everything does nothing without a renderer.
#pragma once

#include "engine/color.h"
#include "engine/types.h"
#include "platform/sdl.h"

#include <memory>
#include <string>
#include <vector>

namespace yox::draw {

void clear_color(Color color);
void sprite(const std::shared_ptr<SDL_Texture>& texture, const Vec2<float>& position);
void sprite_flip(const std::shared_ptr<SDL_Texture>& texture, const Vec2<float>& position,
                 bool flip_h, bool flip_v);
void stretch_sprite(const std::shared_ptr<SDL_Texture>& texture, const Quad<float>& destination);
void rotate_sprite(const std::shared_ptr<SDL_Texture>& texture, const Vec2<float>& position,
                   float angle);
// Stretched into the quad, turned about its centre by the angle (radians), flipped.
void stretch_sprite_rotate(const std::shared_ptr<SDL_Texture>& texture,
                           const Quad<float>& destination, float angle, bool flip_h, bool flip_v);
void stretch_sprite_blit(const std::shared_ptr<SDL_Texture>& texture, const Quad<float>& source,
                         const Quad<float>& destination);
void stretch_sprite_rotate_blit(const std::shared_ptr<SDL_Texture>& texture,
                                const Quad<float>& source, const Quad<float>& destination,
                                float angle, bool flip_h, bool flip_v);
void point(const Vec2<float>& position, Color color);
void line(const Vec2<float>& start, const Vec2<float>& end, Color color);
// An outline whose bands never overlap, so a translucent colour blends once.
void rect(const Quad<float>& quad, Color color, float thickness = 1.0f);
void rect_fill(const Quad<float>& quad, Color color);
void rect_fill_rotate(const Quad<float>& quad, float angle, Color color);
void circle(const Vec2<float>& centre, float radius, Color color);
void circle_fill(const Vec2<float>& centre, float radius, Color color);
void triangle_fill(const Vec2<float>& a, const Vec2<float>& b, const Vec2<float>& c, Color color);
void polygon(const std::vector<Vec2<float>>& points, Color color);
// Fills a simple polygon of either winding by ear clipping.
void polygon_fill(const std::vector<Vec2<float>>& points, Color color);

void set_blend_mode(const std::shared_ptr<SDL_Texture>& texture, BlendMode mode);
void set_alpha(const std::shared_ptr<SDL_Texture>& texture, float alpha);
void set_tint(const std::shared_ptr<SDL_Texture>& texture, Color color);
void set_scale_mode(const std::shared_ptr<SDL_Texture>& texture, ScaleMode mode);

// One line of text; rendered once in white and tinted on every draw.
void text(const std::shared_ptr<TTF_Font>& font, const std::string& text,
          const Vec2<float>& position, Color color, TextJustify justify = TextJustify::LEFT);
void text_shadow(const std::shared_ptr<TTF_Font>& font, const std::string& text,
                 const Vec2<float>& position, Color color, Color shadow, const Vec2<float>& offset,
                 TextJustify justify = TextJustify::LEFT);
void clear_text_cache();

}  // namespace yox::draw
