#pragma once

#include "features/chat/models/mention_suggestion.h"
#include "features/chat/widgets/composer/composer_list_overlay.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace belmiq {

class ComposerField;

// The mention list over the composer: while an "@" name is typed before the caret, the
// matching members and roles (at most eight), the first selected. It floats above the
// composer box in the window, never takes the focus from the field, and writes the picked
// name into the text followed by a space.
class MentionOverlay : public QWidget, public ComposerListOverlay {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 30;
    static constexpr int kRowHeight = 40;
    static constexpr int kGap = 6;

    // `box` is the composer the list stands above, its drawn box `boxInset` inside its edges.
    MentionOverlay(ComposerField* field, QWidget* box, int boxInset = 0);

    // An empty list switches mentions off.
    void setSuggestions(QList<MentionSuggestion> suggestions);

    const QList<MentionSuggestion>& matches() const { return _matches; }
    int selectedIndex() const { return _selected; }
    // Writes the row's name over the typed "@" query; an index outside the list only closes.
    void pickAt(int index);

    bool isOpen() const override { return isVisible(); }
    int rowCount() const override { return int(_matches.size()); }
    void moveSelection(int step) override;
    void pickSelected() override { pickAt(_selected); }
    void close() override;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::optional<QString> currentQuery() const;
    void refresh();
    void place();
    int rowAt(QPoint point) const;

    QPointer<ComposerField> _field;
    QPointer<QWidget> _box;
    QList<MentionSuggestion> _suggestions;
    QList<MentionSuggestion> _matches;
    int _selected = 0;
    int _boxInset = 0;
};

} // namespace belmiq
