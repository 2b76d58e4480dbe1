/*
 * Builds a form from the property descriptions a preset controller supplies and sets it under a
 * library for choosing the preset. When the set of properties changes, the form is torn down and
 * built anew; when only values change, the existing editors reread the controller. All editors
 * share one line below the grid for explaining a refused or altered value. A choice in the library
 * goes to the controller, whose change of id comes back to the library to be shown.
 */
#include "widgets/scene/presets/preset_template_editor_widget.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "appengine/plan/space_meta_data.h"
#include "appengine/scene_editor.h"
#include "ru_dev/presets/abstract_preset_editor.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "widgets/negative_text.h"
#include "widgets/scene/cards/zelvo_colour_picker_widget.h"
#include "widgets/scene/presets/preset_property_editors.h"
#include "widgets/scene/presets/preset_template_library_widget.h"
#include "widgets/typed_field.h"

using namespace PresetTemplates;

namespace {

// The editor widget of a description's kind.
AbstractPropertyEditor* makeEditor(AbstractEditor* controller, const PropertyDescription& description,
                                   ZelvoColourPickerWidget* picker)
{
    // The return type is spelled out because the branches yield different pointer types. The
    // editors are made without a parent; adding them to the grid gives them one.
    return std::visit(
        [&](const auto& property) -> AbstractPropertyEditor* {
            using T = std::decay_t<decltype(property)>;
            // if constexpr drops the branches that do not match, which is needed because each
            // constructor accepts only its own kind of description. The last branch has no test,
            // so a kind added to the variant needs a branch of its own before it.
            if constexpr (std::is_same_v<T, BooleanProperty>)
                return new BooleanPropertyEditorWidget(controller, property);
            else if constexpr (std::is_same_v<T, ColourProperty>)
                return new ColourPropertyEditorWidget(controller, property, picker);
            else if constexpr (std::is_same_v<T, ColourTemperatureProperty>)
                return new ColourTemperaturePropertyEditorWidget(controller, property);
            else if constexpr (std::is_same_v<T, DiscreteProperty>)
                return new DiscretePropertyEditorWidget(controller, property);
            else if constexpr (std::is_same_v<T, FloatingPointProperty>)
                return new FloatingPointPropertyEditorWidget(controller, property);
            else if constexpr (std::is_same_v<T, IntensityProperty>)
                return new IntensityPropertyEditorWidget(controller, property);
            else if constexpr (std::is_same_v<T, PercentProperty>)
                return new PercentPropertyEditorWidget(controller, property);
            else if constexpr (std::is_same_v<T, TimeProperty>)
                return new TimePropertyEditorWidget(controller, property);
            else
                return new UnsignedIntegerPropertyEditorWidget(controller, property);
        },
        description);
}

} // namespace

// The grid stays empty until the controller first emits propertiesChanged. One colour picker,
// owned here, serves every colour editor.
PresetTemplatePropertyEditorWidget::PresetTemplatePropertyEditorWidget(AbstractEditor* controller,
                                                                       ColourPalette* palette, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_picker(std::make_unique<ZelvoColourPickerWidget>(palette))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_grid = new QGridLayout();
    m_grid->setContentsMargins(0, 0, 0, 0);
    // The captions keep their natural width and the editors take whatever is left.
    m_grid->setColumnStretch(0, 0);
    m_grid->setColumnStretch(1, 1);
    outer->addLayout(m_grid);
    // Under the grid rather than in it, which holds the editors and their captions alone.
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("presetPropertyRefusal"));
    m_refusal->setWordWrap(true);
    // Hidden, the label takes up no room in the layout until an editor has something to say.
    m_refusal->hide();
    useNegativeColour(m_refusal);
    outer->addWidget(m_refusal);
    // Takes the spare height, so the rows stay together at the top.
    outer->addStretch(1);
    connect(controller, &AbstractEditor::propertiesChanged, this, &PresetTemplatePropertyEditorWidget::rebuild);
    connect(controller, &AbstractEditor::propertyValuesChanged, this, &PresetTemplatePropertyEditorWidget::refresh);
}

// Defined where the picker's full type is included, which the unique_ptr needs in order to delete
// it.
PresetTemplatePropertyEditorWidget::~PresetTemplatePropertyEditorWidget() = default;

