/*
 * Builds two property editors for scenes: a full page with name, number, placement and timing, and
 * a single fade row. Both send finished edits through setValue() and take the model's values in
 * updateEditor(). Input that cannot be used is replaced by the model's value, and a message under
 * the section says why until the user types again or other scenes are shown. PropertyRefusals
 * holds these messages, and to that end gets the value current at the refusal and later each value
 * shown. The editors have to exist before the model is set, because the update methods use them
 * unchecked.
 */
#include "widgets/scene/scene_properties_widget.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "appengine/services/workspace_services.h"
#include "appengine/style/zelvo_style.h"
#include "appengine/zelvo_length_strategy.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "naming/object_names.h"
#include "property_models/engine_property_models.h"
#include "property_models/scene_property_model.h"
#include "scenes/scene.h"
#include "widgets/card_styled_widget.h"
#include "widgets/property_page_layout.h"
#include "widgets/property_refusals.h"
#include "widgets/user_number_spin_box.h"
#include "widgets/zelvo_progressive_disclosure_button.h"

namespace scene_properties_widget_detail {

using Model = ScenePropertyModel;
using namespace PropertyPageLayout;

// None while the field is empty or holds text that is no time: that is no fade to send,
// and the field's stand-in for none would otherwise go out as a fade of almost 25 days.
std::optional<std::chrono::milliseconds> fieldTime(const NaturalTimeEditWidget* field)
{
    if (field->time() == NaturalTimeEditWidget::NoTime)
        return std::nullopt;
    return std::chrono::milliseconds(field->time());
}

void showTime(NaturalTimeEditWidget* field, const QVariant& value)
{
    AbstractPropertyWidget::updateNaturalTimeEdit(field, value);
}

} // namespace scene_properties_widget_detail

using namespace scene_properties_widget_detail;

// Picks the scene model and the length strategy out of the workspace; the other constructor does
// the work and can be given a model directly.
ScenePropertiesWidget::ScenePropertiesWidget(const WorkspaceServices& workspace, QWidget* parent)
    : ScenePropertiesWidget(workspace.propertyModels()->scenePropertyModel(), workspace.lengthStrategy(), parent)
{
}

ScenePropertiesWidget::ScenePropertiesWidget(AbstractPropertyModel* model,
                                             const std::shared_ptr<ZelvoLengthStrategy>& lengths, QWidget* parent)
    : PropertiesView(parent), m_refusals(std::make_unique<PropertyRefusals>())
{
    setObjectName(QStringLiteral("scenePropertiesWidget"));
    buildPage(lengths);
    // The page opens with its properties shown.
    m_disclosure->click();
    connectEditors();
    // Comes after buildPage() and connectEditors(), since updateEditor() and updateEditorState()
    // use the editor pointers without a check. A null model is allowed: the page stands, without
    // values or actions.
    setPropertyModel(model);
    if (model) {
        // The model does not list the canvas size among its properties, yet the position
        // boxes need its range.
        updateEditor(Model::CanvasSize, model->value(Model::CanvasSize));
        if (QAction* edit = model->action(Model::Edit))
            addLeadingAction(edit);
        if (QAction* remove = model->action(Model::Delete))
            addTrailingAction(remove);
    }
}

// Defined here, where PropertyRefusals is a complete type, as the unique_ptr needs that to delete
// it.
ScenePropertiesWidget::~ScenePropertiesWidget() = default;

void ScenePropertiesWidget::refuse(QLabel* label, const QString& text)
{
    // The scene number goes along with the message as the mark of what was shown at the time.
    // updateEditor() passes the numbers that follow to showing(), which can then tell whether the
    // message still applies. Without a model the mark is an invalid value.
    m_refusals->refuse(label, text, propertyModel() ? propertyModel()->value(Model::Number) : QVariant());
}

