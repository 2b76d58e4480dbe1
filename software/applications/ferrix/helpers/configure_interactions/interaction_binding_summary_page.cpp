/*
 * Shows a binding as a column of cards for input, transform and output, and says why it cannot be
 * finished yet. The page keeps no copy of the binding: it reads m_editor again on each refresh,
 * which the editor's signals, pageEntered and retranslateUi set off. Card clicks leave as signals
 * of the page and do not alter the editor. isValid and invalidReason add one check to the editor's
 * own, for a toggle that would change nothing. refreshTransform decides whether the transform
 * card, the error line and the second arrow are visible.
 */
#include "helpers/configure_interactions/interaction_binding_summary_page.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "helpers/configure_interactions/interaction_binding_editor.h"
#include "helpers/configure_interactions/interaction_binding_waypoint_widget.h"
#include "helpers/configure_interactions/interaction_transform_card_button.h"
#include "archive/archive_access.h"
#include "interactions/interaction_property_registry.h"
#include "interactions/interaction_transform_definition.h"
#include "models/interaction_transform_library_models.h"
#include "appengine/usage_tracker.h"
#include "groups/space.h"
#include "scenes/scene.h"
#include "tags/tag_set.h"
#include "models/interaction_summary_texts.h"
#include "appengine/style/zelvo_style.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_header_label.h"

namespace interaction_binding_summary_page_detail {

CardButton* leadingCard(QWidget* parent, const char* name)
{
    auto* card = new CardButton(parent);
    card->setObjectName(QLatin1String(name));
    card->cardStyle().flags |= CardStyle::Arrow;
    return card;
}

QLabel* arrowLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A toggle whose off and on both leave the output as it is: the interaction would do
// nothing.
bool togglesNothing(const InteractionBinding& binding)
{
    // The cast gives null for a missing transform and for other kinds, so those are not reported.
    // One chosen id is enough: with offId unset and onId 7, the toggle still acts when switched
    // on.
    const auto pair = std::dynamic_pointer_cast<const ScenePairTransformDefinition>(binding.transform());
    return pair && pair->offId == Archive::INVALID_OBJECT && pair->onId == Archive::INVALID_OBJECT;
}

} // namespace interaction_binding_summary_page_detail

using namespace interaction_binding_summary_page_detail;

InteractionBindingSummaryPage::InteractionBindingSummaryPage(HelperWidget* helper, InteractionBindingEditor& editor)
    : HelperPage(helper)
    , m_editor(editor)
    , m_title(new ZelvoTitleLabel(this))
    , m_sourceCard(leadingCard(this, "interactionSourceCard"))
    , m_firstArrow(arrowLabel(this))
    , m_transformCard(new InteractionTransformCardButton(this))
    , m_errorLabel(new CardLabel(this))
    , m_secondArrow(arrowLabel(this))
    , m_sinkCard(leadingCard(this, "interactionSinkCard"))
{
    setObjectName(QStringLiteral("interactionBindingSummaryPage"));
    m_transformCard->setObjectName(QStringLiteral("interactionTransformCard"));
    m_errorLabel->setObjectName(QStringLiteral("interactionErrorLabel"));
    m_errorLabel->cardStyle().kind = CardStyle::Row;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // This is the order from top to bottom that problemReason follows when it picks which problem
    // to name.
    for (QWidget* part : std::initializer_list<QWidget*>{m_title, m_sourceCard, m_firstArrow, m_transformCard,
                                                         m_errorLabel, m_secondArrow, m_sinkCard})
        layout->addWidget(part);
    layout->addStretch(1);
    setFocusProxy(m_sourceCard);

    connect(m_sourceCard, &QAbstractButton::clicked, this, &InteractionBindingSummaryPage::sourceClicked);
    connect(m_sinkCard, &QAbstractButton::clicked, this, &InteractionBindingSummaryPage::sinkClicked);
    connect(m_transformCard, &QAbstractButton::clicked, this, [this] {
        // With a transform only its actions act.
        if (!m_editor.binding().transform())
            emit transformClicked();
    });
    connect(m_transformCard, &InteractionTransformCardButton::editClicked, this,
            &InteractionBindingSummaryPage::editTransformClicked);
    connect(m_transformCard, &InteractionTransformCardButton::deleteClicked, this,
            &InteractionBindingSummaryPage::deleteTransformClicked);

    // The title and the finish button depend on bindingId, which reset clears only after its
    // change signals, so they are refreshed on editStarted.
    connect(&editor, &InteractionBindingEditor::editStarted, this, [this] {
        refreshTitle();
        emit validityChanged();
    });
    connect(&editor, &InteractionBindingEditor::sourceChanged, this, [this] {
        refreshSource();
        // The transform card depends on both value types. When a new key drops the transform,
        // transformChanged arrives while transformModel still filters by the old types, so this
        // later refresh is what gives the card the right count.
        refreshTransform();
        emit validityChanged();
    });
    connect(&editor, &InteractionBindingEditor::sinkChanged, this, [this] {
        refreshSink();
        refreshTransform();
        emit validityChanged();
    });
    connect(&editor, &InteractionBindingEditor::transformChanged, this, [this] {
        refreshTransform();
        emit validityChanged();
    });
    setButtonMask(HelperNavigationMask(HelperNavigation::Finish) | HelperNavigation::Cancel);
    updateArrowsAndColours();
    refreshAll();
}

