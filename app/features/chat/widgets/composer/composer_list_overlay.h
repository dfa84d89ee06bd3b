#pragma once

namespace belmiq {

// A suggestion list shown over the composer (commands, mentions, emoji). The composer's field
// gives it the list keys while it is open with rows.
class ComposerListOverlay {
public:
    virtual ~ComposerListOverlay() = default;

    virtual bool isOpen() const = 0;
    virtual int rowCount() const = 0;
    // Moves the selected row by `step`, wrapping around both ends.
    virtual void moveSelection(int step) = 0;
    virtual void pickSelected() = 0;
    virtual void close() = 0;
};

} // namespace belmiq
