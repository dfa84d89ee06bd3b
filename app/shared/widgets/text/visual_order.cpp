#include "shared/widgets/text/visual_order.h"

#include <algorithm>
#include <numeric>

namespace belmiq {

std::vector<int> visualOrder(const std::vector<quint8>& levels) {
    std::vector<int> order(levels.size());
    std::iota(order.begin(), order.end(), 0);
    if (levels.empty())
        return order;
    const quint8 highest = *std::max_element(levels.begin(), levels.end());
    quint8 lowestOdd = *std::min_element(levels.begin(), levels.end());
    lowestOdd += lowestOdd % 2 == 0 ? 1 : 0;
    // From the highest level down to the lowest odd one, every stretch at that level or above is
    // reversed.
    for (int level = highest; level >= lowestOdd; --level) {
        for (std::size_t i = 0; i < order.size();) {
            if (levels[std::size_t(order[i])] < level) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < order.size() && levels[std::size_t(order[end])] >= level)
                ++end;
            std::reverse(order.begin() + std::ptrdiff_t(i), order.begin() + std::ptrdiff_t(end));
            i = end;
        }
    }
    return order;
}

} // namespace belmiq