void InteractionBindingSummaryPage::retranslateUi()
{
    refreshAll();
}

void InteractionBindingSummaryPage::pageEntered()
{
    updateArrowsAndColours();
    refreshAll();
    emit validityChanged();
}

bool InteractionBindingSummaryPage::isValid() const
{
    // invalidReason explains the same two conditions: one added here needs its text there.
    return m_editor.isValid() && !togglesNothing(m_editor.binding());
}

QString InteractionBindingSummaryPage::problemReason(int problems) const
{
    // The one the user meets first, reading the page from the top.
    for (const int problem : {int(InteractionBinding::NoInput), int(InteractionBinding::NoOutput),
                              int(InteractionBinding::SameInputAndOutput), int(InteractionBinding::MissingProperties),
                              int(InteractionBinding::InvalidProperties), int(InteractionBinding::AlwaysIgnored)}) {
        // The bits are tried in order of priority: with NoInput and MissingProperties both set,
        // NoInput is named and the loop ends.
        if (!(problems & problem))
            continue;
        if (problem != InteractionBinding::MissingProperties)
            return InteractionBinding::problemText(problem);
        const QString source = interactionValueTypeName(m_editor.sourceValueType());
        const QString sink = interactionValueTypeName(m_editor.sinkValueType());
        // No rows means that no transform fits these two types, so an end has to change; otherwise
        // a transform remains to be chosen.
        if (m_editor.transformModel()->rowCount() == 0)
            return tr("It is not possible to connect %1 to %2").arg(source, sink);
        // Short enough for one line of the page on a small screen at scale 2.
        return tr("The properties for %1 to %2 are not set yet.").arg(source, sink);
    }
    // Reached for a flag that the list lacks. A new flag has to be added there, or the page would
    // be invalid with no reason shown.
    return QString();
}

QString InteractionBindingSummaryPage::invalidReason() const
{
    const InteractionBinding& binding = m_editor.binding();
    // The toggle is looked at only when validate finds nothing, so a problem with the ends is
    // named before an empty toggle.
    if (const int problems = binding.validate())
        return problemReason(problems);
    if (!togglesNothing(binding))
        return QString();
    // togglesNothing has already found a ScenePairTransformDefinition, so a successful cast means
    // the definition is a TagPairTransformDefinition as well, and the text must speak of tags, not
    // scenes.
    const bool tags = bool(std::dynamic_pointer_cast<const TagPairTransformDefinition>(binding.transform()));
    if (tags)
        return Archive::objectCount(TagSet::ARRAY_ID, Archive::CURRENT_DATABASE) > 0
                   ? tr("The toggle changes nothing: choose a tag.")
                   : tr("There are no tags to choose.");
    // The scenes a toggle of a space may choose are the space's own.
    const InteractionPropertyKey& target = binding.targetKey();
    // With ten scenes in the project but none in the target space, the result is false and the
    // user reads that there are none to choose.
    const bool scenes = target.providerArrayId == Space::ARRAY_ID
                            ? UsageTracker::scenesInSpace(int32_t(target.providerObjectId)).any()
                            : Archive::objectCount(Scene::ARRAY_ID, Archive::CURRENT_DATABASE) > 0;
    return scenes ? tr("The toggle changes nothing: choose a scene.") : tr("There are no scenes to choose.");
}

void InteractionBindingSummaryPage::updateIcons()
{
    updateArrowsAndColours();
}

// The first flag governs whether the card can be used to choose a transform while there is none,
// so it needs the refresh to take effect. The second goes straight to the card, for its edit
// action.
void InteractionBindingSummaryPage::setTransformPagesAvailable(bool choice, bool properties)
{
    m_transformChoiceAvailable = choice;
    m_transformCard->setEditAvailable(properties);
    refreshTransform();
}

void InteractionBindingSummaryPage::refreshAll()
{
    refreshTitle();
    refreshSource();
    refreshSink();
    refreshTransform();
}

void InteractionBindingSummaryPage::refreshTitle()
{
    // The same test as in InteractionBindingEditor::commit, so the button's text matches the
    // command that would be pushed.
    const bool creating = m_editor.bindingId() == Archive::INVALID_OBJECT;
    m_title->setText(creating ? tr("Create an interaction") : tr("Edit interaction"));
    setFinishButtonText(creating ? tr("Create interaction") : tr("Commit changes"));
}

void InteractionBindingSummaryPage::setCardLines(CardButton* card, const QString& title, const QString& secondLine)
{
    card->setText(title);
    // The second line lives in the card style, not in the button's text, hence the explicit
    // requests for a new size and a repaint below.
    setCardSecondLine(card->cardStyle(), secondLine);
    card->updateGeometry();
    card->update();
}

