// Draws every image and synthesises every sound the game loads.
//   assetgen --out DIR        writes DIR/images/<key>.png and DIR/sounds/<key>.wav
//   assetgen --preview FILE   writes a review sheet of all the images
#include "game/content.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/music.h"
#include "tools/assetgen/png.h"
#include "tools/assetgen/sounds.h"
#include "tools/assetgen/wav.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Removes from the generator's own folders every file this run did not write: an asset the
// game no longer lists must not linger beside the ones it does.
bool remove_stale(const std::filesystem::path& root, const std::set<std::string>& written) {
    bool ok = true;
    for (const char* folder : {"images", "sounds"}) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(root / folder, ec)) {
            const std::string file = std::string(folder) + "/" + entry.path().filename().string();
            if (written.count(file)) continue;
            std::filesystem::remove_all(entry.path(), ec);
            if (ec) ok = false, std::fprintf(stderr, "cannot remove %s\n", entry.path().c_str());
        }
        if (ec) ok = false;
    }
    return ok;
}

// Writes every asset the game lists, in its order, clears what it no longer makes and writes
// the list of what was written, which the build tracks; a listed key the generator cannot make
// fails the run.
bool write_all(const std::filesystem::path& root) {
    std::error_code ec;
    std::filesystem::create_directories(root / "images", ec);
    std::filesystem::create_directories(root / "sounds", ec);
    bool ok = true;
    std::string written;
    std::set<std::string> files;
    // Each file is named in the record as the game names it, relative to the assets folder.
    const auto report = [&](bool wrote, const std::string& file) {
        files.insert(file);
        if (wrote)
            written += file + "\n";
        else
            ok = false, std::fprintf(stderr, "cannot write %s\n", (root / file).c_str());
    };
    const std::vector<assetgen::Picture> pictures = assetgen::make_pictures();
    for (const char* key : content::TEXTURES) {
        const std::string file = content::image_file(key);
        const auto it = std::find_if(pictures.begin(), pictures.end(),
                                     [&](const auto& p) { return p.key == key; });
        report(it != pictures.end() && assetgen::write_png((root / file).string(), it->image),
               file);
    }
    const std::vector<assetgen::Sound> effects = assetgen::make_effects();
    for (const content::SoundEffect& effect : content::SOUND_EFFECTS) {
        const std::string file = content::sound_file(effect.key);
        const auto it = std::find_if(effects.begin(), effects.end(),
                                     [&](const auto& s) { return s.key == effect.key; });
        report(it != effects.end() && assetgen::write_wav((root / file).string(), it->samples, 1),
               file);
    }
    const std::string music = content::sound_file(content::MUSIC);
    report(assetgen::write_wav((root / music).string(), assetgen::make_music(), 2), music);
    if (!remove_stale(root, files)) ok = false;
    std::FILE* list = std::fopen((root / ".generated").string().c_str(), "w");
    if (!list || std::fputs(written.c_str(), list) < 0) ok = false;
    if (list && std::fclose(list) != 0) ok = false;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--out") == 0) return write_all(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--preview") == 0)
        return assetgen::write_png(argv[2], assetgen::make_preview(assetgen::make_pictures())) ? 0
                                                                                               : 1;
    std::fprintf(stderr, "usage: %s --out DIR | --preview FILE\n", argv[0]);
    return 2;
}
