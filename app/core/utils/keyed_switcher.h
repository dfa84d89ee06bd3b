#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QGridLayout;

namespace belmiq {

// Holds one child built for a key and builds a new one whenever the key changes, so the
// child's state never outlives what it was built for. Optionally cross-fades old and new.
class KeyedSwitcher : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(const QString& key)>;

    explicit KeyedSwitcher(Builder build, QWidget* parent = nullptr);

    // Builds the child for `key` unless the current child was built for that key.
    void setKey(const QString& key);
    // Builds the child anew for the current key.
    void rebuild();
    QString key() const { return _key; }
    QWidget* current() const { return _current; }

    // 0 (the default) switches at once.
    void setCrossFadeMs(int ms) { _crossFadeMs = ms; }

signals:
    void switched(QWidget* current);

private:
    void switchTo(QWidget* next);
    void fade(QWidget* widget, bool in);

    Builder _build;
    QGridLayout* _layout;
    QString _key;
    bool _hasKey = false;
    QPointer<QWidget> _current;
    int _crossFadeMs = 0;
};

} // namespace belmiq
