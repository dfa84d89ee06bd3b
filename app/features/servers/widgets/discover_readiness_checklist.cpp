/*
 * Draws three rows with a mark and a label, plus a note below them, from three flags. The
 * constructor builds the widgets once and hands its flags to set(), the same entry later changes
 * use. set() stores the flags and calls refresh(), which recolours the rows and shows or hides the
 * note without rebuilding anything. Flags, keys and row widgets are matched by index alone.
 */
#include "features/servers/widgets/discover_readiness_checklist.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/servers/widgets/server_glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// The order is fixed by set(): 0 is the icon, 1 the description, 2 the tag. Each key serves both
// as translation key and as the label's object name.
constexpr const char* kItemKeys[] = {"discover_checklist_icon", "discover_checklist_description",
                                     "discover_checklist_tag"};

QColor metGreen() {
    return AppColors::pick(0xFF10B981, 0xFF035E44);
}

// A filled check when met, an empty circle when not.
class ChecklistMark : public QWidget {
public:
    ChecklistMark() { setFixedSize(16, 16); }
    void setMet(bool met) {
        _met = met;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (_met) {
            paintServerGlyph(painter, ServerGlyph::checkCircle, QRectF(rect()), metGreen());
            return;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColors::textSecondary(), 1.5));
        // Insetting the 16 by 16 square by 2 leaves a circle 12 wide. The 1.5 pen reaches 0.75
        // beyond its edge, so the outline is not cut off by the widget's border.
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }

private:
    bool _met = false;
};

} // namespace

DiscoverReadinessChecklist::DiscoverReadinessChecklist(bool hasIcon, bool hasDescription, bool hasTag,
                                                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("discover_readiness_checklist"));
    // A QWidget subclass does not paint its style sheet background without this attribute. The
    // selector below matches on the object name, so the two strings must stay equal.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral(
            "#discover_readiness_checklist { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(AppColors::cardBackground().name(), AppColors::divider().name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(0);
    auto* title = new QLabel(l10n::tr(QStringLiteral("discover_checklist_title")));
    QFont titleFont = appFont(12);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(AppColors::onSurface().name()));
    column->addWidget(title);
    column->addSpacing(6);
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(8);
        auto* mark = new ChecklistMark;
        // Keeps the mark beside the first line when a long label wraps.
        row->addWidget(mark, 0, Qt::AlignTop);
        auto* label = new QLabel(l10n::tr(QString::fromLatin1(kItemKeys[i])));
        label->setObjectName(QString::fromLatin1(kItemKeys[i]));
        label->setWordWrap(true);
        label->setFont(appFont(12));
        row->addWidget(label, 1);
        column->addLayout(row);
        _items[i] = {mark, label};
    }
    _note = new QLabel(l10n::tr(QStringLiteral("discover_checklist_note")));
    _note->setObjectName(QStringLiteral("discover_checklist_note"));
    _note->setWordWrap(true);
    _note->setFont(appFont(10));
    _note->setContentsMargins(0, 6, 0, 0);
    _note->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(AppColors::textSecondary().name()));
    column->addWidget(_note);
    set(hasIcon, hasDescription, hasTag);
}

void DiscoverReadinessChecklist::set(bool hasIcon, bool hasDescription, bool hasTag) {
    _met[0] = hasIcon;
    _met[1] = hasDescription;
    _met[2] = hasTag;
    refresh();
}

// Reads the note's own hidden flag, so the result holds before the checklist is on screen.
bool DiscoverReadinessChecklist::showsNote() const {
    return !_note->isHidden();
}

// With only a tag, the flags are {false, false, true}: the third row is ticked in the main colour,
// the first two stay in the secondary one, and the note shows.
void DiscoverReadinessChecklist::refresh() {
    const QColor main = AppColors::isLight() ? QColor(0xFF1E1F22) : QColor(Qt::white);
    for (int i = 0; i < 3; ++i) {
        // Item holds the mark as a plain QWidget because ChecklistMark is local to this source.
        // The cast holds as long as the constructor puts nothing else there.
        static_cast<ChecklistMark*>(_items[i].mark)->setMet(_met[i]);
        _items[i].label->setStyleSheet(QStringLiteral("color: %1; border: none;")
                                           .arg((_met[i] ? main : AppColors::textSecondary()).name()));
    }
    // The tag plays no part in the note.
    _note->setHidden(_met[0] || _met[1]);
}

} // namespace belmiq
