/*
 * Implements the list of tag sets and the page for a single tag. The list mirrors its view's
 * selection in a bit set indexed by tag-set id, which decides which actions are enabled and what
 * gets deleted; adding and editing are passed on as signals. The tag page is primed by
 * prepareNewTag() or setTag(), shows the widget that matches the parent set's kind, and clears its
 * state in pageLeft() so that it can be used again. Changes in the shared tag model flow back
 * through onTagSetChanged() and onTagChanged() to refresh the visible widget.
 */
#include "helpers/configure_tags/configure_tags_helper_pages.h"

#include <QtGui/QAction>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include "appengine/usage_tracker.h"
#include "appengine/services/workspace_services.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "commands/tag_deletion_commands.h"
#include "helpers/configure_tags/configure_tag_widgets.h"
#include "helpers/configure_tags/translated_text.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/zelvo_application_models.h"
#include "naming/object_names.h"
#include "os/failed_check.h"
#include "ru_dev/commands/tag_commands.h"
#include "ru_dev/models/tag_model.h"
#include "ru_dev/operations/schedule_builder.h"
#include "ru_dev/operations/tag_operations.h"
#include "tags/tag.h"
#include "widgets/action_texts.h"
#include "widgets/style/tag_set_delegate.h"
#include "widgets/util/helper/helper_edit.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/zelvo_header_label.h"

namespace configure_tags_helper_pages_detail {

// Size of the selection bit set, so the ids it can hold run from 0 to 39.
constexpr int TAG_SET_CAPACITY = 40;

QString pageText(const char* context, const char* text)
{
    return ConfigureTagsTexts::translated(context, text);
}

} // namespace configure_tags_helper_pages_detail

using namespace configure_tags_helper_pages_detail;

// --- NumberedTagSetModel ---------------------------------------------------------------------

NumberedTagSetModel::NumberedTagSetModel(QObject* parent) : TagSortFilterModel(parent)
{
    setTagSetSortMode(BY_NUMBER);
}

// Only the display text of top-level tag-set rows is replaced. Tag rows below them and all other
// roles keep what the base model returns.
QVariant NumberedTagSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole && !index.parent().isValid() &&
        index.data(TagModel::ArrayIdRole).toUInt() == TagSet::ARRAY_ID)
        return ObjectNames::tagSetName(Archive::ObjectId(index.data(TagModel::ObjectIdRole).toInt()), true).text;
    return TagSortFilterModel::data(index, role);
}

// --- TagSetsPage -----------------------------------------------------------------------------

TagSetsPage::TagSetsPage(HelperWidget* helper, const HelperContext<WorkspaceServices>& context)
    : HelperPage(helper), m_context(context), m_selected(TAG_SET_CAPACITY)
{
    // buildView() comes first because setUpModel() attaches the model to the view, and the update
    // calls need both.
    buildView();
    setUpModel();
    updateActions();
    updateSelectionActions();
}

// The model has no QObject parent, so the page deletes it. The view is a child widget that
// outlives this destructor body, hence it is detached from the model first.
TagSetsPage::~TagSetsPage()
{
    m_view->view()->setModel(nullptr);
    delete m_model;
}

void TagSetsPage::buildView()
{
    m_title = new ZelvoTitleLabel();
    m_view = ObjectViewWidget::createListView(this);
    m_view->setObjectName(QStringLiteral("tagSetList"));
    m_view->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_view, &ObjectViewWidget::addNewItem, this, &TagSetsPage::createNewTagSet);
    connect(m_view, &ObjectViewWidget::deleteItems, this, &TagSetsPage::deleteSelectedTagSets);
    // Edit acts on the selection, and updateSelectionActions() enables it for exactly one set, so
    // the lowest selected id is that set. A double click takes the id from the clicked row and
    // does not depend on the selection.
    connect(m_view, &ObjectViewWidget::editItems, this, [this] { emit editTagSet(lowestSelected()); });
    connect(m_view->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        emit editTagSet(Archive::ObjectId(index.data(TagModel::ObjectIdRole).toInt()));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_view, 1);
}

