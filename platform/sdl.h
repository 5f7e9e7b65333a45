// The subset of SDL3, SDL3_image and SDL3_ttf that the engine is written against,
// provided on top of SDL2. The engine and the game include this header and never an
// SDL2 header: SDL2 uses many of the same names with other meanings (SDL_Init returns
// 0 on success there), so everything here lives in namespace sdl3 and is brought into
// the global namespace only for the layer's users.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sdl3 {

using Uint8 = std::uint8_t;
using Sint8 = std::int8_t;
using Uint16 = std::uint16_t;
using Sint16 = std::int16_t;
using Uint32 = std::uint32_t;
using Sint32 = std::int32_t;
using Uint64 = std::uint64_t;
using Sint64 = std::int64_t;

// ---- init, hints, errors, time, misc (init.cpp) ----------------------------------------

using SDL_InitFlags = Uint32;
// Each init flag is one distinct bit, so callers OR them together for SDL_Init and SDL_WasInit.
// For example, SDL_INIT_AUDIO | SDL_INIT_VIDEO is 0x30, and testing that mask against 0x20 picks
// out video alone.
inline constexpr SDL_InitFlags SDL_INIT_AUDIO = 0x00000010u;
inline constexpr SDL_InitFlags SDL_INIT_VIDEO = 0x00000020u;
inline constexpr SDL_InitFlags SDL_INIT_JOYSTICK = 0x00000200u;
inline constexpr SDL_InitFlags SDL_INIT_GAMEPAD = 0x00002000u;
inline constexpr SDL_InitFlags SDL_INIT_EVENTS = 0x00004000u;

// Version of the SDL the layer is built on (compile-time, as SDL's own macros are).
inline constexpr int SDL_MAJOR_VERSION = YOX_SDL_MAJOR_VERSION;
// Like the major version, the minor and micro values come from YOX_SDL_* macros that the build
// must define before this header is read. Otherwise every translation unit that includes it fails
// to compile.
inline constexpr int SDL_MINOR_VERSION = YOX_SDL_MINOR_VERSION;
inline constexpr int SDL_MICRO_VERSION = YOX_SDL_MICRO_VERSION;

// A true result means success, the reverse of SDL2's 0-on-success convention that the header's
// opening comment warns about. The reason for a false result is read with SDL_GetError.
bool SDL_Init(SDL_InitFlags flags);
void SDL_Quit();
// Takes and returns masks of the SDL_INIT_* bits. A caller tests one subsystem by masking the
// result, e.g. (SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) != 0.
SDL_InitFlags SDL_WasInit(SDL_InitFlags flags);
// The const return marks text the caller only reads. Like SDL_GetBasePath's string, it is not
// passed to SDL_free.
const char* SDL_GetError();
// Because the message is not a format string, a message that contains '%' is stored exactly as
// given.
bool SDL_SetError(const char* message);  // plain text; no printf formatting
bool SDL_SetHint(const char* name, const char* value);
const char* SDL_GetHint(const char* name);
const char* SDL_getenv(const char* name);
// Releases the buffers the layer hands to the caller, such as SDL_LoadFile's data and
// SDL_GetPrefPath's string. It is not for the layer-owned const strings from SDL_GetBasePath or
// SDL_GetError.
void SDL_free(void* memory);
// Nanoseconds since SDL_Init.
Uint64 SDL_GetTicksNS();
// Both tick counts start at SDL_Init. At 64 bits the nanosecond count reaches its limit only after
// about 584 years (2^64 ns), so neither clock wraps in a real run.
Uint64 SDL_GetTicks();  // milliseconds since SDL_Init

using SDL_MessageBoxFlags = Uint32;
inline constexpr SDL_MessageBoxFlags SDL_MESSAGEBOX_ERROR = 0x00000010u;
// Declared here, ahead of the video section, because the message box below takes a window. Users
// only ever hold pointers to it.
struct SDL_Window;
bool SDL_ShowSimpleMessageBox(SDL_MessageBoxFlags flags, const char* title, const char* message,
                              SDL_Window* window);
bool SDL_OpenURL(const char* url);

// ---- property sets (properties.cpp) -----------------------------------------------------

using SDL_PropertiesID = Uint32;  // 0 is no set
// A new set is named by a nonzero id. Since 0 means no set, a 0 result from creation is a failure.
SDL_PropertiesID SDL_CreateProperties();
void SDL_DestroyProperties(SDL_PropertiesID props);
bool SDL_SetNumberProperty(SDL_PropertiesID props, const char* name, Sint64 value);
// Each getter returns its default_value when the set holds no property of that name. Callers
// therefore pass the value they want when nothing was stored.
Sint64 SDL_GetNumberProperty(SDL_PropertiesID props, const char* name, Sint64 default_value);
bool SDL_SetFloatProperty(SDL_PropertiesID props, const char* name, float value);
float SDL_GetFloatProperty(SDL_PropertiesID props, const char* name, float default_value);
bool SDL_SetBooleanProperty(SDL_PropertiesID props, const char* name, bool value);
bool SDL_GetBooleanProperty(SDL_PropertiesID props, const char* name, bool default_value);
bool SDL_SetStringProperty(SDL_PropertiesID props, const char* name, const char* value);
const char* SDL_GetStringProperty(SDL_PropertiesID props, const char* name,
                                  const char* default_value);
