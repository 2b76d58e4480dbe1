// The transform widgets that choose scenes or tags: equality, pair and mapping.
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include "archive/typed_access.h"
#include "helpers/configure_interactions/interaction_binding_editor.h"
#include "helpers/configure_interactions/interaction_transform_widget_support.h"
#include "helpers/configure_interactions/interaction_transform_widgets.h"
#include "helpers/configure_interactions/transform_lookup_lists.h"
#include "models/scene_models.h"
#include "models/zelvo_application_models.h"
#include "ru_dev/models/tag_filter_models.h"
#include "ru_dev/models/tag_model.h"
#include "tags/tag_set.h"
#include "widgets/card_styled_widget.h"
#include "widgets/drag_enabled_models.h"
#include "widgets/draggable_card_list_view.h"
#include "widgets/style/zelvo_item_delegate.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/zelvo_segmented_control.h"

namespace interaction_scene_tag_transform_widgets_detail {

// Each widget gets its own filter over the application's shared scene list, so narrowing one to a
// space leaves the others alone. The parent owns the filter; callers keep a plain pointer.
SceneFilterModel* sceneFilter(ZelvoApplicationModels& models, QObject* parent)
{
    auto* filter = new SceneFilterModel(parent);
    filter->setSourceModel(models.scenes());
    return filter;
}

// The sorted tags form a tree: a tag set is a row and its tags are the rows beneath it. Callers
// find the set with indexOfTagSet() and make it the root of their view.
TagSortFilterModel* tagSort(ZelvoApplicationModels& models, QObject* parent)
{
    auto* sorted = new TagSortFilterModel(parent);
    sorted->setSourceModel(models.tags());
    return sorted;
}

// Shows the index in the combo, or nothing (row -1) when it is invalid or not directly under the
// combo's root. A combo row counts from that root, so without the parent check a tag at row 2 of
// another tag set would select the third tag of the shown one. The root therefore has to be set
// before this call. Signals are blocked because showing a stored value is not a change.
void selectComboRow(QComboBox* combo, const QModelIndex& index)
{
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index.isValid() && index.parent() == combo->rootModelIndex() ? index.row() : -1);
}

// A question over its control, for the equality widgets.
QVBoxLayout* questionLayout(QWidget* widget, QLabel* label, QWidget* control)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(control, 0, Qt::AlignLeft);
    // The stretch takes the spare height, which keeps the question and its control together at the
    // top.
    layout->addStretch();
    return layout;
}

// The card list and the numbered list side by side under the mapping's explanation.
void mappingLayout(QWidget* widget, ZelvoSubtitleLabel* subtitle, QWidget* cards, QWidget* numbered)
{
    auto* layout = new QGridLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(subtitle, 0, 0, 1, 2);
    layout->addWidget(cards, 1, 0);
    layout->addWidget(numbered, 1, 1);
    // The explanation keeps its own height; the lists take the rest in two columns of equal
    // stretch.
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
}

// The cards of the drag model beside the numbered list, under the explanation.
void buildMapping(QWidget* widget, const QString& kind, ZelvoSubtitleLabel* subtitle, DraggableCardListView* cards,
                  QAbstractItemModel* dragModel, TransformLookupListView* numbered, TransformLookupModel* lookup)
{
    // The object names are built from kind: "scene" gives sceneLookupTransformWidget,
    // sceneCardList and sceneNumberedList. Anything that finds these widgets by name depends on
    // the kind string.
    widget->setObjectName(kind + QStringLiteral("LookupTransformWidget"));
    cards->setObjectName(kind + QStringLiteral("CardList"));
    numbered->setObjectName(kind + QStringLiteral("NumberedList"));
    // setItemDelegate() does not take ownership, so the view is made the delegate's parent.
    auto* delegate = new ZelvoItemDelegate(cards);
    delegate->card.kind = CardStyle::Row;
    cards->setItemDelegate(delegate);
    cards->setModel(dragModel);
    numbered->setModel(lookup);
    mappingLayout(widget, subtitle, cards, numbered);
}

