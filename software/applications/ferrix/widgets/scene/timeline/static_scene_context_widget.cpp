/*
 * Lays out a vertical tool bar of selection actions beside a sideways scrolling row of editor
 * cards, and keeps those cards in step with the scene editor. Two signals drive the cards
 * independently: a rebuild request from the look editor decides which are visible, a change of
 * editable functions decides which of the first four are enabled. Escape is handled here for the
 * number boxes inside the cards, before it can travel on to the parent widgets.
 */
#include "widgets/scene/timeline/static_scene_context_widget.h"

#include <utility>

#include <QtCore/QSignalBlocker>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolBar>

#include "appengine/editable_fixture_selector.h"
#include "appengine/scene_editor.h"
#include "appengine/style/zelvo_style.h"
#include "editor/direct_colour_editor.h"
#include "editor/editor.h"
#include "editor/icmy_editor.h"
#include "korvel_widgets/input/mixed_value_box.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "widgets/scene/cards/colour_cards.h"
#include "widgets/scene/cards/direct_colour_editor_widget.h"
#include "widgets/scene/cards/function_editor_widgets.h"
#include "widgets/scene/cards/intensity_widgets.h"
#include "widgets/typed_field.h"

StaticSceneContextWidget::StaticSceneContextWidget(SceneEditor& scenes,
                                                   std::unique_ptr<EditableFixtureSelector> selector, QWidget* parent)
    : TranslatableWidget<QWidget>(parent), m_scenes(scenes), m_selector(std::move(selector))
{
    using A = EditableFixtureSelector;
    auto* tools = new QToolBar(this);
    tools->setOrientation(Qt::Vertical);
    // The constructor's selector argument was moved from in the initialiser list and is null by
    // now, so the actions must come from m_selector.
    for (A::ActionIndex index : {A::SelectNone, A::SelectAll, A::SelectOdd, A::SelectEven, A::SelectRandom})
        tools->addAction(m_selector->action(index));
    tools->addSeparator();
    for (A::ActionIndex index : {A::SelectIntensity, A::SelectColourTemperature, A::SelectColour})
        tools->addAction(m_selector->action(index));
    tools->addSeparator();
    tools->addAction(m_selector->action(A::InvertSelection));

    IcmyEditor* icmy = scenes.icmyEditor();
    m_provider = new StaticSceneColourSwatchDataProvider(icmy, &scenes, this);
    auto* content = new QWidget();
    m_intensity = new IntensityEditorCardWidget(icmy, content);
    m_temperature = new ColourTemperatureEditorCardWidget(icmy, content);
    m_swatches = new ColourSwatchCardWidget(m_provider, content);
    m_icmy = new IcmyEditorWidget(icmy, content);
    m_direct = new DirectColourEditorWidget(scenes.directColourEditor(), content);
    m_extended = new ExtendedFunctionEditorWidget(scenes.extendedFunctionEditor(), content);
    const int t = int(ZelvoStyle::tinyMargin());
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, t, 0, t);
    for (QWidget* card : std::initializer_list<QWidget*>{m_intensity, m_temperature, m_swatches, m_icmy, m_direct,
                                                          m_extended})
        row->addWidget(card);
    // Takes the spare width when the viewport is wider than the cards, which keeps them together
    // at the left.
    row->addStretch(1);

    m_scrollArea = new SemiScrollArea(Qt::Horizontal, this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    QPalette palette = m_scrollArea->palette();
    palette.setColor(QPalette::All, QPalette::Window, Qt::transparent);
    m_scrollArea->setPalette(palette);
    // The content is at least as wide as the viewport.
    m_scrollArea->setFillViewport(true);
    m_scrollArea->setWidget(content);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(t, 0, t, 0);
    layout->addWidget(tools);
    layout->addWidget(m_scrollArea, 1);

    connect(scenes.lookEditor(), &Editor::rebuildEditorRequest, this, &StaticSceneContextWidget::showUsableCards);
    connect(icmy, &IcmyEditor::editableFunctionsChanged, this, &StaticSceneContextWidget::enableEditableCards);
    // The signal reports only later changes, so the present state is read once here.
    enableEditableCards();
}

// Defined here, where EditableFixtureSelector is complete: the header only forward declares it,
// and unique_ptr needs the whole type to delete it.
StaticSceneContextWidget::~StaticSceneContextWidget() = default;

void StaticSceneContextWidget::showUsableCards()
{
    SceneEditor* scenes = &m_scenes;
    // The selection's capability word: bit 0 intensity, 1 to 3 colour, 4 colour temperature.
    const bitvector& present = scenes->lookEditor()->functionPresence();
    // A bit past the end of the word counts as absent. With a word of three bits where only bit 2
    // is set, both colour cards show, while the intensity and temperature cards are hidden.
    auto has = [&](std::size_t bit) { return bit < present.size() && present.test(bit); };
    const bool colour = has(1) || has(2) || has(3);
    m_intensity->setVisible(has(0));
    m_temperature->setVisible(has(4));
    m_swatches->setVisible(colour);
    m_icmy->setVisible(colour);
    // The last two cards do not depend on the capability word; their own editors say whether there
    // is something to edit.
    m_direct->setVisible(scenes->directColourEditor()->available());
    m_extended->setVisible(scenes->extendedFunctionEditor()->editableFunctions().any());
}

void StaticSceneContextWidget::enableEditableCards()
{
    // This mask is numbered differently from the capability word: 1 is intensity, 2 colour
    // temperature and 4 both colour cards. A value of 5 enables all of them but the temperature
    // card.
    const int32_t editable = m_scenes.icmyEditor()->editable();
    m_intensity->setEnabled(editable & 1);
    m_temperature->setEnabled(editable & 2);
    m_swatches->setEnabled(editable & 4);
    m_icmy->setEnabled(editable & 4);
}

void StaticSceneContextWidget::keyPressEvent(QKeyEvent* event)
{
    const bool escape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
    QLineEdit* field = escape ? typedField(this) : nullptr;
    // A spin box is the parent of its line edit. A typed field standing elsewhere gives null here,
    // and the key is passed on.
    auto* box = field ? qobject_cast<QAbstractSpinBox*>(field->parentWidget()) : nullptr;
    // A blank box of differing values that was typed in and emptied again stands for them
    // still: nothing typed stands there.
    const auto* mixed = dynamic_cast<const MixedValuesShown*>(box);
    if (!box || (mixed && mixed->showsMixedValues())) {
        TranslatableWidget<QWidget>::keyPressEvent(event);
        return;
    }
    // The cards' boxes take their number once confirmed, so the one they hold is the one the
    // card showed: shown again, over the typing, without announcing it.
    const QSignalBlocker blocker(box);
    // Setting the value it already has still makes the box rewrite its text, which replaces the
    // typing.
    if (auto* whole = qobject_cast<QSpinBox*>(box))
        whole->setValue(whole->value());
    else if (auto* fraction = qobject_cast<QDoubleSpinBox*>(box))
        fraction->setValue(fraction->value());
    field->setModified(false);
    event->accept();
}

void StaticSceneContextWidget::retranslateUi()
{
    // The pane sets no text of its own; only the selector's actions are renewed here.
    m_selector->retranslate();
}

void StaticSceneContextWidget::resetView()
{
    if (QScrollBar* bar = m_scrollArea->horizontalScrollBar())
        bar->setValue(bar->minimum());
    m_swatches->scrollToTop();
}
