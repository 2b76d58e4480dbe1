/*
 * Lays out the space chooser and scene list beside the tag view and connects them through the
 * engine's cache. Selecting rows in the list writes scene ids to the cache, which the tag view and
 * the hint work from. The chosen space travels to the scene model and comes back as spaceChanged,
 * so the combo box also follows changes made elsewhere. The application's own scene selection is
 * taken over once, at the end of construction.
 */
#include "helpers/scene_tagging/scene_tagging_widget.h"

#include <type_traits>

#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>

#include "appengine/zelvo_selection_manager.h"
#include "helpers/scene_tagging/scene_tagging_helper_engine.h"
#include "helpers/scene_tagging/scene_tagging_model.h"
#include "models/space_model.h"
#include "models/zelvo_application_models.h"
#include "tagging/display_data_cache.h"
#include "tagging/tag_set_model.h"
#include "widgets/style/tagging_delegate.h"
#include "tagging/tagging_proxy_model.h"
#include "widgets/tagging_edit_view.h"

namespace scene_tagging_widget_detail {

constexpr int OBJECT_ID_ROLE = Qt::UserRole + 1;
constexpr int SPACE_COLOUR_ROLE = Qt::UserRole + 4;
constexpr Archive::ArrayId SCENE_ARRAY = 48;

// An index without a numeric id, such as an invalid one, gives INVALID_OBJECT instead of the 0
// that toUInt returns on failure.
Archive::ObjectId idOf(const QModelIndex& index)
{
    bool ok = false;
    const uint id = index.data(OBJECT_ID_ROLE).toUInt(&ok);
    return ok ? Archive::ObjectId(id) : Archive::INVALID_OBJECT;
}

} // namespace scene_tagging_widget_detail

SceneTaggingWidget::SceneTaggingWidget(ZelvoApplicationModels& models, UndoManager& undo,
                                       SceneTaggingHelperEngine* engine, QWidget* parent)
    : TranslatableWidget(parent), m_engine(engine)
{
    SceneTaggingModel* scenes = engine->sceneTaggingModel();

    m_spaceModel = new SceneTaggingSpaceModel(models.spaces(), this);
    m_spaceCombo = new QComboBox(this);
    m_spaceCombo->setObjectName(QStringLiteral("spaceCombo"));
    m_spaceCombo->setModel(m_spaceModel);
    // activated reports a choice by the user and not setCurrentIndex, so showSpace cannot feed
    // back into setSpace here.
    connect(m_spaceCombo, &QComboBox::activated, this, [this, scenes](int row) {
        scenes->setSpace(Archive::ObjectId(m_spaceCombo->itemData(row, scene_tagging_widget_detail::OBJECT_ID_ROLE).toUInt()));
    });
    connect(scenes, &SceneTaggingModel::spaceChanged, this, &SceneTaggingWidget::showSpace);

    m_sceneList = new QListView(this);
    m_sceneList->setObjectName(QStringLiteral("sceneView"));
    m_sceneList->setModel(scenes->model());
    auto* delegate = new TaggingDelegate(m_sceneList);
    delegate->textRole = Tagging::TagNamesRole;
    delegate->colourRole = scene_tagging_widget_detail::SPACE_COLOUR_ROLE;
    m_sceneList->setItemDelegate(delegate);
    m_sceneList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_sceneList->setFrameStyle(QFrame::NoFrame);
    m_sceneList->setMouseTracking(true);
    m_sceneList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would listen to the wrong one.
    connect(m_sceneList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SceneTaggingWidget::onSceneSelectionChanged);

    m_instructionLabel = new QLabel(this);
    m_instructionLabel->setWordWrap(true);
    m_selectScenesHint = new QLabel(this);
    m_selectScenesHint->setObjectName(QStringLiteral("selectScenesHint"));
    m_selectScenesHint->setWordWrap(true);
    // The tags keep their place whether it shows or not.
    QSizePolicy hintPolicy = m_selectScenesHint->sizePolicy();
    hintPolicy.setRetainSizeWhenHidden(true);
    m_selectScenesHint->setSizePolicy(hintPolicy);
    // The tags stay live without a selection (hovering one outlines the scenes that carry
    // it), but a press then has no scene to go on: the page says so rather than nothing.
    connect(engine->displayDataCache(), &Tagging::DisplayDataCache::objectSelectionChanged, this,
            &SceneTaggingWidget::updateSelectScenesHint);

    m_tagView = new TaggingEditView(undo, engine->tagSetModel()->model(),
                                    engine->displayDataCache(), this);

    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(m_spaceCombo);
    left->addWidget(m_sceneList, 1);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_instructionLabel);
    right->addWidget(m_selectScenesHint);
    right->addWidget(m_tagView, 1);
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    // The stretches 1 and 3 give the scenes a quarter of the spare width and the tags the rest.
    columns->addLayout(left, 1);
    columns->addLayout(right, 3);
    setTabOrder(m_sceneList, m_tagView);

    // The engine chose its space before this widget was connected, so spaceChanged was missed and
    // the combo box is set by hand. The selection comes next, and the hint last, because it
    // depends on what was selected.
    showSpace(scenes->space());
    selectApplicationSelection();
    updateSelectScenesHint();
}