void TagSetsPage::setUpModel()
{
    m_model = new NumberedTagSetModel();
    m_model->setSourceModel(m_context.services().applicationModels()->tags());
    // Insertions, removals and resets can each turn the list empty or non-empty, which changes
    // both the visible actions and the title.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TagSetsPage::updateActions);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TagSetsPage::updateActions);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TagSetsPage::updateActions);
    m_view->setModel(m_model);
    auto* delegate = new TagSetDelegate(m_view->view());
    delegate->tagSetRole = TagModel::ObjectIdRole;
    m_view->setItemDelegate(delegate);
    // Connected after the model is set, because a Qt view gets a new selection model whenever its
    // model is replaced; a connection made earlier would listen to the old one.
    connect(m_view->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TagSetsPage::onSelectionChanged);
}

void TagSetsPage::retranslateUi()
{
    updateTitle();
}

void TagSetsPage::setAddActionText(QAction* action)
{
    setActionTextAndToolTip(action, pageText("TagSetsPage", "Add"), pageText("TagSetsPage", "Create a new tag set"));
}

void TagSetsPage::setEditActionText(QAction* action)
{
    setActionTextAndToolTip(action, pageText("TagSetsPage", "Edit"),
                            pageText("TagSetsPage", "Modify the selected tag set"));
}

void TagSetsPage::setDeleteActionText(QAction* action)
{
    setActionTextAndToolTip(action, pageText("TagSetsPage", "Delete"),
                            pageText("TagSetsPage", "Remove the selected tag sets"));
}

// Decides visibility by whether the list has rows. Whether a visible action is enabled is a
// separate matter, settled by updateSelectionActions().
void TagSetsPage::updateActions()
{
    const bool any = m_model->rowCount() > 0;
    m_view->action(ObjectViewWidget::EditAction)->setVisible(any);
    m_view->action(ObjectViewWidget::DeleteAction)->setVisible(any);
    updateTitle();
}

void TagSetsPage::updateTitle()
{
    // A model that is not there yet reads as an empty list.
    m_title->setText(m_model && m_model->rowCount() > 0 ? pageText("TagSetsPage", "Tag sets")
                                                        : pageText("TagSetsPage", "There are no tag sets."));
}

// Rebuilds the set of ids from the whole selection instead of applying the difference, so
// deselected rows need no handling. Selecting the sets with ids 3 and 7 sets bits 3 and 7, which
// enables Delete and disables Edit.
void TagSetsPage::onSelectionChanged()
{
    m_selected.reset();
    for (const QModelIndex& index : m_view->view()->selectionModel()->selectedIndexes()) {
        const int id = index.data(TagModel::ObjectIdRole).toInt();
        // Guards the bit set's range; an id below 0 or from 40 upwards is left out of the
        // selection.
        if (id >= 0 && id < TAG_SET_CAPACITY)
            m_selected.set(size_t(id));
    }
    updateSelectionActions();
}

void TagSetsPage::updateSelectionActions()
{
    setEnabledOrSayWhy(m_view->action(ObjectViewWidget::DeleteAction), m_selected.any(),
                       pageText("TagSetsPage", "Select the tag sets to delete first."));
    // The hint distinguishes the two ways Edit can be off: nothing selected, or more than one set
    // selected.
    setEnabledOrSayWhy(m_view->action(ObjectViewWidget::EditAction), m_selected.count() == 1,
                       m_selected.any() ? pageText("TagSetsPage", "Select one tag set to edit.")
                                        : pageText("TagSetsPage", "Select a tag set first."));
}

// An empty selection gives INVALID_OBJECT; with ids 3 and 7 selected the result is 3.
Archive::ObjectId TagSetsPage::lowestSelected() const
{
    const size_t first = m_selected.find_first();
    return first == bitvector::npos ? Archive::INVALID_OBJECT : Archive::ObjectId(first);
}

