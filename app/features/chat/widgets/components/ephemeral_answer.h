#pragma once

#include "core/models/interaction.h"

#include <QWidget>

namespace belmiq {

class FormattedText;

// A bot's answer that only the user sees: the "only you" line, the answer's text in the chat
// markup (selectable, named "ephemeral-body") and its embeds. Links in it open the app's own
// pages inside the app, others in the browser once the user saw the host.
class EphemeralAnswer : public QWidget {
    Q_OBJECT
public:
    EphemeralAnswer(const EphemeralResponse& answer, int maxWidth, QWidget* parent = nullptr);

    FormattedText* body() const { return _body; }

private:
    FormattedText* _body = nullptr;
};

} // namespace belmiq
