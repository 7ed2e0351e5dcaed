/*
 * Measures the quiet time since the last noted event; take_due clears that event once it is due,
 * so a burst fires once.
 */
#include "debounce.h"

namespace qm {

std::optional<std::chrono::milliseconds> Debounce::wait_from(Clock::time_point now) const {
    if (!m_last) {
        return std::nullopt;
    }
    // The cast drops fractions, so 99.9 ms counts as 99 and the action never runs early.
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - *m_last);
    return waited >= m_quiet ? std::chrono::milliseconds(0) : m_quiet - waited;
}

bool Debounce::take_due(Clock::time_point now) {
    const auto wait = wait_from(now);
    if (!wait || wait->count() > 0) {
        return false;
    }
    m_last.reset();
    return true;
}

}  // namespace qm