void TagSetsPage::deleteSelectedTagSets()
{
    if (!m_selected.any())
        return;
    // A single set is named in the question, for which lowestSelected() yields the one id there
    // is. Several sets get a general wording.
    const QString question =
        m_selected.count() == 1
            ? pageText("TagSetsPage", "Do you want to delete %1?").arg(ObjectNames::tagSetName(lowestSelected()).text)
            : pageText("TagSetsPage", "Do you want to delete these tag sets?");
    const QVariant answer = execDialog(pageText("TagSetsPage", "Delete tag set"), question,
                                       {{pageText("TagSetsPage", "Cancel"), 3, false},
                                        {pageText("TagSetsPage", "Delete"), 4, true}});
    // An invalid answer counts as a refusal, so nothing is deleted unless Delete was chosen.
    if (answer.isValid() && answer.toBool())
        m_context.undoManager()->push(new DeleteTagSetCommand(m_selected, m_context.editing()));
}

// --- ConfigureTagOrTagSetPage ----------------------------------------------------------------

ConfigureTagOrTagSetPage::ConfigureTagOrTagSetPage(HelperWidget* helper,
                                                   const HelperContext<WorkspaceServices>& context)
    : HelperPage(std::make_unique<HelperUndoManager>(*context.undoManager()), helper), m_context(context)
{
}

// Tag sets and tags arrive through the same model, so the array id of the changed row decides
// which handler gets its object id. The handlers are pure virtual here; ConfigureTagPage connects
// in its constructor, after its widgets exist.
void ConfigureTagOrTagSetPage::connectTagModel()
{
    connect(m_context.services().applicationModels()->tags(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft) {
                const uint32_t array = topLeft.data(TagModel::ArrayIdRole).toUInt();
                const auto id = Archive::ObjectId(topLeft.data(TagModel::ObjectIdRole).toInt());
                if (array == TagSet::ARRAY_ID)
                    onTagSetChanged(id);
                else if (array == Tag::ARRAY_ID)
                    onTagChanged(id);
            });
}

// With nothing to undo in the page's own scope the page may be left without a question.
bool ConfigureTagOrTagSetPage::confirmLeavePage()
{
    if (undoManager() && undoManager()->canUndo())
        return confirmDiscardChanges();
    return true;
}

// --- ConfigureTagPage ------------------------------------------------------------------------

ConfigureTagPage::ConfigureTagPage(HelperWidget* helper, const HelperContext<WorkspaceServices>& context)
    : ConfigureTagOrTagSetPage(helper, context)
{
    buildKindWidgets();
    connectTagModel();
}

// Creates one editor per supported kind and stacks them, so that showing a tag is a matter of
// switching. The time and annual-event editors forward their validity changes to the page, and the
// custom editor alone offers to make its tag the default.
void ConfigureTagPage::buildKindWidgets()
{
    m_title = new ZelvoTitleLabel();
    auto* annual = new AnnualEventTagWidget(m_context.undoManager());
    connect(annual, &ConfigureTagWidget::validityChanged, this, &HelperPage::validityChanged);
    m_stack = new QStackedWidget();
    auto* custom = new CustomTagWidget(m_context.undoManager());
    addKindWidget(custom);
    auto* astro = new AstroOrActualTagWidget(m_context.undoManager());
    connect(astro, &ConfigureTagWidget::validityChanged, this, &HelperPage::validityChanged);
    addKindWidget(astro);
    addKindWidget(new DaysOfWeekTagWidget(m_context.undoManager()));
    addKindWidget(annual);
    addKindWidget(new RotaryDialTagWidget(m_context.undoManager()));
    connect(custom, &CustomTagWidget::setAsDefault, this, &ConfigureTagPage::onSetAsDefault);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_stack);
    layout->addStretch(1);
}

// Each widget must report a different kind: emplace() keeps the first entry, so a second widget of
// the same kind would sit in the stack without ever being found. The stack owns the widgets, the
// map only points to them.
void ConfigureTagPage::addKindWidget(ConfigureTagWidget* widget)
{
    m_stack->addWidget(widget);
    m_kindWidgets.emplace(widget->tagSetType(), widget);
}

ConfigureTagWidget* ConfigureTagPage::widgetOfKind(TagSet::Type kind) const
{
    const auto found = m_kindWidgets.find(kind);
    return found == m_kindWidgets.end() ? nullptr : found->second;
}

