/*
 * Lets the user pick rows in a tree of fixture pages and switch page types and their options on or
 * off for the selection. The tree turns its selection into page keys, the page hands those to the
 * property model, and the property widget shows that model's values and sends edits back through
 * setValue. Edits use an undo stack owned by the page, which is on the undo manager only between
 * entering and leaving. Leaving by Back or Forward stores the result in the coordinator, whose
 * templates and page model are the ones edited here.
 */
#include "helpers/touch_station/fixture_pages_page.h"

#include <algorithm>

#include <QtCore/QItemSelectionModel>
#include <QtGui/QUndoStack>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QTreeView>

#include "appengine/style/zelvo_style.h"
#include "helpers/touch_station/touch_item_delegates.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "widgets/line_widget.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/zelvo_segmented_control.h"

namespace fixture_pages_page_detail {

constexpr int SPACER = 12;

// Makes a label without text. The wording is set in retranslateUi, so that it can be replaced
// without rebuilding the widgets.
QLabel* label(QWidget* parent, const QFont& font, bool wrap)
{
    auto* result = new QLabel(parent);
    result->setFont(font);
    result->setWordWrap(wrap);
    return result;
}

// Every type other than SceneRecall gets the second pair of texts, and every option other than
// FirstOption the second text of its pair. A type with options of its own needs a branch here. The
// texts are looked up in the translation context of FixturePagePropertyWidget, although this is a
// free function.
QString optionText(Touch::PageTemplateType type, uint32_t option)
{
    if (type == Touch::SceneRecall)
        return option == Touch::FirstOption ? FixturePagePropertyWidget::tr("Show Intensity Master")
                                            : FixturePagePropertyWidget::tr("Show Off Scene");
    return option == Touch::FirstOption ? FixturePagePropertyWidget::tr("Include Child Spaces")
                                        : FixturePagePropertyWidget::tr("Always Show Master");
}

QString descriptionText(Touch::PageTemplateType type)
{
    switch (type) {
    case Touch::SceneRecall:
        return FixturePagePropertyWidget::tr(
            "Shows the state of the scenes in the space and allows them to be activated manually.");
    case Touch::IntensityMaster:
        return FixturePagePropertyWidget::tr("Allows the overall light level in a space to be mastered.");
    case Touch::IntensityOverride:
        return FixturePagePropertyWidget::tr("Override the intensity of intensity-only fixtures.");
    case Touch::ColourTemperatureOverride:
        return FixturePagePropertyWidget::tr("Override the CCT and intensity of tunable white fixtures.");
    case Touch::ColourOverride:
        return FixturePagePropertyWidget::tr("Override the colour and intensity of colour fixtures.");
    // A type without a text gets an empty description; its row still works.
    default:
        return QString();
    }
}

} // namespace fixture_pages_page_detail

namespace fpd = fixture_pages_page_detail;

// --- Tree -------------------------------------------------------------------------------------

