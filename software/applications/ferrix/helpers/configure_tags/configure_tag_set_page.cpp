/*
 * Shows one tag set for editing: name, number and colour on top, and below them a tags view and a
 * properties view chosen by the kind of the set. Widgets are registered once per kind and side,
 * and setTagSet() then picks the pair that fits and loads it. Both sides share the same code
 * through a Side, which points at the page's own current-widget member, and either current widget
 * may be null. Later changes to the archive come in through onTagSetChanged() and onTagChanged(),
 * and leaving the page lets go of both current widgets until the next setTagSet().
 */
#include "helpers/configure_tags/configure_tag_set_page.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include "appengine/usage_tracker.h"
#include "appengine/services/workspace_services.h"
#include "archive/typed_access.h"
#include "helpers/configure_tags/form_components.h"
#include "helpers/configure_tags/translated_text.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "naming/object_names.h"
#include "tags/tag_set.h"
#include "widgets/card_styled_widget.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/zelvo_segmented_control.h"

namespace configure_tag_set_page_detail {

// These numbers index both the segments of the switch and the pages of the stack. The switch's
// index is passed straight to the stack, so the two orders must match.
constexpr int TAGS_VIEW = 0;
constexpr int PROPERTIES_VIEW = 1;

QString setPageText(const char* text)
{
    return ConfigureTagsTexts::translated("ConfigureTagSetPage", text);
}

} // namespace configure_tag_set_page_detail

using namespace configure_tag_set_page_detail;

// --- ConfigureTagSetWidget -------------------------------------------------------------------

ConfigureTagSetWidget::ConfigureTagSetWidget(const HelperContext<WorkspaceServices>& context, QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), undoManager(context.undoManager())
{
}

void ConfigureTagSetWidget::setTagSet(Archive::ObjectId id)
{
    // An id without a tag set, or one of another kind than the widget handles, is ignored, and the
    // widget stays with the set it had.
    const auto tagSet = Archive::get<TagSet>(id);
    if (!tagSet || uint8_t(tagSet->type()) != tagSetKind())
        return;
    // Stored before loading, so that code run by loadTagSet() already finds the new id in the
    // member.
    tagSetId = id;
    loadTagSet(id);
}

// --- ConfigureTagSetPage ---------------------------------------------------------------------

ConfigureTagSetPage::ConfigureTagSetPage(HelperWidget* helper, const HelperContext<WorkspaceServices>& context)
    : ConfigureTagOrTagSetPage(helper, context)
{
    m_title = new ZelvoTitleLabel();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    m_name = std::make_unique<TagSetNameComponent>();
    m_name->addToRow(row);
    // Has to follow the name's addToRow(): QBoxLayout ignores a stretch for an item that does not
    // exist yet.
    row->setStretch(1, 1);
    m_number = std::make_unique<TagSetNumberComponent>();
    // What the number box could not take is said on a line under the row, as the tag page
    // says it beside its box, and keeps Commit off until the box is typed in again.
    auto* numberError = new QHBoxLayout();
    numberError->setContentsMargins(0, 0, 0, 0);
    m_number->addToRow(row, numberError);
    // The error is part of isValid(), so showing or clearing it must make the helper ask again.
    connect(m_number.get(), &FormComponent::errorShownChanged, this, &HelperPage::validityChanged);
    m_colour = std::make_unique<TagSetColourComponent>();
    m_colour->addToRow(row);
    for (FormComponent* component : {static_cast<FormComponent*>(m_name.get()), static_cast<FormComponent*>(m_number.get()),
                                     static_cast<FormComponent*>(m_colour.get())})
        component->undoManager = context.undoManager();
    m_number->setNumberArray(TagSet::ARRAY_ID);
    m_number->setNumberScope(-1);
    layout->addLayout(row);
    layout->addLayout(numberError);
    layout->addItem(createVerticalSpacer());

    m_switch = new ZelvoSegmentedControl();
    // Both segments must exist before retranslateUi() sets their texts by index.
    m_switch->addSegment(QString());
    m_switch->addSegment(QString());
    auto* switchRow = new QHBoxLayout();
    switchRow->setContentsMargins(0, 0, 0, 0);
    // Three equal stretches give the switch the middle third of the width.
    switchRow->addStretch(1);
    switchRow->addWidget(m_switch, 1);
    switchRow->addStretch(1);
    layout->addLayout(switchRow);

    m_pageStack = new QStackedWidget();
    m_tags.stack = new QStackedWidget();
    // Points at the member itself, so a change made through the Side is at once what isValid() and
    // pageLeft() see.
    m_tags.current = &currentTagsWidget;
    m_properties.stack = new QStackedWidget();
    m_properties.current = &currentPropertiesWidget;
    m_pageStack->insertWidget(TAGS_VIEW, m_tags.stack);
    m_pageStack->insertWidget(PROPERTIES_VIEW, m_properties.stack);
    layout->addWidget(m_pageStack, 1);
    connect(m_switch, &SegmentedControl::currentIndexChanged, m_pageStack, &QStackedWidget::setCurrentIndex);

    setFocusProxy(m_name->editor);
    connectTagModel();
}

