#pragma once

#include <QPointer>
#include <QValidator>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace belmiq {

class BusyRing;
class ServerService;

// The clan tag field's input filter: upper case, only A-Z and 0-9, at most three, the cursor at
// the end whatever the edit was.
class ClanTagInputFormatter : public QValidator {
public:
    using QValidator::QValidator;
    static QString format(const QString& text);
    State validate(QString& input, int& position) const override;
};

// Where a community's owner sets or clears its clan tag. Every complete tag (three characters,
// or none) that differs from the last one the server took saves at once; a refusal shows under
// the field and leaves the text, so typing the same tag again retries.
class ClanTagField : public QWidget {
    Q_OBJECT
public:
    // `saved`: the tag the server took (empty when cleared).
    ClanTagField(QString serverId, std::optional<QString> clanTag, ServerService& service,
                 std::function<void(QString)> saved, QWidget* parent = nullptr);

    QLineEdit* field() const { return _field; }
    QString errorText() const;
    bool isBusy() const { return _saving; }

private:
    void onChanged(const QString& text);
    QCoro::Task<> saveTag(QString tag);
    void showPreview(const QString& text);

    QString _serverId;
    ServerService& _service;
    std::function<void(QString)> _saved;
    QString _savedValue;
    bool _saving = false;
    QLineEdit* _field;
    QLabel* _error;
    BusyRing* _busyRing;
    QHBoxLayout* _row;
    QPointer<QWidget> _preview;
};

} // namespace belmiq
