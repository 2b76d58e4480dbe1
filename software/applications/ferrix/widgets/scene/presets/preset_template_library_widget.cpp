/*
 * Filters the preset library in two layers: the combo box filters the library model, and each
 * template page of the popup filters the box's remaining rows again by kind. Indexes passed
 * between box and popup belong to the box's model, so the popup maps them on the way in and on the
 * way out. A choice in a list closes the popup, sets the box's row and so reaches presetActivated.
 * Rows coming and going in these models also drive the popup's page switch, hidden count and style
 * list.
 */
#include "widgets/scene/presets/preset_template_library_widget.h"

#include <algorithm>

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QStyleOptionFrame>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/style/zelvo_style.h"
#include "appengine/zelvo_preset_library.h"
#include "preset_library/preset_tag_model.h"
#include "widgets/action_texts.h"
#include "widgets/style/checked_item_delegate.h"
#include "widgets/style/space_child_item_delegate.h"
#include "widgets/style/zelvo_item_delegate.h"
#include "widgets/zelvo_segmented_control.h"

using PresetTemplates::LibraryModel;
using PresetTemplates::NO_TEMPLATE_ID;
using PresetTemplates::PresetTemplateId;

// --- Combo box -------------------------------------------------------------------------------

PresetTemplateLibraryWidget::PresetTemplateLibraryWidget(ZelvoPresetLibrary& library,
                                                         const SpaceMetaDataSource& spaces, QWidget* parent)
    : QComboBox(parent), m_library(library)
{
    m_model = new ZelvoPresetLibraryModel(library, spaces, this);
    m_filterModel = new ZelvoPresetLibrarySortFilterModel(library, this);
    m_filterModel->setSourceModel(m_model);
    setModel(m_filterModel);
    // Made after setModel, because the popup's constructor takes this box's model as the source of
    // its own models.
    m_popup = new Popup(library, this);
    // Row changes made by code arrive here too, not just the user's choices. Losing the current
    // row announces nothing.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        const PresetTemplateId id = currentPresetTemplateId();
        if (id != NO_TEMPLATE_ID)
            emit presetActivated(id);
    });
    // The index is already one of this box's model, so its row can be used directly.
    connect(m_popup, &Popup::itemSelected, this, [this](const QModelIndex& index) {
        m_popup->hide();
        setCurrentIndex(index.row());
    });
}

PresetTemplateLibraryWidget::~PresetTemplateLibraryWidget() = default;

QSize PresetTemplateLibraryWidget::sizeHint() const
{
    return m_shown ? QComboBox::sizeHint() : sizeBeforeShown();
}

QSize PresetTemplateLibraryWidget::minimumSizeHint() const
{
    return m_shown ? QComboBox::minimumSizeHint() : sizeBeforeShown();
}

// Each row is charged the icon width whether or not it has a picture, so only its text is read.
// With 16 by 16 icons, a 100 pixel text and a 12 pixel font, the contents are 100 + 16 + 4 = 120
// wide and max(max(12, 14) + 2, 16 + 2) = 18 high; the style then adds its frame and arrow.
QSize PresetTemplateLibraryWidget::sizeBeforeShown() const
{
    const QFontMetrics& metrics = fontMetrics();
    const QSize icons = iconSize();
    int width = 7 * metrics.horizontalAdvance(QLatin1Char('x'));
    for (int row = 0; row < count(); ++row)
        width = std::max(width, metrics.boundingRect(itemText(row)).width() + icons.width() + 4);
    const int height = std::max(std::max(metrics.height(), 14) + 2, icons.height() + 2);
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = isEditable();
    option.frame = hasFrame();
    option.iconSize = icons;
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(width, height), this);
}

void PresetTemplateLibraryWidget::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    if (!m_shown) {
        // Set before updateGeometry, which makes a layout ask for the hints again; they would
        // otherwise still be the estimate.
        m_shown = true;
        // From now on the box's own hint, pictures and all.
        updateGeometry();
    }
}

PresetTemplateId PresetTemplateLibraryWidget::currentPresetTemplateId() const
{
    if (currentIndex() < 0)
        return NO_TEMPLATE_ID;
    return PresetTemplateId(currentData(LibraryModel::PresetTemplateIdRole).toUInt());
}