void ScenePropertiesWidget::buildPage(const std::shared_ptr<ZelvoLengthStrategy>& lengths)
{
    // --- Scene ---
    QGridLayout* top = grid();
    m_sceneHeading = heading(this);
    m_nameCaption = caption(this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("sceneName"));
    m_numberCaption = caption(this);
    m_number = new UserNumberSpinBox(this);
    m_number->setObjectName(QStringLiteral("sceneNumber"));
    m_number->setArray(Scene::ARRAY_ID);
    addRows(top, m_sceneHeading, {{m_nameCaption, m_name}, {m_numberCaption, m_number}});
    // Made after the rows are in the grid, so that the message stands under the fields it speaks
    // of.
    m_sceneRefusal = refusalLabel(this, top);

    m_disclosure = new ZelvoProgressiveDisclosureButton(this);
    m_disclosure->setObjectName(QStringLiteral("sceneProperties"));
    // Holds placement and timing in one widget, so that the disclosure button can show or hide
    // both together.
    m_disclosed = new QWidget(this);
    auto* disclosed = new QVBoxLayout(m_disclosed);
    disclosed->setContentsMargins(0, 0, 0, 0);

    // --- Placement ---
    QGridLayout* placement = grid();
    m_placementHeading = heading(m_disclosed);
    m_spaceCaption = caption(m_disclosed);
    // Shows the space only: nothing typed there is sent.
    m_space = new QLineEdit(m_disclosed);
    m_space->setObjectName(QStringLiteral("sceneSpace"));
    m_xCaption = caption(m_disclosed);
    m_x = new LengthSpinBox(lengths, m_disclosed);
    m_x->setObjectName(QStringLiteral("sceneX"));
    m_yCaption = caption(m_disclosed);
    m_y = new LengthSpinBox(lengths, m_disclosed);
    m_y->setObjectName(QStringLiteral("sceneY"));
    for (LengthSpinBox* position : {m_x, m_y})
        position->spinBox()->setOption(KorvelDoubleSpinBox::DeltaStepsWhenCleared, true);
    addRows(placement, m_placementHeading, {{m_spaceCaption, m_space}, {m_xCaption, m_x}, {m_yCaption, m_y}});
    m_placementRefusal = refusalLabel(m_disclosed, placement);
    disclosed->addLayout(placement);
    disclosed->addItem(createVerticalSpacer());

    // --- Timing ---
    m_timing = new QWidget(m_disclosed);
    QGridLayout* timing = grid(m_timing);
    m_timingHeading = heading(m_timing);
    m_fadeCaption = caption(m_timing);
    m_fade = new NaturalTimeEditWidget(0, 1, m_timing);
    m_fade->setObjectName(QStringLiteral("sceneFade"));
    m_visibleCaption = caption(m_timing);
    m_visible = new QCheckBox(m_timing);
    m_visible->setObjectName(QStringLiteral("sceneVisible"));
    m_recordableCaption = caption(m_timing);
    m_recordable = new QCheckBox(m_timing);
    m_recordable->setObjectName(QStringLiteral("sceneRecordable"));
    addRows(timing, m_timingHeading,
            {{m_fadeCaption, m_fade}, {m_visibleCaption, m_visible}, {m_recordableCaption, m_recordable}});
    m_timingRefusal = refusalLabel(m_timing, timing);
    disclosed->addWidget(m_timing);

    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addWidget(m_disclosure, 0, Qt::AlignLeft);
    page->addWidget(m_disclosed);
    page->addStretch();
    m_disclosure->addDisclosedWidget(m_disclosed);

    // Follows the order on screen. Each entry is linked to the one before it, so nine widgets give
    // eight links; a new editor belongs at its place in this array.
    QWidget* order[] = {m_name, m_number, m_disclosure, m_space, m_x, m_y, m_fade, m_visible, m_recordable};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void ScenePropertiesWidget::connectEditors()
{
    connect(m_name, &QLineEdit::editingFinished, this, [this] { setValue(Model::Name, m_name->text()); });
    connect(m_number, &QSpinBox::editingFinished, this, [this] { setValue(Model::Number, m_number->value()); });
    // X and Y get the same two connections and differ in box and property id alone.
    for (const auto& pair : {std::pair{m_x, int(Model::X)}, std::pair{m_y, int(Model::Y)}}) {
        // Named, not bound: the lambdas below capture the id.
        LengthSpinBox* const editor = pair.first;
        const int id = pair.second;
        // The box works with doubles and the model gets whole numbers: 2.6 is sent as 3. The
        // conversion to uint counts on the range starting at 0, as the CanvasSize case sets it,
        // since a negative value would wrap to a huge one. If the model refuses the value, the box
        // goes back to the model's.
        connect(editor, &LengthSpinBox::valueChanged, this, [this, id](double value) {
            if (!setValue(id, uint(std::lround(value))))
                refreshProperty(id);
        });
        // A step is passed on as an offset rather than as a new value, so it also works when the
        // box is cleared and has no number to step from.
        connect(editor, &LengthSpinBox::valueStepped, this,
                [this, id](double offset) { adjustModelValue(id, offset); });
    }
    connect(m_fade, &QLineEdit::editingFinished, this, [this] {
        if (const auto time = fieldTime(m_fade)) {
            setValue(Model::FadeTime, QVariant::fromValue(*time));
            return;
        }
        // Scenes of differing fades show an empty field: left empty, it changes nothing and
        // there is nothing to say. Emptied, or holding text that is no time, it shows the
        // fade again and says why.
        const bool mixed = !propertyModel() || !propertyModel()->value(Model::FadeTime).isValid();
        // Read before refreshProperty() writes the model's fade into the field, after which the
        // typed text is gone. Example: "abc" gives a message in either case, while a blank field
        // gives one only when the scenes share a fade.
        const bool typed = !m_fade->text().trimmed().isEmpty();
        refreshProperty(Model::FadeTime);
        if (typed || !mixed)
            refuse(m_timingRefusal, tr("Type a length of time, such as 1:30 or 45s."));
    });
    // The message goes as soon as the user types in the field again.
    m_refusals->takenBackByTyping(m_fade, m_timingRefusal);
    // Typed text the boxes put back (out of range, or emptied) is said under the section;
    // typing there again takes it back.
    connect(m_number, &UserNumberSpinBox::inputRefused, this,
            [this] { refuse(m_sceneRefusal, rangeRefusal(m_number, m_numberCaption)); });
    m_refusals->takenBackByTyping(m_number, m_sceneRefusal);
    for (auto [box, caption] : {std::pair{m_x, m_xCaption}, std::pair{m_y, m_yCaption}}) {
        // The captures need initialisers because box and caption are structured bindings, which a
        // C++17 lambda cannot capture by plain name. The caption is read when the refusal happens,
        // so the message has it in the current language.
        connect(box->spinBox(), &KorvelDoubleSpinBox::inputRefused, this, [this, box = box, caption = caption] {
            refuse(m_placementRefusal, rangeRefusal(box->spinBox(), caption));
        });
        m_refusals->takenBackByTyping(box->spinBox(), m_placementRefusal);
    }
    // The box is asked for its state because the model takes a bool, while the signal carries a
    // Qt::CheckState number, where checked is 2.
    connect(m_visible, &QCheckBox::stateChanged, this,
            [this] { setValue(Model::VisibleFlag, m_visible->isChecked()); });
    connect(m_recordable, &QCheckBox::stateChanged, this,
            [this] { setValue(Model::Recordable, m_recordable->isChecked()); });
}

void ScenePropertiesWidget::updateEditor(int propertyId, const QVariant& value)
{
    switch (propertyId) {
    case Model::Type: {
        bool known = false;
        const int type = value.toInt(&known);
        // The section hides only for a type that is certainly a timeline. An invalid or unreadable
        // value, which toInt() would turn into 0, leaves it visible.
        m_timing->setHidden(value.isValid() && known && type == Scene::Timeline);
        break;
    }
    case Model::Name:
        updateLineEdit(m_name, value, propertyFlags(Model::Name));
        break;
    case Model::Number: {
        // Other scenes: what was said of the last ones goes.
        m_refusals->showing(value);
        m_number->showNumber(value);
        break;
    }
    case Model::SpaceId: {
        // A null value becomes -1. A stored 4294967295 ends up as -1 too, through the unsigned
        // conversion.
        const int32_t space = value.isNull() ? -1 : int32_t(value.toUInt());
        const QSignalBlocker blocker(m_space);
        m_space->setText(ObjectNames::spaceName(Archive::ObjectId(space), false));
        break;
    }
    case Model::X:
        updateLengthSpinBox(m_x, value);
        break;
    case Model::Y:
        updateLengthSpinBox(m_y, value);
        break;
    case Model::FadeTime:
        showTime(m_fade, value);
        break;
    case Model::VisibleFlag:
        updateCheckBox(m_visible, value);
        break;
    case Model::Recordable:
        updateCheckBox(m_recordable, value);
        break;
    case Model::CanvasSize: {
        const QSize size = value.toSize();
        // The ranges must be set before the two refreshes below. Say the model's X is 250 and the
        // box had cut it to an old limit of 99: on a canvas 500 wide the range becomes 0 to 500,
        // and the refresh shows 250.
        m_x->setRange(0, size.width());
        m_y->setRange(0, size.height());
        // Positions shown before the range was known were clamped to the old range.
        refreshProperty(Model::X);
        refreshProperty(Model::Y);
        break;
    }
    default:
        break;
    }
}

// Not each editor follows both flags: name, number and space heed Enabled, the timing fields heed
// Visible, and X and Y heed both. Where an editor can be hidden, its caption hides with it.
void ScenePropertiesWidget::updateEditorState(int propertyId, AbstractPropertyModel::Flags flags)
{
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    switch (propertyId) {
    case Model::Name:
        m_name->setEnabled(enabled);
        break;
    case Model::Number:
        m_number->setEnabled(enabled);
        break;
    case Model::SpaceId:
        m_space->setEnabled(enabled);
        break;
    case Model::X:
    case Model::Y: {
        LengthSpinBox* box = propertyId == Model::X ? m_x : m_y;
        box->setEnabled(enabled);
        box->setVisible(visible);
        (propertyId == Model::X ? m_xCaption : m_yCaption)->setVisible(visible);
        break;
    }
    case Model::FadeTime:
        m_fade->setVisible(visible);
        m_fadeCaption->setVisible(visible);
        break;
    case Model::VisibleFlag:
        m_visible->setVisible(visible);
        m_visibleCaption->setVisible(visible);
        break;
    case Model::Recordable:
        m_recordable->setVisible(visible);
        m_recordableCaption->setVisible(visible);
        break;
    default:
        break;
    }
}

void ScenePropertiesWidget::retranslateUi()
{
    m_sceneHeading->setText(tr("Scene"));
    m_nameCaption->setText(tr("Name"));
    m_numberCaption->setText(tr("Number"));
    m_disclosure->setText(tr("Properties"));
    m_placementHeading->setText(tr("Placement"));
    m_spaceCaption->setText(tr("Space"));
    m_xCaption->setText(tr("X"));
    m_yCaption->setText(tr("Y"));
    m_timingHeading->setText(tr("Timing"));
    m_fadeCaption->setText(tr("Fade time"));
    m_visibleCaption->setText(tr("Visible"));
    m_recordableCaption->setText(tr("Recordable"));
    // The three groups are separate grids: one caption width lines their editors up.
    QLabel* captions[] = {m_nameCaption, m_numberCaption, m_spaceCaption, m_xCaption,
                          m_yCaption,    m_fadeCaption,   m_visibleCaption, m_recordableCaption};
    // Measured after the new texts are set. Hints of 40, 70 and 55 give a width of 70 for all. The
    // hint comes from the text and not from the minimum set here, so the column can shrink again
    // when a language has shorter words.
    int width = 0;
    for (QLabel* label : captions)
        width = std::max(width, label->sizeHint().width());
    for (QLabel* label : captions)
        label->setMinimumWidth(width);
}

SceneTransitionPropertyWidget::SceneTransitionPropertyWidget(AbstractPropertyModel* model, QWidget* parent)
    : TranslatableWidget<AbstractPropertyWidget>(parent), m_refusals(std::make_unique<PropertyRefusals>())
{
    m_caption = caption(this);
    m_fade = new NaturalTimeEditWidget(0, 1, this);
    m_fade->setObjectName(QStringLiteral("sceneTransitionFade"));
    m_caption->setBuddy(m_fade);
    // Has to stay a grid with the caption in column 0: SceneEditorPropertiesWidget casts this
    // layout to QGridLayout and aligns its label column with its own.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_caption, 0, 0);
    layout->addWidget(m_fade, 0, 1);
    m_refusal = refusalLabel(this, layout);
    // Spare height goes to row 2, which keeps the fade row at the top.
    layout->setRowStretch(2, 1);
    connect(m_fade, &QLineEdit::editingFinished, this, [this] {
        const auto time = fieldTime(m_fade);
        if (time && setValue(0, QVariant::fromValue(*time)))
            return;
        // Reached in two ways: the field held no time, or the model refused one. Both put the
        // model's fade back, but only the first gives a message.
        refreshProperty(0);
        // Emptied, or holding text that is no time, the field shows the fade again and says why.
        if (!time)
            m_refusals->refuse(m_refusal, tr("Type a length of time, such as 1:30 or 45s."),
                               propertyModel() ? propertyModel()->value(0) : QVariant());
    });
    m_refusals->takenBackByTyping(m_fade, m_refusal);
    // Set last, because updateEditor() writes to the fade field and to the refusals.
    setPropertyModel(model);
}

// Defined in this file for the same reason as the other destructor: the unique_ptr has to see the
// whole PropertyRefusals type.
SceneTransitionPropertyWidget::~SceneTransitionPropertyWidget() = default;

void SceneTransitionPropertyWidget::updateEditor(int propertyId, const QVariant& value)
{
    // The fade is property 0 of the transition model, the id used throughout this class; other ids
    // have no editor here.
    if (propertyId != 0)
        return;
    // Another scene's fade: what was said of the last one goes.
    m_refusals->showing(value);
    showTime(m_fade, value);
}

// The model's flags are left aside: the field is neither disabled nor hidden by them.
// SceneEditorPropertiesWidget shows or hides the widget as a whole by the scene type.
void SceneTransitionPropertyWidget::updateEditorState(int, AbstractPropertyModel::Flags) {}

void SceneTransitionPropertyWidget::retranslateUi()
{
    // SceneEditorPropertiesWidget calls this from its own retranslateUi() before it aligns the
    // caption columns, so the new text is the one measured.
    m_caption->setText(tr("Fade"));
}
