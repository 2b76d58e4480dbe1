/*
 * Shows a combo box whose value is a reference, an array id with an object id, to a space, a tag
 * set or nothing, and lets the user pick it in a popup of its own instead of the combo box's item
 * list. Opening the box copies the value into the popup: first the kind, then the matching row. A
 * click or Enter in a list, or the choice of Ignore, ends in commitSelection, which closes the
 * popup and calls itemSelected; the box then stores the pair and emits activated. The popup is
 * built on the first opening and kept for later ones.
 */
#include "helpers/configure_integrations/space_or_tag_set_combo_box.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStyleOptionComboBox>

#include "appengine/style/zelvo_app_theme.h"
#include "archive/archive_access.h"
#include "korvel_widgets/models/archive_object_model.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "models/space_filter_models.h"
#include "models/space_model.h"
#include "models/zelvo_application_models.h"
#include "naming/object_names.h"
#include "ru_dev/models/tag_model.h"
#include "widgets/style/space_child_item_delegate.h"
#include "widgets/style/tag_set_delegate.h"
#include "widgets/zelvo_segmented_control.h"

namespace space_or_tag_set_combo_box_detail {

// An object id means something only together with one of these array ids. Any other array id, such
// as the -1 that commitSelection reports for Ignore, counts as no reference.
constexpr Archive::ArrayId SPACES = 45;
constexpr Archive::ArrayId TAG_SETS = 46;
constexpr int TAG_SET_ID_ROLE = Qt::UserRole;    // 256
constexpr int SPACE_ID_ROLE = Qt::UserRole + 1;  // 257

} // namespace space_or_tag_set_combo_box_detail

using namespace space_or_tag_set_combo_box_detail;

// --- Popup -----------------------------------------------------------------------------------

SpaceOrTagSetComboBox::Popup::Popup(ZelvoApplicationModels& models, SpaceOrTagSetComboBox* box)
    : QWidget(box, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      m_box(box),
      m_kinds(new ZelvoSegmentedControl(this)),
      m_empty(new QWidget(this)),
      m_spaces(createListView()),
      m_stack(new ShrinkWrappedStackedWidget(this)),
      m_spaceSort(new SpaceChildSortModel(this)),
      m_tagModel(models.tags())
{
    setObjectName(QStringLiteral("spaceOrTagSetPopup"));
    // The window itself paints no background, so paintEvent has to draw the panel.
    setAttribute(Qt::WA_TranslucentBackground);
    // A segment's data is the mode that setMode takes: 0 for no reference, 1 for spaces, 2 for tag
    // sets. The texts stay empty until retranslate fills them at the end of the constructor.
    m_kinds->addSegment(QString(), 0);
    m_kinds->addSegment(QString(), 1);
    // Without tag sets there is neither a third segment nor a third list, so code that uses
    // m_tagSets tests it for null first.
    const bool hasTagSets = Archive::objectCount(TAG_SETS) > 0;
    if (hasTagSets)
        m_kinds->addSegment(QString(), 2);

    m_spaces->setObjectName(QStringLiteral("spaceList"));
    auto* spaceRows = new SpaceChildItemDelegate(m_spaces);
    spaceRows->depthRole = SpaceModel::DepthRole;
    spaceRows->colourBarsRole = SpaceModel::OutlineRole;
    spaceRows->stripeColourRole = SpaceModel::ColourRole;
    m_spaces->setItemDelegate(spaceRows);
    m_spaceSort->setFirstRole(SpaceModel::OrderRole);
    m_spaceSort->setThirdRole(SpaceModel::NumberRole);
    // The popup outlives one opening, so the rows have to re-sort by themselves when the spaces
    // change.
    m_spaceSort->setDynamicSortFilter(true);
    m_spaceSort->setSourceModel(models.spaces());
    m_spaceSort->sort(0, Qt::AscendingOrder);
    m_spaces->setModel(m_spaceSort);

    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_spaces);
    if (hasTagSets) {
        m_tagSets = createListView();
        m_tagSets->setObjectName(QStringLiteral("tagSetList"));
        auto* tagRows = new TagSetDelegate(m_tagSets);
        tagRows->tagSetRole = TAG_SET_ID_ROLE;
        m_tagSets->setItemDelegate(tagRows);
        m_tagSets->setModel(m_tagModel);
        m_stack->addWidget(m_tagSets);
    }
    for (QListView* list : {static_cast<QListView*>(m_spaces), static_cast<QListView*>(m_tagSets)}) {
        if (!list)
            continue;
        // Keys arrive at the list but mouse events at its viewport, so the filter has to sit on
        // both.
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_kinds);
    layout->addWidget(m_stack, 1);
    // Until a kind with a list is chosen, the popup is only as tall as the switch.
    m_stack->hide();

    // Connected after the segments are added, so that adding them cannot run setMode.
    connect(m_kinds, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { setMode(m_kinds->segmentData(index).toInt()); });
    // "Ignore" picks no reference even when it is the kind already shown.
    connect(m_kinds, &SegmentedControl::clicked, this, [this](int index) {
        if (m_kinds->segmentData(index).toInt() == 0 && m_modeSet && m_mode == 0)
            commitSelection();
    });
    retranslate();
}

