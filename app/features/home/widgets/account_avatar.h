#pragma once

#include <QString>
#include <QWidget>
#include <optional>

namespace belmiq {

class LightningStrike;

// The signed-in user's large avatar, with the worn hat (a legendary one glowing), struck by
// lightning each time `strikes` grows.
class AccountAvatar : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString name;
        std::optional<QString> avatarUrl;
        std::optional<QString> hatId;

        bool operator==(const Look&) const = default;
    };

    static constexpr double kSize = 100;

    AccountAvatar(Look look, int strikes, QWidget* parent = nullptr);

    void setLook(Look look);
    void setStrikes(int strikes);
    const Look& look() const { return _look; }
    LightningStrike& strike() const { return *_strike; }

private:
    Look _look;
    LightningStrike* _strike;
};

} // namespace belmiq
