// Start-up: from exec of the real game to its first presented title frame, paired in the same
// run with a minimal SDL2 program (window, renderer, audio device, one present), both on the
// dummy drivers. A preloaded shim (bench_startup_shim.cpp) notes the moment of the first drawn
// present and the resident memory then, and ends the process; the game is run unchanged.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>  // wait4's rusage: the child's CPU time
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Start {
    double ms = 0.0;  // exec to the first drawn present
    double cpu_ms =
        0.0;  // the process's user and system time until then, steadier on a busy machine
    double rss_mib = 0.0;
};

long long now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Runs one program under the shim; false when it ended without a drawn frame.
bool run_once(const char* program, const fs::path& data_home, Start* start) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    std::vector<std::string> env_text = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                         "LD_PRELOAD=" YOX_STARTUP_SHIM,
                                         "YOX_STARTUP_REPORT_FD=" + std::to_string(report[1]),
                                         "XDG_DATA_HOME=" + data_home.string()};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        if (key != "SDL_VIDEODRIVER" && key != "SDL_AUDIODRIVER" && key != "LD_PRELOAD" &&
            key != "XDG_DATA_HOME")
            env_text.push_back(entry);
    }
    std::vector<char*> env;
    for (std::string& s : env_text) env.push_back(s.data());
    env.push_back(nullptr);
    const fs::path dir = fs::path(program).parent_path();

    const long long t0 = now_ns();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        fcntl(report[1], F_SETFD, 0);  // the one descriptor the child keeps
        if (chdir(dir.c_str()) != 0) _exit(126);
        char* argv[] = {const_cast<char*>(program), nullptr};
        execve(program, argv, env.data());
        _exit(127);
    }
    close(report[1]);
    char line[128] = {};
    size_t got = 0;
    for (ssize_t n;
         got + 1 < sizeof line && (n = read(report[0], line + got, sizeof line - 1 - got)) > 0;)
        got += static_cast<size_t>(n);
    close(report[0]);
    int status = 0;
    rusage usage{};
    if (pid > 0) wait4(pid, &status, 0, &usage);
    long long at = 0;
    long rss_kib = 0;
    if (pid <= 0 || std::sscanf(line, "%lld %ld", &at, &rss_kib) != 2) return false;
    start->ms = static_cast<double>(at - t0) / 1e6;
    start->rss_mib = static_cast<double>(rss_kib) / 1024.0;
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    start->cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
    return true;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Each iteration starts the minimal program and then the game, so that both see the same
// load; the counters are medians over the iterations, the ratios are game / minimal (wall
// clock from exec, and the CPU time the process used until then).
void BM_StartupToTitle(benchmark::State& state) {
    const fs::path data_home =
        fs::temp_directory_path() / ("yox_bench_startup_" + std::to_string(getpid()));
    fs::create_directories(data_home);
    std::vector<double> game_ms, minimal_ms, game_cpu, minimal_cpu, game_rss, minimal_rss;
    for (auto _ : state) {
        Start minimal, game;
        if (!run_once(YOX_STARTUP_MINIMAL, data_home, &minimal) ||
            !run_once(YOX_STARTUP_GAME, data_home, &game)) {
            state.SkipWithError("a program ended without presenting a drawn frame");
            break;
        }
        state.SetIterationTime(game.ms / 1000.0);
        game_ms.push_back(game.ms);
        minimal_ms.push_back(minimal.ms);
        game_cpu.push_back(game.cpu_ms);
        minimal_cpu.push_back(minimal.cpu_ms);
        game_rss.push_back(game.rss_mib);
        minimal_rss.push_back(minimal.rss_mib);
    }
    std::error_code ignored;
    fs::remove_all(data_home, ignored);
    if (game_ms.empty()) return;
    state.counters["game_ms"] = median(game_ms);
    state.counters["minimal_ms"] = median(minimal_ms);
    state.counters["ratio"] = median(game_ms) / median(minimal_ms);
    state.counters["game_cpu_ms"] = median(game_cpu);
    state.counters["minimal_cpu_ms"] = median(minimal_cpu);
    state.counters["cpu_ratio"] = median(game_cpu) / median(minimal_cpu);
    state.counters["title_rss_MiB"] = median(game_rss);
    state.counters["minimal_rss_MiB"] = median(minimal_rss);
}

}  // namespace

BENCHMARK(BM_StartupToTitle)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);
