/*
 * Filters the calendar's events by tag set and by space through two ticked lists in one splitter.
 * Tag rows pass through a chain of sorting and filtering proxies into a checkable model; space
 * rows go straight into theirs. Both checkable models read each tick from the archived
 * ScheduleViewState and never write it: a click leaves through checkedStateChanged, which the
 * widget passes on as its own signal, and the listener has to store the choice before the row is
 * read again. The splitter's position is the one thing the widget itself writes to that state.
 */
#include "widgets/schedule/event_filter_widget.h"

#include <algorithm>
#include <cmath>

#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_style.h"
#include "archive/typed_access.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "ru_dev/models/tag_filter_models.h"
#include "view_states/project_view_states.h"
#include "widgets/schedule/schedule_colours.h"
#include "widgets/schedule/schedule_view_state_edit.h"

namespace event_filter_widget_detail {

// May be null, so callers test it before use: without a stored state every row reads as unticked
// and the splitter keeps its default sizes.
Archive::ConstObjectPtr<ScheduleViewState> viewState()
{
    return Archive::get<ScheduleViewState>(ScheduleViewState::OBJECT_ID);
}

// A list that gives way on a short page still shows its first row whole: a row cut through
// its name reads as a fault, where a list of one row and a scroll bar reads as a list.
void keepOneRowInSight(QListView* list)
{
    // Measures the first row anew at each call, since that row can change or vanish.
    // sizeHintForRow can return -1, which the max below turns into 0; the frame counts twice, for
    // the top and bottom edges.
    const auto fit = [list] {
        const int row = list->model() && list->model()->rowCount() > 0 ? list->sizeHintForRow(0) : 0;
        list->setMinimumHeight(std::max(row, 0) + 2 * list->frameWidth());
    };
    // The model is fetched once, so the list must already have its model and keep it. With the
    // list as context, the connections end when it is destroyed.
    QAbstractItemModel* model = list->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, list, fit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, fit);
    QObject::connect(model, &QAbstractItemModel::modelReset, list, fit);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, list, fit);
    fit();
}

} // namespace event_filter_widget_detail

// --- Checkable models -----------------------------------------------------------------

QVariant AbstractCheckableArchiveObjectModel::data(const QModelIndex& index, int role) const
{
    // The id comes from the base class's data, which asks the source model. A row without one gets
    // no check state, hence no tick box.
    if (role == Qt::CheckStateRole) {
        const QVariant id = QIdentityProxyModel::data(index, idRole());
        if (!id.isValid())
            return QVariant();
        return int(isItemChecked(Archive::ObjectId(id.toUInt())) ? Qt::Checked : Qt::Unchecked);
    }
    if (role == Qt::DecorationRole)
        return QVariant();
    return QIdentityProxyModel::data(index, role);
}

bool AbstractCheckableArchiveObjectModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Other roles are passed on to the source model; a tick never is.
    if (role != Qt::CheckStateRole)
        return QIdentityProxyModel::setData(index, value, role);
    const QVariant id = QIdentityProxyModel::data(index, idRole());
    if (!id.isValid())
        return false;
    // The listener must run inside this emit: over a queued connection the dataChanged below would
    // make the row read the old state again. Only a full Qt::Checked counts as visible, a partial
    // check is sent as false.
    emit checkedStateChanged(Archive::ObjectId(id.toUInt()), value.toInt() == Qt::Checked);
    // Whoever listens has stored the choice by now: the row shows it.
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags AbstractCheckableArchiveObjectModel::flags(const QModelIndex& index) const
{
    // A row stays enabled and tickable even where the source model disables it.
    return QIdentityProxyModel::flags(index) | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

bool CheckedVisibleTagSetModel::isItemChecked(Archive::ObjectId id) const
{
    const auto state = event_filter_widget_detail::viewState();
    return state && state->isTagSetChecked(id);
}

bool CheckedVisibleSpacesModel::isItemChecked(Archive::ObjectId id) const
{
    const auto state = event_filter_widget_detail::viewState();
    return state && state->isSpaceChecked(id);
}

// --- Delegates ----------------------------------------------------------------------------

ScheduleTagSetDelegate::ScheduleTagSetDelegate(ScheduleColours& colours, QObject* parent)
    : CheckedItemDelegate(parent), m_colours(colours)
{
}

void ScheduleTagSetDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    // The base class fills the card first and the strip is added to that. Rows whose role 257 is
    // not 46, and sets without a valid colour, keep the base look.
    CheckedItemDelegate::updateStyleOption(card, index);
    if (index.data(257).toInt() != 46)
        return;
    // Asking can hand the set a palette colour, so the order in which rows are first painted can
    // decide which set gets which.
    const QColor& colour = m_colours.tagSetColour(Archive::ObjectId(index.data(256).toUInt()));
    if (!colour.isValid())
        return;
    card.flags |= CardStyle::LeftColourTag;
    card.leftBrush = QBrush(colour, Qt::SolidPattern);
}

