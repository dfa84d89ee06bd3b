#pragma once

#include <QObject>

namespace belmiq {

// Every tooltip of the app is plain text, yet many show what others wrote (names, titles, a
// bot's descriptions) and Qt renders a tooltip that looks like markup as rich text. Watching
// the whole application, this shows such a tooltip as the literal text instead, for widgets
// and for the items of item views alike. Other tooltips take Qt's own path unchanged.
class PlainTextToolTips : public QObject {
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
