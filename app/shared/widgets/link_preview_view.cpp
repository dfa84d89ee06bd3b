/*
 * Shows one card widget in a layout without margins and swaps it whenever the state behind it
 * changes. fetchWith clears the state, builds the loading card and starts the coroutine run, which
 * stores the answer and builds the card again. A rising generation number ties each run to the
 * fetch it belongs to.
 */
#include "shared/widgets/link_preview_view.h"

#include "core/theme/follow_palette.h"
#include "core/utils/spawn.h"

#include <QVBoxLayout>

namespace belmiq {

LinkPreviewView::LinkPreviewView(QWidget* parent)
    : QWidget(parent)
    , _frame(new QVBoxLayout(this)) {
    _frame->setContentsMargins(0, 0, 0, 0);
    _frame->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A card copies theme colours into its texts and bar: a new palette builds a shown one again.
    followPalette(this, [this] {
        if (_card)
            rebuildCard();
    });
}

// Reaches the pure virtual buildCard through rebuildCard, so the earliest place to call it is a
// subclass's own constructor. The state is reset first because buildCard may read it.
void LinkPreviewView::fetchWith(Fetch fetch) {
    _data.reset();
    _loading = true;
    rebuildCard();
    spawn(run(std::move(fetch), ++_generation), this, QStringLiteral("fetching a link preview"));
}

QCoro::Task<> LinkPreviewView::run(Fetch fetch, quint64 generation) {
    const StillShown shown(this);
    // `fetch` is a parameter by value and the task a local, so both stay in the coroutine's frame
    // while it waits.
    QCoro::Task<std::optional<Json>> fetching = fetch();
    std::optional<Json> answer = co_await fetching;
    // After two quick calls of fetchWith the first run still holds 1 while _generation is 2, so it
    // leaves before writing to any member.
    if (!shown || generation != _generation)
        co_return;
    _data = std::move(answer);
    _loading = false;
    took(_data);
    rebuildCard();
}

void LinkPreviewView::rebuildCard() {
    if (_card) {
        // deleteLater frees the old card only once the event loop runs again; hidden, it takes no
        // room in the layout beside the new one.
        _card->hide();
        _card->deleteLater();
    }
    _card = buildCard();
    if (_card)
        _frame->addWidget(_card, 0, Qt::AlignLeft);
    // Hidden only while there is no card: showing it here would make a loose widget a window.
    if (!_card)
        hide();
    else if (_hiddenEmpty)
        show();
    _hiddenEmpty = _card == nullptr;
    updateGeometry();
    emit contentChanged();
}

QString LinkPreviewView::answerText(const char* key) const {
    if (!_data || !_data->is_object())
        return {};
    const auto found = _data->find(key);
    return found != _data->end() && found->is_string() ? jsonToQString(*found) : QString();
}

int LinkPreviewView::heightForWidth(int width) const {
    return _card ? _frame->heightForWidth(width) : 0;
}

QSize LinkPreviewView::sizeHint() const {
    return _card ? _frame->sizeHint() : QSize(0, 0);
}

} // namespace belmiq