ShrinkWrappedListView* SpaceOrTagSetComboBox::Popup::createListView()
{
    auto* list = new ShrinkWrappedListView(this);
    list->setFlexibleOrientations(Qt::Vertical);
    list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setMouseTracking(true);
    return list;
}

QListView* SpaceOrTagSetComboBox::Popup::spaceList() const
{
    return m_spaces;
}

QListView* SpaceOrTagSetComboBox::Popup::tagSetList() const
{
    return m_tagSets;
}

void SpaceOrTagSetComboBox::Popup::retranslate()
{
    // New texts must not look like a choice by the user, so neither the popup nor the switch may
    // signal meanwhile.
    const QSignalBlocker blocker(this);
    const QSignalBlocker kindsBlocker(m_kinds);
    const char* texts[] = {QT_TR_NOOP("Ignore"), QT_TR_NOOP("Spaces"), QT_TR_NOOP("Tag Sets")};
    // The text is looked up by the segment's data, not its position, so it fits the mode whichever
    // segments exist.
    for (int i = 0; i < m_kinds->count(); ++i)
        m_kinds->setSegmentText(i, SpaceOrTagSetComboBox::tr(texts[m_kinds->segmentData(i).toInt()]));
}

// Reached from the switch when the user picks a kind and from showPopup when the box opens.
// Repeating the current mode does nothing, but the first call always goes through because
// m_modeSet is still false.
void SpaceOrTagSetComboBox::Popup::setMode(int mode)
{
    if (m_modeSet && m_mode == mode)
        return;
    m_mode = mode;
    m_modeSet = true;
    {
        // Moving the switch would otherwise report a new index and call back into this method.
        const QSignalBlocker blocker(m_kinds);
        m_kinds->setCurrentIndex(m_kinds->findData(mode));
    }
    QWidget* shown = mode == 1 ? static_cast<QWidget*>(m_spaces)
                   : mode == 2 && m_tagSets ? static_cast<QWidget*>(m_tagSets)
                                            : m_empty;
    m_stack->setCurrentWidget(shown);
    m_stack->setVisible(mode == 1 || mode == 2);
    // itemSelected is a plain callback that a signal blocker does not stop, so the block showPopup
    // sets is tested here: opening on Ignore is not a pick.
    if (mode == 0 && !signalsBlocked())
        commitSelection();
}