void InteractionBindingSummaryPage::refreshSource()
{
    const InteractionPropertyKey& key = m_editor.binding().sourceKey();
    // A null key shows the prompt, a valid one its text and value type, and one that is neither
    // shows its text with an empty second line.
    setCardLines(m_sourceCard, key.isNull() ? tr("Select an input...") : m_editor.sourceText(),
                 key.isValid() ? interactionValueTypeName(m_editor.sourceValueType()) : QString());
}

void InteractionBindingSummaryPage::refreshSink()
{
    const InteractionPropertyKey& key = m_editor.binding().targetKey();
    setCardLines(m_sinkCard, key.isNull() ? tr("Select an output...") : m_editor.sinkText(),
                 key.isValid() ? interactionValueTypeName(m_editor.sinkValueType()) : QString());
}

void InteractionBindingSummaryPage::refreshTransform()
{
    const InteractionBinding& binding = m_editor.binding();
    const int fitting = m_editor.transformModel()->rowCount();
    const bool bothEnds = binding.sourceKey().isValid() && binding.targetKey().isValid();
    const auto& transform = binding.transform();
    m_transformCard->setDefinition(transform);
    // Cleared first because only one branch below sets a tool tip, and an old one would otherwise
    // stay.
    m_transformCard->setToolTip(QString());
    bool cardShown = false;
    bool errorShown = false;
    if (transform) {
        // A transform stays visible but disabled when an end is not valid or when the filter
        // offers nothing for the two types.
        m_transformCard->setEnabled(bothEnds && fitting > 0);
        setCardLines(m_transformCard, transform->kind().name(), transformDescriptionText(transform));
        cardShown = true;
        // Why Create is disabled, on the page as well as on the button.
        const QString reason = invalidReason();
        if (!reason.isEmpty()) {
            m_errorLabel->setText(reason);
            errorShown = true;
        }
    } else {
        const int source = m_editor.sourceValueType();
        const int sink = m_editor.sinkValueType();
        const bool typesKnown = source != InteractionValueUnknown && sink != InteractionValueUnknown;
        if (typesKnown && fitting > 0) {
            setCardLines(m_transformCard,
                         tr("Edit the properties for %1 to %2...")
                             .arg(interactionValueTypeName(source), interactionValueTypeName(sink)),
                         QString());
            // The value types can be known before both keys are valid, so the card may appear
            // before it can be clicked.
            m_transformCard->setEnabled(bothEnds && m_transformChoiceAvailable);
            if (!m_transformChoiceAvailable)
                m_transformCard->setToolTip(tr("Transforms cannot be chosen in this version"));
            cardShown = true;
            // Both ends chosen, the properties still missing: why Create is disabled.
            if (bothEnds && (binding.validate() & InteractionBinding::MissingProperties)) {
                // invalidReason ranks the problems, so it may name another one, such as
                // SameInputAndOutput, before the missing properties.
                m_errorLabel->setText(invalidReason());
                errorShown = true;
            }
        }
        // Equal types are left out: with no fitting transform they get neither card nor message
        // here, and the validate check below decides whether there is something to report.
        if (typesKnown && source != sink && fitting == 0) {
            m_errorLabel->setText(tr("It is not possible to connect %1 to %2")
                                      .arg(interactionValueTypeName(source), interactionValueTypeName(sink)));
            errorShown = true;
        }
        // Both ends chosen and Create off for another reason (an output of scenes or tags that
        // ignores those of another space or set): the page says why, as the button does.
        if (!errorShown && bothEnds && binding.validate() != 0) {
            m_errorLabel->setText(invalidReason());
            errorShown = true;
        }
    }
    m_transformCard->setVisible(cardShown);
    m_errorLabel->setVisible(errorShown);
    // The second arrow is needed only when something stands between input and output; otherwise
    // the first one leads straight from card to card.
    m_secondArrow->setVisible(cardShown || errorShown);
}

void InteractionBindingSummaryPage::updateArrowsAndColours()
{
    // Size and spacing come from the style and the pixel ratio from this widget, so the arrows
    // match a changed style or screen only after this runs again, as it does in pageEntered and
    // updateIcons.
    const int size = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this);
    const QPixmap chevron =
        ZelvoStyle::tintedPixmap(ZelvoStyle::ArrowDown, QPalette::Active, size, devicePixelRatioF(), palette());
    for (QLabel* arrow : {m_firstArrow, m_secondArrow}) {
        arrow->setPixmap(chevron);
        arrow->setContentsMargins(0, spacing, 0, spacing);
    }
    // Starts from the label's own palette so that the other roles keep their colours; an invalid
    // colour changes nothing.
    QPalette errorPalette = m_errorLabel->palette();
    const QColor negative = ZelvoStyle::colour(ZelvoStyle::Negative);
    if (negative.isValid()) {
        errorPalette.setColor(QPalette::WindowText, negative);
        errorPalette.setColor(QPalette::Text, negative);
    }
    m_errorLabel->setPalette(errorPalette);
}
