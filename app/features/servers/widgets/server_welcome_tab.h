#pragma once

#include "core/utils/autosave.h"
#include "features/servers/models/welcome_settings.h"

#include <QByteArray>
#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace belmiq {

class BusyRing;
class SegmentedTabs;
class ServerSettingsScreen;
class SwitchRow;
struct DroppedFile;

// The welcome tab of a server's settings: whether the community greets a new member, in which
// text channel, with which text and pictures, and whether the member's name goes on the
// pictures (placed per picture in the overlay editor) or as text below them. Every change is
// saved at once, the text 1.5 s after typing stops.
class ServerWelcomeTab : public QWidget {
    Q_OBJECT
public:
    explicit ServerWelcomeTab(ServerSettingsScreen& screen, QWidget* parent = nullptr);
    // A pending text save runs now.
    ~ServerWelcomeTab() override;

    const WelcomeSettings& settings() const { return _settings; }
    bool loaded() const { return _loaded; }

    QCoro::Task<> pickImage();
    QCoro::Task<> dropImages(QList<DroppedFile> files);
    QCoro::Task<> editOverlay(QString url);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> load();
    void save();
    QCoro::Task<> addImage(QByteArray bytes, std::optional<QString> mimeType, QString fileName);
    QWidget* buildForm();
    void fillChannels();
    void refreshImages();
    QWidget* imageRow(int index, const QString& url);

    ServerSettingsScreen& _screen;
    WelcomeSettings _settings;
    bool _loaded = false;
    bool _loading = false;
    bool _uploading = false;
    Autosave _messageSave{1500};

    QStackedLayout* _stack = nullptr;
    SwitchRow* _enabled = nullptr;
    QComboBox* _channel = nullptr;
    QWidget* _channelLoading = nullptr;
    QLabel* _channelError = nullptr;
    QPlainTextEdit* _message = nullptr;
    SegmentedTabs* _mode = nullptr;
    QLabel* _modeNote = nullptr;
    QVBoxLayout* _images = nullptr;
    QPushButton* _upload = nullptr;
    BusyRing* _uploadSpinner = nullptr;
};

} // namespace belmiq