// The definition's list in the numbered list; both lists usable only in scope.
void showMapping(const SceneLookupTransformDefinition* definition, TransformLookupModel* lookup, QWidget* cards,
                 QWidget* numbered, bool inScope)
{
    // A null definition empties the list, so the ids of a transform shown earlier do not stay
    // behind. The tag mapping passes its definition here as well, which works because that type
    // derives from SceneLookupTransformDefinition.
    lookup->setObjectIds(definition ? std::vector<Archive::ObjectId>(definition->ids.begin(), definition->ids.end())
                                    : std::vector<Archive::ObjectId>());
    cards->setEnabled(inScope);
    numbered->setEnabled(inScope);
}

} // namespace interaction_scene_tag_transform_widgets_detail

using namespace interaction_transform_widget_support;
using namespace interaction_scene_tag_transform_widgets_detail;

// --- Equality ------------------------------------------------------------------------------------

SceneEqualityTransformWidget::SceneEqualityTransformWidget(ZelvoApplicationModels& models, QWidget* parent)
    : InteractionTransformPropertiesWidget(parent)
    , m_scenes(sceneFilter(models, this))
    , m_label(new QLabel(this))
    , m_combo(new QComboBox(this))
{
    setObjectName(QStringLiteral("sceneEqualityTransformWidget"));
    m_combo->setModel(m_scenes);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_combo->setMinimumContentsLength(16);
    questionLayout(this, m_label, m_combo);
    setFocusProxy(m_combo);
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex(), so loading
    // a transform does not write back. The definition is looked up when the signal arrives, so the
    // id goes into the one loaded last.
    connect(m_combo, &QComboBox::activated, this, [this](int row) {
        if (m_definition)
            m_definition->id = m_scenes->index(row, 0).data(SCENE_ID_ROLE).toUInt();
    });
}

void SceneEqualityTransformWidget::retranslateUi()
{
    m_label->setText(tr("Which scene do you want to match?"));
}

void SceneEqualityTransformWidget::loadTransform(InteractionBindingEditor& editor)
{
    // The cast shares ownership of the editor's pending transform, so a choice changes that object
    // directly. It gives null when the pending transform is missing or of another kind, and the
    // combo is then disabled.
    m_definition = std::dynamic_pointer_cast<SceneEqualityTransformDefinition>(editor.pendingTransform());
    // Equality tests the input of the binding, so its space comes from the source key; the pair
    // and mapping widgets choose what to activate and use the target key. The filter is set before
    // the stored scene is looked up, because the lookup runs on the filtered list.
    const int32_t space = providerOf(editor.binding().sourceKey(), SPACE_ARRAY);
    m_scenes->setSceneFilter(space);
    const bool inScope = space != -1 && m_definition;
    // If the stored scene has no valid index here, the combo is blank but the definition keeps its
    // id until the user picks another scene.
    selectComboRow(m_combo, inScope ? SceneModel::indexForScene(m_scenes, int32_t(m_definition->id)) : QModelIndex());
    m_combo->setEnabled(inScope);
}

TagEqualityTransformWidget::TagEqualityTransformWidget(ZelvoApplicationModels& models, QWidget* parent)
    : InteractionTransformPropertiesWidget(parent)
    , m_tags(tagSort(models, this))
    , m_label(new QLabel(this))
    , m_combo(new QComboBox(this))
{
    setObjectName(QStringLiteral("tagEqualityTransformWidget"));
    m_combo->setModel(m_tags);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_combo->setMinimumContentsLength(16);
    questionLayout(this, m_label, m_combo);
    setFocusProxy(m_combo);
    // The row counts within the tag set that is the combo's root, so the root has to be passed
    // along: row 2 is the third tag of that set, while without the root it would be the third
    // top-level row.
    connect(m_combo, &QComboBox::activated, this, [this](int row) {
        if (m_definition)
            m_definition->id = m_tags->index(row, 0, m_combo->rootModelIndex()).data(TAG_ID_ROLE).toUInt();
    });
}

void TagEqualityTransformWidget::retranslateUi()
{
    m_label->setText(tr("Which tag do you want to match?"));
}