// Tells a stored value apart from a getter that merely fell back to its default.
bool SDL_HasProperty(SDL_PropertiesID props, const char* name);
bool SDL_ClearProperty(SDL_PropertiesID props, const char* name);

// ---- files (filesystem.cpp) -------------------------------------------------------------

// Whole file into a NUL-terminated buffer to be released with SDL_free; only a regular
// file, and only as much as it held when opened.
void* SDL_LoadFile(const char* path, std::size_t* datasize);
// Replaces newpath. The directory is not synced: a caller that needs the rename to outlast
// a power cut syncs it, and can tell a failed sync from a failed rename.
bool SDL_RenamePath(const char* oldpath, const char* newpath);
// Directory of the executable, ending in a separator; owned by the layer.
const char* SDL_GetBasePath();
// Per-user directory (created when missing), ending in a separator; free with SDL_free.
char* SDL_GetPrefPath(const char* org, const char* app);

// Streams over regular files only (iostream.cpp), opened without ever blocking; flushing
// a file stream also makes it durable.
struct SDL_IOStream;
// The mode is a C stdio-style string such as "rb" or "wb". The header states that opening never
// blocks and only regular files are accepted.
SDL_IOStream* SDL_IOFromFile(const char* path, const char* mode);
Sint64 SDL_GetIOSize(SDL_IOStream* stream);  // -1 on failure
// Less than `size` only at the end of the file or on an error, which SDL_GetIOStatus tells.
std::size_t SDL_ReadIO(SDL_IOStream* stream, void* buffer, std::size_t size);
// Returns the number of bytes written. A count below size means the write stopped early, and
// SDL_GetIOStatus tells why.
std::size_t SDL_WriteIO(SDL_IOStream* stream, const void* data, std::size_t size);
// After a short SDL_ReadIO, EOF marks the normal end of the file while ERROR marks a failure. The
// two cases must be told apart before the partial data is trusted.
enum SDL_IOStatus {
    SDL_IO_STATUS_READY,
    SDL_IO_STATUS_ERROR,
    SDL_IO_STATUS_EOF,
    SDL_IO_STATUS_NOT_READY,
    SDL_IO_STATUS_READONLY,
    SDL_IO_STATUS_WRITEONLY
};
// How the last read or write ended.
SDL_IOStatus SDL_GetIOStatus(SDL_IOStream* stream);
// Because flushing a file stream also makes it durable, a writer that must survive a power cut
// flushes before closing. It then renames over the target with SDL_RenamePath, which syncs nothing
// itself.
bool SDL_FlushIO(SDL_IOStream* stream);
// A false result is the last report that buffered writes failed, so writers check it rather than
// ignore it.
bool SDL_CloseIO(SDL_IOStream* stream);

// ---- geometry and colours ---------------------------------------------------------------

struct SDL_Point {
    int x, y;
};
struct SDL_FPoint {
    float x, y;
};
struct SDL_Rect {
    // x and y give the top-left corner and w and h the extent, in whole pixels.
    // SDL_RenderReadPixels takes this integer form.
    int x, y, w, h;
};
struct SDL_FRect {
    // The float form taken by SDL_RenderRect, SDL_RenderFillRect(s) and the texture calls. Edges
    // can therefore fall between pixels once a logical presentation scales the output.
    float x, y, w, h;
};
struct SDL_Color {
    // Channels run 0..255. This is the colour the font render calls take.
    Uint8 r, g, b, a;
};
struct SDL_FColor {
    // Float channels, used per vertex in SDL_Vertex rather than the 0..255 form.
    float r, g, b, a;
};
// One corner of a triangle for SDL_RenderGeometry. It holds a position in render coordinates, a
// colour applied to that corner, and tex_coord, which runs from 0 to 1 across the bound texture.
struct SDL_Vertex {
    SDL_FPoint position;
    SDL_FColor color;
    SDL_FPoint tex_coord;
};

// ---- pixels and surfaces (surface.cpp) --------------------------------------------------

enum SDL_PixelFormat : Uint32 {
    // UNKNOWN is 0, so a zero-filled format field reads as no format.
    SDL_PIXELFORMAT_UNKNOWN = 0,
    SDL_PIXELFORMAT_ARGB8888 = 0x16362004u,
    SDL_PIXELFORMAT_RGBA8888 = 0x16462004u,
    SDL_PIXELFORMAT_ABGR8888 = 0x16762004u,
    // The RGBA32 alias below picks ABGR8888 because a packed 32-bit value on a little-endian
    // machine stores its lowest byte first. The packed order therefore lays out in memory as r, g,
    // b, a.
    SDL_PIXELFORMAT_BGRA8888 = 0x16862004u,
    // Byte order r, g, b, a in memory on a little-endian machine.
    SDL_PIXELFORMAT_RGBA32 = SDL_PIXELFORMAT_ABGR8888,
};

