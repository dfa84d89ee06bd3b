#pragma once

#include <QObject>

namespace belmiq {

// Names, titles, statuses, bots' descriptions and error texts that others wrote reach labels
// and tooltips all over the app, and Qt renders such a text as rich text when it looks like
// markup: bold, a fake link, a picture read from a local file, a table that stalls the layout.
// Watching the whole application, this shows them as written:
// - a label that has not chosen a format is plain text before it is first measured or shown
//   (a label that shows our own markup says Qt::RichText and escapes what others wrote in it);
// - a tooltip that looks like markup, of a widget or of an item view's item, shows the literal
//   text; other tooltips take Qt's own path unchanged.
class PlainTextDisplay : public QObject {
    Q_OBJECT
public:
    // Once per application; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace belmiq