void TagEqualityTransformWidget::loadTransform(InteractionBindingEditor& editor)
{
    m_definition = std::dynamic_pointer_cast<TagEqualityTransformDefinition>(editor.pendingTransform());
    const int32_t tagSet = providerOf(editor.binding().sourceKey(), TAG_SET_ARRAY);
    const QModelIndex root = tagSet == -1 ? QModelIndex() : m_tags->indexOfTagSet(tagSet);
    {
        // Changing the root must not be reported as a choice. The root is also needed before
        // selectComboRow(), which compares the parent of the tag with it.
        const QSignalBlocker blocker(m_combo);
        m_combo->setRootModelIndex(root);
    }
    // With an invalid root the combo stands at the top level of the tree, where the rows are not
    // tags, so it is disabled and shows no selection.
    const bool inScope = root.isValid() && m_definition;
    selectComboRow(m_combo, inScope ? m_tags->indexOfTag(int32_t(m_definition->id)) : QModelIndex());
    m_combo->setEnabled(inScope);
}

// --- Pair ----------------------------------------------------------------------------------------

ObjectPairTransformWidget::ObjectPairTransformWidget(QAbstractItemModel* list, QWidget* parent)
    : InteractionTransformPropertiesWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_emptyNote = new QLabel(this);
    m_emptyNote->setObjectName(QStringLiteral("pairEmptyListNote"));
    m_emptyNote->setWordWrap(true);
    m_emptyNote->hide();
    layout->addWidget(m_emptyNote);
    for (int row = 0; row < 2; ++row) {
        Row& controls = m_rows[row];
        controls.label = new QLabel(this);
        controls.mode = new ZelvoSegmentedControl(this);
        // Segment 0 means no change and segment 1 means activate. showRow() and onModeChosen()
        // rely on these positions; the texts come later from retranslateTexts().
        controls.mode->addSegment(QString(), 0);
        controls.mode->addSegment(QString(), 1);
        controls.combo = new QComboBox(this);
        controls.combo->setModel(list);
        controls.combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        controls.combo->setMinimumContentsLength(16);
        if (row == 1)
            layout->addItem(createVerticalSpacer());
        layout->addWidget(controls.label);
        auto* line = new QHBoxLayout;
        line->addWidget(controls.mode);
        line->addWidget(controls.combo);
        line->addStretch();
        layout->addLayout(line);
        connect(controls.mode, &SegmentedControl::currentIndexChanged, this,
                [this, row](int segment) { onModeChosen(row, segment); });
        connect(controls.combo, &QComboBox::activated, this,
                [this, row](int comboRow) { onActivated(row, comboRow); });
    }
    m_nothingChosenNote = new QLabel(this);
    m_nothingChosenNote->setObjectName(QStringLiteral("pairNothingChosenNote"));
    m_nothingChosenNote->setWordWrap(true);
    m_nothingChosenNote->hide();
    layout->addItem(createVerticalSpacer());
    layout->addWidget(m_nothingChosenNote);
    layout->addStretch();
    setFocusProxy(m_rows[0].mode);
}

void ObjectPairTransformWidget::retranslateTexts(const QString& offQuestion, const QString& onQuestion,
                                                 const QString& activate, const QString& emptyNote,
                                                 const QString& nothingChosen)
{
    // invalidReason() returns the texts of these two labels, so they are needed even while the
    // notes are hidden.
    m_emptyNote->setText(emptyNote);
    m_nothingChosenNote->setText(nothingChosen);
    m_rows[0].label->setText(offQuestion);
    m_rows[1].label->setText(onQuestion);
    for (const Row& row : m_rows) {
        row.mode->setSegmentText(0, InteractionTransformTexts::noChange());
        row.mode->setSegmentText(1, activate);
    }
}

// Gives the id behind a row for reading or writing: row 0 is offId, any other row is onId. It
// dereferences m_definition, so callers check that first.
uint32_t& ObjectPairTransformWidget::field(int row)
{
    return row == 0 ? m_definition->offId : m_definition->onId;
}