// Goes from id to library row to filtered row. A template that is filtered out maps to an invalid
// index, whose row is -1.
int PresetTemplateLibraryWidget::rowOf(PresetTemplateId id) const
{
    return m_filterModel->mapFromSource(m_model->indexOfPresetTemplate(id)).row();
}

void PresetTemplateLibraryWidget::showPresetTemplate(PresetTemplateId id)
{
    setCurrentIndex(rowOf(id));
}

void PresetTemplateLibraryWidget::selectPresetTemplate(PresetTemplateId id)
{
    // The default template can be filtered out as well; the row is then still -1 and the box ends
    // without a current row.
    int row = rowOf(id);
    if (row < 0)
        row = rowOf(m_library.numberOf(m_library.defaultPresetTemplate()));
    setCurrentIndex(row);
}

// The id is remembered because QComboBox may settle on a neighbouring row when its current one is
// filtered out. If the remembered template is no longer listed, the box is left without a current
// row instead of on that neighbour.
template <class Change>
void PresetTemplateLibraryWidget::refilter(Change change)
{
    const PresetTemplateId remembered = currentPresetTemplateId();
    {
        // Blocks the box's signals only; the models still tell the popup's lists which rows came
        // and went.
        const QSignalBlocker blocker(this);
        change();
    }
    showPresetTemplate(remembered);
}

void PresetTemplateLibraryWidget::setSpace(int32_t spaceId)
{
    // The popup's scene model is a separate filter with a space of its own, so both have to be
    // told.
    refilter([&] {
        m_filterModel->setSpace(spaceId);
        m_popup->sceneModel()->setSpace(spaceId);
    });
}

void PresetTemplateLibraryWidget::setSpaceRestriction(const PresetSpaceRestriction& restriction)
{
    refilter([&] {
        m_filterModel->setSpaceRestriction(restriction);
        m_popup->sceneModel()->setSpaceRestriction(restriction);
    });
}

void PresetTemplateLibraryWidget::setScenePresetsEnabled(bool enabled)
{
    refilter([&] {
        using Bits = ZelvoPresetLibrarySortFilterModel;
        // Dropping the scene kind here also empties the popup's scene page, whose model takes its
        // rows from this one.
        m_filterModel->setKinds(enabled ? Bits::EffectTemplates | Bits::StaticSceneTemplates | Bits::MediaTemplates
                                        : Bits::EffectTemplates | Bits::MediaTemplates);
        m_popup->setScenePresetsEnabled(enabled);
    });
}

// Replaces QComboBox's own list entirely. The order matters: the page is chosen first, then the
// height limit and the width are set, and only then is the height fitted, just before showing.
void PresetTemplateLibraryWidget::showPopup()
{
    m_popup->setCurrentIndex(model()->index(currentIndex(), 0));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect box = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, this);
    const QPoint position = mapToGlobal(box.bottomLeft());
    m_popup->move(position);
    // Leaves at most the room between the box and the bottom of the screen: with the bottom at
    // 1079 and the popup at 900, 179 pixels. A box below the bottom gives 0, not a negative
    // height.
    const QScreen* where = screen();
    if (where)
        m_popup->setMaximumHeight(std::max(where->availableGeometry().bottom() - position.y(), 0));
    m_popup->setFixedWidth(width());
    if (m_popup->layout())
        m_popup->layout()->activate();
    m_popup->fitHeight();
    m_popup->show();
    m_popup->setFocus();
}

// The popup closes itself through here as well, so that QComboBox does its own part of the closing
// each time.
void PresetTemplateLibraryWidget::hidePopup()
{
    m_popup->hide();
    QComboBox::hidePopup();
}

// --- Popup -----------------------------------------------------------------------------------

namespace {

void configureList(ShrinkWrappedListView* view, QObject* filter)
{
    view->setFlexibleOrientations(2);
    view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    view->setFrameShape(QFrame::NoFrame);
    // ListView::scrollTo adds pixel distances to the scroll bar's value, which is right only while
    // the bar counts pixels.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setMouseTracking(true);
    if (filter) {
        // Keys arrive at the view but mouse events at its viewport, so the filter has to sit on
        // both.
        view->installEventFilter(filter);
        view->viewport()->installEventFilter(filter);
    }
}

} // namespace