ConfigureTagSetPage::~ConfigureTagSetPage() = default;

void ConfigureTagSetPage::addTagsWidget(ConfigureTagSetWidget* widget)
{
    addWidget(m_tags, widget);
}

void ConfigureTagSetPage::addPropertiesWidget(ConfigureTagSetWidget* widget)
{
    addWidget(m_properties, widget);
}

// Keeps at most one widget for each kind on a side: a second one of the same kind replaces the
// first. The newcomer gets its tag set only when showSide() selects it.
void ConfigureTagSetPage::addWidget(Side& side, ConfigureTagSetWidget* widget)
{
    const uint8_t kind = widget->tagSetKind();
    const auto found = side.widgets.find(kind);
    if (found != side.widgets.end()) {
        ConfigureTagSetWidget* previous = found->second;
        // removeWidget() takes the widget out of the stack without deleting it, hence the
        // deleteLater() below.
        side.stack->removeWidget(previous);
        // Otherwise the current pointer would be left on a widget about to be deleted. An emptied
        // stack has no current widget, and the cast then gives null.
        if (*side.current == previous)
            *side.current = qobject_cast<ConfigureTagSetWidget*>(side.stack->currentWidget());
        previous->deleteLater();
        side.widgets.erase(found);
    }
    // The kind is only a wish for the position: QStackedWidget appends when the index is out of
    // range, so kind 5 in an empty stack lands at 0. Widgets are therefore found through the map
    // and shown by pointer, not by index.
    side.stack->insertWidget(kind, widget);
    side.widgets.emplace(kind, widget);
    connect(widget, &ConfigureTagSetWidget::validityChanged, this, &HelperPage::validityChanged);
}

void ConfigureTagSetPage::showSide(Side& side, uint8_t kind)
{
    const auto found = side.widgets.find(kind);
    *side.current = found == side.widgets.end() ? nullptr : found->second;
    // A kind without a widget on this side leaves the stack as it was; the null pointer is what
    // tells the rest of the page that the side is absent.
    if (!*side.current)
        return;
    (*side.current)->setTagSet(tagSetId);
    side.stack->setCurrentWidget(*side.current);
    side.stack->setFocusProxy(*side.current);
}

void ConfigureTagSetPage::setTagSet(Archive::ObjectId id)
{
    // Set first, because showSide() and the update methods below read the id from the member.
    tagSetId = id;
    m_name->objectId = id;
    m_number->objectId = id;
    m_colour->objectId = id;
    // A refusal belongs to what was typed on the visit before.
    m_number->setErrorVisible(false);
    const auto tagSet = Archive::get<TagSet>(id);
    // An id that finds no tag set is treated as the base kind, so the page still ends up in a
    // defined state.
    const uint8_t kind = tagSet ? uint8_t(tagSet->type()) : uint8_t(TagSet::Type::Base);
    showSide(m_tags, kind);
    showSide(m_properties, kind);
    updateNumber();
    updateColour();
    // Blocked for the rest of the method, so the switch does not move the page stack while the
    // view is being chosen; the stack is set by hand once the choice is made.
    const QSignalBlocker blocker(m_switch);
    // With both sides present the page opens on the tags and offers the switch. With one side
    // there is nothing to switch between, so that side is shown and the switch hidden.
    if (currentTagsWidget) {
        m_switch->setCurrentIndex(TAGS_VIEW);
        m_switch->setVisible(currentPropertiesWidget != nullptr);
    } else {
        m_switch->setCurrentIndex(PROPERTIES_VIEW);
        m_switch->setVisible(false);
    }
    m_pageStack->setCurrentIndex(m_switch->currentIndex());
    // More than translation: through updateTitle() this also loads the title and the name of the
    // new set.
    retranslateUi();
    // Sent last, since isValid() depends on the current widgets and the number error settled
    // above.
    emit validityChanged();
}

