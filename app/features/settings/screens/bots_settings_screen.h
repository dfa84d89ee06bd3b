#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace belmiq {

struct BotIconUploads;
struct DroppedFile;

// The settings' bots tab for developers: the user's own bots, each with edit, secret rotation,
// its clan tag, hand-over and delete, and the create flow. A new key and secret are shown once in their own
// dialog and kept nowhere else. Named "bots_settings".
class BotsSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit BotsSettingsScreen(QWidget* parent = nullptr);

    QCoro::Task<> load();

private:
    QCoro::Task<> create();
    QCoro::Task<> edit(Json bot);
    QCoro::Task<> rotate(Json bot);
    QCoro::Task<> transfer(Json bot);
    QCoro::Task<> pickClan(Json bot);
    QCoro::Task<> remove(Json bot);
    // The form's icon: picked or dropped, placed in the picture editor over the form, then
    // uploaded; the icon's URL, none when cancelled, and a throw when the upload failed.
    BotIconUploads iconUploads();
    QCoro::Task<std::optional<QString>> pickIcon(QWidget* over);
    QCoro::Task<std::optional<QString>> uploadIcon(QWidget* over, QByteArray bytes,
                                                   std::optional<QString> mimeType, QString fileName);
    void rebuild();
    QWidget* row(const Json& bot);
    void notice(const QString& text);

    QList<Json> _bots;
    bool _loading = true;
    bool _canCreate = true;
    QString _reason;
    QVBoxLayout* _column;
    QWidget* _shown = nullptr;
};

// Installs the screen as the settings' bots tab.
void installBotDeveloperScreen();

} // namespace belmiq
