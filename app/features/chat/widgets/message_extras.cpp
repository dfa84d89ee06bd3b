/*
 * Works out what belongs under a message's text and builds the widgets that show it.
 * MessageExtrasPlan::of reduces a message to plain data: the embeds, component rows, invite link
 * and preview link it calls for. That data can be hashed and asked for a width limit before a
 * widget exists. The MessageExtras constructor then turns a plan into a column in a fixed order:
 * embeds, components, invitation, link preview. The components, invitation and preview announce
 * changes through contentChanged, as do the column's own layout requests, so the row that holds
 * the column has one signal to follow.
 */
#include "features/chat/widgets/message_extras.h"

#include "core/cache/link_preview_opt_ins.h"
#include "core/services/link_preview_service.h"
#include "features/chat/widgets/bubble/body_parse_cache.h"
#include "features/chat/widgets/components/message_components.h"
#include "features/chat/widgets/embeds/embed_list.h"
#include "features/chat/widgets/previews/invite_preview_widget.h"
#include "features/chat/widgets/previews/link_preview_gate.h"
#include "shared/widgets/site_link_previews.h"

#include <QEvent>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Most messages hold no link: the parse for detected links runs only for those that may.
bool mayHoldLink(const QString& text) {
    return text.contains(QLatin1String("://")) || text.contains(QLatin1String("www."), Qt::CaseInsensitive);
}

} // namespace

// Folds the plan into one number by feeding the running seed into each hash, so the order of
// embeds and components counts too. Absent and empty texts hash alike because of value_or.
size_t MessageExtrasPlan::signature() const {
    size_t seed = qHashMulti(0, embeds.size(), rows.size(), inviteLink.value_or(QString()), previewUrl.value_or(QString()));
    // An embed counts by its title, its description and the number of its fields, not by what the
    // fields say.
    for (const MessageEmbed& embed : embeds)
        seed = qHashMulti(seed, embed.title.value_or(QString()), embed.description.value_or(QString()), embed.fields.size());
    for (const ComponentRow& row : rows)
        for (const MessageComponent& component : row.components)
            seed = std::visit(
                [seed](const auto& part) {
                    // The visitor must return the same type from both branches. Buttons hash their
                    // label, target and style; the other component kind hashes its placeholder and
                    // its number of options.
                    if constexpr (std::is_same_v<std::decay_t<decltype(part)>, ButtonComponent>)
                        return qHashMulti(seed, part.label, part.customId, part.url, part.disabled, int(part.style));
                    else
                        return qHashMulti(seed, part.customId, part.placeholder, part.options.size(), part.disabled);
                },
                component);
    return seed;
}

// The opt-in is looked up anew on each call, so the answer for an encrypted message changes once
// its id is among the opt-ins. Callers have to ask again after previewOpened.
std::optional<int> MessageExtrasPlan::contentWidthLimit(const QString& messageId, bool encrypted) const {
    if (!previewUrl || (encrypted && !LinkPreviewOptIns::instance().contains(messageId)))
        return std::nullopt;
    return siteCardWidth(*previewUrl);
}

// Builds the plan from the body as this viewer sees it, which is why the viewer's identity is
// needed: links are taken from the shown text, not from the raw content.
MessageExtrasPlan MessageExtrasPlan::of(const ChatMessage& message, bool viewerIsAuthor,
                                        const std::optional<QString>& viewerId) {
    MessageExtrasPlan plan;
    for (const MessageEmbed& embed : message.embeds())
        if (!embed.isEmpty())
            plan.embeds.append(embed);
    plan.rows = message.components();
    // A deleted message gets an empty plan; the embeds and rows gathered above are dropped with
    // the local plan.
    if (message.deletedAt)
        return {};
    const ShownBody shown = shownBodyOf(message.content, viewerIsAuthor, viewerId);
    plan.inviteLink = shown.inviteLink ? shown.inviteLink : shown.subdomainLink;
    if (mayHoldLink(shown.text)) {
        // The shared pointer keeps the parse alive here whatever the cache does with its own entry
        // meanwhile.
        const std::shared_ptr<const ParsedBody> parsed = BodyParseCache::instance().parsed({shown.text, false, 15, nullptr});
        if (!parsed->detectedUrls.isEmpty())
            plan.previewUrl = parsed->detectedUrls.first();
    }
    return plan;
}