// Describes how one packed pixel splits into channels. SDL_MapRGBA reads it to build a pixel value
// from four channel bytes.
struct SDL_PixelFormatDetails {
    SDL_PixelFormat format;
    Uint8 bits_per_pixel;
    Uint8 bytes_per_pixel;
    Uint8 padding[2];
    // Each mask selects a channel's bits in a pixel value, and the matching shift moves an 8-bit
    // channel into place. Channel value v therefore lands at (v << shift) & mask.
    Uint32 Rmask, Gmask, Bmask, Amask;
    Uint8 Rbits, Gbits, Bbits, Abits;
    Uint8 Rshift, Gshift, Bshift, Ashift;
};
struct SDL_Palette;

struct SDL_Surface {
    Uint32 flags;
    SDL_PixelFormat format;
    int w, h;
    // Bytes from the start of one row to the next, which can exceed w times bytes_per_pixel. Walk
    // rows by pitch: row y starts at (Uint8*)pixels + y * pitch.
    int pitch;
    void* pixels;
    int refcount;
    void* reserved;  // the layer's own
};

SDL_Surface* SDL_CreateSurface(int width, int height, SDL_PixelFormat format);
void SDL_DestroySurface(SDL_Surface* surface);
// The const result is owned by the layer. It is the value SDL_MapRGBA expects as its first
// argument.
const SDL_PixelFormatDetails* SDL_GetPixelFormatDetails(SDL_PixelFormat format);
// The formats named above pack channels directly. The result is a pixel value in the layout the
// details describe, built from masks and shifts.
Uint32 SDL_MapRGBA(const SDL_PixelFormatDetails* format, const SDL_Palette* palette, Uint8 r,
                   Uint8 g, Uint8 b, Uint8 a);

// ---- window and OpenGL (video.cpp) ------------------------------------------------------

using SDL_WindowFlags = Uint64;
inline constexpr SDL_WindowFlags SDL_WINDOW_FULLSCREEN = 0x1u;  // borderless, desktop-sized
// Each window flag is a single bit of a 64-bit mask. They combine with |, and SDL_GetWindowFlags
// reports them the same way.
inline constexpr SDL_WindowFlags SDL_WINDOW_OPENGL = 0x2u;
inline constexpr SDL_WindowFlags SDL_WINDOW_HIDDEN = 0x8u;
inline constexpr SDL_WindowFlags SDL_WINDOW_RESIZABLE = 0x20u;
inline constexpr SDL_WindowFlags SDL_WINDOW_MAXIMIZED = 0x80u;
// With this flag, SDL_GetWindowSizeInPixels can exceed SDL_GetWindowSize on a high-density
// display. For example, a 1280x720 window at 2x scale reports 2560x1440 pixels.
inline constexpr SDL_WindowFlags SDL_WINDOW_HIGH_PIXEL_DENSITY = 0x2000u;
using SDL_WindowID = Uint32;
using SDL_DisplayID = Uint32;  // 0: no display

// Returns 0 when there is no display, per the SDL_DisplayID alias. That 0 should not be passed on
// to SDL_GetDisplayUsableBounds.
SDL_DisplayID SDL_GetPrimaryDisplay();
// The part of the display that windows may take: without the panels and docks.
bool SDL_GetDisplayUsableBounds(SDL_DisplayID display, SDL_Rect* rect);
SDL_Window* SDL_CreateWindow(const char* title, int w, int h, SDL_WindowFlags flags);
void SDL_DestroyWindow(SDL_Window* window);
SDL_WindowID SDL_GetWindowID(SDL_Window* window);
SDL_WindowFlags SDL_GetWindowFlags(SDL_Window* window);
// Window size is in window coordinates. Use the pixel variant below for anything that sizes a
// framebuffer.
bool SDL_GetWindowSize(SDL_Window* window, int* w, int* h);
bool SDL_GetWindowSizeInPixels(SDL_Window* window, int* w, int* h);
bool SDL_SetWindowSize(SDL_Window* window, int w, int h);
bool SDL_SetWindowTitle(SDL_Window* window, const char* title);
const char* SDL_GetWindowTitle(SDL_Window* window);
bool SDL_SetWindowIcon(SDL_Window* window, SDL_Surface* icon);
bool SDL_SetWindowFullscreen(SDL_Window* window, bool fullscreen);
bool SDL_SetWindowResizable(SDL_Window* window, bool resizable);
// Waits until pending window changes, such as fullscreen or a resize, have taken effect. Code that
// reads the window size right after such a change calls this first.
bool SDL_SyncWindow(SDL_Window* window);
void SDL_WarpMouseInWindow(SDL_Window* window, float x, float y);

// These attributes are read when a context is created. They are set with SDL_GL_SetAttribute
// before SDL_GL_CreateContext, and changing them afterwards does not alter an existing context.
enum SDL_GLAttr : int {
    SDL_GL_DOUBLEBUFFER = 5,
    SDL_GL_CONTEXT_MAJOR_VERSION = 17,
    SDL_GL_CONTEXT_MINOR_VERSION = 18,
    SDL_GL_CONTEXT_PROFILE_MASK = 21,
};
inline constexpr int SDL_GL_CONTEXT_PROFILE_CORE = 0x0001;
struct SDL_GLContextState;
using SDL_GLContext = SDL_GLContextState*;
bool SDL_GL_SetAttribute(SDL_GLAttr attr, int value);
SDL_GLContext SDL_GL_CreateContext(SDL_Window* window);
// The swap interval and the GL calls act on the context made current here, so this comes before
// SDL_GL_SetSwapInterval.
bool SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context);
bool SDL_GL_SetSwapInterval(int interval);
bool SDL_GL_SwapWindow(SDL_Window* window);
bool SDL_GL_DestroyContext(SDL_GLContext context);