PresetTemplateLibraryWidget::Popup::Popup(const ZelvoPresetLibrary& library, PresetTemplateLibraryWidget* comboBox)
    : TranslatableWidget<QWidget>(comboBox), m_library(library), m_comboBox(comboBox)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    // 1. The effect styles follow the combo box's rows.
    m_tagModel = new PresetTemplates::TagModel(this);
    // The box's filtered model, not the library's: whatever the box leaves out is missing from the
    // pages too.
    QAbstractItemModel* source = comboBox->model();
    connect(source, &QAbstractItemModel::rowsInserted, this, &Popup::refillTags);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &Popup::refillTags);

    // 2. One model per page of templates.
    auto makeModel = [&](int kinds) {
        // The kinds are set before the source, so that the first rows are already filtered.
        auto* model = new ZelvoPresetLibrarySortFilterModel(library, this);
        model->setKinds(kinds);
        model->setSourceModel(source);
        return model;
    };
    m_effectModel = makeModel(ZelvoPresetLibrarySortFilterModel::EffectTemplates);
    // Only the effect page is narrowed by the checked styles.
    m_effectModel->setTagModel(m_tagModel);
    connect(m_effectModel, &QAbstractItemModel::rowsInserted, this, &Popup::updateHiddenCount);
    connect(m_effectModel, &QAbstractItemModel::rowsRemoved, this, &Popup::updateHiddenCount);
    m_sceneModel = makeModel(ZelvoPresetLibrarySortFilterModel::StaticSceneTemplates);
    m_mediaModel = makeModel(ZelvoPresetLibrarySortFilterModel::MediaTemplates);
    // Whether these models have rows decides if their pages are offered. They already have their
    // source here, so filling them did not call updateSegments before m_segments exists.
    for (auto* model : {m_sceneModel, m_mediaModel}) {
        connect(model, &QAbstractItemModel::modelReset, this, &Popup::updateSegments);
        connect(model, &QAbstractItemModel::rowsInserted, this, &Popup::updateSegments);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &Popup::updateSegments);
    }

    // 3. The actions.
    m_back = new QAction(this);
    connect(m_back, &QAction::triggered, this, [this] { setPage(EffectPage); });
    m_filter = new QAction(this);
    connect(m_filter, &QAction::triggered, this, [this] { setPage(StylePage); });
    m_reset = new QAction(this);
    connect(m_reset, &QAction::triggered, m_tagModel, &PresetTemplates::TagModel::clearChecks);

    // 4. The page switch and the tool bar.
    m_segments = new ZelvoSegmentedControl();
    m_segments->addSegment(QString(), EffectPage);
    // A segment carries its page as data because its position varies: without scenes, media is
    // page 2 but sits at position 1.
    connect(m_segments, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        const int page = m_segments->segmentData(index).toInt();
        if (page != m_page)
            setPage(page);
    });
    m_toolBar = new QToolBar(this);
    // A widget in a tool bar is shown and hidden through its action, so the action is kept for
    // updateSegments.
    m_segmentsAction = m_toolBar->addWidget(m_segments);
    m_toolBar->addAction(m_back);
    m_toolBar->addAction(m_filter);
    m_toolBar->addAction(m_reset);

    // 5. The template lists.
    for (int page = EffectPage; page <= MediaPage; ++page) {
        auto* view = new ListView(this);
        configureList(view, this);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        if (page == ScenePage) {
            auto* delegate = new SpaceChildItemDelegate(view);
            delegate->depthRole = ZelvoPresetLibraryModel::SpaceDepthRole;
            delegate->colourBarsRole = ZelvoPresetLibraryModel::SpaceEnclosingColoursRole;
            delegate->stripeColourRole = ZelvoPresetLibraryModel::SpaceColourRole;
            view->setItemDelegate(delegate);
        } else {
            auto* delegate = new ZelvoItemDelegate(view);
            delegate->card.kind = CardStyle::Row;
            view->setItemDelegate(delegate);
        }
        m_lists[page] = view;
    }
    m_lists[EffectPage]->setModel(m_effectModel);
    m_lists[ScenePage]->setModel(m_sceneModel);
    m_lists[MediaPage]->setModel(m_mediaModel);

    // 6. The styles.
    m_styleList = new ShrinkWrappedListView(this);
    // No event filter: a release or Enter here must reach the list to work on its check boxes, not
    // choose a preset.
    configureList(m_styleList, nullptr);
    m_styleList->setSelectionMode(QAbstractItemView::NoSelection);
    m_styleDelegate = new CheckedItemDelegate(m_styleList);
    m_styleList->setItemDelegate(m_styleDelegate);
    m_styleList->setModel(m_tagModel);

    // 7. The pages and the status line.
    m_stack = new ShrinkWrappedStackedWidget(this);
    // The order must match the Page values, as applyPage uses the page number as the stack's
    // index; the style list comes last, at 3.
    for (QWidget* view : {static_cast<QWidget*>(m_lists[0]), static_cast<QWidget*>(m_lists[1]),
                          static_cast<QWidget*>(m_lists[2]), static_cast<QWidget*>(m_styleList)})
        m_stack->addWidget(view);
    m_status = new QLabel(this);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setContentsMargins(2, 2, 2, 2);
    m_status->setFont(ZelvoStyle::subtitleFont());

    // 8. The layout.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_toolBar, 0);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_status, 0);
    setFocusProxy(m_lists[EffectPage]);

    // These come last because they use the actions, segments, stack, status label and style
    // delegate made above.
    loadIcons();
    updateSegments();
    applyPage();
}

