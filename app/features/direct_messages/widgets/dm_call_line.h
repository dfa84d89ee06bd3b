#pragma once

#include "core/models/dm_message.h"

#include <QRect>
#include <QString>
#include <chrono>

class QPainter;

namespace belmiq {

// The texts of a call record message: the line in the conversation and the list's preview.
QString formatCallDuration(std::chrono::seconds duration);
QString callLineText(const DmMessage& message, bool mine, const QString& name);
QString callPreviewText(const DmMessage& message, bool mine, const QString& name);
// Whether the line is one the user missed: drawn in the alarm colour.
bool isMissedByMe(const DmMessage& message, bool mine);

// Paints the line that stands in the message list for a call record into `rect`: a phone,
// the text and the time.
void paintDmCallLine(QPainter& painter, const QRect& rect, const QString& text, const QString& time,
                     bool missed, bool alarming);

} // namespace belmiq
