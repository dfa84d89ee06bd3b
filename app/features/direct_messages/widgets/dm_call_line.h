#pragma once

#include "core/models/dm_message.h"

#include <QWidget>
#include <chrono>

namespace belmiq {

// The texts of a call record message: the line in the conversation and the list's preview.
QString formatCallDuration(std::chrono::seconds duration);
QString callLineText(const DmMessage& message, bool mine, const QString& name);
QString callPreviewText(const DmMessage& message, bool mine, const QString& name);
// Whether the line is one the user missed: drawn in the alarm colour.
bool isMissedByMe(const DmMessage& message, bool mine);

// The line that stands in the message list for a call record: a phone, the text and the time.
class DmCallLine : public QWidget {
    Q_OBJECT
public:
    DmCallLine(const DmMessage& message, bool mine, const QString& name, const QString& time,
               QWidget* parent = nullptr);

    QString text() const { return _text; }
    bool alarming() const { return _alarming; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
    QString _time;
    bool _missed = false;
    bool _alarming = false;
};

// Paints a call line into `rect`, as the line widget and the message list draw it.
void paintDmCallLine(QPainter& painter, const QRect& rect, const QString& text, const QString& time,
                     bool missed, bool alarming);

} // namespace belmiq