// ---- renderer and textures (render.cpp) -------------------------------------------------

struct SDL_Renderer;
struct SDL_Texture;

// The blend modes are single bits, which keeps each one distinct when passed to the texture and
// draw-colour setters.
enum SDL_BlendMode : Uint32 {
    SDL_BLENDMODE_NONE = 0x0u,
    SDL_BLENDMODE_BLEND = 0x1u,
    SDL_BLENDMODE_ADD = 0x2u,
    SDL_BLENDMODE_MOD = 0x4u,
    SDL_BLENDMODE_MUL = 0x8u,
};
enum SDL_ScaleMode : int { SDL_SCALEMODE_NEAREST = 0, SDL_SCALEMODE_LINEAR = 1 };
enum SDL_FlipMode : int { SDL_FLIP_NONE = 0, SDL_FLIP_HORIZONTAL = 1, SDL_FLIP_VERTICAL = 2 };
enum SDL_TextureAccess : int {
    SDL_TEXTUREACCESS_STATIC = 0,
    SDL_TEXTUREACCESS_STREAMING = 1,
    SDL_TEXTUREACCESS_TARGET = 2,
};
enum SDL_RendererLogicalPresentation : int {
    SDL_LOGICAL_PRESENTATION_DISABLED = 0,
    SDL_LOGICAL_PRESENTATION_STRETCH = 1,
    SDL_LOGICAL_PRESENTATION_LETTERBOX = 2,
    SDL_LOGICAL_PRESENTATION_OVERSCAN = 3,
    SDL_LOGICAL_PRESENTATION_INTEGER_SCALE = 4,
};
// The hint is set with SDL_SetHint before SDL_CreateRenderer so that the new renderer reads it
// when it is created.
inline constexpr const char* SDL_HINT_RENDER_VSYNC = "SDL_RENDER_VSYNC";

// A null name lets the layer choose the renderer. SDL_GetRendererName reports which one it chose.
SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, const char* name);
void SDL_DestroyRenderer(SDL_Renderer* renderer);
const char* SDL_GetRendererName(SDL_Renderer* renderer);
// After this call, draw calls and converted events use a w by h logical space fitted into the
// output by mode. Example: 640x360 in a 1920x1200 window under LETTERBOX scales by min(3, 3.33) =
// 3, giving 1920x1080 with 60-pixel bars above and below.
bool SDL_SetRenderLogicalPresentation(SDL_Renderer* renderer, int w, int h,
                                      SDL_RendererLogicalPresentation mode);
bool SDL_GetRenderLogicalPresentation(SDL_Renderer* renderer, int* w, int* h,
                                      SDL_RendererLogicalPresentation* mode);
// Size of the window's output in pixels, whatever render target is set.
bool SDL_GetRenderOutputSize(SDL_Renderer* renderer, int* w, int* h);
// Size of the current target (the texture while one is set).
bool SDL_GetCurrentRenderOutputSize(SDL_Renderer* renderer, int* w, int* h);
// The texture must have been created with SDL_TEXTUREACCESS_TARGET. Passing null returns drawing
// to the window, and the size queries above follow whichever target is set.
bool SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture);
SDL_Texture* SDL_GetRenderTarget(SDL_Renderer* renderer);
bool SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
bool SDL_GetRenderDrawColor(SDL_Renderer* renderer, Uint8* r, Uint8* g, Uint8* b, Uint8* a);
bool SDL_SetRenderDrawBlendMode(SDL_Renderer* renderer, SDL_BlendMode mode);
bool SDL_GetRenderDrawBlendMode(SDL_Renderer* renderer, SDL_BlendMode* mode);
// Fills the whole current target with the colour set by SDL_SetRenderDrawColor.
bool SDL_RenderClear(SDL_Renderer* renderer);
bool SDL_RenderPresent(SDL_Renderer* renderer);
bool SDL_RenderPoint(SDL_Renderer* renderer, float x, float y);
bool SDL_RenderPoints(SDL_Renderer* renderer, const SDL_FPoint* points, int count);
bool SDL_RenderLine(SDL_Renderer* renderer, float x1, float y1, float x2, float y2);
bool SDL_RenderLines(SDL_Renderer* renderer, const SDL_FPoint* points, int count);
bool SDL_RenderRect(SDL_Renderer* renderer, const SDL_FRect* rect);
bool SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_FRect* rect);
bool SDL_RenderFillRects(SDL_Renderer* renderer, const SDL_FRect* rects, int count);
// A null src uses the whole texture, and a null dst stretches it over the whole target.
bool SDL_RenderTexture(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect* src,
                       const SDL_FRect* dst);
// The angle is in degrees. A null center rotates about the middle of dst, and flip is applied as
// well as the rotation.
bool SDL_RenderTextureRotated(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect* src,
                              const SDL_FRect* dst, double angle, const SDL_FPoint* center,
                              SDL_FlipMode flip);
