#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

namespace belmiq {

class DmHeaderAvatar;

// What the header of a direct conversation shows.
struct DmHeaderInputs {
    QString name;
    std::optional<QString> avatarUrl;
    QString partnerId; // whose hat colours and weapon the avatar shows
    std::optional<QString> hatId;
    bool isSelf = false;
    // The partner's game activity, when one is shown, else their presence status.
    std::optional<QString> activity;
    QString status; // "online", "busy", "away", anything else offline
    bool canCall = false;
    bool callActive = false;
    bool hasCallPanel = false;
    bool canVerify = false;
};

// The header row of a direct conversation: the avatar and name (which open the partner's
// profile), the subtitle line, and the call, search and safety-number buttons.
class DmHeader : public QWidget {
    Q_OBJECT
public:
    explicit DmHeader(QWidget* parent = nullptr);

    void setInputs(const DmHeaderInputs& inputs);
    const DmHeaderInputs& inputs() const { return _inputs; }
    QString subtitle() const;

signals:
    void profileRequested();
    void callRequested(bool video);
    void searchToggled();
    void verifyRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DmHeaderInputs _inputs;
    DmHeaderAvatar* _avatar;
    QLabel* _name;
    QLabel* _subtitle;
    QToolButton* _voice;
    QToolButton* _video;
    QToolButton* _search;
    QToolButton* _verify;
};

} // namespace belmiq