SelectFixturePageWidget::SelectFixturePageWidget(SpaceMetaData* spaceMetaData, SpaceGroupCache* groups, QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent),
      m_view(new QTreeView(this)),
      m_delegate(new SpaceItemDelegate(spaceMetaData, groups, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    setFocusProxy(m_view);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setHeaderHidden(true);
    m_view->setMouseTracking(true);
    m_view->setItemDelegate(m_delegate);
    // Rows hidden by a collapse must not stay selected, or edits would go to pages the user can no
    // longer see.
    connect(m_view, &QTreeView::collapsed, this, &SelectFixturePageWidget::deselectBelow);
}

// Asks for enough width to show the widest row in full. Only rows reachable through expanded
// parents count, because indexBelow steps through the rows as the view lays them out.
QSize SelectFixturePageWidget::minimumSizeHint() const
{
    QSize size = TranslatableWidget<QWidget, Ui::NoForm>::minimumSizeHint();
    const QAbstractItemModel* model = m_view->model();
    if (!model)
        return size;
    QStyleOptionViewItem option;
    option.initFrom(m_view->viewport());
    option.font = m_view->font();
    option.widget = m_view;
    int widest = 0;
    // With an empty model the first index is invalid, the loop does not run and only the scroll
    // bar and frame count towards the width.
    for (QModelIndex index = model->index(0, 0); index.isValid(); index = m_view->indexBelow(index)) {
        // Depth counts the indentation steps left of the row: one for each ancestor, and one more
        // when top-level rows have expand arrows. In a decorated tree with an indentation of 20, a
        // child of a top-level row has depth 2, so a size hint of 150 needs 40 + 150 = 190.
        int depth = m_view->rootIsDecorated() ? 1 : 0;
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            ++depth;
        widest = std::max(widest, depth * m_view->indentation() + m_delegate->sizeHint(option, index).width());
    }
    // Room for the vertical scroll bar is reserved whether or not it is showing, so its appearance
    // does not cut off the widest row.
    const int scrollBar = m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    size.setWidth(std::max(size.width(), widest + scrollBar + 2 * m_view->frameWidth()));
    return size;
}

void SelectFixturePageWidget::setModel(QAbstractItemModel* model)
{
    // Setting the same model again would connect the signals below a second time and expand what
    // the user has collapsed.
    if (m_view->model() == model)
        return;
    m_view->setModel(model);
    m_view->expandAll();
    // Names and second lines that change may change the width the list needs.
    if (model) {
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model, signal, this, [this] { updateGeometry(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
        connect(model, &QAbstractItemModel::dataChanged, this, [this] { updateGeometry(); });
    }
    // The view makes a new selection model whenever its model is set, so this connection has to
    // come after setModel and be made again for each model.
    if (QItemSelectionModel* selection = m_view->selectionModel()) {
        // The signal carries only what changed. The whole selection is read again, so that
        // listeners get the complete set of keys, which is empty when nothing is selected.
        connect(selection, &QItemSelectionModel::selectionChanged, this, [this, selection] {
            Touch::FixturePageKeys keys;
            for (const QModelIndex& index : selection->selectedIndexes())
                keys.push_back(index.data(FixturePageModel::KeyRole).value<Touch::FixturePageKey>());
            emit selectionChanged(keys);
        });
    }
}

// Deselects all descendants of the collapsed row, at any depth, but leaves the row itself as it
// was.
void SelectFixturePageWidget::deselectBelow(const QModelIndex& index)
{
    QItemSelectionModel* selection = m_view->selectionModel();
    const QAbstractItemModel* model = m_view->model();
    if (!selection || !model)
        return;
    QItemSelection hidden;
    // Walks the subtree with a list of rows still to visit. If A holds B and C, and B holds D, the
    // list starts with A, and B, C and D end up in hidden.
    std::vector<QModelIndex> pending{index};
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex child = model->index(row, 0, parent);
            hidden.select(child, child);
            pending.push_back(child);
        }
    }
    // One call for the whole subtree, so the selection changes in one step and not row by row.
    // Rows outside hidden keep their state.
    selection->select(hidden, QItemSelectionModel::Deselect);
}

// --- Property widget --------------------------------------------------------------------------

FixturePagePropertyWidget::FixturePagePropertyWidget(FixturePagePropertyModel* model, QWidget* parent)
    : TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>(parent)
{
    auto* scroll = new SemiScrollArea(Qt::Vertical, this);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);

    m_spaceHeading = fpd::label(content, ZelvoStyle::subtitleFont(), false);
    m_spaceDescription = fpd::label(content, ZelvoStyle::smallFont(), true);
    m_overrideHeading = fpd::label(content, ZelvoStyle::subtitleFont(), false);
    m_overrideDescription = fpd::label(content, ZelvoStyle::smallFont(), true);

    QWidget* lastFocus = nullptr;
    // Builds the controls for one page type, files them in m_rows and appends them to the layout,
    // so the order of the calls is the order on screen.
    const auto addRow = [&](Touch::PageTemplateType type) {
        Row row;
        row.title = fpd::label(content, ZelvoStyle::subtitleFont(), false);
        // The page's name is never cut short by its switch.
        row.title->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        row.description = fpd::label(content, ZelvoStyle::smallFont(), true);
        row.switchControl = new ZelvoSegmentedControl(content);
        // The segment data, 0 for off and 1 for on, is what the change handler and updateEditor go
        // by. The texts come in retranslateUi.
        row.switchControl->addSegment(QString(), 0);
        row.switchControl->addSegment(QString(), 1);
        row.options = new QWidget(content);
        auto* optionLayout = new QVBoxLayout(row.options);
        optionLayout->setContentsMargins(0, 0, 0, 0);
        for (const int32_t option : pageTemplateOptions(type)) {
            auto* box = new QCheckBox(row.options);
            optionLayout->addWidget(box);
            // The key must be the option number that decodePropertyId returns, because
            // updateEditor and updateEditorState find the box by it.
            row.optionBoxes[uint32_t(option)] = box;
            const int id = FixturePagePropertyModel::propertyId(type, uint32_t(option));
            // clicked is emitted for user actions and not for setChecked, so showing a value from
            // the model does not write it back.
            connect(box, &QCheckBox::clicked, this,
                    [this, box, id] { setValue(id, box->checkState() == Qt::Checked); });
        }
        const int enabledId = FixturePagePropertyModel::propertyId(type);
        // The row is captured by value because the local one is gone once addRow returns. The copy
        // holds the same widget pointers as the entry in m_rows.
        connect(row.switchControl, &SegmentedControl::currentIndexChanged, this, [this, row, enabledId](int index) {
            setValue(enabledId, row.switchControl->segmentData(index).toInt() == 1);
        });
        auto* titleRow = new QHBoxLayout();
        titleRow->addWidget(row.title);
        titleRow->addWidget(row.switchControl);
        titleRow->addStretch(1);
        layout->addLayout(titleRow);
        layout->addWidget(row.description);
        layout->addWidget(row.options);
        // Chains the tab order through the rows: a switch, its option boxes, then the next row's
        // switch. The first row has no predecessor to link to.
        if (lastFocus)
            setTabOrder(lastFocus, row.switchControl);
        lastFocus = row.switchControl;
        for (const auto& [option, box] : row.optionBoxes) {
            setTabOrder(lastFocus, box);
            lastFocus = box;
        }
        m_rows[type] = row;
    };

    layout->addWidget(m_spaceHeading);
    layout->addWidget(m_spaceDescription);
    layout->addSpacing(fpd::SPACER);
    addRow(Touch::SceneRecall);
    layout->addSpacing(fpd::SPACER);
    addRow(Touch::IntensityMaster);
    layout->addSpacing(fpd::SPACER);
    layout->addWidget(new LineWidget(Qt::Horizontal, content));
    layout->addSpacing(fpd::SPACER);
    layout->addWidget(m_overrideHeading);
    layout->addWidget(m_overrideDescription);
    layout->addSpacing(fpd::SPACER);
    for (const Touch::PageTemplateType type :
         {Touch::IntensityOverride, Touch::ColourTemperatureOverride, Touch::ColourOverride}) {
        addRow(type);
        layout->addSpacing(fpd::SPACER);
    }
    layout->addStretch(1);
    scroll->setWidget(content);
    // Comes last, when m_rows is complete: updateEditor and updateEditorState ignore a type that
    // has no row yet.
    setPropertyModel(model);
}