// Brings the controls of one row in line with the definition without changing it. INVALID_OBJECT
// stands for no change; any other id selects segment 1 and its row in the combo.
void ObjectPairTransformWidget::showRow(int row)
{
    const Row& controls = m_rows[row];
    // Without the blocker, a currentIndexChanged sent from here would reach onModeChosen(), which
    // writes m_default: loading an offId of 7 with a default of 3 would turn the 7 into 3.
    const QSignalBlocker modeBlocker(controls.mode);
    if (!m_definition || !m_inScope) {
        controls.mode->setCurrentIndex(-1);
        controls.mode->setEnabled(false);
        selectComboRow(controls.combo, QModelIndex());
        controls.combo->setEnabled(false);
        return;
    }
    const uint32_t value = field(row);
    // A stored id keeps the switch usable even when the list is empty, so that it can still be
    // cleared. Once it is cleared both conditions are false and the switch is disabled.
    const bool set = value != Archive::INVALID_OBJECT;
    // With nothing in the list, "Activate" would choose nothing: "no change" is all there is.
    controls.mode->setEnabled(m_default != Archive::INVALID_OBJECT || set);
    controls.mode->setCurrentIndex(set ? 1 : 0);
    selectComboRow(controls.combo, set ? indexOf(value) : QModelIndex());
    controls.combo->setEnabled(set);
}

// Activating stores m_default at once, so the row has an id before the user opens the combo. The
// previous choice is not remembered: with 7 chosen and a default of 3, going to no change and back
// gives 3. Segment -1, no selection, is ignored.
void ObjectPairTransformWidget::onModeChosen(int row, int segment)
{
    if (!m_definition || segment < 0)
        return;
    field(row) = segment == 1 ? m_default : Archive::INVALID_OBJECT;
    // showRow() enables the combo, which has to happen before setFocus(), as a disabled widget
    // does not take the focus.
    showRow(row);
    if (segment == 1)
        m_rows[row].combo->setFocus(Qt::OtherFocusReason);
    showNotes();
    emit validityChanged();
}

void ObjectPairTransformWidget::onActivated(int row, int comboRow)
{
    const QComboBox* combo = m_rows[row].combo;
    if (!m_definition || comboRow < 0)
        return;
    // The combo already shows the chosen row, so only the id is stored. The row is resolved under
    // the combo's root, which for tags is the tag set.
    field(row) = combo->model()->index(comboRow, 0, combo->rootModelIndex()).data(idRole()).toUInt();
    showNotes();
    emit validityChanged();
}

// scope() has three results: no value when the target has no space or tag set, INVALID_OBJECT when
// there is one but it offers nothing to choose, and otherwise the id that activating starts with.
// It also points the list at that space or tag set, so it has to run before showRow() looks up the
// stored ids.
void ObjectPairTransformWidget::loadTransform(InteractionBindingEditor& editor)
{
    m_definition = std::dynamic_pointer_cast<ScenePairTransformDefinition>(editor.pendingTransform());
    const std::optional<Archive::ObjectId> fallback = scope(editor);
    m_inScope = bool(fallback);
    m_default = fallback.value_or(Archive::INVALID_OBJECT);
    showRow(0);
    showRow(1);
    showNotes();
    emit validityChanged();
}

// The two notes exclude each other through m_default: one is for a list with nothing to choose,
// the other for a list with choices while both rows are on no change.
void ObjectPairTransformWidget::showNotes()
{
    const bool inScope = m_definition && m_inScope;
    m_emptyNote->setVisible(inScope && m_default == Archive::INVALID_OBJECT);
    m_nothingChosenNote->setVisible(inScope && m_default != Archive::INVALID_OBJECT && !isValid());
}

// One id is enough: off 7 with no change for on is valid, no change for both is not.
bool ObjectPairTransformWidget::isValid() const
{
    return m_definition && m_inScope
        && (m_definition->offId != Archive::INVALID_OBJECT || m_definition->onId != Archive::INVALID_OBJECT);
}

QString ObjectPairTransformWidget::invalidReason() const
{
    // Without a definition or a scope the widget is invalid but gives no reason, as neither note
    // applies then.
    if (isValid() || !m_definition || !m_inScope)
        return QString();
    return m_default == Archive::INVALID_OBJECT ? m_emptyNote->text() : m_nothingChosenNote->text();
}

