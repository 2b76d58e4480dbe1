/*
 * Edits a tag's start as either a fixed time of day or a sun event with an offset in minutes. A
 * selector chooses the kind, and a stack of two pages holds the matching editor. Data runs in a
 * loop: refresh() copies the tag into the editors with their signals blocked, a user's change goes
 * out as a command through pushCommand(), and time() reads the editors back. createEditor() has to
 * run before refresh(), retranslate() or time(), since these use the widgets without a null check.
 */
#include "helpers/configure_tags/astro_or_actual_time_component.h"

#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTimeEdit>

#include "archive/typed_access.h"
#include "event/scheduling_types.h"
#include "naming/object_names.h"
#include "ru_dev/commands/tag_commands.h"
#include "tags/tag.h"
#include "widgets/negative_text.h"
#include "widgets/schedule_values/refusing_spin_box.h"

namespace astro_or_actual_time_component_detail {

using Event = AstronomicalEvent;

// The selector's items of each event set, in menu order: the morning's from the darkest.
std::vector<Event> eventsOf(int eventSet)
{
    switch (eventSet) {
    case AstroOrActualTimeComponent::AllEvents:
        // The fixed time leads in each set. QComboBox makes the first item added the current one,
        // so before the first refresh() the component stands at a fixed time.
        return {Event::FixedTime, Event::NauticalDawn, Event::CivilDawn, Event::Sunrise,
                Event::Sunset,    Event::CivilDusk,    Event::NauticalDusk};
    case AstroOrActualTimeComponent::MorningEvents:
        return {Event::FixedTime, Event::NauticalDawn, Event::CivilDawn, Event::Sunrise};
    case AstroOrActualTimeComponent::EveningEvents:
        return {Event::FixedTime, Event::Sunset, Event::CivilDusk, Event::NauticalDusk};
    default:
        return {Event::FixedTime};
    }
}

// Positions in the page stack. createEditor() inserts the pages in this order and refresh()
// selects them by these numbers, so the two must stay in step.
constexpr int TIME_PAGE = 0;
constexpr int OFFSET_PAGE = 1;

// The layout makes the row the parent of the widgets, and the row itself has no parent until the
// caller places it. The closing stretch keeps the widgets together at the leading edge.
QWidget* rowOf(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(1);
    return row;
}

} // namespace astro_or_actual_time_component_detail

using namespace astro_or_actual_time_component_detail;

AstroOrActualTimeComponent::AstroOrActualTimeComponent(EventSet eventSet) : m_eventSet(eventSet) {}

QVariant AstroOrActualTimeComponent::value() const
{
    return {};
}

