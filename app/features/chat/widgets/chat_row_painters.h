#pragma once

#include "features/chat/utils/chat_row_texts.h"

#include <QDateTime>
#include <QPainter>
#include <QRect>

#include <optional>

namespace belmiq {

// The parts of the message list that are not message content, painted by the list itself.
namespace chat_rows {

inline constexpr int kSeparatorHeight = 36;
inline constexpr int kSystemRowHeight = 30;
inline constexpr int kBlockedRowHeight = 40;
inline constexpr int kSpinnerSize = 20;
inline constexpr int kSpinnerRowHeight = 12 + kSpinnerSize + 12;

// The day label centred between two thin lines.
void paintDateSeparator(QPainter& painter, const QRect& rect, const QString& label);
// The red date between red lines with the "NEW" pill at the end.
void paintUnreadSeparator(QPainter& painter, const QRect& rect, const QString& date);

// A system message's text with its thread links, and its time, centred between thin lines.
void paintSystemRow(QPainter& painter, const QRect& rect, const QString& content, const QString& timeText,
                    std::optional<QString> hoveredThreadId);
// The thread id of the link under `point`, if any.
std::optional<QString> systemRowThreadAt(const QRect& rect, const QString& content, const QString& timeText, QPoint point);

// The block icon, the italic notice and the "Show" button.
void paintBlockedRow(QPainter& painter, const QRect& rect, bool buttonHovered);
QRect blockedRowButton(const QRect& rect);

// A spinner ring with a gap at `angle` degrees, centred in the row.
void paintSpinnerRow(QPainter& painter, const QRect& rect, int angle);

} // namespace chat_rows

} // namespace belmiq