// With null indices, each run of three vertices forms one triangle. With indices, each group of
// three indices names the corners of one triangle.
bool SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                        int num_vertices, const int* indices, int num_indices);
// Pixels of the current target (null rect: all of it) as a new surface.
SDL_Surface* SDL_RenderReadPixels(SDL_Renderer* renderer, const SDL_Rect* rect);

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, SDL_PixelFormat format,
                               SDL_TextureAccess access, int w, int h);
SDL_Texture* SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface);
void SDL_DestroyTexture(SDL_Texture* texture);
bool SDL_GetTextureSize(SDL_Texture* texture, float* w, float* h);
bool SDL_SetTextureColorMod(SDL_Texture* texture, Uint8 r, Uint8 g, Uint8 b);
bool SDL_GetTextureColorMod(SDL_Texture* texture, Uint8* r, Uint8* g, Uint8* b);
bool SDL_SetTextureAlphaMod(SDL_Texture* texture, Uint8 alpha);
// Takes alpha as a float from 0 to 1, the float counterpart of SDL_SetTextureAlphaMod's 0..255.
bool SDL_SetTextureAlphaModFloat(SDL_Texture* texture, float alpha);
bool SDL_GetTextureAlphaModFloat(SDL_Texture* texture, float* alpha);
bool SDL_SetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode mode);
bool SDL_GetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode* mode);
bool SDL_SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode mode);
bool SDL_GetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode* mode);

// ---- events, keyboard, mouse (events.cpp) ------------------------------------------------

enum SDL_EventType : Uint32 {
    // FIRST and LAST bound the whole type range. SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST)
    // therefore drops every queued event.
    SDL_EVENT_FIRST = 0,
    SDL_EVENT_QUIT = 0x100,
    SDL_EVENT_WINDOW_SHOWN = 0x202,
    SDL_EVENT_WINDOW_HIDDEN = 0x203,
    SDL_EVENT_WINDOW_EXPOSED = 0x204,
    SDL_EVENT_WINDOW_MOVED = 0x205,
    SDL_EVENT_WINDOW_RESIZED = 0x206,
    SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED = 0x207,
    SDL_EVENT_WINDOW_MINIMIZED = 0x209,
    SDL_EVENT_WINDOW_MAXIMIZED = 0x20A,
    SDL_EVENT_WINDOW_RESTORED = 0x20B,
    SDL_EVENT_WINDOW_MOUSE_ENTER = 0x20C,
    SDL_EVENT_WINDOW_MOUSE_LEAVE = 0x20D,
    SDL_EVENT_WINDOW_FOCUS_GAINED = 0x20E,
    SDL_EVENT_WINDOW_FOCUS_LOST = 0x20F,
    SDL_EVENT_WINDOW_CLOSE_REQUESTED = 0x210,
    SDL_EVENT_KEY_DOWN = 0x300,
    SDL_EVENT_KEY_UP = 0x301,
    SDL_EVENT_TEXT_EDITING = 0x302,
    SDL_EVENT_TEXT_INPUT = 0x303,
    SDL_EVENT_MOUSE_MOTION = 0x400,
    SDL_EVENT_MOUSE_BUTTON_DOWN = 0x401,
    SDL_EVENT_MOUSE_BUTTON_UP = 0x402,
    SDL_EVENT_MOUSE_WHEEL = 0x403,
    SDL_EVENT_GAMEPAD_AXIS_MOTION = 0x650,
    SDL_EVENT_GAMEPAD_BUTTON_DOWN = 0x651,
    SDL_EVENT_GAMEPAD_BUTTON_UP = 0x652,
    SDL_EVENT_GAMEPAD_ADDED = 0x653,
    SDL_EVENT_GAMEPAD_REMOVED = 0x654,
    SDL_EVENT_GAMEPAD_REMAPPED = 0x655,
    // Types the program defines for itself start here. They travel through SDL_PushEvent with
    // their payload in the user member.
    SDL_EVENT_USER = 0x8000,
    SDL_EVENT_LAST = 0xFFFF,
};

// Scancodes name physical key positions, so SDL_SCANCODE_W is the same key on any keyboard layout.
enum SDL_Scancode : int {
    SDL_SCANCODE_UNKNOWN = 0,
    SDL_SCANCODE_A = 4,
    SDL_SCANCODE_D = 7,
    SDL_SCANCODE_P = 19,
    SDL_SCANCODE_Q = 20,
    SDL_SCANCODE_S = 22,
    SDL_SCANCODE_W = 26,
    SDL_SCANCODE_RETURN = 40,
    SDL_SCANCODE_ESCAPE = 41,
    SDL_SCANCODE_SPACE = 44,
    SDL_SCANCODE_RIGHT = 79,
    SDL_SCANCODE_LEFT = 80,
    SDL_SCANCODE_DOWN = 81,
    SDL_SCANCODE_UP = 82,
    SDL_SCANCODE_LSHIFT = 225,
    SDL_SCANCODE_RSHIFT = 229,
    // COUNT is one past every scancode, so an array of this many entries can be indexed by any
    // scancode.
    SDL_SCANCODE_COUNT = 512,
};
using SDL_Keycode = Uint32;
using SDL_Keymod = Uint16;
using SDL_KeyboardID = Uint32;
using SDL_MouseID = Uint32;
using SDL_JoystickID = Uint32;
using SDL_MouseButtonFlags = Uint32;

