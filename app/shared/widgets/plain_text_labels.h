#pragma once

#include <QObject>

namespace belmiq {

// Labels show names, titles, statuses and error texts that others wrote, and a label left on
// Qt's automatic format renders such a text as rich text when it looks like markup (bold, a
// fake link, a picture read from a local file, a table that stalls the layout). Watching the
// whole application, this makes every label that has not chosen a format plain text before it
// is first measured or shown. A label that shows our own markup says Qt::RichText, and escapes
// what others wrote inside it.
class PlainTextLabels : public QObject {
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
