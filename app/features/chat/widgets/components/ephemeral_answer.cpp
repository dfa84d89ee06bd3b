/*
 * Stacks an EphemeralMarker, the answer's text and its embeds in one column, leaving out the text
 * or the embeds when there is nothing to show.
 */
#include "features/chat/widgets/components/ephemeral_answer.h"

#include "features/chat/widgets/components/interaction_lines.h"
#include "features/chat/widgets/embeds/embed_list.h"
#include "shared/widgets/formatted_text.h"

#include <QVBoxLayout>

namespace belmiq {

EphemeralAnswer::EphemeralAnswer(const EphemeralResponse& answer, int maxWidth, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ephemeral_answer"));
    setMaximumWidth(maxWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new EphemeralMarker(this));
    // Text of nothing but white space makes no body, so _body stays null and callers of body()
    // have to check for that.
    if (!answer.content.trimmed().isEmpty()) {
        _body = new FormattedText(answer.content, 14, this);
        _body->setObjectName(QStringLiteral("ephemeral-body"));
        _body->setConfirmsOutsideLinks(true);
        _body->setSelectable(true);
        column->addWidget(_body);
    }
    if (EmbedList::showsAnything(answer.embeds))
        column->addWidget(new EmbedList(answer.embeds, maxWidth, this));
}

} // namespace belmiq
