#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace belmiq {

class ClanBannerPanel;
class DiscoverReadinessChecklist;
class ServerBannerView;
class ServerGeneralEditor;
class ServerIconView;
class ServerSettingsScreen;
class SwitchRow;
class TagChips;
class UploadDropZone;
struct DroppedFile;

// The MIME type of an image extension (any case): jpg, jpeg, png, gif and webp; none else.
std::optional<QString> imageMimeFromExtension(const QString& extension);

// The general tab of a server's settings: banner and icon with their pictures, name, and in
// core mode the vanity URL, the owner's clan tag, description, public listing, category and
// tags, or in self-hosted mode who may create an account; at the bottom, deleting or
// forgetting the server. It shows the editor's fields and hands every change to it.
class ServerGeneralTab : public QWidget {
    Q_OBJECT
public:
    ServerGeneralTab(ServerSettingsScreen& screen, ServerGeneralEditor& editor, QWidget* parent = nullptr);

    QCoro::Task<> pickIcon();
    QCoro::Task<> dropIcon(QList<DroppedFile> files);
    QCoro::Task<> adjustIcon();
    QCoro::Task<> pickBanner();
    QCoro::Task<> dropBanner(QList<DroppedFile> files);
    QCoro::Task<> generatePixelPicture(bool icon);
    QCoro::Task<> confirmDeleteServer();
    QCoro::Task<> confirmForgetServer();

private:
    QWidget* buildHeader();
    QWidget* buildPictureButtons();
    void buildCoreSections(class QVBoxLayout* column);
    void buildRegistrationSection(class QVBoxLayout* column);
    void buildRemoval(class QVBoxLayout* column);
    QPushButton* pictureButton(const QString& key, bool danger = false);
    void addTag();
    void renewClanBanner();
    std::function<void()> clanBannerFund();
    void refresh();
    QCoro::Task<> placeIcon(QByteArray bytes, std::optional<QString> mimeType, QString fileName);
    QCoro::Task<> useBanner(QByteArray bytes, std::optional<QString> mimeType, QString fileName);
    QCoro::Task<> upload(bool icon, QByteArray bytes, std::optional<QString> mimeType, QString fileName);

    ServerSettingsScreen& _screen;
    ServerGeneralEditor& _editor;
    bool _rivovur;
    ServerBannerView* _banner = nullptr;
    ServerIconView* _icon = nullptr;
    UploadDropZone* _bannerZone = nullptr;
    UploadDropZone* _iconZone = nullptr;
    QPushButton* _changeBanner = nullptr;
    QPushButton* _removeBanner = nullptr;
    QPushButton* _adjustIcon = nullptr;
    QPushButton* _changeIcon = nullptr;
    QPushButton* _pixelBanner = nullptr;
    QPushButton* _pixelIcon = nullptr;
    QLineEdit* _name = nullptr;
    QLineEdit* _slug = nullptr;
    QLabel* _slugError = nullptr;
    QPlainTextEdit* _description = nullptr;
    SwitchRow* _public = nullptr;
    DiscoverReadinessChecklist* _checklist = nullptr;
    QWidget* _banNotice = nullptr;
    QLabel* _banText = nullptr;
    QComboBox* _category = nullptr;
    TagChips* _tags = nullptr;
    QWidget* _tagInputRow = nullptr;
    QLineEdit* _tagInput = nullptr;
    QLabel* _maxTags = nullptr;
    QList<QRadioButton*> _modes;
    QLabel* _openWarning = nullptr;
    class QVBoxLayout* _clanBannerSlot = nullptr;
    QPointer<ClanBannerPanel> _clanBanner;
};

} // namespace belmiq