// The base constructor needs the list before any member of this class exists, so the model is
// created in its argument and fetched back from the first combo. The cast has to name the same
// type as that argument. Until setParent() nothing owns the model.
ScenePairTransformWidget::ScenePairTransformWidget(ZelvoApplicationModels& models, QWidget* parent)
    : ObjectPairTransformWidget(new SceneFilterModel(), parent), m_scenes(nullptr)
{
    setObjectName(QStringLiteral("scenePairTransformWidget"));
    m_scenes = static_cast<SceneFilterModel*>(objectCombo(0)->model());
    m_scenes->setParent(this);
    m_scenes->setSourceModel(models.scenes());
}

void ScenePairTransformWidget::retranslateUi()
{
    retranslateTexts(tr("When the input is off, which scene should be activated?"),
                     tr("When the input is on, which scene should be activated?"), tr("Activate scene"),
                     tr("There are no scenes in this space to choose: add a scene to the space first."),
                     tr("Choose a scene for the input off or on: with no change for both the interaction does "
                        "nothing."));
}

std::optional<Archive::ObjectId> ScenePairTransformWidget::scope(const InteractionBindingEditor& editor)
{
    const int32_t space = providerOf(editor.binding().targetKey(), SPACE_ARRAY);
    // The filter is set even for -1, so the list does not keep the previous space. It has to
    // precede rowCount(), as the default is the first scene left by the filter.
    m_scenes->setSceneFilter(space);
    if (space == -1)
        return std::nullopt;
    if (m_scenes->rowCount() == 0)
        return Archive::INVALID_OBJECT;
    return Archive::ObjectId(m_scenes->index(0, 0).data(SCENE_ID_ROLE).toUInt());
}

QModelIndex ScenePairTransformWidget::indexOf(Archive::ObjectId id) const
{
    return SceneModel::indexForScene(m_scenes, int32_t(id));
}

int ScenePairTransformWidget::idRole() const
{
    return SCENE_ID_ROLE;
}

// Hands the model over through the base constructor in the same way as the scene pair.
TagPairTransformWidget::TagPairTransformWidget(ZelvoApplicationModels& models, QWidget* parent)
    : ObjectPairTransformWidget(new TagSortFilterModel(), parent), m_tags(nullptr)
{
    setObjectName(QStringLiteral("tagPairTransformWidget"));
    m_tags = static_cast<TagSortFilterModel*>(objectCombo(0)->model());
    m_tags->setParent(this);
    m_tags->setSourceModel(models.tags());
}

void TagPairTransformWidget::retranslateUi()
{
    retranslateTexts(tr("When the input is off, which tag should be activated?"),
                     tr("When the input is on, which tag should be activated?"), tr("Activate tag"),
                     tr("There are no tags in this tag set to choose: add a tag to the tag set first."),
                     tr("Choose a tag for the input off or on: with no change for both the interaction does "
                        "nothing."));
}

std::optional<Archive::ObjectId> TagPairTransformWidget::scope(const InteractionBindingEditor& editor)
{
    const int32_t tagSet = providerOf(editor.binding().targetKey(), TAG_SET_ARRAY);
    const QModelIndex root = tagSet == -1 ? QModelIndex() : m_tags->indexOfTagSet(tagSet);
    // Both combos share the model but each has its own root, so both are moved to the tag set. The
    // blockers keep this from being reported as a change.
    for (int row = 0; row < 2; ++row) {
        const QSignalBlocker blocker(objectCombo(row));
        objectCombo(row)->setRootModelIndex(root);
    }
    if (!root.isValid())
        return std::nullopt;
    // A valid root implies that tagSet is not -1, so the conversion to an id is sound here. A set
    // that cannot be fetched is handled like an empty one.
    const auto set = Archive::get<TagSet>(Archive::ObjectId(tagSet));
    if (!set)
        return Archive::INVALID_OBJECT;
    // The set's default tag comes first, then the first of its tags; for tags 4 and 9 without a
    // default the result is 4.
    const Archive::ObjectId preferred = set->defaultTag();
    if (preferred != Archive::INVALID_OBJECT)
        return preferred;
    return set->tags.empty() ? Archive::INVALID_OBJECT : set->tags.front();
}

