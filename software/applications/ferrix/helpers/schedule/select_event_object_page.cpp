/*
 * Lets the user choose what an event schedules in three columns: the kind, then a tag set or a
 * space, then a tag or a scene. Each selection handler clears the lists it makes stale, records
 * the choice in m_selectedArray, m_selectedParent and m_selectedObject, and prepares the next
 * column. Choosing a row in code runs the same handlers, which is how setEvent restores an event's
 * target and how a sole tag set or space is chosen for the user. m_quiet silences the handlers
 * while lists are cleared, and validityChanged reports the outcome.
 */
#include "helpers/schedule/select_event_object_page.h"

#include <QtGui/QStandardItemModel>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "korvel_widgets/models/archive_object_model.h"
#include "models/scene_models.h"
#include "models/space_model.h"
#include "models/zelvo_application_models.h"
#include "ru_dev/models/tag_filter_models.h"
#include "ru_dev/models/tag_model.h"
#include "scenes/scene.h"
#include "util/scheduling_event.h"
#include "widgets/style/card_style.h"
#include "widgets/style/space_child_item_delegate.h"
#include "widgets/style/tag_set_delegate.h"
#include "widgets/style/zelvo_item_delegate.h"
#include "widgets/zelvo_header_label.h"

namespace select_event_object_page_detail {

constexpr int kTagModelIdRole = Qt::UserRole;      // 256, tag model
constexpr int kObjectIdRole = Qt::UserRole + 1;   // 257, space and scene models
constexpr int kSpaceColourRole = Qt::UserRole + 4; // 260

// The kind rows; a disabled row says why under its name.
class KindDelegate : public ZelvoItemDelegate
{
public:
    using ZelvoItemDelegate::ZelvoItemDelegate;

    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override
    {
        ZelvoItemDelegate::updateStyleOption(card, index);
        const QString why = index.data(secondTextRole).toString();
        // The tag row carries its hint at all times, so the flag test is what keeps the reason
        // hidden while the row can be chosen.
        if (!(index.flags() & Qt::ItemIsEnabled) && !why.isEmpty()) {
            card.flags |= CardStyle::DetailedText;
            card.subtitle = why;
        }
    }
};

QListView* makeList(QWidget* parent, const char* name)
{
    auto* list = new QListView(parent);
    list->setObjectName(QLatin1String(name));
    list->setFrameShape(QFrame::NoFrame);
    list->setMouseTracking(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

QLabel* makeHint(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Disabled so that the text is drawn in the muted colour of the palette; the label takes no
    // input anyway.
    label->setEnabled(false);
    return label;
}

// The arrow marks a list whose rows lead on to another column: spaces have it, scenes in the last
// column do not.
SpaceChildItemDelegate* spaceRowDelegate(QObject* parent, bool arrow)
{
    auto* delegate = new SpaceChildItemDelegate(parent);
    delegate->card.kind = CardStyle::TwoLineRow;
    delegate->stripeColourRole = kSpaceColourRole;
    if (arrow)
        delegate->card.flags |= CardStyle::Arrow;
    return delegate;
}

QModelIndex onlySelected(const QListView* list)
{
    // A view has no selection model until it has been given a model. An invalid index stands for
    // no choice, which is what the handlers test for.
    const QModelIndexList rows = list->selectionModel() ? list->selectionModel()->selectedRows() : QModelIndexList();
    return rows.size() == 1 ? rows.front() : QModelIndex();
}

} // namespace select_event_object_page_detail

using namespace select_event_object_page_detail;

SelectEventObjectPage::SelectEventObjectPage(HelperWidget* helper, ZelvoApplicationModels& models)
    : HelperPage(helper),
      m_kindItems(std::make_unique<QStandardItemModel>()),
      m_sortedTags(std::make_unique<TagSortFilterModel>()),
      m_enabledTagSets(std::make_unique<EnabledTagSetFilterModel>()),
      m_tagSets(std::make_unique<SchedulableTagSetsFilterModel>()),
      m_scenes(std::make_unique<SceneFilterModel>())
{
    setObjectName(QStringLiteral("selectEventObjectPage"));
    // Row 0 gets 47 for tags and row 1 gets 48 for scenes. The order has to agree with TagRow and
    // SceneRow, by which the rows are found again later.
    for (int array : {47, 48}) {
        auto* item = new QStandardItem();
        item->setData(array, ArrayRole);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_kindItems->appendRow(item);
    }

    // The filters form a chain from the tags through sorting and the enabled sets to m_tagSets.
    // What the lists show is the end of that chain, so indexes for them must come from m_tagSets
    // and not from a model further up.
    m_sortedTags->setSourceModel(models.tags());
    m_enabledTagSets->setSourceModel(m_sortedTags.get());
    // Only the sets whose schedule the user keeps, of the kinds that take such events.
    m_tagSets->setIncludeScheduled(false);
    m_tagSets->setIncludeAllKinds(false);
    m_tagSets->setSourceModel(m_enabledTagSets.get());
    m_scenes->setSourceModel(models.scenes());

    m_title = new ZelvoTitleLabel(this);
    m_kindList = makeList(this, "eventKindList");
    auto* kindDelegate = new KindDelegate(m_kindList);
    kindDelegate->secondTextRole = HintRole;
    kindDelegate->card.flags |= CardStyle::Arrow;
    m_kindList->setItemDelegate(kindDelegate);
    m_kindList->setModel(m_kindItems.get());

    m_tagSetList = makeList(this, "eventTagSetList");
    auto* tagSetDelegate = new TagSetDelegate(m_tagSetList);
    tagSetDelegate->tagSetRole = kTagModelIdRole;
    tagSetDelegate->card.flags |= CardStyle::Arrow;
    m_tagSetList->setItemDelegate(tagSetDelegate);
    m_tagSetList->setModel(m_tagSets.get());

    m_tagList = makeList(this, "eventTagList");
    m_tagList->setItemDelegate(new ZelvoItemDelegate(m_tagList));
    // The same model as the tag set list: sets are its top rows and tags their children. This list
    // is given a chosen set as its root in onTagSetSelectionChanged; until then the hint covers
    // it.
    m_tagList->setModel(m_tagSets.get());

    m_spaceList = makeList(this, "eventSpaceList");
    m_spaceList->setItemDelegate(spaceRowDelegate(m_spaceList, true));
    m_spaceList->setModel(models.spaces());

    m_sceneList = makeList(this, "eventSceneList");
    m_sceneList->setItemDelegate(spaceRowDelegate(m_sceneList, false));
    m_sceneList->setModel(m_scenes.get());

    m_chooseHint = makeHint(this);
    m_listHint = makeHint(this);
    // A stacked widget starts on the first widget added, so both columns open with their hints.
    m_firstStack = new QStackedWidget(this);
    m_firstStack->addWidget(m_chooseHint);
    m_firstStack->addWidget(m_tagSetList);
    m_firstStack->addWidget(m_spaceList);
    m_secondStack = new QStackedWidget(this);
    m_secondStack->addWidget(m_listHint);
    m_secondStack->addWidget(m_tagList);
    m_secondStack->addWidget(m_sceneList);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_kindList, 1);
    row->addWidget(m_firstStack, 1);
    row->addWidget(m_secondStack, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(row, 1);
    setFocusProxy(m_kindList);

    // Connected after the models are set, because setModel gives a view a new selection model and
    // a connection to the earlier one would no longer hear the view.
    connect(m_kindList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SelectEventObjectPage::onKindSelectionChanged);
    connect(m_tagSetList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SelectEventObjectPage::onTagSetSelectionChanged);
    connect(m_spaceList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SelectEventObjectPage::onSpaceSelectionChanged);
    connect(m_tagList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { onObjectSelectionChanged(m_tagList, kTagModelIdRole); });
    connect(m_sceneList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { onObjectSelectionChanged(m_sceneList, kObjectIdRole); });
    retranslateUi();
}

// The models are members and die before the QWidget base deletes the child lists, so the lists are
// detached here while both still exist.
SelectEventObjectPage::~SelectEventObjectPage()
{
    // The lists go before the models they show.
    for (QListView* list : {m_kindList, m_tagSetList, m_tagList, m_spaceList, m_sceneList})
        list->setModel(nullptr);
}

// --- Choosing ----------------------------------------------------------------------------

void SelectEventObjectPage::clearSelections(std::initializer_list<QListView*> lists)
{
    // Clearing emits selectionChanged, and the handlers return at once while the count is above
    // zero. The recorded choice is therefore left as it was, and the caller has to update it. A
    // count, unlike a flag, also holds if calls are nested.
    ++m_quiet;
    // The current row goes too: a list would otherwise choose it again when it takes the
    // focus.
    for (QListView* list : lists)
        list->selectionModel()->clear();
    --m_quiet;
}

void SelectEventObjectPage::selectRow(QListView* list, const QModelIndex& index)
{
    if (!index.isValid()) {
        list->selectionModel()->clearSelection();
        return;
    }
    // Emits selectionChanged directly if the selection changes, so the handler has finished, and
    // the next column is ready, when this call returns. A row that is already selected emits
    // nothing.
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollTo(index);
}

void SelectEventObjectPage::onKindSelectionChanged()
{
    if (m_quiet)
        return;
    clearSelections({m_tagSetList, m_tagList, m_spaceList, m_sceneList});
    const QModelIndex row = onlySelected(m_kindList);
    const int array = row.isValid() ? row.data(ArrayRole).toInt() : -1;
    if (array == 47 || array == 48) {
        if (m_selectedArray == array)
            return;
        m_selectedArray = array;
        m_selectedObject = -1;
        // Tag sets and spaces are numbered separately, so the old parent must be forgotten. After
        // tag set 5, space 5 would otherwise look unchanged to onSpaceSelectionChanged, and the
        // scenes would not be filtered for it.
        m_selectedParent = -1;
        if (array == 47)
            showTagSets();
        else
            showSpaces();
        return;
    }
    // The kind was deselected. If none was recorded, the page is already in its reset state.
    if (m_selectedArray != -1)
        resetChoice();
}

void SelectEventObjectPage::showTagSets()
{
    updateHint();
    m_firstStack->setCurrentWidget(m_tagSetList);
    // A sole tag set is chosen at once, and its handler fills the last column. If that set has a
    // single tag, this is chosen too, so one click on the kind can complete the choice. With no
    // set or several, the hint asks for one.
    if (m_tagSets->rowCount() == 1)
        selectRow(m_tagSetList, m_tagSets->index(0, 0));
    else
        m_secondStack->setCurrentWidget(m_listHint);
    emit validityChanged();
}

void SelectEventObjectPage::showSpaces()
{
    updateHint();
    m_firstStack->setCurrentWidget(m_spaceList);
    QAbstractItemModel* spaces = m_spaceList->model();
    // As with the tag sets, a sole space is chosen for the user and its handler opens the scenes.
    if (spaces && spaces->rowCount() == 1)
        selectRow(m_spaceList, spaces->index(0, 0));
    else
        m_secondStack->setCurrentWidget(m_listHint);
    emit validityChanged();
}

void SelectEventObjectPage::resetChoice()
{
    m_selectedArray = -1;
    m_selectedObject = -1;
    m_selectedParent = -1;
    updateHint();
    m_firstStack->setCurrentWidget(m_chooseHint);
    m_secondStack->setCurrentWidget(m_listHint);
    emit validityChanged();
}

void SelectEventObjectPage::onTagSetSelectionChanged()
{
    if (m_quiet)
        return;
    clearSelections({m_tagList, m_spaceList, m_sceneList});
    const QModelIndex row = onlySelected(m_tagSetList);
    if (row.isValid()) {
        const int32_t id = row.data(kTagModelIdRole).toInt();
        // Another set makes the recorded tag meaningless, so it is dropped before a sole tag below
        // can record a new one.
        if (id != m_selectedParent) {
            m_selectedParent = id;
            m_selectedObject = -1;
        }
        // The row comes from the other list but fits here because both show m_tagSets. The root is
        // set before the sole tag is selected, so that the tag is among the rows shown.
        m_tagList->setRootIndex(row);
        if (m_tagSets->rowCount(row) == 1)
            selectRow(m_tagList, m_tagSets->index(0, 0, row));
        m_secondStack->setCurrentWidget(m_tagList);
    } else {
        m_selectedObject = -1;
        m_secondStack->setCurrentWidget(m_listHint);
    }
    emit validityChanged();
}

void SelectEventObjectPage::onSpaceSelectionChanged()
{
    if (m_quiet)
        return;
    clearSelections({m_tagSetList, m_tagList, m_sceneList});
    const QModelIndex row = onlySelected(m_spaceList);
    if (row.isValid()) {
        const int32_t id = row.data(kObjectIdRole).toInt();
        if (id != m_selectedParent) {
            m_selectedParent = id;
            // The filter must be set before the rows are counted below, or the count would be that
            // of the space chosen before.
            m_scenes->setSceneFilter(id);
            m_selectedObject = -1;
        }
        if (m_scenes->rowCount() == 1)
            selectRow(m_sceneList, m_scenes->index(0, 0));
        m_secondStack->setCurrentWidget(m_sceneList);
    } else {
        // Without a space no scene counts as chosen. m_selectedParent stays, since the filter
        // still matches it and choosing the same space again needs no new one.
        m_selectedObject = -1;
        m_secondStack->setCurrentWidget(m_listHint);
    }
    emit validityChanged();
}

void SelectEventObjectPage::onObjectSelectionChanged(QListView* list, int idRole)
{
    if (m_quiet)
        return;
    const QModelIndex row = onlySelected(list);
    // The two lists keep their ids under different roles, which is why the role comes from the
    // connection. No selection is recorded as -1, which isValid rejects.
    m_selectedObject = row.isValid() ? row.data(idRole).toInt() : -1;
    emit validityChanged();
}

void SelectEventObjectPage::updateHint()
{
    // The text depends on m_selectedArray, so callers assign that first.
    m_listHint->setText(listHintText());
}

QString SelectEventObjectPage::chooseHintText() const
{
    return tr("Select Tag or Scene");
}

// What the last column asks for while the middle one has no choice.
QString SelectEventObjectPage::listHintText() const
{
    if (m_selectedArray == 47)
        return tr("Select a tag set");
    if (m_selectedArray == 48)
        return tr("Select a space");
    return QString();
}

// --- The event ----------------------------------------------------------------------------

void SelectEventObjectPage::setEvent(Archive::ObjectId eventId)
{
    const auto event = eventId == Archive::INVALID_OBJECT ? Archive::ConstObjectPtr<Zelvo::SchedulingEvent>()
                                                          : Archive::get<Zelvo::SchedulingEvent>(eventId);
    // Without an event this value takes the last branch below, which clears the kind; its handler
    // then resets the remaining columns.
    const uint32_t array = event ? event->targetArrayId : 0xFFFFFFFF;
    if (array == Zelvo::SchedulingEvent::TagArray)
        selectRow(m_kindList, m_kindItems->index(TagRow, 0));
    else if (array == Zelvo::SchedulingEvent::SceneArray)
        selectRow(m_kindList, m_kindItems->index(SceneRow, 0));
    else
        m_kindList->selectionModel()->clearSelection();
    if (!event)
        return;
    if (array == Zelvo::SchedulingEvent::TagArray) {
        const int32_t tagId = int32_t(event->targetObjectId);
        // A tag whose set the filters leave out has no row, and the method then stops with the
        // kind chosen.
        const QModelIndex tagSet = m_tagSets->indexOfTagSet(UsageTracker::tagSetOfTag(tagId));
        if (!tagSet.isValid())
            return;
        // The order matters: selecting the set clears the tag list and gives it its root, so a tag
        // selected earlier would be lost again.
        selectRow(m_tagSetList, tagSet);
        selectRow(m_tagList, m_tagSets->indexOfTag(tagId));
    } else if (array == Zelvo::SchedulingEvent::SceneArray) {
        // The event names just the scene, and the space needed for the middle column is read from
        // it. A scene that is gone leaves the kind alone chosen.
        const auto scene = Archive::get<Scene>(event->targetObjectId);
        if (!scene)
            return;
        const QModelIndex space = ArchiveObjectModel::indexForObject(m_spaceList->model(), scene->location.spaceId);
        if (!space.isValid())
            return;
        // The space comes first because its handler filters m_scenes, and the scene's index is
        // looked up in that filtered model.
        selectRow(m_spaceList, space);
        selectRow(m_sceneList, SceneModel::indexForScene(m_scenes.get(), event->targetObjectId));
    }
}

// --- Page --------------------------------------------------------------------------------

bool SelectEventObjectPage::isValid() const
{
    return m_selectedArray != -1 && m_selectedObject != -1;
}

QString SelectEventObjectPage::invalidReason() const
{
    if (isValid())
        return QString();
    // Checked from the left column to the right, so the user is told of the first choice that is
    // missing and not of those that depend on it.
    if (m_selectedArray == -1)
        return chooseHintText();
    const bool tags = m_selectedArray == 47;
    const QModelIndex parent = onlySelected(tags ? m_tagSetList : m_spaceList);
    if (!parent.isValid())
        return listHintText();
    // Tags are counted under the chosen set, as m_tagSets holds the tags of several. m_scenes
    // needs no parent because it is already filtered to the chosen space.
    if (tags)
        return m_tagSets->rowCount(parent) == 0 ? tr("There are no tags in this tag set: choose another tag set.")
                                                : tr("Select a tag.");
    return m_scenes->rowCount() == 0 ? tr("There are no scenes in this space: choose another space.")
                                     : tr("Select a scene.");
}

void SelectEventObjectPage::pageEntered()
{
    // Looked at on each entry, since tag sets may have come or gone since the last one. Without
    // flags the tag row cannot be selected, and KindDelegate shows its reason.
    const bool anyTagSet = m_tagSets->rowCount() > 0;
    QStandardItem* tagRow = m_kindItems->item(TagRow);
    tagRow->setFlags(anyTagSet ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::NoItemFlags);
    // With no tag set, scenes are the one kind left, so it is chosen for the user; a choice made
    // before is not replaced.
    if (m_selectedArray == -1 && !anyTagSet)
        selectRow(m_kindList, m_kindItems->index(SceneRow, 0));
}

void SelectEventObjectPage::retranslateUi()
{
    m_title->setText(tr("What do you want to schedule?"));
    m_kindItems->item(TagRow)->setText(tr("Tag"));
    m_kindItems->item(TagRow)->setData(tr("No schedulable tags"), HintRole);
    m_kindItems->item(SceneRow)->setText(tr("Scene"));
    m_chooseHint->setText(chooseHintText());
    // The list hint depends on the chosen kind, so it is worked out again here in the new language
    // rather than set to a fixed text.
    updateHint();
    setFinishButtonText(tr("Commit"));
}
