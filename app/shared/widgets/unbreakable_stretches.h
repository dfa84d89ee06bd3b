#pragma once

#include <QString>
#include <vector>

namespace belmiq {

// The stretches of a text in which no line may break, as far as a text flow needs them to break
// its lines: only those longer than kLong, and only once a line ended inside one. Finding the
// places where a line may break takes a pass over the text that most texts never need, so runs
// between blanks and zero-width spaces (after which a line may always break) are searched only
// when a line ended in one at a place where it could not have broken a word.
class UnbreakableStretches {
public:
    // Shorter stretches cost a line that starts in one no more than its length.
    static constexpr int kLong = 64;

    explicit UnbreakableStretches(QString text);

    // The end of the long stretch `position` is in, or -1.
    int endOfStretchAt(int position) const;
    // Tells where a line ended; a line that ended in a long run where no word ends was broken
    // anywhere, and its run is searched for the stretches in it.
    void lineEndedAt(int position);

private:
    struct Range {
        int start = 0;
        int end = 0;
    };

    bool isPlaceToBreak(const Range& run, int position) const;
    void search(const Range& run);

    QString _text;
    std::vector<Range> _runs;      // between blanks, longer than kLong
    std::vector<bool> _searched;   // of each run
    std::vector<Range> _stretches; // found in the runs searched, in order, longer than kLong
};

} // namespace belmiq
