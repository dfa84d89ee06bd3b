#pragma once

#include "core/models/sparks.h"
#include "features/sparks/widgets/sparks_hero.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPainter;
class QVBoxLayout;

namespace belmiq {

// The pieces the personal and the community wallet share.

QLabel* sparksText(const QString& text, double size, const QColor& colour,
                   QFont::Weight weight = QFont::Normal);

// A wallet page's scrolled column, laid into `page`: the page fills `column` on `content`.
struct SparksWalletColumn {
    QWidget* content;
    QVBoxLayout* column;
};
SparksWalletColumn addSparksWalletColumn(QWidget& page, const QString& scrollName);
// Empties the column for a rebuild and hands back its hero, taken out so that its number counts
// on from what it showed; null when it had none.
SparksHero* takeSparksWalletColumn(const SparksWalletColumn& page);
// What the column shows while there is no wallet: a busy ring, or after a failed load the retry.
void fillSparksWalletPending(QVBoxLayout& column, bool failed, QObject* context, std::function<void()> retry);

// A fixed-size line icon of the Sparks screens.
class SparksIconBox : public QWidget {
public:
    SparksIconBox(SparksSection::Icon icon, double size, QColor colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SparksSection::Icon _icon;
    QColor _colour;
};

// A line icon for a push button, drawn for high-density screens too.
QIcon sparksButtonIcon(SparksSection::Icon icon, const QColor& colour);

// A round picture of a person or a community inside `circle` (already filled by the caller):
// `picture` when there is one, else the name's first grapheme. The owner repaints on
// ImageStore::imageReady.
void paintSparksPicture(QPainter& painter, const QRectF& circle, const std::optional<QImage>& picture,
                        const QString& name, double letterSize, const QColor& letterColour);
// A community's icon at `url` for `circle`, still (its first frame); none while it loads.
std::optional<QImage> sparksServerIcon(QPainter& painter, const QString& url, const QRectF& circle);
// Repaints `view` whenever a picture arrives.
void repaintOnPictures(QWidget* view);

// Gives Sparks from the user's own balance. A gift whose answer was lost keeps its request id
// until it is answered, so trying it again cannot give twice.
class SparksGiftSender {
public:
    struct Outcome {
        bool sent = false;
        QString text; // "sparks_given" or the refusal's text
    };
    QCoro::Task<Outcome> send(QString serverId, qint64 amount);

private:
    struct Pending {
        QString serverId;
        qint64 amount = 0;
        QString requestId;
    };
    std::shared_ptr<std::optional<Pending>> _pending = std::make_shared<std::optional<Pending>>();
};

class SparksPackRow;
// The packs on sale as tiles; none buys while `buying` names the pack whose checkout opens.
SparksPackRow* sparksPackTiles(const QList<SparksPack>& packs, const std::optional<QString>& buying,
                               std::function<void(const QString& key)> buy);

// Fetches a checkout address and opens it in the browser: the status text of the outcome.
QCoro::Task<QString> openCheckoutFrom(QWidget* context, std::function<QCoro::Task<QString>()> checkoutUrl);

} // namespace belmiq