QWidget* AstroOrActualTimeComponent::createEditor()
{
    // The offset label, the suffix and the refusal text stay empty here; retranslate() fills them
    // in.
    offsetLabel = new QLabel();
    eventSelector = new QComboBox();
    // Filled before the signals are connected: adding the first item moves the current index from
    // -1 to 0, which would otherwise push a command for a choice nobody made. The event number is
    // kept as item data, so that lookups do not depend on the translated text.
    for (const Event event : eventsOf(m_eventSet))
        eventSelector->addItem(astronomicalEventName(uint8_t(event)), int(event));
    // Slots run in the order of connection, so the command is pushed before a listener of
    // valueChanged hears of the choice. The offset field below is connected in the same order.
    connect(eventSelector, &QComboBox::currentIndexChanged, this, &AstroOrActualTimeComponent::onEventPicked);
    connect(eventSelector, &QComboBox::currentIndexChanged, this, &FormComponent::valueChanged);

    // An offset emptied is put back to the tag's as the field is left or confirmed: said
    // under the editors, so that what was typed does not vanish unexplained. The field may
    // outlive the component in its host's widget tree.
    offsetEdit = new RefusingSpinBox(
        [self = QPointer<AstroOrActualTimeComponent>(this)](bool refused) {
            if (self)
                self->setOffsetRefused(refused);
        },
        nullptr);
    offsetEdit->setRange(-MAX_OFFSET_MINUTES, MAX_OFFSET_MINUTES);
    connect(offsetEdit, &QSpinBox::valueChanged, this, &AstroOrActualTimeComponent::onOffsetChanged);
    connect(offsetEdit, &QSpinBox::valueChanged, this, &FormComponent::valueChanged);
    QWidget* offsetPage = rowOf({offsetLabel, offsetEdit});

    timeEdit = new QTimeEdit();
    // Not connected to valueChanged as the other two editors are: onTimeChanged() emits it itself,
    // and only for a command that was pushed.
    connect(timeEdit, &QTimeEdit::timeChanged, this, &AstroOrActualTimeComponent::onTimeChanged);
    QWidget* timePage = rowOf({timeEdit});

    pages = new QStackedWidget();
    pages->insertWidget(TIME_PAGE, timePage);
    pages->insertWidget(OFFSET_PAGE, offsetPage);

    offsetRefusal = new QLabel();
    offsetRefusal->setWordWrap(true);
    // The explicit hide keeps the label hidden when the editor around it is shown. It is also the
    // starting state that isOffsetRefused() reads.
    offsetRefusal->hide();
    useNegativeColour(offsetRefusal);

    auto* editorWidget = new QWidget();
    auto* column = new QVBoxLayout(editorWidget);
    column->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(eventSelector);
    layout->addWidget(pages);
    layout->addStretch(0);
    column->addLayout(layout);
    column->addWidget(offsetRefusal);
    editorWidget->setFocusProxy(eventSelector);
    // Lets eventFilter() notice when the whole editor is hidden.
    editorWidget->installEventFilter(this);
    return editorWidget;
}

void AstroOrActualTimeComponent::retranslate()
{
    // Only the texts are replaced, each looked up from the event in the item's data, so the
    // selection stays and no command results.
    for (int i = 0; i < eventSelector->count(); ++i)
        eventSelector->setItemText(i, astronomicalEventName(uint8_t(eventSelector->itemData(i).toInt())));
    offsetLabel->setText(QCoreApplication::translate("AstroOrActualTimeComponent", "Offset"));
    offsetEdit->setSuffix(QStringLiteral(" ") + QCoreApplication::translate("AstroOrActualTimeComponent", "min"));
    offsetRefusal->setText(QCoreApplication::translate("AstroOrActualTimeComponent",
                                                       "An offset holds %1 to %2 minutes: type a number of minutes "
                                                       "in that range.")
                               .arg(-MAX_OFFSET_MINUTES)
                               .arg(MAX_OFFSET_MINUTES));
    updateCaption();
}

uint8_t AstroOrActualTimeComponent::selectedEvent() const
{
    // With no current item the data is invalid, and the start counts as a fixed time.
    const QVariant data = eventSelector->currentData();
    return data.isValid() ? uint8_t(data.toInt()) : uint8_t(Event::FixedTime);
}

void AstroOrActualTimeComponent::refresh()
{
    // Without these blockers, loading the editors would count as user input and push commands for
    // values the tag already has.
    const QSignalBlocker selectorBlocker(eventSelector);
    const QSignalBlocker timeBlocker(timeEdit);
    const QSignalBlocker offsetBlocker(offsetEdit);
    const auto tag = Archive::get<AstroOrActualTimeTag>(objectId);
    // Another tag, or a fixed time, asks nothing of the offset typed.
    if (!tag || !tag->isAstro() || objectId != m_shownTag)
        setOffsetRefused(false);
    // Recorded even when the tag does not exist, so that the next refresh() compares against the
    // id last bound.
    m_shownTag = objectId;
    if (!tag)
        return;
    const uint8_t kind = tag->astronomicalEvent;
    // Validity is tested first because the data of an empty selector converts to 0 and could pass
    // for an event with that number. findData() gives -1 for an event outside the set, such as
    // Sunset among the morning events, and the selector then shows no item.
    if (!eventSelector->currentData().isValid() || eventSelector->currentData().toInt() != kind)
        eventSelector->setCurrentIndex(eventSelector->findData(int(kind)));
    // Only the editor of the page shown is loaded; the other keeps its earlier value.
    if (tag->isAstro()) {
        pages->setCurrentIndex(OFFSET_PAGE);
        offsetEdit->setValue(tag->astroOffset());
    } else {
        pages->setCurrentIndex(TIME_PAGE);
        timeEdit->setTime(tag->actualTime());
    }
    updateCaption();
}