// The strip flag goes on the delegate's own card once, where the tag-set delegate sets it row by
// row.
ScheduleSpaceDelegate::ScheduleSpaceDelegate(QObject* parent) : CheckedItemDelegate(parent)
{
    card.kind = CardStyle::Row;
    card.flags |= CardStyle::LeftColourTag;
}

void ScheduleSpaceDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    CheckedItemDelegate::updateStyleOption(card, index);
    // colourRole starts as INT_MAX, so the owner sets it before rows are painted. A missing or
    // invalid colour leaves the brush as the base class set it.
    const QVariant colour = index.data(colourRole);
    if (colour.canConvert<QColor>() && colour.value<QColor>().isValid())
        card.leftBrush = QBrush(colour.value<QColor>(), Qt::SolidPattern);
}

// --- Widget -------------------------------------------------------------------------------

QWidget* EventFilterWidget::makeHalf(QLabel*& title, QListView*& list)
{
    // Has no parent yet: the splitter takes ownership when the caller adds it. The title and the
    // list go back through the reference parameters and belong to this half.
    auto* half = new QWidget();
    auto* layout = new QVBoxLayout(half);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(int(std::lround(Korvel::dpiScaled(10))));
    title = new QLabel();
    title->setFont(ZelvoStyle::subtitleFont());
    layout->addWidget(title);
    list = new QListView();
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setMouseTracking(true);
    list->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list, 1);
    return half;
}

EventFilterWidget::EventFilterWidget(QAbstractItemModel* tagModel, QAbstractItemModel* spaceModel,
                                     ScheduleColours& colours, QWidget* parent)
    : TranslatableWidget<QWidget>(parent),
      m_sorted(std::make_unique<TagSortFilterModel>()),
      m_enabled(std::make_unique<EnabledTagSetFilterModel>()),
      m_schedulable(std::make_unique<SchedulableTagSetsFilterModel>()),
      m_tagSetModel(std::make_unique<CheckedVisibleTagSetModel>()),
      m_spaceModel(std::make_unique<CheckedVisibleSpacesModel>())
{
    setObjectName(QStringLiteral("eventFilterWidget"));
    // Each proxy reads from the one before: m_sorted, m_enabled, m_schedulable, then the ticks in
    // m_tagSetModel. The members are declared in the same order, so each is destroyed before its
    // source.
    m_sorted->setSourceModel(tagModel);
    m_enabled->setSourceModel(m_sorted.get());
    m_schedulable->setSourceModel(m_enabled.get());
    m_tagSetModel->setSourceModel(m_schedulable.get());
    m_spaceModel->setSourceModel(spaceModel);

    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->setChildrenCollapsible(false);
    m_tagSetHalf = makeHalf(m_tagSetTitle, m_tagSetList);
    QWidget* spaceHalf = makeHalf(m_spaceTitle, m_spaceList);
    m_splitter->addWidget(m_tagSetHalf);
    m_splitter->addWidget(spaceHalf);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    auto* tagSetDelegate = new ScheduleTagSetDelegate(colours, this);
    tagSetDelegate->card.kind = CardStyle::Row;
    m_tagSetList->setModel(m_tagSetModel.get());
    m_tagSetList->setItemDelegate(tagSetDelegate);
    connect(m_tagSetModel.get(), &AbstractCheckableArchiveObjectModel::checkedStateChanged, this,
            &EventFilterWidget::tagSetVisibilityChanged);

    auto* spaceDelegate = new ScheduleSpaceDelegate(this);
    spaceDelegate->colourRole = 260;
    m_spaceList->setModel(m_spaceModel.get());
    m_spaceList->setItemDelegate(spaceDelegate);
    connect(m_spaceModel.get(), &AbstractCheckableArchiveObjectModel::checkedStateChanged, this,
            &EventFilterWidget::spaceVisibilityChanged);
    // Comes after setModel and setItemDelegate, because the helper reads the list's model at once
    // and takes the row height from the delegate.
    event_filter_widget_detail::keepOneRowInSight(m_tagSetList);
    event_filter_widget_detail::keepOneRowInSight(m_spaceList);

    // Both halves must be in the splitter by now: the stored sizes are applied to the widgets it
    // holds.
    if (const auto state = event_filter_widget_detail::viewState())
        m_splitter->restoreState(state->layoutData);
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { saveSplitterPosition(); });

    // Without a tag set whose events can be scheduled there is nothing to tick.
    m_tagSetHalf->setVisible(m_tagSetModel->rowCount() > 0);
    retranslateUi();
}

// Members are destroyed before the QWidget base deletes its children, so the splitter and the
// lists in it have to be deleted by hand here.
EventFilterWidget::~EventFilterWidget()
{
    // The views go before the models they show.
    delete m_splitter;
}

void EventFilterWidget::retranslateUi()
{
    m_tagSetTitle->setText(tr("Tag events"));
    m_spaceTitle->setText(tr("Scene events"));
}

void EventFilterWidget::saveSplitterPosition() const
{
    // Runs on every splitterMoved, so one drag can edit the view state many times.
    const QByteArray splitterState = m_splitter->saveState();
    editScheduleViewState([&](ScheduleViewState& state) { state.layoutData = splitterState; });
}