// The plan is moved into the member first, so the body must read _plan and not the emptied
// parameter.
MessageExtras::MessageExtras(const ChatMessage& message, MessageExtrasPlan plan, const MessageExtrasHost& host,
                             int maxWidth, QWidget* parent)
    : QWidget(parent)
    , _plan(std::move(plan))
    , _column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("message_extras"));
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(kGap);
    // The height is fixed to the hint, so a parent layout does not stretch the column and open
    // gaps between the cards.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (!_plan.embeds.isEmpty())
        _column->addWidget(new EmbedList(_plan.embeds, maxWidth, this));
    // Components need endpoints to talk to the server; without them the rows stay in the plan but
    // nothing is built for them, and components() returns null.
    if (!_plan.rows.isEmpty() && host.endpoints) {
        MessageComponentsInputs inputs;
        inputs.messageId = message.id;
        inputs.channelId = message.channelId;
        inputs.botId = message.authorId;
        inputs.rows = _plan.rows;
        inputs.maxWidth = maxWidth;
        _components = new MessageComponents(std::move(inputs), *host.endpoints, this);
        connect(_components, &MessageComponents::contentChanged, this, &MessageExtras::contentChanged);
        _column->addWidget(_components);
    }
    // The host may supply its own preview service; null means the shared instance.
    LinkPreviewService* previews = host.previews ? host.previews : &LinkPreviewService::instance();
    const QString messageId = message.id;
    const bool encrypted = host.encrypted;
    const bool useCore = host.isDm;
    // Everything is captured by value because this lambda can outlive the constructor: the
    // invitation card keeps a copy in its fallback, when host and message may be gone.
    const auto gated = [messageId, encrypted, useCore, previews](const QString& url, QWidget* parent) {
        return new LinkPreviewGate(
            messageId, encrypted,
            [url, useCore, previews](QWidget* inside) { return makeSiteLinkPreview(url, useCore, *previews, inside); },
            parent);
    };
    if (_plan.inviteLink && host.servers) {
        // A link can satisfy both parsers, so the subdomain form is ruled out explicitly. Only a
        // genuine join link may fall back to an ordinary preview.
        const bool join = parseJoinLink(*_plan.inviteLink).has_value() && !parseServerSubdomainLink(*_plan.inviteLink);
        InvitePreviewWidget::Fallback fallback;
        // With a preview link in the plan a gate is added below anyway, and a fallback would put a
        // second preview under the same message.
        if (join && !_plan.previewUrl)
            fallback = [gated](const QString& link, QWidget* parent) -> QWidget* { return gated(link, parent); };
        // The second argument says whether the invitation may be looked up, hence the negated
        // encryption flag.
        auto* invite = new InvitePreviewWidget(*_plan.inviteLink, !encrypted, *host.servers, std::move(fallback), {}, this);
        connect(invite, &InvitePreviewWidget::contentChanged, this, &MessageExtras::contentChanged);
        _column->addWidget(invite);
    }
    if (_plan.previewUrl) {
        LinkPreviewGate* gate = gated(*_plan.previewUrl, this);
        // The cap depends on the site the link points to, so it is set for each gate and not on
        // the column.
        gate->setMaximumWidth(siteLinkPreviewMaxWidth(*_plan.previewUrl));
        connect(gate, &LinkPreviewGate::contentChanged, this, &MessageExtras::contentChanged);
        connect(gate, &LinkPreviewGate::opened, this, &MessageExtras::previewOpened);
        _column->addWidget(gate);
    }
}

bool MessageExtras::event(QEvent* event) {
    // A picture that arrived, a card that changed: the row follows the new height.
    if (event->type() == QEvent::LayoutRequest)
        emit contentChanged();
    // The base class still has to see the event.
    return QWidget::event(event);
}

int MessageExtras::heightForWidth(int width) const {
    // Cards of a fixed height (an invitation) leave the column without a height for a width:
    // then their hinted height is the room they need.
    return _column->hasHeightForWidth() ? _column->heightForWidth(width) : _column->sizeHint().height();
}

QSize MessageExtras::sizeHint() const {
    return _column->sizeHint();
}

} // namespace belmiq
