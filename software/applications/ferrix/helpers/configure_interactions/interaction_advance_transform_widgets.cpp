// The advance transform widgets: order and members of a step through scenes or tags.
#include <map>

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "helpers/configure_interactions/interaction_binding_editor.h"
#include "helpers/configure_interactions/interaction_transform_widget_support.h"
#include "helpers/configure_interactions/interaction_transform_widgets.h"
#include "naming/object_names.h"
#include "scenes/scene.h"
#include "tags/tag_set.h"
#include "widgets/object_id_subset_widget.h"
#include "widgets/zelvo_segmented_control.h"

namespace interaction_advance_transform_widgets_detail {

// The content value for a hand-picked list. It is also the highest value offered, so scenes get
// segments 0 to 2 and tags 0 to 1.
constexpr uint8_t SCENE_CUSTOM = 2;
constexpr uint8_t TAG_CUSTOM = 1;

// The scenes of a space by ascending scene number; of scenes sharing a number only the one
// with the lowest id.
std::vector<Archive::ObjectId> scenesByNumber(int32_t spaceId)
{
    // The map sorts by number, and emplace leaves an existing entry alone. Ids are visited in
    // ascending order, so the lowest id wins: scenes 4 and 9 with number 7 and scene 5 with number
    // 2 give the list 5, 4.
    std::map<int32_t, Archive::ObjectId> byNumber;
    const bitvector scenes = UsageTracker::scenesInSpace(spaceId);
    for (size_t id = scenes.find_first(); id != bitvector::npos; id = scenes.find_next(id)) {
        const auto scene = Archive::get<Scene>(Archive::ObjectId(id));
        // A set bit whose scene cannot be fetched is skipped.
        if (scene)
            byNumber.emplace(scene->userId.number(), Archive::ObjectId(id));
    }
    std::vector<Archive::ObjectId> ids;
    ids.reserve(byNumber.size());
    for (const auto& [number, id] : byNumber)
        ids.push_back(id);
    return ids;
}

} // namespace interaction_advance_transform_widgets_detail

using namespace interaction_transform_widget_support;
using namespace interaction_advance_transform_widgets_detail;

// The subset widget is built on m_subset and *m_names, so names must not be null and both members
// have to be initialised before it.
AdvanceTransformWidget::AdvanceTransformWidget(bool tags, std::unique_ptr<CachingNameLookup> names, QWidget* parent)
    : InteractionTransformPropertiesWidget(parent)
    , m_tags(tags)
    , m_names(std::move(names))
    , m_orderLabel(new QLabel(this))
    , m_mode(new ZelvoSegmentedControl(this))
    , m_contentLabel(new QLabel(this))
    , m_content(new ZelvoSegmentedControl(this))
    , m_subsetWidget(new ObjectIdSubsetWidget(m_subset, *m_names, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_orderLabel);
    layout->addWidget(m_mode, 0, Qt::AlignLeft);
    layout->addWidget(m_contentLabel);
    layout->addWidget(m_content, 0, Qt::AlignLeft);
    layout->addWidget(m_subsetWidget, 1);
    layout->addStretch(0);
    // Segments start without text; retranslateUi fills it in. The index of each segment equals its
    // data value, which the text loops rely on.
    m_mode->addSegment(QString(), 0);
    m_mode->addSegment(QString(), 1);
    for (int content = 0; content <= int(customContent()); ++content)
        m_content->addSegment(QString(), content);
    m_subsetWidget->hide();
    setFocusProxy(m_mode);
    connect(m_mode, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        if (m_definition && index >= 0)
            m_definition->mode = uint8_t(m_mode->segmentData(index).toInt());
    });
    connect(m_content, &SegmentedControl::currentIndexChanged, this, &AdvanceTransformWidget::onContentChosen);
    // Both signals are needed: the stored ids keep the order of the subset, so a pure reordering
    // must be written as well.
    connect(&m_subset, &OrderedSubsetOfObjectIds::subsetChanged, this, &AdvanceTransformWidget::writeIds);
    connect(&m_subset, &OrderedSubsetOfObjectIds::subsetOrderChanged, this, &AdvanceTransformWidget::writeIds);
}

uint8_t AdvanceTransformWidget::customContent() const
{
    return m_tags ? TAG_CUSTOM : SCENE_CUSTOM;
}

QString AdvanceTransformWidget::scopeName() const
{
    if (m_scopeId == -1)
        return QString();
    return m_tags ? ObjectNames::tagSetName(Archive::ObjectId(m_scopeId)).text
                  : ObjectNames::spaceName(Archive::ObjectId(m_scopeId));
}