// Option 0 in the decoded id means the page's own switch; any other number is one of its check
// boxes. Ids without a matching row or box are ignored.
void FixturePagePropertyWidget::updateEditor(int propertyId, const QVariant& value)
{
    const auto [type, option] = FixturePagePropertyModel::decodePropertyId(propertyId);
    const auto found = m_rows.find(type);
    if (found == m_rows.end())
        return;
    Row& row = found->second;
    if (option != 0) {
        if (const auto box = row.optionBoxes.find(option); box != row.optionBoxes.end())
            updateCheckBox(box->second, value);
        return;
    }
    // A valid value becomes the matching segment data, so true selects segment 1 and false segment
    // 0. An invalid value is passed on as an empty QVariant, and the line below then disables the
    // options as it does for off.
    updateSegmentedControl(row.switchControl, value.isValid() ? QVariant(int(value.toBool())) : QVariant());
    row.options->setEnabled(value.isValid() && value.toBool());
    sayWhyOff(row);
}

void FixturePagePropertyWidget::sayWhyOff(Row& row)
{
    // Off by the model's flags only while a group is chosen: groups have no scenes and no
    // master of their own, and none of the options apply to them.
    row.switchControl->setToolTip(row.switchControl->isEnabled()
                                      ? QString()
                                      : tr("Groups have no scenes and no master of their own: the page is for spaces."));
    for (const auto& [option, box] : row.optionBoxes) {
        // Qt sets WA_ForceDisabled only on a widget that was disabled itself, not on one that is
        // disabled through its parent. This tells a box turned off by the model's flags from one
        // that is grey because row.options is off. The flags are tested first, since switching the
        // page on would not help there.
        QString why;
        if (box->testAttribute(Qt::WA_ForceDisabled))
            why = tr("The options are for spaces: a group's pages have none.");
        else if (!row.options->isEnabled())
            why = tr("Switch the page on to choose its options.");
        box->setToolTip(why);
    }
}