PresetTemplateLibraryWidget::Popup::ListView* PresetTemplateLibraryWidget::Popup::list(int page) const
{
    // The style page has no template list and gives null, which activateCurrentItem takes as
    // nothing to choose.
    return page >= EffectPage && page <= MediaPage ? m_lists[page] : nullptr;
}

// The index is kept as a persistent one, so it follows its row when the box's model changes while
// the popup is open. Kinds other than scene and media go to the effect page.
void PresetTemplateLibraryWidget::Popup::setCurrentIndex(const QModelIndex& index)
{
    m_current = index;
    selectCurrent();
    const int kind = index.data(LibraryModel::KindRole).toInt();
    const int page = kind == LibraryModel::STATIC_SCENE_KIND ? ScenePage
                     : kind == LibraryModel::MEDIA_KIND      ? MediaPage
                                                             : EffectPage;
    if (page != m_page)
        setPage(page);
}

void PresetTemplateLibraryWidget::Popup::setScenePresetsEnabled(bool enabled)
{
    m_scenesEnabled = enabled;
    updateSegments();
    // Returns to the effect page from any other one, the media and style pages included.
    if (!enabled && m_page != EffectPage)
        setPage(EffectPage);
}

void PresetTemplateLibraryWidget::Popup::setPage(int page)
{
    m_page = page;
    applyPage();
}

void PresetTemplateLibraryWidget::Popup::applyPage()
{
    // The style page has no segment, so the switch keeps its last position there. The blocker
    // keeps this update from coming back as a page change.
    const int segment = m_segments->findData(m_page);
    if (segment >= 0) {
        const QSignalBlocker blocker(m_segments);
        m_segments->setCurrentIndex(segment);
    }
    m_stack->setCurrentIndex(m_page);
    applyVisibility();
}

// The style page shows Back and the number of results; the effect page shows Filter, and also
// Reset and the hidden count once something is hidden. The scene and media pages show none of
// these.
void PresetTemplateLibraryWidget::Popup::applyVisibility()
{
    const bool hiding = m_hiddenCount > 0;
    m_back->setVisible(m_page == StylePage);
    m_filter->setVisible(m_page == EffectPage);
    m_reset->setVisible(m_page == EffectPage && hiding);
    m_status->setVisible(m_page == StylePage || (m_page == EffectPage && hiding));
    if (m_page == EffectPage)
        m_status->setText(tr("%n preset(s) hidden", nullptr, m_hiddenCount));
    else if (m_page == StylePage)
        m_status->setText(tr("%n result(s)", nullptr, m_effectModel->rowCount()));
    else
        m_status->clear();
}

