// Draws every image and synthesises every sound the game loads.
//   assetgen --out DIR        writes DIR/images/<key>.png and DIR/sounds/<key>.wav
//   assetgen --preview FILE   writes a review sheet of all the images
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/assetgen/art.h"
#include "tools/assetgen/music.h"
#include "tools/assetgen/png.h"
#include "tools/assetgen/sounds.h"
#include "tools/assetgen/wav.h"

namespace {

bool write_all(const std::filesystem::path& root) {
    std::error_code ec;
    std::filesystem::create_directories(root / "images", ec);
    std::filesystem::create_directories(root / "sounds", ec);
    bool ok = true;
    for (const auto& p : assetgen::make_pictures()) {
        const std::string path = (root / "images" / (p.key + ".png")).string();
        if (!assetgen::write_png(path, p.image)) ok = false, std::fprintf(stderr, "cannot write %s\n", path.c_str());
    }
    for (const auto& s : assetgen::make_effects()) {
        const std::string path = (root / "sounds" / (s.key + ".wav")).string();
        if (!assetgen::write_wav(path, s.samples, 1)) ok = false, std::fprintf(stderr, "cannot write %s\n", path.c_str());
    }
    const std::string music = (root / "sounds" / "music.wav").string();
    if (!assetgen::write_wav(music, assetgen::make_music(), 2)) ok = false, std::fprintf(stderr, "cannot write %s\n", music.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--out") == 0) return write_all(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--preview") == 0)
        return assetgen::write_png(argv[2], assetgen::make_preview(assetgen::make_pictures())) ? 0 : 1;
    std::fprintf(stderr, "usage: %s --out DIR | --preview FILE\n", argv[0]);
    return 2;
}