ZelvoOperations::TimeId AstroOrActualTimeComponent::time() const
{
    // The selector decides which editor is read, not the page on view, because the page changes
    // only in refresh().
    const uint8_t event = selectedEvent();
    if (!AstroOrActualTimeTag::isAstroMode(event))
        return ZelvoOperations::TimeId(timeEdit->time());
    // The field holds minutes and AstroTime is given seconds: an offset of -30 becomes -1800, and
    // the limit of 1440 becomes 86400, a full day.
    const Scheduling::AstroTime astro{Scheduling::astroTypeFromAstronomicalEvent(event),
                                      int64_t(offsetEdit->value()) * 60};
    return ZelvoOperations::TimeId(astro);
}

void AstroOrActualTimeComponent::setShowTagName(bool show)
{
    if (show == m_showTagName)
        return;
    m_showTagName = show;
    updateCaption();
}

bool AstroOrActualTimeComponent::eventFilter(QObject* watched, QEvent* event)
{
    // Hidden with its page (the page left, or another shown), the offset typed is no longer
    // asked for.
    if (watched == editor && event->type() == QEvent::Hide && !event->spontaneous())
        setOffsetRefused(false);
    return FormComponent::eventFilter(watched, event);
}

bool AstroOrActualTimeComponent::isOffsetRefused() const
{
    // isHidden() reports the label's own state, whereas isVisible() would also be false whenever a
    // parent is not on screen. Before createEditor() there is no label and nothing is refused.
    return offsetRefusal && !offsetRefusal->isHidden();
}

void AstroOrActualTimeComponent::setOffsetRefused(bool refused)
{
    // The label is the only record of the refusal, so it is compared first, and the signal comes
    // only on a real change. It is switched before the signal, so that a listener asking
    // isOffsetRefused() gets the new answer.
    if (!offsetRefusal || refused == isOffsetRefused())
        return;
    offsetRefusal->setHidden(!refused);
    emit offsetRefusalChanged();
}

void AstroOrActualTimeComponent::updateCaption()
{
    // There may be no caption label yet, for instance when setShowTagName() is called early; the
    // flag is kept and used by the next update.
    if (!label)
        return;
    if (m_showTagName)
        label->setText(QCoreApplication::translate("AstroOrActualTimeComponent", "%1 starts at")
                           .arg(ObjectNames::tagName(objectId)));
    else
        label->setText(QCoreApplication::translate("AstroOrActualTimeComponent", "Start time"));
}

void AstroOrActualTimeComponent::onEventPicked(int index)
{
    const QVariant data = eventSelector->itemData(index);
    // An index of -1, meaning no selection, has no valid data and pushes nothing.
    if (data.isValid())
        pushCommand(new SetTagAstronomicalEventCommand(int32_t(objectId), uint8_t(data.toInt())));
}

void AstroOrActualTimeComponent::onOffsetChanged(int minutes)
{
    // The command is given minutes as typed; the conversion to seconds belongs to time() alone.
    pushCommand(new SetTagAstroOffsetCommand(int32_t(objectId), minutes));
}

void AstroOrActualTimeComponent::onTimeChanged(const QTime& time)
{
    // A command that pushCommand() does not accept leaves the listeners unnotified.
    if (pushCommand(new SetTagActualTimeCommand(int32_t(objectId), time)))
        emit valueChanged();
}
