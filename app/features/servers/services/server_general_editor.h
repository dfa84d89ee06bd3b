#pragma once

#include "core/models/server.h"
#include "core/utils/autosave.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class ServerService;

// What the general tab of a server's settings shows and edits.
struct ServerGeneralFields {
    QString name;
    QString description;
    QString slug;
    std::optional<QString> iconUrl;
    std::optional<QString> bannerUrl;
    bool isPublic = false;
    bool listingBanned = false;
    std::optional<QString> listingBanReason;
    QStringList tags;
    QString category;
    // Self-hosted: who may create an account; known once the server said so.
    QString registrationMode = QStringLiteral("invite");
    bool registrationModeKnown = false;
    bool slugDirty = false;
    std::optional<QString> slugError;
    bool uploadingIcon = false;
    bool uploadingBanner = false;
};

// The general tab's state and its one save. Name and description save 1.5 s after the last
// keystroke, the slug when its field is left, everything else at once; each save sends the whole
// form, with the icon and banner only once they differ from the record as it was opened, and
// the listing flag only while the listing is not banned. Closing runs what is pending; those
// saves run to their end but report nothing.
class ServerGeneralEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxTags = 20;
    static constexpr qint64 kAutosaveMs = 1500;

    // `onServerChanged`: the opener's reload of its server list, after a change took.
    ServerGeneralEditor(Server server, bool rivovur, ServerService& service,
                        std::function<void()> onServerChanged, QObject* parent = nullptr);
    ~ServerGeneralEditor() override;

    const Server& server() const { return _server; }
    bool rivovur() const { return _rivovur; }
    const ServerGeneralFields& fields() const { return _fields; }

    void setName(const QString& name);
    void setDescription(const QString& description);
    void setSlug(const QString& slug);
    // The slug field lost the focus: a changed slug saves.
    void slugEditingFinished();
    void setPublic(bool isPublic);
    void setCategory(const QString& category);
    // False when the text gives no tag, the list is full or holds it already.
    bool addTag(const QString& text);
    void removeTag(const QString& tag);
    void setRegistrationMode(const QString& mode);
    void setUploading(bool icon, bool uploading);
    // A new picture (none removes it), saved at once.
    void setIconUrl(std::optional<QString> url);
    void setBannerUrl(std::optional<QString> url);

    // Every change ends here; a blank name saves nothing.
    void save(bool includeSlug = false);
    // The listing ban's record (owners only) and the self-hosted registration mode.
    QCoro::Task<> loadModeration();
    QCoro::Task<> loadRegistrationMode();
    // True once the server deleted it; a refusal leaves it and reports the failure.
    QCoro::Task<bool> deleteServer();
    QCoro::Task<> forgetRivovurServer();

    // The screen closes: pending saves run now, and nothing is reported afterwards.
    void close();

signals:
    void changed();
    void status(const QString& text, bool isError);

private:
    struct SaveRequest;
    static QCoro::Task<> runSave(QPointer<ServerGeneralEditor> self, SaveRequest request);
    SaveRequest saveRequest(bool includeSlug);
    void change(const std::function<void(ServerGeneralFields&)>& edit);
    bool reporting() const { return !_closed; }

    Server _server;
    bool _rivovur;
    ServerService& _service;
    std::function<void()> _onServerChanged;
    ServerGeneralFields _fields;
    Autosave _autosave;
    bool _closed = false;
};

} // namespace belmiq
