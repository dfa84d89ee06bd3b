#pragma once

#include "features/chat/models/mention_suggestion.h"
#include "features/chat/widgets/composer/composer_suggestion_list.h"

#include <QList>

#include <optional>

namespace belmiq {

// The mention list over the composer: while an "@" name is typed before the caret, the
// matching members and roles (at most eight), the first selected. It floats above the
// composer box in the window, never takes the focus from the field, and writes the picked
// name into the text followed by a space.
class MentionOverlay : public ComposerSuggestionList {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 30;
    static constexpr int kRowHeight = 40;

    // `box` is the composer the list stands above, its drawn box `boxInset` inside its edges.
    MentionOverlay(ComposerField* field, QWidget* box, int boxInset = 0);

    // An empty list switches mentions off.
    void setSuggestions(QList<MentionSuggestion> suggestions);

    const QList<MentionSuggestion>& matches() const { return _matches; }
    // Writes the row's name over the typed "@" query; an index outside the list only closes.
    void pickAt(int index) override;

protected:
    void paintHeader(QPainter& painter, const QRectF& header) override;
    void paintRow(QPainter& painter, int index, const QRectF& row, bool selected) override;
    void cleared() override { _matches.clear(); }

private:
    std::optional<QString> currentQuery() const;
    void refresh();

    QList<MentionSuggestion> _suggestions;
    QList<MentionSuggestion> _matches;
};

} // namespace belmiq
