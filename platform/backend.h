// Private to the layer's own sources: the layer's declarations (in namespace sdl3) and
// SDL2's (in the global namespace) side by side. Include this first, before any other
// header, in every platform/*.cpp; inside, ::SDL_x is SDL2's and sdl3::SDL_x the layer's.
// SDL2's macros are defined after the layer's constants, so the sources name layer
// constants only where SDL2 has no macro of that name (or spell the value).
#pragma once

#define YOX_PLATFORM_BACKEND
#include "platform/sdl.h"

#include <unordered_set>
#include <vector>

#include <SDL.h>

namespace sdl3 {

struct SDL_Window {
    ::SDL_Window* handle = nullptr;
    SDL_Renderer* renderer = nullptr;  // destroyed with the window, as SDL3 does
};

struct SDL_Renderer {
    ::SDL_Renderer* handle = nullptr;
    SDL_Window* window = nullptr;
    SDL_Texture* target = nullptr;  // null while drawing to the window
    int logical_w = 0, logical_h = 0;
    SDL_RendererLogicalPresentation presentation = SDL_LOGICAL_PRESENTATION_DISABLED;
    // The letterbox is ours (SDL2's logical size would round mouse events): the output size
    // it was last fitted to, and whether SDL2 may have reset the viewport since.
    int fitted_w = -1, fitted_h = -1;
    bool refit = true;
    std::unordered_set<SDL_Texture*> textures;  // freed with the renderer, as in SDL3
    bool software = false;
    bool shortcuts = true;  // off only through the test seam: every call goes straight to SDL2
    // Fills waiting to go to SDL2, all in the draw blend mode: triangles with their colours
    // (not on the software renderer), then rectangles in the draw colour.
    std::vector<::SDL_FRect> pending_rects;
    std::vector<::SDL_Vertex> pending_vertices;
    std::vector<int> pending_indices;
};

struct SDL_Texture {
    ::SDL_Texture* handle = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_PixelFormat format = SDL_PIXELFORMAT_UNKNOWN;
    int w = 0, h = 0;
    float alpha = 1.0f;   // SDL2 keeps only a byte
    bool opaque = false;  // every texel known to have alpha 255
};

struct SDL_Cursor {
    ::SDL_Cursor* handle = nullptr;
};

namespace detail {

// A big-endian 32-bit field of a file's header (PNG chunks, TrueType tables).
inline Uint32 read_be32(const Uint8* b) {
    return Uint32{b[0]} << 24 | Uint32{b[1]} << 16 | Uint32{b[2]} << 8 | b[3];
}

// Records the message for SDL_GetError and returns false, for `return fail("...")`.
bool fail(const char* message);
bool fail_null(const char* what);  // "Parameter 'what' is invalid", as SDL words it

// A layer surface owning an SDL2 surface (null in, null out).
SDL_Surface* wrap_surface(::SDL_Surface* surface);
// The SDL2 surface behind a layer surface; the layer surface keeps owning it.
::SDL_Surface* unwrap_surface(SDL_Surface* surface);

// Opens `path` with open(2) `flags` without ever blocking on a FIFO or a device, and keeps it
// only when it is a regular file: its descriptor, blocking again, and its size; -1 otherwise,
// with errno set (ENODEV for a file of another kind).
int open_regular_file(const char* path, int flags, long long* size);
// The whole of the regular file at `path`, as SDL_LoadFile gives it, refused unread when it
// holds more than `max_size` bytes; null with the reason as the error otherwise.
void* load_regular_file(const char* path, std::size_t max_size, std::size_t* datasize);
// The same for a file already open (from open_regular_file), whose descriptor it closes.
void* load_open_file(int fd, std::size_t max_size, std::size_t* datasize);
// A stream over an open descriptor, which closing the stream closes.
SDL_IOStream* stream_from_descriptor(int fd);

// Sends the fills the window's renderer still holds, before SDL2 sees the window change.
void flush_window_fills(SDL_Window* window);

// SDL2's device index of the joystick with that instance id, or -1 with an error.
int device_index_of(SDL_JoystickID instance_id);
// SDL_Quit forgets every device; so does the event translation.
void forget_announced_pads();

}  // namespace detail
}  // namespace sdl3