void PresetTemplateLibraryWidget::Popup::updateHiddenCount()
{
    // A preset that the styles had hidden may be listed again, so its selection is restored. While
    // the popup is closed m_current is invalid and this is skipped.
    if (m_current.isValid())
        selectCurrent();
    // With 60 built-in presets and 45 listed, 15 are hidden. The cast keeps the subtraction
    // signed, so a result below zero counts as nothing hidden.
    m_hiddenCount = int(m_library.builtInCount()) - m_effectModel->rowCount();
    applyVisibility();
}

// Adds or removes only the segments whose state differs from what is wanted, keeping the order
// presets, scenes, media.
void PresetTemplateLibraryWidget::Popup::updateSegments()
{
    const bool wantScenes = m_scenesEnabled && m_sceneModel->rowCount() > 0;
    const int scenes = m_segments->findData(ScenePage);
    if (wantScenes && scenes < 0)
        m_segments->insertTextSegment(1, QString(), ScenePage);
    else if (!wantScenes && scenes >= 0)
        m_segments->removeSegment(scenes);

    const bool wantMedia = m_mediaModel->rowCount() > 0;
    // Looked up after the scene segment is settled, since that shifts positions. Media goes to
    // position 2 behind scenes, or to 1 when presets stand alone; a scene segment inserted later
    // at 1 pushes it back to 2.
    const int media = m_segments->findData(MediaPage);
    if (wantMedia && media < 0)
        m_segments->insertTextSegment(std::min(2, m_segments->count()), QString(), MediaPage);
    else if (!wantMedia && media >= 0)
        m_segments->removeSegment(media);

    // New segments are inserted without text and get it here, which also lets retranslateUi renew
    // the texts through this method.
    const std::pair<int, QString> texts[] = {
        {EffectPage, tr("Presets")}, {ScenePage, tr("Scenes")}, {MediaPage, tr("Media")}};
    for (const auto& [page, text] : texts) {
        const int segment = m_segments->findData(page);
        if (segment >= 0)
            m_segments->setSegmentText(segment, text);
    }
    // With presets alone there is nothing to switch between.
    m_segmentsAction->setVisible(m_segments->count() > 1);
}

// Keeps at most one list with a selection: the other lists are cleared, and the page of the
// current template's kind selects it if its filter lets it through.
void PresetTemplateLibraryWidget::Popup::selectCurrent()
{
    const int kind = m_current.data(LibraryModel::KindRole).toInt();
    const int page = kind == LibraryModel::STATIC_SCENE_KIND ? ScenePage
                     : kind == LibraryModel::MEDIA_KIND      ? MediaPage
                                                             : EffectPage;
    for (int other = EffectPage; other <= MediaPage; ++other)
        if (other != page)
            m_lists[other]->clearSelection();
    ListView* view = m_lists[page];
    auto* model = static_cast<ZelvoPresetLibrarySortFilterModel*>(view->model());
    const QModelIndex listed = model->mapFromSource(m_current);
    if (listed.isValid()) {
        // Sets the view's current index along with the selection; activateCurrentItem reads the
        // former.
        view->selectionModel()->setCurrentIndex(listed, QItemSelectionModel::ClearAndSelect);
        view->scrollTo(listed, QAbstractItemView::EnsureVisible);
    } else {
        // m_current is kept, so the template can be selected again once its row is back.
        view->clearSelection();
    }
}

void PresetTemplateLibraryWidget::Popup::refillTags()
{
    m_tagModel->setTags(m_library.allCategories());
}

void PresetTemplateLibraryWidget::Popup::activateCurrentItem()
{
    ListView* view = list(m_page);
    if (!view)
        return;
    const QModelIndex index = view->currentIndex();
    const Qt::ItemFlags flags = index.flags();
    if (!index.isValid() || !(flags & Qt::ItemIsEnabled) || !(flags & Qt::ItemIsSelectable))
        return;
    // Mapped before closing, because hiding the popup resets its page and its current template.
    // Listeners to itemSelected then find it already closed.
    const QModelIndex chosen = static_cast<ZelvoPresetLibrarySortFilterModel*>(view->model())->mapToSource(index);
    m_comboBox->hidePopup();
    emit itemSelected(chosen);
}