void ConfigureTagSetPage::updateTitle()
{
    // Before a set is chosen, or once it is gone, the title, the undo text and the name box keep
    // what they had.
    if (tagSetId == Archive::INVALID_OBJECT)
        return;
    const auto tagSet = Archive::get<TagSet>(tagSetId);
    if (!tagSet)
        return;
    m_title->setText(setPageText("Configure the %1 tag set")
                         .arg(ObjectNames::tagSetTypeName(uint8_t(tagSet->type())).toLower()));
    const ObjectNames::TagSetNameResult name = ObjectNames::tagSetName(tagSetId);
    if (undoManager())
        undoManager()->text = setPageText("Configure %1").arg(name.text.toLower());
    // Filling the box must not look like typing, which would send the loaded name out again as an
    // edit.
    const QSignalBlocker blocker(m_name->lineEdit);
    // A default name appears only as the placeholder over an empty box, so that it is not mistaken
    // for a name the user gave.
    if (name.usedDefault) {
        m_name->setValue(QString());
        m_name->setPlaceholderText(name.text);
    } else {
        m_name->setValue(name.text);
    }
}

void ConfigureTagSetPage::updateNumber()
{
    if (const auto tagSet = Archive::get<TagSet>(tagSetId))
        m_number->setValue(uint(tagSet->userObjectId.number()));
}

void ConfigureTagSetPage::updateColour()
{
    if (const auto tagSet = Archive::get<TagSet>(tagSetId))
        m_colour->setValue(uint(tagSet->colour));
}

void ConfigureTagSetPage::retranslateUi()
{
    updateTitle();
    m_name->retranslate();
    m_number->retranslate();
    m_colour->retranslate();
    m_switch->setSegmentText(TAGS_VIEW, setPageText("Tags"));
    m_switch->setSegmentText(PROPERTIES_VIEW, setPageText("Properties"));
    setFinishButtonText(setPageText("Commit"));
}

bool ConfigureTagSetPage::isValid() const
{
    // A missing widget counts as valid. The chain stops at the first failure, so a later widget is
    // not asked and cannot draw the focus away from the earlier fault.
    return !m_number->isErrorShown() && (!currentTagsWidget || currentTagsWidget->isValid()) &&
           (!currentPropertiesWidget || currentPropertiesWidget->isValid());
}

QString ConfigureTagSetPage::invalidReason() const
{
    // A widget's reason is empty while it is valid. Asked for its reason alone, it is not
    // asked isValid a second time, which may move the focus to the input at fault.
    if (m_number->isErrorShown())
        return m_number->errorLabel->text();
    // The same order as in isValid(), so the reason given belongs to the first input that fails; a
    // missing widget contributes an empty reason.
    for (const ConfigureTagSetWidget* widget : {currentTagsWidget, currentPropertiesWidget})
        if (const QString reason = widget ? widget->invalidReason() : QString(); !reason.isEmpty())
            return reason;
    return QString();
}

void ConfigureTagSetPage::pageEntered()
{
    if (undoManager())
        undoManager()->resume();
}

bool ConfigureTagSetPage::pageLeft(HelperLeaveReason reason)
{
    // Each check that can keep the user here comes before onLeave(), so a refused departure leaves
    // the widgets and the current pointers untouched.
    if (reason == HelperLeaveReason::Back && !confirmLeavePage())
        return false;
    if (reason == HelperLeaveReason::Finish) {
        if (currentTagsWidget && !currentTagsWidget->canCommit()) {
            const auto [title, text] = currentTagsWidget->commitProblem();
            // An empty title means no message is shown; the page still refuses to finish.
            if (!title.isEmpty())
                showMessage(title, text, setPageText("Ok"));
            return false;
        }
        if (currentPropertiesWidget && !currentPropertiesWidget->canCommit())
            return false;
    }
    for (ConfigureTagSetWidget* widget : {currentTagsWidget, currentPropertiesWidget})
        if (widget)
            widget->onLeave();
    // From here on change notices no longer reach the widgets, and isValid() looks at the number
    // alone. setTagSet() has to select them again before the page is next used.
    currentTagsWidget = nullptr;
    currentPropertiesWidget = nullptr;
    return true;
}

void ConfigureTagSetPage::onTagSetChanged(Archive::ObjectId id)
{
    // The second test covers a page that has no set yet, where an invalid id would equal its own.
    if (id != tagSetId || id == Archive::INVALID_OBJECT)
        return;
    updateTitle();
    updateNumber();
    updateColour();
    for (ConfigureTagSetWidget* widget : {currentTagsWidget, currentPropertiesWidget})
        if (widget)
            widget->refreshShown();
}

void ConfigureTagSetPage::onTagChanged(Archive::ObjectId tagId)
{
    // A tag is passed on only when the tracker places it in the set shown here; the header fields
    // do not depend on single tags and are left alone.
    if (tagSetId == Archive::INVALID_OBJECT || UsageTracker::tagSetOfTag(int32_t(tagId)) != int32_t(tagSetId))
        return;
    for (ConfigureTagSetWidget* widget : {currentTagsWidget, currentPropertiesWidget})
        if (widget)
            widget->onTagChanged(tagId);
}