void AdvanceTransformWidget::retranslateUi()
{
    m_orderLabel->setText(m_tags ? tr("In what order should the tags be activated?")
                                 : tr("In what order should the scenes be activated?"));
    m_contentLabel->setText(m_tags ? tr("Which tags should be activated?") : tr("Which scenes should be activated?"));
    m_subsetWidget->setChosenLabelText(m_tags ? tr("Tags") : tr("Scenes"));
    m_subsetWidget->setRemainingLabelText(m_tags ? tr("Unused tags") : tr("Unused scenes"));
    for (int mode = 0; mode < 2; ++mode)
        m_mode->setSegmentText(mode, InteractionTransformTexts::advanceMode(uint8_t(mode)));
    retitleContent();
}

// Kept apart from retranslateUi because the texts contain the name of the space or tag set, which
// can change with each load.
void AdvanceTransformWidget::retitleContent()
{
    const QString name = scopeName();
    for (int content = 0; content <= int(customContent()); ++content)
        m_content->setSegmentText(content, InteractionTransformTexts::advanceContent(m_tags, uint8_t(content), name));
}

// Call only with a scope set. Scenes come in number order, tags in the order their set stores
// them; a tag set that cannot be fetched gives an empty list.
std::vector<Archive::ObjectId> AdvanceTransformWidget::universe() const
{
    if (!m_tags)
        return scenesByNumber(m_scopeId);
    const auto set = Archive::get<TagSet>(Archive::ObjectId(m_scopeId));
    return set ? set->tags : std::vector<Archive::ObjectId>();
}

void AdvanceTransformWidget::loadTransform(InteractionBindingEditor& editor)
{
    m_names->clearCache();
    // The cast shares the editor's pending object, so later changes in this widget go directly
    // into it. It gives null for another transform type, and then the controls show no selection
    // and their handlers do nothing.
    m_definition = std::dynamic_pointer_cast<SceneAdvanceTransformDefinition>(editor.pendingTransform());
    const InteractionPropertyKey& target = editor.binding().targetKey();
    // The scope comes from the binding's target, since that is what the advance acts on. A target
    // in the wrong array, or without an object id, leaves the scope at -1 and the subset empty.
    const bool inScope = target.providerArrayId == (m_tags ? TAG_SET_ARRAY : SPACE_ARRAY)
                         && target.providerObjectId != InteractionPropertyKey::NO_ID;
    m_scopeId = inScope ? int32_t(target.providerObjectId) : -1;
    const bool custom = m_definition && m_definition->content == customContent();
    if (!inScope) {
        m_subset.clear();
    } else {
        std::vector<Archive::ObjectId> all = universe();
        // For non-custom content the whole universe counts as chosen, so a switch to custom starts
        // with every member selected. The copy is made before all is moved away in the next
        // statement.
        std::vector<Archive::ObjectId> chosen =
            custom ? std::vector<Archive::ObjectId>(m_definition->ids.begin(), m_definition->ids.end()) : all;
        m_subset.setIds(std::move(all), std::move(chosen));
    }
    {
        // Without the blockers, setting the indexes would run the change handlers, which write to
        // the definition that is only being displayed here.
        const QSignalBlocker modeBlocker(m_mode);
        const QSignalBlocker contentBlocker(m_content);
        m_mode->setCurrentIndex(m_definition ? m_mode->findData(int(m_definition->mode)) : -1);
        m_content->setCurrentIndex(m_definition ? m_content->findData(int(m_definition->content)) : -1);
    }
    m_subsetWidget->setVisible(custom);
    m_subsetWidget->scrollToTop();
    retitleContent();
}

void AdvanceTransformWidget::onContentChosen(int segment)
{
    if (!m_definition || segment < 0)
        return;
    // The content must be stored first, because writeIds decides by it. Leaving custom empties the
    // stored ids but not m_subset, so coming back restores the selection: with scene 5 picked,
    // going from 2 to 0 and back to 2 stores 5 again.
    m_definition->content = uint8_t(m_content->segmentData(segment).toInt());
    writeIds();
    m_subsetWidget->setVisible(m_definition->content == customContent());
}

// Keeps the rule that ids is filled for custom content and empty for the other kinds, even if the
// subset itself changes.
void AdvanceTransformWidget::writeIds()
{
    if (!m_definition)
        return;
    if (m_definition->content == customContent())
        m_definition->ids.assign(m_subset.subset().begin(), m_subset.subset().end());
    else
        m_definition->ids.clear();
}

// The subclasses differ in the tags flag, the name lookup and the object name; both edit a
// SceneAdvanceTransformDefinition.
SceneAdvanceTransformWidget::SceneAdvanceTransformWidget(QWidget* parent)
    : AdvanceTransformWidget(false, std::make_unique<SceneNameLookup>(), parent)
{
    setObjectName(QStringLiteral("sceneAdvanceTransformWidget"));
}

TagAdvanceTransformWidget::TagAdvanceTransformWidget(QWidget* parent)
    : AdvanceTransformWidget(true, std::make_unique<TagNameLookup>(), parent)
{
    setObjectName(QStringLiteral("tagAdvanceTransformWidget"));
}
