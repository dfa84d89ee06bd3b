#pragma once

#include <QWidget>

class QLabel;

namespace belmiq {

// What a public server's listing still lacks: an icon, a description, a tag, each ticked when
// there, and a note when it has neither icon nor description. It only informs.
class DiscoverReadinessChecklist : public QWidget {
    Q_OBJECT
public:
    DiscoverReadinessChecklist(bool hasIcon, bool hasDescription, bool hasTag, QWidget* parent = nullptr);

    void set(bool hasIcon, bool hasDescription, bool hasTag);
    bool isMet(int item) const { return _met[item]; }
    bool showsNote() const;

private:
    struct Item {
        QWidget* mark;
        QLabel* label;
    };
    void refresh();

    bool _met[3] = {false, false, false};
    Item _items[3] = {};
    QLabel* _note;
};

} // namespace belmiq