// Replaces all captions and editors. It does not call refresh(): the number boxes fill themselves
// when constructed, while the other editors get their first value from the next refresh().
void PresetTemplatePropertyEditorWidget::rebuild()
{
    m_refusal->hide();
    // takeAt() hands over the layout item but leaves its widget alive, so both are deleted, the
    // widget first because it is reached through the item.
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The map does not own the editors. Its pointers went stale with the loop above, and refresh()
    // would follow them.
    m_editors.clear();
    int row = 0;
    for (const PropertyDescription& description : m_controller->properties()) {
        AbstractPropertyEditor* editor = makeEditor(m_controller, description, m_picker.get());
        const PropertyKey key = keyOf(description);
        // The merged key must be unique among the descriptions: a repeated one would replace the
        // earlier editor, which refresh() would then no longer reach.
        m_editors[key.merged()] = editor;
        editor->setRefusalLine([this](const QString& text) {
            m_refusal->setText(text);
            m_refusal->show();
        });
        // Typing again takes back what the line says.
        for (QLineEdit* field : editor->widget()->findChildren<QLineEdit*>())
            connect(field, &QLineEdit::textEdited, m_refusal, &QWidget::hide);
        auto* label = new QLabel(propertyName(key.type));
        // An editor with its caption above takes two full-width rows: starting at row 3, the
        // caption is in 3, the editor in 4, and the next property starts at 5. One with its
        // caption beside it takes a single row.
        if (editor->labelPlacement() == AbstractPropertyEditor::LabelAbove) {
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_grid->addWidget(label, row, 0, 1, 2);
            m_grid->addWidget(editor->widget(), row + 1, 0, 1, 2);
            row += 2;
        } else {
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->addWidget(label, row, 0);
            m_grid->addWidget(editor->widget(), row, 1);
            row += 1;
        }
    }
}

// Plain Escape in a typed field drops the typing and shows the stored values again. Any other key,
// a modifier, or no such field goes to QWidget, which passes the event on to the parent.
void PresetTemplatePropertyEditorWidget::keyPressEvent(QKeyEvent* event)
{
    QLineEdit* field = typedField(this);
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier || !field) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A time field keeps the typed text over a time shown while it is edited.
    if (auto* time = qobject_cast<NaturalTimeEditWidget*>(field))
        time->abandonEditing();
    // Has to follow abandonEditing(), or a time field would hold on to its typed text.
    refresh();
    // Keeps the same Escape from travelling on to a parent, where it could close a dialog.
    event->accept();
}

void PresetTemplatePropertyEditorWidget::refresh()
{
    // Other values are shown (another preset chosen, an undo, the editor's own edit before it
    // says what the preset kept): what the line said of the earlier ones goes.
    m_refusal->hide();
    // Nothing is passed along: each editor rereads its own property from the controller.
    for (const auto& [key, editor] : m_editors)
        editor->refresh();
}

// The library and the form become children of this widget; the controller is only referred to and
// must outlive its use here.
PresetTemplateEditorWidget::PresetTemplateEditorWidget(ZelvoPresetLibrary& library, const SpaceMetaDataSource& spaces,
                                                       ColourPalette* palette, AbstractEditor* controller,
                                                       QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    m_library = new PresetTemplateLibraryWidget(library, spaces, this);
    m_properties = new PresetTemplatePropertyEditorWidget(controller, palette, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The library keeps its own height and the form takes the rest.
    layout->addWidget(m_library, 0);
    layout->addWidget(m_properties, 1);
    connect(m_library, &PresetTemplateLibraryWidget::presetActivated, controller,
            &AbstractEditor::setPresetTemplateId);
    connect(controller, &AbstractEditor::presetTemplateIdChanged, this, [this](PresetTemplateId id) {
        // Without this, a presetActivated emitted while the library shows the id would go back to
        // the controller as a fresh choice.
        const QSignalBlocker blocker(m_library);
        m_library->showPresetTemplate(id);
    });
}

void PresetTemplateEditorWidget::selectPresetTemplate(PresetTemplateId id)
{
    // The library's signals are not blocked here, unlike when it follows the controller, so a
    // presetActivated it emits reaches the controller.
    m_library->selectPresetTemplate(id);
}

void PresetTemplateEditorWidget::setSpace(int32_t spaceId)
{
    // The space, the restriction and the enabled state below are handed straight to the library;
    // this widget keeps no copy.
    m_library->setSpace(spaceId);
}

void PresetTemplateEditorWidget::setSpaceRestriction(const PresetSpaceRestriction& restriction)
{
    m_library->setSpaceRestriction(restriction);
}

void PresetTemplateEditorWidget::setScenePresetsEnabled(bool enabled)
{
    m_library->setScenePresetsEnabled(enabled);
}
