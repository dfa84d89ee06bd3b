#pragma once

#include "features/chat/utils/composer_queries.h"
#include "features/chat/widgets/composer/composer_suggestion_list.h"

namespace belmiq {

// The emoji list over the composer while a ":name" is typed: up to six matches, custom emojis
// first, each drawn beside its short name. A pick writes the emoji over the typed ":name" (a
// custom one as ":name:", which the send path turns into its token), without a space after it.
class EmojiSuggestionOverlay : public ComposerSuggestionList {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 34;
    static constexpr int kRowHeight = 44;

    EmojiSuggestionOverlay(ComposerField* field, QWidget* box, int boxInset);

    void setMatches(const QString& query, QList<composer_queries::EmojiRow> rows);
    const QList<composer_queries::EmojiRow>& matches() const { return _rows; }
    void pickAt(int index) override;

protected:
    void paintHeader(QPainter& painter, const QRectF& header) override;
    void paintRow(QPainter& painter, int index, const QRectF& row, bool selected) override;
    void cleared() override { _rows.clear(); }

private:
    QString _query;
    QList<composer_queries::EmojiRow> _rows;
};

// The strip over the composer that shows the formatting marks, just after a span was closed or
// a code block opened. It only shows: pointer and keys pass it by.
class FormatHintStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;

    FormatHintStrip(QWidget* box, int boxInset);
    void setShown(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> _box;
    int _boxInset;
};

} // namespace belmiq
