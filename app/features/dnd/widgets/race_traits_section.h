#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;

namespace belmiq {

struct SrdRace;
struct SrdSubrace;

// A race's traits in the character wizard, each name with its rules text from the reference
// below it once that arrives. A trait without a reference entry (a custom race's) shows its name
// alone, as does one whose text cannot be fetched.
class RaceTraitsSection : public QWidget {
    Q_OBJECT
public:
    struct Trait {
        QString name;
        QString index; // empty: no reference entry
    };

    explicit RaceTraitsSection(QList<Trait> traits, QWidget* parent = nullptr);

    // The race's traits, then the subrace's, each name paired with the index at its position.
    static QList<Trait> of(const SrdRace& race, const SrdSubrace* subrace);

private:
    QCoro::Task<> describe(QString index, QLabel* description);
};

} // namespace belmiq
