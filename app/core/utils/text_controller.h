#pragma once

#include <QObject>
#include <QString>

namespace belmiq {

// The text of an editing field and its cursor, shared between the field's view and the code
// that reads or fills it (drafts, mentions); the view mirrors it both ways.
class TextController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString text() const { return _text; }
    // In UTF-16 code units; the selection is collapsed there.
    int cursor() const { return _cursor; }
    // Emits changed() when the text or the cursor moved.
    void setValue(const QString& text, int cursor);
    void setText(const QString& text) { setValue(text, int(text.size())); }
    void clear() { setValue(QString(), 0); }

signals:
    void changed();

private:
    QString _text;
    int _cursor = 0;
};

} // namespace belmiq
