// Waiting for what another thread or process does: the event itself is awaited, for as long
// as a slow, loaded machine under a sanitizer may need, instead of a guess at how long it takes.
#pragma once

#include <chrono>
#include <thread>

namespace test_support {

// Reached only by a hang: a second of audio or a program's start takes far less, even so.
inline constexpr std::chrono::milliseconds hang_limit{60000};

// Polls `done` until it holds; false when it still does not after `limit`.
template <typename Done>
bool wait_until(const Done& done, std::chrono::milliseconds limit = hang_limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace test_support
