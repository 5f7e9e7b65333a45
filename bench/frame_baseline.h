// The raw-SDL2 side of the frame benchmark: it records what one frame sends to SDL2 and
// draws the same content again in SDL2's cheapest form. It includes SDL2's headers only, so
// its interface names no SDL type.
#pragma once

namespace frame_bench {

void start_recording();
void stop_recording();
int recorded_commands();
// With `given_formats`, each texture in the format the program gave rather than the native one.
bool open_baseline(int w, int h, bool given_formats);
void draw_baseline();
void close_baseline();

}  // namespace frame_bench