void FixturePagePropertyWidget::updateEditorState(int propertyId, AbstractPropertyModel::Flags flags)
{
    const auto [type, option] = FixturePagePropertyModel::decodePropertyId(propertyId);
    const auto found = m_rows.find(type);
    if (found == m_rows.end())
        return;
    Row& row = found->second;
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    if (option != 0) {
        if (const auto box = row.optionBoxes.find(option); box != row.optionBoxes.end())
            box->second->setEnabled(enabled);
    } else {
        row.title->setEnabled(enabled);
        row.description->setEnabled(enabled);
        row.switchControl->setEnabled(enabled);
    }
    // The tooltips depend on both the flags and the value, so both update methods refresh them,
    // whichever runs last.
    sayWhyOff(row);
}

void FixturePagePropertyWidget::retranslateUi()
{
    m_spaceHeading->setText(tr("Space Controls"));
    m_spaceDescription->setText(tr("These controls affect the output of fixtures related to their parent space."));
    m_overrideHeading->setText(tr("Override Controls"));
    m_overrideDescription->setText(tr("These controls override the output of the selected types of fixtures."));
    for (auto& [type, row] : m_rows) {
        row.title->setText(Touch::pageTemplateTypeName(type));
        row.description->setText(fpd::descriptionText(type));
        row.switchControl->setSegmentText(0, tr("Off"));
        row.switchControl->setSegmentText(1, tr("On"));
        for (const auto& [option, box] : row.optionBoxes)
            box->setText(fpd::optionText(type, option));
    }
}

// --- Page -------------------------------------------------------------------------------------

ConfigureFixturePagesPage::ConfigureFixturePagesPage(HelperWidget* helper, PageModelCoordinator* coordinator,
                                                     SpaceMetaData* spaceMetaData, SpaceGroupCache* groups,
                                                     UndoManager* undoManager)
    : HelperPage(helper),
      m_coordinator(coordinator),
      m_undoStack(std::make_unique<QUndoStack>()),
      m_undoManager(undoManager)
{
    m_propertyModel = new FixturePagePropertyModel(coordinator->activeTemplates(), m_undoStack.get(), this);
    m_header = new ZelvoHeaderLabel(this);
    m_tree = new SelectFixturePageWidget(spaceMetaData, groups, this);
    m_tree->setModel(coordinator->fixturePageModel());
    m_properties = new FixturePagePropertyWidget(m_propertyModel, this);
    // The hidden properties keep their space, so the tree does not change width when a selection
    // shows or hides them.
    retainSizeWhenHidden(m_properties);
    m_properties->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    auto* row = new QHBoxLayout();
    row->addWidget(m_tree, 2);
    row->addWidget(m_properties, 3);
    layout->addLayout(row, 1);

    // The model gets the new selection before the properties are shown, so they do not appear with
    // the values of the previous one. An empty selection hides them.
    connect(m_tree, &SelectFixturePageWidget::selectionChanged, this, [this](const Touch::FixturePageKeys& keys) {
        m_propertyModel->setSelection(keys);
        m_properties->setVisible(!keys.empty());
    });
}

ConfigureFixturePagesPage::~ConfigureFixturePagesPage()
{
    // The undo manager holds a plain pointer to the stack, which is destroyed with this page, so
    // it has to be taken off first.
    releaseUndoStack();
}

// May be called repeatedly: the flag makes sure that each push is matched by one pop. popStack
// takes no argument, so popping without a push of our own could remove another stack.
void ConfigureFixturePagesPage::releaseUndoStack()
{
    if (m_stackPushed && m_undoManager)
        m_undoManager->popStack();
    m_stackPushed = false;
}

void ConfigureFixturePagesPage::pageEntered()
{
    if (m_undoManager && !m_stackPushed) {
        m_undoManager->pushStack(m_undoStack.get());
        m_stackPushed = true;
    }
}

bool ConfigureFixturePagesPage::pageLeft(HelperLeaveReason reason)
{
    releaseUndoStack();
    // Undo steps do not outlive a visit: on returning to the page, the user starts with an empty
    // history.
    m_undoStack->clear();
    // Other reasons for leaving do not store the page set.
    if (reason == HelperLeaveReason::Back || reason == HelperLeaveReason::Forward)
        m_coordinator->storePageSet();
    return true;
}

void ConfigureFixturePagesPage::retranslateUi()
{
    setFinishButtonText(tr("Commit"));
    m_header->setTitle(tr("Configure pages"));
    m_header->setSubtitle(tr("The enabled pages will be displayed on this device."));
}
