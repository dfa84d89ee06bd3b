#pragma once

#include <QObject>
#include <QString>

namespace belmiq::l10n {

// Observable current language: notifies only when the value really changes.
class LanguageChanges : public QObject {
    Q_OBJECT
public:
    explicit LanguageChanges(QString value, QObject* parent = nullptr);

    const QString& value() const { return _value; }
    void setValue(const QString& value);

signals:
    void changed(const QString& language);

private:
    QString _value;
};

} // namespace belmiq::l10n
