// Any bytes, cut at NUL into names: natural_less must be a strict weak order on them (a stable
// sort relies on it), and sorting must give an ordered list.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "natural_order.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> names;
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        names.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string_view a : names) {
        require(!qm::natural_less(a, a));
        for (const std::string_view b : names) {
            const bool ab = qm::natural_less(a, b);
            require(!(ab && qm::natural_less(b, a)));
            for (const std::string_view c : names) {
                if (ab && qm::natural_less(b, c)) {
                    require(qm::natural_less(a, c));
                }
            }
        }
    }
    std::stable_sort(names.begin(), names.end(), qm::natural_less);
    require(std::is_sorted(names.begin(), names.end(), qm::natural_less));
    return 0;
}