// Buttons are numbered from 1, so button n corresponds to bit 1 << (n - 1) in a motion event's
// state. For example, RIGHT (3) is 0x4.
inline constexpr Uint8 SDL_BUTTON_LEFT = 1;
inline constexpr Uint8 SDL_BUTTON_MIDDLE = 2;
inline constexpr Uint8 SDL_BUTTON_RIGHT = 3;
inline constexpr Uint8 SDL_BUTTON_X1 = 4;
inline constexpr Uint8 SDL_BUTTON_X2 = 5;

// With FLIPPED, the wheel deltas arrive already inverted. Multiplying x and y by -1 recovers the
// physical direction.
enum SDL_MouseWheelDirection : int { SDL_MOUSEWHEEL_NORMAL = 0, SDL_MOUSEWHEEL_FLIPPED = 1 };

// Every event struct begins with type, reserved and timestamp in this order. Any event's header
// can therefore be read through the common member.
struct SDL_CommonEvent {
    Uint32 type;
    Uint32 reserved;
    Uint64 timestamp;
};
struct SDL_QuitEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
};
// data1 and data2 depend on type. For example, RESIZED carries the new width and height there.
struct SDL_WindowEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_WindowID windowID;
    Sint32 data1, data2;
};
struct SDL_KeyboardEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_WindowID windowID;
    SDL_KeyboardID which;
    SDL_Scancode scancode;
    SDL_Keycode key;
    SDL_Keymod mod;
    Uint16 raw;
    // repeat is set for key-repeat presses. One-shot actions check it so that holding a key fires
    // only once.
    bool down;
    bool repeat;
};
// Arrives while text input is started with SDL_StartTextInput. Since text is valid only until the
// next poll, keep a copy of any text that must outlive it.
struct SDL_TextInputEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_WindowID windowID;
    const char* text;  // valid until the next SDL_PollEvent
};
struct SDL_MouseMotionEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_WindowID windowID;
    SDL_MouseID which;
    SDL_MouseButtonFlags state;
    float x, y;
    // xrel and yrel are the movement since the previous motion event, while x and y are the
    // absolute position.
    float xrel, yrel;
};
struct SDL_MouseButtonEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_WindowID windowID;
    SDL_MouseID which;
    Uint8 button;
    bool down;
    // clicks counts rapid presses of the button, e.g. 2 on the second press of a double click.
    Uint8 clicks;
    Uint8 padding;
    float x, y;
};
struct SDL_MouseWheelEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_WindowID windowID;
    SDL_MouseID which;
    float x, y;
    SDL_MouseWheelDirection direction;
    // mouse_x and mouse_y give the pointer position when the wheel turned, and x and y give the
    // scroll amounts.
    float mouse_x, mouse_y;
};
// For ADDED, which is the value SDL_OpenGamepad takes.
struct SDL_GamepadDeviceEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_JoystickID which;  // an instance id, also for ADDED
};
struct SDL_GamepadAxisEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_JoystickID which;
    // axis holds an SDL_GamepadAxis and value holds that axis's reading.
    Uint8 axis;
    Uint8 padding1, padding2, padding3;
    Sint16 value;
    Uint16 padding4;
};
struct SDL_GamepadButtonEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_JoystickID which;
    // button holds an SDL_GamepadButton, narrowed to a byte.
    Uint8 button;
    bool down;
    Uint8 padding1, padding2;
};
struct SDL_UserEvent {
    Uint32 type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_WindowID windowID;
    Sint32 code;
    void* data1;
    void* data2;
};

// The padding member makes the union at least 128 bytes whatever the largest struct is. type
// overlays each struct's first field, so code switches on event.type and then reads the matching
// member.
union SDL_Event {
    Uint32 type;
    SDL_CommonEvent common;
    SDL_QuitEvent quit;
    SDL_WindowEvent window;
    SDL_KeyboardEvent key;
    SDL_TextInputEvent text;
    SDL_MouseMotionEvent motion;
    SDL_MouseButtonEvent button;
    SDL_MouseWheelEvent wheel;
    SDL_GamepadDeviceEvent gdevice;
    SDL_GamepadAxisEvent gaxis;
    SDL_GamepadButtonEvent gbutton;
    SDL_UserEvent user;
    Uint8 padding[128];
};

// Returns false when the queue is empty. Loops call it until false to drain every event each
// frame.
bool SDL_PollEvent(SDL_Event* event);
bool SDL_PushEvent(SDL_Event* event);
// Gathers pending input into the queue. Call it before SDL_HasEvent so the check sees events that
// have not been polled yet.
void SDL_PumpEvents();
// Whether an event of the type waits in the queue; the queue is left as it is.
bool SDL_HasEvent(Uint32 type);
// Both bounds are inclusive, so a single type is flushed by passing it as both bounds.
void SDL_FlushEvents(Uint32 min_type, Uint32 max_type);
// Window coordinates in the event become the renderer's (logical) coordinates.
bool SDL_ConvertEventToRenderCoordinates(SDL_Renderer* renderer, SDL_Event* event);
// This call and SDL_RenderCoordinatesFromWindow below convert in opposite directions, between
// window and logical render coordinates.
bool SDL_RenderCoordinatesToWindow(SDL_Renderer* renderer, float x, float y, float* window_x,
                                   float* window_y);
