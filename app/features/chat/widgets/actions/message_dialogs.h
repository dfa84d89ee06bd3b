#pragma once

#include "core/utils/json.h"

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace belmiq {

class MessageService;

// Asks for the name of a thread started from a message, prefilled with `defaultName`; the
// trimmed name, or none when cancelled.
QCoro::Task<std::optional<QString>> askThreadName(QWidget* parent, QString defaultName);

// The earlier versions of an edited message, oldest first as the server gives them, then the
// current text. Below 600 px of window width it fills the window.
class EditHistoryDialog : public QDialog {
    Q_OBJECT
public:
    EditHistoryDialog(QString messageId, QString currentContent, MessageService& service,
                      QWidget* parent = nullptr);

    bool isLoading() const { return _loading; }
    bool isFullScreen() const { return _fullScreen; }
    // "edited_at" in local time as "dd.MM.yyyy HH:mm"; the raw value when it does not parse,
    // empty when missing.
    static QString timeStampText(const Json& record);

signals:
    void loaded();

private:
    QCoro::Task<> load();
    void showHistory(const QList<Json>& history);

    QString _messageId;
    QString _currentContent;
    MessageService& _service;
    bool _loading = true;
    bool _fullScreen = false;
    QStackedWidget* _body = nullptr;
};

// Opens the edit history over `parent` and returns when it closes.
QCoro::Task<> openEditHistory(QWidget* parent, QString messageId, QString currentContent,
                              MessageService& service);

// The question before a message is deleted; true when the user said delete.
QCoro::Task<bool> askToDeleteMessage(QWidget* parent);

// The popup of quick reactions over a message: the emoji in rows and, when the full picker is
// there, a last row "all_emojis". Picking closes it first.
class QuickReactionPopup : public QFrame {
    Q_OBJECT
public:
    QuickReactionPopup(const QStringList& emoji, bool offersAll, QWidget* parent = nullptr);

    // Opens the popup at the top right of the message's box in `list`; a pick, also one from the
    // full picker (anchored at `pickerAnchor`), goes to `react`.
    static void openOver(QWidget* parent, QWidget* list, const QRect& box, QWidget* pickerAnchor, bool isDm,
                         std::function<void(const QString& emoji)> react);

signals:
    void picked(const QString& emoji);
    void allRequested();
};

} // namespace belmiq
