// The real program, started as a child with its output in a file, from a copy of its
// folder: the executable and links to its assets, any of which a test may replace.
#pragma once

#include "tests/support/headless_game.h"  // program_dir
#include "tests/support/scratch.h"
#include "tests/support/wait.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>  // a file-size limit for the child
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

// What the child's environment differs in: variables set, then variables removed.
struct Environment {
    std::vector<std::pair<std::string, std::string>> set;
    std::vector<std::string> unset;
};

// Where the child's output goes under a file-size limit: through a pipe, which the limit
// does not cover, into the log; or straight into the log file, as a shell's `2>file` puts
// it, where the limit makes every write fail.
enum class LimitedOutput { THROUGH_PIPE, INTO_FILE };

class Program {
public:
    // `file_size_limit` is RLIMIT_FSIZE in bytes.
    Program(const std::filesystem::path& executable, const std::filesystem::path& working_dir,
            const std::filesystem::path& data_home, const std::vector<std::string>& arguments = {},
            const Environment& environment = {},
            std::optional<rlim_t> file_size_limit = std::nullopt,
            LimitedOutput limited_output = LimitedOutput::THROUGH_PIPE)
        : log_path(working_dir / "program.log") {
        int output_pipe[2] = {-1, -1};
        if (file_size_limit && limited_output == LimitedOutput::THROUGH_PIPE &&
            ::pipe2(output_pipe, O_CLOEXEC) != 0)
            output_pipe[1] = -1;
        pid = ::fork();
        if (pid != 0) {
            if (output_pipe[0] >= 0) {
                ::close(output_pipe[1]);
                drain = std::thread([this, from = output_pipe[0]] { copy_to_log(from); });
            }
            return;
        }
        const int out = output_pipe[1] >= 0
                            ? output_pipe[1]
                            : ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        if (file_size_limit) {
            const rlimit limit{*file_size_limit, *file_size_limit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(122);
        }
        if (::chdir(working_dir.c_str()) != 0) ::_exit(120);
        ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        for (const auto& [name, value] : environment.set) ::setenv(name.c_str(), value.c_str(), 1);
        for (const std::string& name : environment.unset) ::unsetenv(name.c_str());
        std::vector<char*> argv{const_cast<char*>(executable.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(executable.c_str(), argv.data());
        ::_exit(121);
    }

    ~Program() {
        stop_drain = true;
        if (drain.joinable()) drain.join();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The raw wait status, or nothing when the program is still running after the timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout = hang_limit) {
        std::optional<int> ended;
        wait_until(
            [&] {
                int status = 0;
                if (::waitpid(pid, &status, WNOHANG) == pid) ended = status;
                return ended.has_value();
            },
            timeout);
        return ended;
    }

    // Waits until `path` is there, however slowly the program starts; false when the
    // program ended (or hung) before it came.
    bool wait_for_path(const std::filesystem::path& path) const {
        bool there = false;
        wait_until([&] {
            there = std::filesystem::exists(path);
            return there || has_ended();
        });
        return there;
    }

    // Never without a child: kill(-1, ...) would reach every process of the user.
    void terminate() {
        if (pid > 0) ::kill(pid, SIGTERM);
    }
    void kill_hard() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }

    // Whether the program has ended, leaving its status to be collected.
    bool has_ended() const {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid;
    }

    std::string output() const {
        std::ifstream in(log_path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    // Copies the child's output from the pipe into the log until the child and all it
    // started have closed it, or the Program goes.
    void copy_to_log(int from) {
        const int to = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        char buffer[4096];
        while (!stop_drain) {
            pollfd ready{from, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            const ssize_t got = ::read(from, buffer, sizeof buffer);
            if (got <= 0) break;
            if (::write(to, buffer, static_cast<std::size_t>(got)) != got) break;
        }
        ::close(to);
        ::close(from);
    }

    std::filesystem::path log_path;
    pid_t pid = -1;
    std::thread drain;
    std::atomic<bool> stop_drain{false};
};

// A fresh folder of the test's own, by its full path.
inline std::filesystem::path make_temp_dir(const std::string& name) {
    const std::filesystem::path dir = scratch_dir() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return std::filesystem::canonical(dir);
}

// A copy of the program with its assets beside it, except the files named.
inline std::filesystem::path install_program(const std::filesystem::path& dir,
                                             const std::set<std::string>& missing) {
    namespace fs = std::filesystem;
    const fs::path source = program_dir();
    fs::copy_file(source / "varnok", dir / "varnok");
    for (const auto& entry : fs::recursive_directory_iterator(source / "assets")) {
        const fs::path relative = fs::relative(entry.path(), source / "assets");
        const fs::path target = dir / "assets" / relative;
        if (entry.is_directory())
            fs::create_directories(target);
        else if (!missing.count(relative.generic_string()))
            fs::create_symlink(entry.path(), target);
    }
    return dir / "varnok";
}

}  // namespace test_support