// Records the request and creates nothing; pageEntered() does that. The assertion holds only if
// pageLeft() has run since the page was last used.
void ConfigureTagPage::prepareNewTag(Archive::ObjectId tagSetId)
{
    KORVEL_ASSERT(parentTagSetId == Archive::INVALID_OBJECT);
    parentTagSetId = tagSetId;
    isCreating = true;
}

void ConfigureTagPage::setTag(Archive::ObjectId tagId)
{
    parentTagSetId = Archive::ObjectId(UsageTracker::tagSetOfTag(int32_t(tagId)));
    showTagWidget(tagId);
}

// Switches to the editor for the parent set's kind. If the set cannot be read or its kind has no
// editor, the page stays as it was.
void ConfigureTagPage::showTagWidget(Archive::ObjectId tagId)
{
    const auto tagSet = Archive::get<TagSet>(parentTagSetId);
    ConfigureTagWidget* widget = tagSet ? widgetOfKind(tagSet->type()) : nullptr;
    if (!widget)
        return;
    currentWidget = widget;
    // The widget takes the tag before retranslateUi(), because the undo text is built from the
    // widget's tagId. Validity is announced last, when isValid() already answers for the new tag.
    widget->setTag(tagId);
    m_stack->setCurrentWidget(widget);
    retranslateUi();
    setFocusProxy(widget);
    emit validityChanged();
}

// For an existing tag isCreating is false and setTag() has already filled the page, so entering
// needs no more work.
void ConfigureTagPage::pageEntered()
{
    if (isCreating)
        createTag();
}

// Makes a tag of the class that belongs to the kind and adds it to the set; a time tag starts at
// 00:00. Kinds not listed, such as the rotary dial, yield INVALID_OBJECT and no tag. It opens no
// edit context itself and relies on the one in createTag().
Archive::ObjectId ConfigureTagPage::createTagOfKind(TagSet::Type kind, Archive::ObjectId tagSetId)
{
    Archive::ObjectPtr<Tag> tag;
    switch (kind) {
    case TagSet::Type::TwentyFourHourRhythm: {
        auto timeTag = Archive::create<AstroOrActualTimeTag>();
        timeTag->setActualTime(QTime(0, 0));
        tag = timeTag;
        break;
    }
    case TagSet::Type::TypeOfDay:
        tag = Archive::create<DaysOfWeekTag>();
        break;
    case TagSet::Type::Season:
        tag = Archive::create<AnnualEventTag>();
        break;
    case TagSet::Type::Custom:
        tag = Archive::create<Tag>();
        break;
    default:
        return Archive::INVALID_OBJECT;
    }
    PellixOperations::addTagToTagSet(*tag, tagSetId);
    return tag->objectId();
}

void ConfigureTagPage::createTag()
{
    // Set once the new tag is stored, so that a tag that failed to be made is never shown.
    Archive::ObjectId created = Archive::INVALID_OBJECT;
    runHelperEdit(pageText("ConfigureTagPage", "Create tag helper page"), [&] {
        Archive::EditContext context;
        const auto tagSet = Archive::getCurrent<TagSet>(parentTagSetId);
        if (!tagSet)
            return;
        const TagSet::Type kind = tagSet->type();
        const Archive::ObjectId tag = createTagOfKind(kind, parentTagSetId);
        if (tag == Archive::INVALID_OBJECT)
            return;
        // Gives a season tag a definite start, month value 0 and day 1, for the user to change.
        if (kind == TagSet::Type::Season) {
            auto annual = Archive::edit<AnnualEventTag>(tag);
            annual->setMonth(0);
            annual->day = 1;
        }
        // The schedule is rebuilt before the commit, so the new tag and the schedule that takes it
        // into account are stored together.
        ScheduleBuilder(Archive::CURRENT_DATABASE).rebuildTagSetSchedule(parentTagSetId);
        context.commit();
        created = tag;
    });
    // Shown only after the edit has ended. On failure currentWidget stays null, which isValid()
    // and invalidReason() report as a tag that was not made.
    if (created != Archive::INVALID_OBJECT)
        showTagWidget(created);
}