bool SDL_RenderCoordinatesFromWindow(SDL_Renderer* renderer, float window_x, float window_y,
                                     float* x, float* y);
bool SDL_StartTextInput(SDL_Window* window);
bool SDL_StopTextInput(SDL_Window* window);
bool SDL_TextInputActive(SDL_Window* window);

struct SDL_Cursor;
enum SDL_SystemCursor : int {
    SDL_SYSTEM_CURSOR_DEFAULT = 0,
    SDL_SYSTEM_CURSOR_TEXT,
    SDL_SYSTEM_CURSOR_WAIT,
    SDL_SYSTEM_CURSOR_CROSSHAIR,
    SDL_SYSTEM_CURSOR_PROGRESS,
    SDL_SYSTEM_CURSOR_NWSE_RESIZE,
    SDL_SYSTEM_CURSOR_NESW_RESIZE,
    SDL_SYSTEM_CURSOR_EW_RESIZE,
    SDL_SYSTEM_CURSOR_NS_RESIZE,
    SDL_SYSTEM_CURSOR_MOVE,
    SDL_SYSTEM_CURSOR_NOT_ALLOWED,
    SDL_SYSTEM_CURSOR_POINTER,
    SDL_SYSTEM_CURSOR_NW_RESIZE,
    SDL_SYSTEM_CURSOR_N_RESIZE,
    SDL_SYSTEM_CURSOR_NE_RESIZE,
    SDL_SYSTEM_CURSOR_E_RESIZE,
    SDL_SYSTEM_CURSOR_SE_RESIZE,
    SDL_SYSTEM_CURSOR_S_RESIZE,
    SDL_SYSTEM_CURSOR_SW_RESIZE,
    SDL_SYSTEM_CURSOR_W_RESIZE,
    SDL_SYSTEM_CURSOR_COUNT
};
// Each created cursor is released with SDL_DestroyCursor.
SDL_Cursor* SDL_CreateSystemCursor(SDL_SystemCursor id);
bool SDL_SetCursor(SDL_Cursor* cursor);
void SDL_DestroyCursor(SDL_Cursor* cursor);
bool SDL_ShowCursor();
bool SDL_HideCursor();
bool SDL_CursorVisible();

// ---- gamepads (gamepad.cpp) -------------------------------------------------------------

struct SDL_Gamepad;
struct SDL_GUID {
    Uint8 data[16];
};
// Positional numbering: SOUTH is the bottom face button whatever its label.
enum SDL_GamepadButton : int {
    // INVALID is -1, below every real button, so a lookup that finds no button can report it
    // without clashing with SOUTH at 0.
    SDL_GAMEPAD_BUTTON_INVALID = -1,
    SDL_GAMEPAD_BUTTON_SOUTH = 0,
    SDL_GAMEPAD_BUTTON_EAST,
    SDL_GAMEPAD_BUTTON_WEST,
    SDL_GAMEPAD_BUTTON_NORTH,
    SDL_GAMEPAD_BUTTON_BACK,
    SDL_GAMEPAD_BUTTON_GUIDE,
    SDL_GAMEPAD_BUTTON_START,
    SDL_GAMEPAD_BUTTON_LEFT_STICK,
    SDL_GAMEPAD_BUTTON_RIGHT_STICK,
    SDL_GAMEPAD_BUTTON_LEFT_SHOULDER,
    SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER,
    SDL_GAMEPAD_BUTTON_DPAD_UP,
    SDL_GAMEPAD_BUTTON_DPAD_DOWN,
    SDL_GAMEPAD_BUTTON_DPAD_LEFT,
    SDL_GAMEPAD_BUTTON_DPAD_RIGHT,
    SDL_GAMEPAD_BUTTON_MISC1,
    SDL_GAMEPAD_BUTTON_RIGHT_PADDLE1,
    SDL_GAMEPAD_BUTTON_LEFT_PADDLE1,
    SDL_GAMEPAD_BUTTON_RIGHT_PADDLE2,
    SDL_GAMEPAD_BUTTON_LEFT_PADDLE2,
    SDL_GAMEPAD_BUTTON_TOUCHPAD,
    SDL_GAMEPAD_BUTTON_MISC2,
    SDL_GAMEPAD_BUTTON_MISC3,
    SDL_GAMEPAD_BUTTON_MISC4,
    SDL_GAMEPAD_BUTTON_MISC5,
    SDL_GAMEPAD_BUTTON_MISC6,
    // COUNT is one past the last button, which sizes per-button state arrays.
    SDL_GAMEPAD_BUTTON_COUNT
};
enum SDL_GamepadAxis : int {
    SDL_GAMEPAD_AXIS_INVALID = -1,
    SDL_GAMEPAD_AXIS_LEFTX = 0,
    SDL_GAMEPAD_AXIS_LEFTY,
    SDL_GAMEPAD_AXIS_RIGHTX,
    SDL_GAMEPAD_AXIS_RIGHTY,
    SDL_GAMEPAD_AXIS_LEFT_TRIGGER,
    SDL_GAMEPAD_AXIS_RIGHT_TRIGGER,
    SDL_GAMEPAD_AXIS_COUNT
};
// These names are read with SDL_GetBooleanProperty on the set from SDL_GetGamepadProperties. A
// false default covers pads that report neither.
inline constexpr const char* SDL_PROP_GAMEPAD_CAP_RUMBLE_BOOLEAN = "SDL.joystick.cap.rumble";
inline constexpr const char* SDL_PROP_GAMEPAD_CAP_TRIGGER_RUMBLE_BOOLEAN =
    "SDL.joystick.cap.trigger_rumble";