void SpaceOrTagSetComboBox::Popup::commitSelection()
{
    // Picked once: a second report of the same click finds the popup closed.
    if (!isVisible())
        return;
    m_box->hidePopup();
    // This pair stays as it is for Ignore and means no reference.
    Archive::ArrayId arrayId = -1;
    Archive::ObjectId objectId = Archive::ObjectId(-1);
    if (m_modeSet && m_mode == 1 && m_spaces->currentIndex().isValid()) {
        arrayId = SPACES;
        objectId = Archive::ObjectId(m_spaces->currentIndex().data(SPACE_ID_ROLE).toUInt());
    } else if (m_modeSet && m_mode == 2 && m_tagSets && m_tagSets->currentIndex().isValid()) {
        arrayId = TAG_SETS;
        objectId = Archive::ObjectId(m_tagSets->currentIndex().data(TAG_SET_ID_ROLE).toUInt());
    } else if (m_modeSet && m_mode != 0) {
        // A list kind without a current row closes the popup but reports nothing, so the box keeps
        // its value.
        return;
    }
    if (itemSelected)
        itemSelected(arrayId, objectId);
}

bool SpaceOrTagSetComboBox::Popup::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!rect().contains(mouse->position().toPoint())) {
            // Qt would otherwise replay the press to the widget below; on the box itself that
            // would open the popup again.
            setAttribute(Qt::WA_NoMouseReplay);
            m_box->hidePopup();
            return true;
        }
        break;
    }
    case QEvent::LayoutRequest:
        // A kind shown or hidden changes the height: the popup is placed again for it.
        if (layout() && isVisible())
            m_box->placePopup();
        break;
    case QEvent::Polish:
    case QEvent::LanguageChange:
        retranslate();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Turns a mouse release on a row, or Return or Enter, into a pick. Other events go on to the list,
// which keeps its own selection and arrow key handling.
bool SpaceOrTagSetComboBox::Popup::eventFilter(QObject* watched, QEvent* event)
{
    bool commit = event->type() == QEvent::MouseButtonRelease;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        commit = key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    if (commit) {
        // The press has made the row under the pointer current; the release picks it.
        if (event->type() == QEvent::MouseButtonRelease) {
            // For the viewport the parent is the list, and the position is in the viewport
            // coordinates indexAt expects. A release below the last row is swallowed and leaves
            // the popup open.
            auto* list = qobject_cast<QListView*>(watched->parent());
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (list && !list->indexAt(mouse->position().toPoint()).isValid())
                return true;
        }
        commitSelection();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SpaceOrTagSetComboBox::Popup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelMenu, &option, &painter, this);
}

// --- SpaceOrTagSetComboBox -------------------------------------------------------------------

SpaceOrTagSetComboBox::SpaceOrTagSetComboBox(ZelvoApplicationModels& models, QWidget* parent)
    : QComboBox(parent), m_models(models)
{
    setObjectName(QStringLiteral("spaceOrTagSetComboBox"));
    loadIcons();
}

SpaceOrTagSetComboBox::~SpaceOrTagSetComboBox() = default;

void SpaceOrTagSetComboBox::loadIcons()
{
    m_spaceIcon = ZelvoAppTheme::icon(QStringLiteral("scenes"));
    m_tagIcon = ZelvoAppTheme::icon(QStringLiteral("tag"));
}

// Only stores the pair and repaints; activated is emitted by the popup's callback, so setting a
// value from code does not look like a pick.
void SpaceOrTagSetComboBox::setValue(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    m_arrayId = arrayId;
    m_objectId = objectId;
    update();
}

QString SpaceOrTagSetComboBox::displayText() const
{
    if (m_arrayId == SPACES)
        return ObjectNames::spaceName(m_objectId);
    if (m_arrayId == TAG_SETS)
        return ObjectNames::tagSetName(m_objectId).text;
    return tr("Ignore");
}

void SpaceOrTagSetComboBox::initStyleOption(QStyleOptionComboBox* option) const
{
    QComboBox::initStyleOption(option);
    // The box has no items of its own, so text and icon are put in here for the base class to
    // draw.
    option->currentText = displayText();
    option->currentIcon = m_arrayId == SPACES ? m_spaceIcon : m_arrayId == TAG_SETS ? m_tagIcon : QIcon();
}

