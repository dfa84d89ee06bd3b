#include "core/utils/breakpoints.h"

#include <QWidget>

#include <algorithm>

namespace belmiq {

namespace {
constexpr double narrowBelow = 992;
} // namespace

double windowWidthOf(const QWidget* view) {
    return view ? view->window()->width() : 0;
}

bool isNarrowScreen(const QWidget* view) {
    return isNarrowScreen(windowWidthOf(view));
}

bool isNarrowScreen(double windowWidth) {
    return windowWidth < narrowBelow;
}

double clampDialogWidth(const QWidget* view, double wanted) {
    return clampDialogWidth(windowWidthOf(view), wanted);
}

double clampDialogWidth(double windowWidth, double wanted) {
    return std::min(wanted, windowWidth - 32);
}

double messageMediaMaxWidth(const QWidget* view) {
    return messageMediaMaxWidth(windowWidthOf(view));
}

double messageMediaMaxWidth(double windowWidth) {
    if (!isNarrowScreen(windowWidth))
        return windowWidth * 0.45;
    return std::clamp(windowWidth - 48, 0.0, 360.0);
}

double messageBubbleMaxWidth(const QWidget* view) {
    return messageBubbleMaxWidth(windowWidthOf(view));
}

double messageBubbleMaxWidth(double windowWidth) {
    if (!isNarrowScreen(windowWidth))
        return windowWidth * 0.6;
    return windowWidth - 48;
}

} // namespace belmiq