bool SDL_IsGamepad(SDL_JoystickID instance_id);
SDL_Gamepad* SDL_OpenGamepad(SDL_JoystickID instance_id);
void SDL_CloseGamepad(SDL_Gamepad* gamepad);
const char* SDL_GetGamepadName(SDL_Gamepad* gamepad);
const char* SDL_GetGamepadSerial(SDL_Gamepad* gamepad);
SDL_JoystickID SDL_GetGamepadID(SDL_Gamepad* gamepad);
SDL_GUID SDL_GetGamepadGUIDForID(SDL_JoystickID instance_id);
// A GUID is 16 bytes, which is 32 hex digits. text_size must be at least 33 to leave room for the
// terminating NUL.
void SDL_GUIDToString(SDL_GUID guid, char* text, int text_size);
SDL_PropertiesID SDL_GetGamepadProperties(SDL_Gamepad* gamepad);
// Intensities run from 0 to 0xFFFF. A new call replaces any rumble still running, and zero
// intensities stop it.
bool SDL_RumbleGamepad(SDL_Gamepad* gamepad, Uint16 low_frequency, Uint16 high_frequency,
                       Uint32 duration_ms);
// Whether the pad has trigger motors is shown by SDL_PROP_GAMEPAD_CAP_TRIGGER_RUMBLE_BOOLEAN.
bool SDL_RumbleGamepadTriggers(SDL_Gamepad* gamepad, Uint16 left, Uint16 right, Uint32 duration_ms);

// ---- images (image.cpp) -----------------------------------------------------------------

SDL_Surface* IMG_Load(const char* path);
SDL_Texture* IMG_LoadTexture(SDL_Renderer* renderer, const char* path);
// Together with SDL_RenderReadPixels, this saves what was drawn. The surface remains the caller's
// to destroy.
bool IMG_SavePNG(SDL_Surface* surface, const char* path);

// ---- fonts (font.cpp) -------------------------------------------------------------------

struct TTF_Font;
struct TTF_Text;
struct TTF_TextEngine;
enum TTF_HintingFlags : int {
    TTF_HINTING_INVALID = -1,
    TTF_HINTING_NORMAL = 0,
    TTF_HINTING_LIGHT,
    TTF_HINTING_MONO,
    TTF_HINTING_NONE,
    TTF_HINTING_LIGHT_SUBPIXEL
};

// Initialisation is counted, as TTF_WasInit reports, so each TTF_Init needs a matching TTF_Quit.
bool TTF_Init();
void TTF_Quit();
int TTF_WasInit();  // how many TTF_Init calls are not yet matched by TTF_Quit
TTF_Font* TTF_OpenFont(const char* path, float ptsize);
TTF_Font* TTF_CopyFont(TTF_Font* font);
void TTF_CloseFont(TTF_Font* font);
// A size change alters layout, so TTF_GetFontGeneration moves on. Cached measurements keyed on the
// generation are then redone.
bool TTF_SetFontSize(TTF_Font* font, float ptsize);
float TTF_GetFontSize(TTF_Font* font);
void TTF_SetFontHinting(TTF_Font* font, TTF_HintingFlags hinting);
TTF_HintingFlags TTF_GetFontHinting(TTF_Font* font);
int TTF_GetFontHeight(TTF_Font* font);
// Changes whenever a property that affects layout changes.
Uint32 TTF_GetFontGeneration(TTF_Font* font);
// length 0: the text is NUL-terminated.
bool TTF_GetStringSize(TTF_Font* font, const char* text, std::size_t length, int* w, int* h);
// Solid renders without antialiasing, while Blended below uses antialiasing and per-pixel alpha.
// Both take the length 0 convention noted above.
SDL_Surface* TTF_RenderText_Solid(TTF_Font* font, const char* text, std::size_t length,
                                  SDL_Color fg);
SDL_Surface* TTF_RenderText_Blended(TTF_Font* font, const char* text, std::size_t length,
                                    SDL_Color fg);
// A TTF_Text ties a string to a font and an engine, and is released with TTF_DestroyText.
TTF_Text* TTF_CreateText(TTF_TextEngine* engine, TTF_Font* font, const char* text,
                         std::size_t length);
bool TTF_GetTextSize(TTF_Text* text, int* w, int* h);
void TTF_DestroyText(TTF_Text* text);

}  // namespace sdl3

#include "platform/mixer.h"

#ifndef YOX_PLATFORM_BACKEND
// The layer's users name SDL3's API plainly, as they would with SDL3 itself.
using namespace sdl3;
#endif
