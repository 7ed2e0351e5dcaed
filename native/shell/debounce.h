#pragma once

// Turns a burst of events into one action that runs once the burst has been quiet for a while:
// an editor that saves through a temporary file (write, rename, delete) counts once.

#include <chrono>
#include <optional>

namespace qm {

class Debounce {
public:
    using Clock = std::chrono::steady_clock;

    explicit Debounce(std::chrono::milliseconds quiet) : m_quiet(quiet) {}

    // An event happened at `now`.
    void note(Clock::time_point now) { m_last = now; }

    // How long to wait from `now` before the action is due; nullopt when no event is waiting.
    std::optional<std::chrono::milliseconds> wait_from(Clock::time_point now) const;

    // True (and forgets the burst) when an event is waiting and has been quiet long enough.
    bool take_due(Clock::time_point now);

    // Forgets a waiting burst.
    void clear() { m_last.reset(); }

private:
    std::chrono::milliseconds m_quiet;
    std::optional<Clock::time_point> m_last;
};

}  // namespace qm
