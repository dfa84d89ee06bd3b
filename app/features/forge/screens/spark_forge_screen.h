#pragma once

#include "core/models/rewards.h"
#include "core/services/reward_service.h"
#include "features/forge/models/purchase_request_ids.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace belmiq {

class ForgeCard;
class ForgeGrid;
class LightningStrike;

// The forge: the shop in which the signed-in user spends Sparks on hats, weapons and the
// animated-avatar perk. A tab of the settings dialog; `onGetSparks` (may be empty) leads to the
// Sparks wallet. It reloads whenever the balance changes elsewhere.
class SparkForgeScreen : public QWidget {
    Q_OBJECT
public:
    enum class Shelf { hats, weapons };

    explicit SparkForgeScreen(std::function<void()> onGetSparks = {}, QWidget* parent = nullptr);

    // Runs a load; completes when it has been applied or dropped as stale.
    QCoro::Task<> load();
    // The purchase flow of `item`: the balance check, the confirmation, the request and its
    // outcome. `onBought`, when given, takes the new shop state instead of the celebration.
    struct BuyTexts {
        std::optional<QString> title;
        std::optional<QString> body;
        std::function<void(const ShopState&)> onBought;
    };
    QCoro::Task<> buy(RewardItem item, BuyTexts texts = {});
    QCoro::Task<bool> wear(RewardItem item);

    const std::optional<ShopState>& shop() const { return _shop; }
    bool loadFailed() const { return _failed; }
    bool busy() const { return _busy; }
    Shelf shelf() const { return _shelf; }
    const std::optional<QString>& selectedId() const { return _selectedId; }
    int strikes() const { return _strikes; }
    // The items the grid shows, in order.
    QList<RewardItem> shelfItems() const;

    static QColor rarityColor(const QString& rarity);
    static QString nameOf(const RewardItem& item);
    static QString weaponLine(const RewardItem& item);

signals:
    void loaded();
    void bought(const RewardItem& item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showShop(ShopState shop);
    void refresh();
    void refreshPanel();
    void refreshGrid();
    void refreshPerk();
    void select(const QString& itemId);
    void setShelf(Shelf shelf);
    void setBusy(bool busy);
    bool isWorn(const RewardItem& item) const;
    QCoro::Task<> notEnough(qint64 missing);
    QCoro::Task<> celebrate(RewardItem item);
    QCoro::Task<> buyAnimation(RewardItem perk);
    QCoro::Task<> loadProfile();
    QWidget* buildShopView();
    QWidget* buildCentered(const QString& text, bool retry);
    QWidget* buildHeader();
    QWidget* buildSelectedActions(const RewardItem& item);

    std::function<void()> _onGetSparks;
    std::optional<ShopState> _shop;
    bool _failed = false;
    bool _busy = false;
    Shelf _shelf = Shelf::hats;
    std::optional<QString> _selectedId;
    std::optional<QString> _displayName;
    std::optional<QString> _avatarUrl;
    int _strikes = 0;
    // Raised by every load started and every purchase answered: a load's answer shows only while
    // nothing newer was asked for or bought, so a load that was under way while a purchase went
    // through never shows the bought item as not owned.
    int _stateGeneration = 0;
    PurchaseRequestIds _requestIds;

    QStackedLayout* _stack;
    QPointer<QWidget> _page;
    // The parts of the shop's page that refresh in place; all null while another page shows.
    struct View {
        QScrollArea* scroll = nullptr;
        QLabel* balance = nullptr;
        QVBoxLayout* perkSlot = nullptr;
        QWidget* pinned = nullptr;
        QWidget* pinnedSpace = nullptr;
        QVBoxLayout* previewSlot = nullptr;
        QPushButton* hatsChip = nullptr;
        QPushButton* weaponsChip = nullptr;
        ForgeGrid* grid = nullptr;
        LightningStrike* perkStrike = nullptr;
        std::function<void()> placePinned;
    };
    View _view;
};

} // namespace belmiq