void ConfigureTagPage::retranslateUi()
{
    if (currentWidget) {
        updateTitles();
        currentWidget->retranslate();
    }
    setFinishButtonText(isCreating ? pageText("ConfigureTagPage", "Create") : pageText("ConfigureTagPage", "Commit"));
}

// Sets the page title and the text of the page's undo step. For a set called "Lobby", a new tag
// gives "Create tag for lobby". The two-argument arg() fills both places in one pass, so a tag
// name that contains "%2" is not mistaken for a placeholder.
void ConfigureTagPage::updateTitles()
{
    const auto tagSet = Archive::get<TagSet>(parentTagSetId);
    const QString kind = tagSet ? ObjectNames::tagSetTypeName(uint8_t(tagSet->type())).toLower() : QString();
    m_title->setText((isCreating ? pageText("ConfigureTagPage", "Create a %1 tag")
                                 : pageText("ConfigureTagPage", "Configure the %1 tag"))
                         .arg(kind));
    if (!undoManager())
        return;
    const QString setName = ObjectNames::tagSetName(parentTagSetId).text.toLower();
    if (isCreating)
        undoManager()->text = pageText("ConfigureTagPage", "Create tag for %1").arg(setName);
    else if (currentWidget)
        undoManager()->text = pageText("ConfigureTagPage", "Configure %1 in %2")
                                  .arg(ObjectNames::tagName(currentWidget->tagId).toLower(), setName);
}

bool ConfigureTagPage::isValid() const
{
    return currentWidget && currentWidget->isValid();
}

QString ConfigureTagPage::invalidReason() const
{
    if (currentWidget)
        return currentWidget->invalidReason();
    // No widget shows a tag: the one the page was to create was not made.
    if (!isCreating)
        return QString();
    return pageText("ConfigureTagPage", "The tag could not be created. Press Cancel to return to the tag set.");
}

// Only Back asks about unsaved changes, and a refusal returns before anything is cleared, so the
// page goes on working. Otherwise the state must be reset: a leftover parent set would trip the
// assertion in prepareNewTag(), and a leftover isCreating would make the next edit create a tag.
bool ConfigureTagPage::pageLeft(HelperLeaveReason reason)
{
    if (reason == HelperLeaveReason::Back && !confirmLeavePage())
        return false;
    currentWidget = nullptr;
    parentTagSetId = Archive::INVALID_OBJECT;
    isCreating = false;
    return true;
}

void ConfigureTagPage::onTagSetChanged(Archive::ObjectId tagSetId)
{
    if (currentWidget && tagSetId == parentTagSetId)
        currentWidget->refresh();
}

// Unlike a change to the set, a change to the tag also updates the titles, since the undo text
// contains the tag's name.
void ConfigureTagPage::onTagChanged(Archive::ObjectId tagId)
{
    if (currentWidget && tagId == currentWidget->tagId) {
        currentWidget->refresh();
        updateTitles();
    }
}

// Makes the shown tag the default by moving it to position 0 of its set. If the tag has scheduled
// events, the user must first agree to losing them; any other answer leaves the order untouched. A
// tag without events is moved without a question.
void ConfigureTagPage::onSetAsDefault()
{
    if (!currentWidget)
        return;
    const Archive::ObjectId tagId = currentWidget->tagId;
    if (UsageTracker::eventsForTag(int32_t(tagId)).any()) {
        const QVariant answer = execDialog(
            pageText("ConfigureTagPage", "Delete scheduled events"),
            pageText("ConfigureTagPage", "This tag has scheduled events. Setting it as the default tag will delete "
                                         "these events. Are you sure?"),
            {{pageText("ConfigureTagPage", "Cancel"), 3, false}, {pageText("ConfigureTagPage", "Delete Events"), 4, true}});
        if (!answer.isValid() || !answer.toBool())
            return;
    }
    m_context.undoManager()->push(new ReorderTagCommand(int32_t(tagId), 0));
}