QModelIndex TagPairTransformWidget::indexOf(Archive::ObjectId id) const
{
    return m_tags->indexOfTag(int32_t(id));
}

int TagPairTransformWidget::idRole() const
{
    return TAG_ID_ROLE;
}

// --- Mapping -------------------------------------------------------------------------------------

SceneLookupTransformWidget::SceneLookupTransformWidget(ZelvoApplicationModels& models, QWidget* parent)
    : InteractionTransformPropertiesWidget(parent)
    , m_filter(sceneFilter(models, this))
    , m_dragModel(new DragEnabledSceneModel(m_filter, this))
    , m_lookup(new SceneLookupModel(this))
    , m_subtitle(new ZelvoSubtitleLabel(this))
    , m_cards(new DraggableCardListView(this))
    , m_numbered(new SceneLookupListView(this))
{
    buildMapping(this, QStringLiteral("scene"), m_subtitle, m_cards, m_dragModel, m_numbered, m_lookup);
    // The whole list is copied into the definition on every change, so the two stay equal without
    // tracking single edits.
    connect(m_lookup, &SceneLookupModel::sceneIdsChanged, this, [this](const std::vector<Archive::ObjectId>& ids) {
        if (m_definition)
            m_definition->ids.assign(ids.begin(), ids.end());
    });
}

void SceneLookupTransformWidget::retranslateUi()
{
    m_subtitle->setText(tr("Associate project scenes by dragging onto numbered list."));
}

void SceneLookupTransformWidget::loadTransform(InteractionBindingEditor& editor)
{
    // The definition is replaced before the numbered list is filled, so a change reported while
    // filling goes to the new definition and not to the one shown before.
    m_definition = std::dynamic_pointer_cast<SceneLookupTransformDefinition>(editor.pendingTransform());
    const int32_t space = providerOf(editor.binding().targetKey(), SPACE_ARRAY);
    m_filter->setSceneFilter(space);
    showMapping(m_definition.get(), m_lookup, m_cards, m_numbered, space != -1);
}

TagLookupTransformWidget::TagLookupTransformWidget(ZelvoApplicationModels& models, QWidget* parent)
    : InteractionTransformPropertiesWidget(parent)
    , m_sorted(tagSort(models, this))
    , m_dragModel(new DragEnabledTagModel(m_sorted, this))
    , m_lookup(new TagLookupModel(this))
    , m_subtitle(new ZelvoSubtitleLabel(this))
    , m_cards(new DraggableCardListView(this))
    , m_numbered(new TagLookupListView(this))
{
    buildMapping(this, QStringLiteral("tag"), m_subtitle, m_cards, m_dragModel, m_numbered, m_lookup);
    connect(m_lookup, &TagLookupModel::tagIdsChanged, this, [this](const std::vector<Archive::ObjectId>& ids) {
        if (m_definition)
            m_definition->ids.assign(ids.begin(), ids.end());
    });
}

void TagLookupTransformWidget::retranslateUi()
{
    m_subtitle->setText(tr("Associate project tags by dragging onto numbered list."));
}

void TagLookupTransformWidget::loadTransform(InteractionBindingEditor& editor)
{
    m_definition = std::dynamic_pointer_cast<TagLookupTransformDefinition>(editor.pendingTransform());
    const int32_t tagSet = providerOf(editor.binding().targetKey(), TAG_SET_ARRAY);
    // A view's root must belong to the view's own model, so the index from the sorted tags is
    // mapped into the drag model. If there is no tag set the root is invalid, and both lists are
    // disabled below.
    const QModelIndex root = tagSet == -1 ? QModelIndex() : m_dragModel->mapFromSource(m_sorted->indexOfTagSet(tagSet));
    m_cards->setRootIndex(root);
    showMapping(m_definition.get(), m_lookup, m_cards, m_numbered, root.isValid());
}