void SpaceOrTagSetComboBox::showPopup()
{
    if (!m_popup) {
        m_popup = new Popup(m_models, this);
        m_popup->itemSelected = [this](Archive::ArrayId arrayId, Archive::ObjectId objectId) {
            hidePopup();
            setValue(arrayId, objectId);
            emit activated(arrayId, objectId);
        };
    }
    {
        // Covers the whole setup below, so that setMode(0) commits nothing.
        const QSignalBlocker blocker(m_popup);
        QListView* spaces = m_popup->spaceList();
        QListView* tagSets = m_popup->tagSetList();
        const auto select = [](QListView* list, const QModelIndex& index) {
            if (index.isValid()) {
                list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
                list->scrollTo(index);
            } else {
                // Clears the current row too, not just the selection, so a row from an earlier
                // opening cannot be committed.
                list->selectionModel()->clear();
            }
        };
        if (m_arrayId == SPACES) {
            m_popup->setMode(1);
            if (tagSets)
                tagSets->selectionModel()->clear();
            // The index is looked up in the list's own sorted model; one from the source model
            // would not fit its selection model.
            select(spaces, ArchiveObjectModel::indexForObject(spaces->model(), m_objectId));
        } else if (m_arrayId == TAG_SETS && tagSets) {
            m_popup->setMode(2);
            spaces->selectionModel()->clear();
            QModelIndex found;
            for (int row = 0; row < tagSets->model()->rowCount() && !found.isValid(); ++row) {
                const QModelIndex index = tagSets->model()->index(row, 0);
                if (Archive::ObjectId(index.data(TAG_SET_ID_ROLE).toUInt()) == m_objectId)
                    found = index;
            }
            select(tagSets, found);
        } else {
            // Also taken for a tag set reference when the popup has no tag set list.
            m_popup->setMode(0);
            spaces->selectionModel()->clear();
            if (tagSets)
                tagSets->selectionModel()->clear();
        }
    }
    m_popup->setFixedWidth(width());
    // Brings the size hint up to date with the kind just set, because placePopup reads it before
    // the popup is shown.
    m_popup->layout()->activate();
    placePopup();
    m_popup->show();
    m_popup->setFocus(Qt::PopupFocusReason);
}

void SpaceOrTagSetComboBox::placePopup()
{
    if (!m_popup)
        return;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect listRect = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, this);
    const QPoint below = mapToGlobal(listRect.bottomLeft());
    const QPoint top = mapToGlobal(QPoint(listRect.left(), 0));
    const int wanted = std::max(m_popup->layout()->sizeHint().height(), m_popup->minimumSizeHint().height());
    // A box low on the screen had its popup run off the screen's foot, the spaces out of reach:
    // it opens over the box where there is more room there, as a combo box's list does.
    const QRect screenArea = screen() ? screen()->availableGeometry() : QRect(below, QSize(width(), wanted));
    const int roomBelow = screenArea.bottom() + 1 - below.y();
    const int roomAbove = top.y() - screenArea.top();
    // Wanting 300 with 80 below and 970 above, the popup opens over the box at full height, its
    // top at 970 - 300 = 670. With 200 below and 150 above it stays below, cut to 200.
    const bool over = wanted > roomBelow && roomAbove > roomBelow;
    // At least 1, since the room is zero or negative when the box reaches the screen's edge or
    // lies past it.
    const int height = std::max(1, std::min(wanted, over ? roomAbove : roomBelow));
    // Set anew on each placement, so a low limit from an earlier one does not hold back a popup
    // that needs to grow.
    m_popup->setMaximumHeight(height);
    m_popup->setGeometry(below.x(), over ? top.y() - height : below.y(), width(), height);
}

void SpaceOrTagSetComboBox::hidePopup()
{
    if (m_popup)
        m_popup->hide();
    QComboBox::hidePopup();
}

void SpaceOrTagSetComboBox::changeEvent(QEvent* event)
{
    // The icons come from the theme and are cached, so a style change has to fetch them again.
    if (event->type() == QEvent::StyleChange)
        loadIcons();
    QComboBox::changeEvent(event);
}
