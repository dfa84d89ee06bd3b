#pragma once

#include "core/utils/json.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace belmiq {

// What the link previews share: one fetch of the site's description when the preview is made,
// the answer kept (none when the fetch failed) and the card built again from it.
class LinkPreviewView : public QWidget {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<std::optional<Json>>()>;

    bool isLoading() const { return _loading; }
    const std::optional<Json>& data() const { return _data; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    // The card changed, its height perhaps too.
    void contentChanged();

protected:
    explicit LinkPreviewView(QWidget* parent);

    // Drops the answer, shows the loading card and fetches; an answer of an earlier fetch that
    // comes later is dropped.
    void fetchWith(Fetch fetch);
    // Builds the card for the current state; nullptr shows nothing and takes no room.
    virtual QWidget* buildCard() = 0;
    // Called with the answer before the card is built again.
    virtual void took(const std::optional<Json>& answer) { Q_UNUSED(answer) }
    void rebuildCard();

    // A text member of the answer, empty when missing.
    QString answerText(const char* key) const;

private:
    QCoro::Task<> run(Fetch fetch, quint64 generation);

    QVBoxLayout* _frame;
    QWidget* _card = nullptr;
    std::optional<Json> _data;
    bool _loading = true;
    bool _hiddenEmpty = false;
    quint64 _generation = 0;
};

} // namespace belmiq
