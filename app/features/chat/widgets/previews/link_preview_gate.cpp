/*
 * Shows either a notice or a message's link preview, and build() is the one place that swaps them.
 * isOpen() decides which: an unencrypted gate is always open, an encrypted one looks for its
 * message id in the shared LinkPreviewOptIns. open() adds the id and builds again, and the store's
 * cleared signal sends an encrypted gate back to its notice. The gate's height depends on its
 * width, which its column caps before measuring.
 */
#include "features/chat/widgets/previews/link_preview_gate.h"

#include "core/cache/link_preview_opt_ins.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "shared/widgets/link_preview_view.h"
#include "shared/widgets/media_glyphs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace belmiq {

namespace {

constexpr int kNoticeMaxWidth = 400;

class BrokenLinkMark : public QWidget {
public:
    explicit BrokenLinkMark(QWidget* parent) : QWidget(parent) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintMediaGlyph(painter, MediaGlyph::brokenImage, QRectF(rect()), AppColors::textTertiary());
    }
};

// The gate's column, measured at the width the gate and what it shows are laid out at. A host's
// layout measures the gate at all the width it offers, and a notice wrapped at that width would
// get too little room at its own.
class CappedColumn : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;

    // Takes the smallest of the offered width, the gate's maximum and the maximum of each part not
    // hidden. With 700 offered and the 400-wide notice showing, the text is measured at 400.
    // Hidden parts are skipped because a replaced one stays in the layout until its deferred
    // deletion.
    int heightForWidth(int width) const override {
        int laidOut = std::min(width, parentWidget()->maximumWidth());
        for (int i = 0; i < count(); ++i)
            if (const QWidget* part = itemAt(i)->widget(); part && !part->isHidden())
                laidOut = std::min(laidOut, part->maximumWidth());
        return QVBoxLayout::heightForWidth(laidOut);
    }
};

} // namespace

LinkPreviewGate::LinkPreviewGate(QString messageId, bool encrypted, PreviewFactory makePreview, QWidget* parent)
    : QWidget(parent)
    , _messageId(std::move(messageId))
    , _encrypted(encrypted)
    , _makePreview(std::move(makePreview)) {
    setObjectName(QStringLiteral("link_preview_gate"));
    auto* column = new CappedColumn(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // As tall as its width needs: a fixed height would hold the gate to its unwrapped hint.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (_encrypted)
        connect(&LinkPreviewOptIns::instance(), &LinkPreviewOptIns::cleared, this, &LinkPreviewGate::build);
    // Needs the column installed above. When the gate is open this already calls the factory, so
    // the factory must be set and able to run during construction.
    build();
}

bool LinkPreviewGate::isOpen() const {
    return !_encrypted || LinkPreviewOptIns::instance().contains(_messageId);
}

// The id has to be added first: build() asks isOpen(), and in the other order the notice would
// stay. Hosts get contentChanged() before opened().
void LinkPreviewGate::open() {
    LinkPreviewOptIns::instance().add(_messageId);
    build();
    emit opened();
}

// Can be called repeatedly: a notice or preview that already fits the state is kept, though
// contentChanged() is still emitted.
void LinkPreviewGate::build() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (isOpen()) {
        if (_notice) {
            _notice->hide();
            // The deletion must be deferred, because open() runs from the clicked signal of a
            // button inside this notice. The pointer is a plain one and is reset by hand, since
            // paintEvent() and the next build() test it.
            _notice->deleteLater();
            _notice = nullptr;
        }
        if (!_preview) {
            _preview = _makePreview(this);
            column->addWidget(_preview);
            connect(_preview, &LinkPreviewView::contentChanged, this, &LinkPreviewGate::contentChanged);
        }
    } else if (!_notice) {
        // Encryption locked: the preview goes with what it showed.
        if (_preview) {
            _preview->hide();
            _preview->deleteLater();
            // A QPointer empties itself only when the object is destroyed, which deleteLater()
            // puts off. Without this, opening the gate again before then would keep the old hidden
            // preview and make no new one.
            _preview.clear();
        }
        _notice = new QWidget(this);
        _notice->setObjectName(QStringLiteral("link_preview_notice"));
        // This maximum is also what the column reads to measure the wrapped text.
        _notice->setMaximumWidth(kNoticeMaxWidth);
        auto* row = new QHBoxLayout(_notice);
        row->setContentsMargins(12, 8, 8, 8);
        row->setSpacing(8);
        row->addWidget(new BrokenLinkMark(_notice), 0, Qt::AlignTop);
        auto* text = new QLabel(l10n::tr(QStringLiteral("e2ee_preview_hidden")), _notice);
        text->setWordWrap(true);
        text->setFont(appFont(12));
        followTextColour(text, &AppColors::textSecondary);
        row->addWidget(text, 1);
        auto* show = new QPushButton(l10n::tr(QStringLiteral("e2ee_preview_show")), _notice);
        show->setObjectName(QStringLiteral("link_preview_show"));
        show->setProperty("variant", QStringLiteral("text"));
        show->setCursor(Qt::PointingHandCursor);
        show->setFont(appFont(12));
        connect(show, &QPushButton::clicked, this, &LinkPreviewGate::open);
        row->addWidget(show, 0, Qt::AlignVCenter);
        column->addWidget(_notice);
    }
    updateGeometry();
    update();
    emit contentChanged();
}

int LinkPreviewGate::heightForWidth(int width) const {
    return layout()->heightForWidth(width);
}

QSize LinkPreviewGate::sizeHint() const {
    return layout()->sizeHint();
}

// The gate draws the notice's border itself, around the notice's geometry, so nothing is painted
// once the preview has replaced it.
void LinkPreviewGate::paintEvent(QPaintEvent*) {
    if (!_notice)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(_notice->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.setPen(QPen(AppColors::divider(), 1));
    painter.drawPath(box);
}

} // namespace belmiq