void PresetTemplateLibraryWidget::Popup::loadIcons()
{
    m_back->setIcon(ZelvoAppTheme::icon(QStringLiteral("finish")));
    m_filter->setIcon(ZelvoAppTheme::icon(QStringLiteral("filter")));
    m_reset->setIcon(ZelvoAppTheme::icon(QStringLiteral("reset")));
    m_styleDelegate->loadIcons();
}

void PresetTemplateLibraryWidget::Popup::retranslateUi()
{
    setActionTextAndToolTip(m_back, tr("Back"), tr("Return to preset selection"));
    setActionTextAndToolTip(m_filter, tr("Filter..."), tr("Filter presets by effect style"));
    setActionTextAndToolTip(m_reset, tr("Reset"), tr("Clear all filters"));
    // The segment texts, category names and status text are set outside this method's own lines,
    // so each is renewed through its usual path.
    updateSegments();
    refillTags();
    applyVisibility();
}

// Keeps the width and takes the layout's height up to the maximum set by showPopup: a hint of 400
// with a maximum of 179 gives 179.
void PresetTemplateLibraryWidget::Popup::fitHeight()
{
    if (layout())
        resize(width(), std::min(maximumHeight(), layout()->sizeHint().height()));
}

bool PresetTemplateLibraryWidget::Popup::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // As a Qt::Popup window this also receives presses outside itself. Without
        // WA_NoMouseReplay Qt may send the press on to the widget below, and a click on the combo
        // box would open the popup again.
        if (!rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            setAttribute(Qt::WA_NoMouseReplay);
            m_comboBox->hidePopup();
            return true;
        }
        break;
    case QEvent::LayoutRequest:
        // While hidden there is no need to fit, as showPopup does it right before showing.
        if (isVisible())
            fitHeight();
        break;
    case QEvent::StyleChange:
        loadIcons();
        break;
    default:
        break;
    }
    return TranslatableWidget<QWidget>::event(event);
}

// Acts on the list's current item, not on the event's position. The event is consumed even when
// nothing could be chosen, as with a disabled item.
bool PresetTemplateLibraryWidget::Popup::eventFilter(QObject* watched, QEvent* event)
{
    const bool release = event->type() == QEvent::MouseButtonRelease;
    bool enter = false;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    if (release || enter) {
        activateCurrentItem();
        return true;
    }
    return TranslatableWidget<QWidget>::eventFilter(watched, event);
}

// Forgets the template and returns to the effect page for the next opening. The checked styles are
// not touched, so the effect list stays narrowed.
void PresetTemplateLibraryWidget::Popup::hideEvent(QHideEvent* event)
{
    m_current = QPersistentModelIndex();
    for (ListView* view : m_lists)
        view->clearSelection();
    setPage(EffectPage);
    TranslatableWidget<QWidget>::hideEvent(event);
}

void PresetTemplateLibraryWidget::Popup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.frameShape = QFrame::Box;
    // Changes the option's copy of the palette only; the popup and its children keep their
    // colours.
    option.palette.setBrush(QPalette::All, QPalette::AlternateBase, option.palette.brush(QPalette::Highlight));
    style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, this);
}

void PresetTemplateLibraryWidget::Popup::ListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (hint != EnsureVisible) {
        QListView::scrollTo(index, hint);
        return;
    }
    if (index.parent() != rootIndex() || index.column() != modelColumn())
        return;
    // In viewport coordinates, so a top above 0 or a bottom past the port's height means scrolling
    // is needed.
    QRect area = visualRect(index);
    if (!area.isValid())
        return;
    // The 30 pixels above and below keep part of the neighbouring items in view.
    area.adjust(0, -30, 0, 30);
    const QRect port = viewport()->rect();
    if (port.contains(area)) {
        viewport()->update(area);
        return;
    }
    area.adjust(-spacing(), -spacing(), spacing(), spacing());
    QScrollBar* bar = verticalScrollBar();
    // Upwards, the negative top is the distance; the bar stops at its minimum, so the first item's
    // margin does no harm. Downwards, with a port 300 high and an area from 250 to 349, min(250,
    // 349 + 1 - 300) scrolls by 50. Taking the smaller value keeps the top of an area taller than
    // the port in view.
    if (area.top() < port.top())
        bar->setValue(bar->value() + area.top());
    else
        bar->setValue(bar->value() + std::min(area.top(), area.bottom() + 1 - port.height()));
}