SceneTaggingWidget::~SceneTaggingWidget() = default;

void SceneTaggingWidget::retranslateUi()
{
    m_instructionLabel->setText(tr("Select tags when scenes should be active"));
    m_selectScenesHint->setText(tr("Select the scenes to tag on the left first."));
}

void SceneTaggingWidget::updateSelectScenesHint()
{
    // Asks the cache rather than the list, since a scene can be selected for tagging without
    // having a row in the list.
    m_selectScenesHint->setVisible(!m_engine->displayDataCache()->selectedObjects().any());
}

// Looks the space up by id, because rows follow the space model's order. For INVALID_OBJECT the
// match is the appended row, whose 0xFFFFFFFF casts to -1. If no row matches, the current one
// stays.
void SceneTaggingWidget::showSpace(Archive::ObjectId spaceId)
{
    const bool blocked = m_spaceCombo->blockSignals(true);
    for (int row = 0; row < m_spaceCombo->count(); ++row) {
        if (Archive::ObjectId(m_spaceCombo->itemData(row, scene_tagging_widget_detail::OBJECT_ID_ROLE).toUInt()) == spaceId) {
            m_spaceCombo->setCurrentIndex(row);
            break;
        }
    }
    // Restores the earlier state instead of plain false, so a caller that had already blocked the
    // combo box keeps it blocked.
    m_spaceCombo->blockSignals(blocked);
}

// Passes on just the difference, so scenes selected in the cache but absent from the list are left
// alone.
void SceneTaggingWidget::onSceneSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    Tagging::DisplayDataCache* cache = m_engine->displayDataCache();
    for (const QModelIndex& index : selected.indexes())
        cache->setObjectSelected(scene_tagging_widget_detail::idOf(index), true);
    for (const QModelIndex& index : deselected.indexes())
        cache->setObjectSelected(scene_tagging_widget_detail::idOf(index), false);
}

// Copies the application's selected scenes into the cache and marks those that have a row. With
// scenes 2, 5 and 9 selected and 5 not listed, the cache holds all three, the list marks 2 and 9,
// and the view scrolls to 2. Without a selection manager nothing is preselected.
void SceneTaggingWidget::selectApplicationSelection()
{
    const SelectionManager* selection = m_engine->selectionManager();
    if (!selection)
        return;
    const auto& scenes = selection->selection(scene_tagging_widget_detail::SCENE_ARRAY);
    QModelIndex first;
    for (size_t id = scenes.find_first(); id != std::decay_t<decltype(scenes)>::npos; id = scenes.find_next(id)) {
        // A selected scene the list does not show stays selected for the tags all the same.
        m_engine->displayDataCache()->setObjectSelected(Archive::ObjectId(id), true);
        const QModelIndex index = m_engine->sceneTaggingModel()->indexForScene(Archive::ObjectId(id));
        if (!index.isValid())
            continue;
        // Select adds to the rows marked so far; clearing would leave just the last scene marked
        // and deselect the others in the cache.
        m_sceneList->selectionModel()->select(index, QItemSelectionModel::Select);
        if (!first.isValid())
            first = index;
    }
    if (first.isValid())
        m_sceneList->scrollTo(first, QAbstractItemView::EnsureVisible);
}
