/*
 * Builds the form that asks for the canvas units, images, size and grid, and the helper page that
 * puts it in a scroll area. An edit goes from its editor to the property model through setValue;
 * values and flags come back through updateEditor and updateEditorState. The card for the images
 * follows the element model instead, whose element count picks its action. The form is built and
 * connected first, and the page attaches the property model afterwards.
 */
#include "helpers/configure_canvas/canvas_properties_page.h"

#include <QtGui/QAction>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include "core/length_units.h"
#include "helpers/configure_canvas/background_element_model.h"
#include "korvel_widgets/input/enum_combo.h"
#include "korvel_widgets/input/korvel_tool_button.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "property_models/canvas_property_model.h"
#include "widgets/card_styled_widget.h"
#include "widgets/switch_control.h"
#include "widgets/util/helper/card_widgets.h"

namespace canvas_properties_page_detail {

using CanvasProperty = CanvasPropertyModel::Property;

// This is the order of the units box. Each unit is also stored as its item's data, so reordering
// the list changes the display but not the value sent to the model.
constexpr Korvel::LengthUnit UNITS[] = {Korvel::LengthUnit::None,       Korvel::LengthUnit::Millimeters,
                                        Korvel::LengthUnit::Centimeters, Korvel::LengthUnit::Meters,
                                        Korvel::LengthUnit::Feet,        Korvel::LengthUnit::Inches};

// A question over its answer, both at the left.
void addQuestion(QVBoxLayout* layout, QLabel* question, QWidget* answer)
{
    layout->addWidget(question, 0, Qt::AlignLeft);
    layout->addWidget(answer, 0, Qt::AlignLeft);
}

// The form in a frameless scroll area of the page's own colour: on a small window the
// questions scroll, and the helper's buttons stay on screen.
QScrollArea* scrolled(QWidget* form)
{
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // The form has to follow the width of the area, since no horizontal bar is there to reach what
    // lies outside it.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    form->setAutoFillBackground(false);
    // The area becomes the parent of the form and deletes it with itself.
    area->setWidget(form);
    // Focus given to the area passes to the form and from there to the units box, which the form
    // names as its own proxy.
    area->setFocusProxy(form);
    // The area takes the height the page leaves it: asking for its form's height, it would
    // make the page taller than the helper, which would then scroll the page round an area
    // that scrolls as well.
    area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    return area;
}

} // namespace canvas_properties_page_detail

using canvas_properties_page_detail::CanvasProperty;

// The length boxes are built from m_lengths, not from the parameter, which has been moved from by
// then. Members are initialised in the order of their declaration, so m_lengths must be declared
// before the boxes.
ConfigureCanvasPropertyWidget::ConfigureCanvasPropertyWidget(std::shared_ptr<Korvel::LengthStrategy> lengths,
                                                             BackgroundElementModel* model, QWidget* parent)
    : TranslatableWidget(parent), m_model(model), m_lengths(std::move(lengths)), m_imagesLabel(new QLabel(this)),
      m_spacingLabel(new QLabel(this)), m_gridLabel(new QLabel(this)), m_sizeLabel(new QLabel(this)),
      m_unitsLabel(new QLabel(this)), m_clearCard(new CardButton(this)), m_backgroundCard(new CardButton(this)),
      m_fitButton(new KorvelToolButton(this)), m_spacing(new LengthSpinBox(m_lengths, this)),
      m_height(new LengthSpinBox(m_lengths, this)), m_grid(new SwitchControl(this)), m_units(new QComboBox(this)),
      m_width(new LengthSpinBox(m_lengths, this))
{
    setObjectName(QStringLiteral("configureCanvasPropertyWidget"));
    m_units->setObjectName(QStringLiteral("canvasUnitsBox"));
    m_backgroundCard->setObjectName(QStringLiteral("canvasBackgroundCard"));
    m_clearCard->setObjectName(QStringLiteral("canvasClearBackgroundCard"));
    m_width->setObjectName(QStringLiteral("canvasWidthBox"));
    m_height->setObjectName(QStringLiteral("canvasHeightBox"));
    m_fitButton->setObjectName(QStringLiteral("canvasFitToBackgroundButton"));
    m_grid->setObjectName(QStringLiteral("canvasGridSwitch"));
    m_spacing->setObjectName(QStringLiteral("canvasGridSpacingBox"));

    for (const Korvel::LengthUnit unit : canvas_properties_page_detail::UNITS)
        m_units->addItem(Korvel::lengthUnitName(unit), QVariant::fromValue(unit));
    // The names just added are in the current language. This entry holds the box together with the
    // naming function, and retranslateUi below leaves the unit names out.
    addTranslationEntry(std::make_unique<EnumCombo<Korvel::LengthUnit>>(m_units, &Korvel::lengthUnitName));
    // Set before the connections below, so a value moved into the range here is not taken for an
    // edit. MinimumLength must not be negative, because the slots convert the lengths to uint.
    for (LengthSpinBox* box : {m_width, m_height, m_spacing})
        box->setRange(MinimumLength, MaximumLength);
    for (CardButton* card : {m_backgroundCard, m_clearCard})
        card->cardStyle().kind = CardStyle::Row;
    m_backgroundCard->cardStyle().flags |= CardStyle::Arrow;
    // The clear card keeps this one action for good; the card above it gets its action from
    // updateBackgroundCard, which may swap it later.
    m_clearCard->setDefaultAction(model->clearAction());
    m_fitButton->setToolButtonStyle(Qt::ToolButtonTextOnly);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    canvas_properties_page_detail::addQuestion(layout, m_unitsLabel, m_units);

    layout->addItem(createVerticalSpacer());
    layout->addWidget(m_imagesLabel, 0, Qt::AlignLeft);
    auto* cards = new QVBoxLayout;
    cards->setSpacing(0);
    cards->addWidget(m_backgroundCard);
    cards->addWidget(m_clearCard);
    layout->addLayout(cards);

    layout->addItem(createVerticalSpacer());
    layout->addWidget(m_sizeLabel, 0, Qt::AlignLeft);
    auto* sizeRow = new QWidget(this);
    auto* sizeLayout = new QHBoxLayout(sizeRow);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    sizeLayout->addWidget(m_width);
    // The multiplication sign needs no translation, so no member keeps this label for
    // retranslateUi.
    sizeLayout->addWidget(new QLabel(QStringLiteral("\u00D7"), sizeRow));
    sizeLayout->addWidget(m_height);
    sizeLayout->addWidget(m_fitButton);
    sizeLayout->addStretch(1);
    layout->addWidget(sizeRow);

    layout->addItem(createVerticalSpacer());
    canvas_properties_page_detail::addQuestion(layout, m_gridLabel, m_grid);
    layout->addItem(createVerticalSpacer());
    canvas_properties_page_detail::addQuestion(layout, m_spacingLabel, m_spacing);
    // The questions follow one another from the top; what room is left stays below them.
    layout->addStretch(1);

    // Without these calls Tab would follow the order in which the widgets were created, not the
    // order on screen. Each call puts its second widget right after its first, so the chain has to
    // be built from the top down.
    setTabOrder(m_units, m_backgroundCard);
    setTabOrder(m_backgroundCard, m_clearCard);
    setTabOrder(m_clearCard, m_width);
    setTabOrder(m_width, m_height);
    setTabOrder(m_height, m_fitButton);
    setTabOrder(m_fitButton, m_grid);
    setTabOrder(m_grid, m_spacing);
    setFocusProxy(m_units);

    // activated is sent only when the user picks an item, so an index set from the model does not
    // come back as an edit.
    connect(m_units, &QComboBox::activated, this,
            [this](int index) { setValue(CanvasProperty::Units, m_units->itemData(index)); });
    // The conversion drops any fraction: 1250.9 reaches the model as 1250. The height and the grid
    // spacing are converted in the same way.
    connect(m_width, &LengthSpinBox::valueChanged, this,
            [this](double millimetres) { setValue(CanvasProperty::CanvasWidth, uint(millimetres)); });
    connect(m_height, &LengthSpinBox::valueChanged, this,
            [this](double millimetres) { setValue(CanvasProperty::CanvasHeight, uint(millimetres)); });
    connect(m_grid, &QAbstractButton::toggled, this, [this](bool shown) {
        // The value goes first, so that the model can report the spacing as visible and
        // updateEditorState can show the box before it is given the focus.
        setValue(CanvasProperty::ShowGrid, shown);
        if (shown)
            m_spacing->setFocus(Qt::OtherFocusReason);
    });
    connect(m_spacing, &LengthSpinBox::valueChanged, this,
            [this](double millimetres) { setValue(CanvasProperty::GridSpacing, uint(millimetres)); });
    connect(model, &BackgroundElementModel::elementsChanged, this,
            &ConfigureCanvasPropertyWidget::updateBackgroundCard);
    // The card has no action until this first call; later calls come from elementsChanged.
    updateBackgroundCard();
}

ConfigureCanvasPropertyWidget::~ConfigureCanvasPropertyWidget()
{
    // Detaches the model while this class's overrides and editors still exist; in a base class
    // destructor, virtual calls would no longer reach them.
    setPropertyModel(nullptr);
    // Gives up this form's share only; the strategy lives on while another shared pointer holds
    // it.
    m_lengths.reset();
}

void ConfigureCanvasPropertyWidget::updateBackgroundCard()
{
    // With no images the card adds one, otherwise it edits the background. Going from 0 to 1
    // elements swaps the action, while going from 1 to 2 gives the same action and ends at the
    // check below.
    QAction* wanted = m_model->elementCount() > 0 ? m_model->editBackgroundAction() : m_model->addAction();
    QAction* current = m_backgroundCard->defaultAction();
    if (current == wanted)
        return;
    // On the first call there is no former action to remove. Later the old one is taken off before
    // the new one is set, so that it does not stay among the card's actions.
    if (current)
        m_backgroundCard->removeAction(current);
    m_backgroundCard->setDefaultAction(wanted);
}

void ConfigureCanvasPropertyWidget::propertyModelChanged(AbstractPropertyModel* previous,
                                                          AbstractPropertyModel* current)
{
    AbstractPropertyWidget::propertyModelChanged(previous, current);
    // The cast gives null both for no model, as when the destructor detaches it, and for a model
    // of another type; the button then gets no action.
    auto* canvas = qobject_cast<CanvasPropertyModel*>(current);
    m_fitButton->setDefaultAction(canvas ? canvas->action(CanvasPropertyModel::FitToBackground) : nullptr);
}

// The way back from the model, matching the connections in the constructor. An editor for a
// further property needs both a connection there and a case here, or it would not show the model's
// value; ids without a case are ignored.
void ConfigureCanvasPropertyWidget::updateEditor(int propertyId, const QVariant& value)
{
    switch (propertyId) {
    case CanvasProperty::Units:
        updateComboBox(m_units, value);
        break;
    case CanvasProperty::CanvasWidth:
        updateLengthSpinBox(m_width, value);
        break;
    case CanvasProperty::CanvasHeight:
        updateLengthSpinBox(m_height, value);
        break;
    case CanvasProperty::ShowGrid:
        updateCheckableButton(m_grid, value);
        break;
    case CanvasProperty::GridSpacing:
        updateLengthSpinBox(m_spacing, value);
        break;
    default:
        break;
    }
}

// Whether the spacing is shown is read from the model's flag, not from the grid switch. The label
// and its box change together so that no question stands without its answer; flags of other
// properties have no effect here.
void ConfigureCanvasPropertyWidget::updateEditorState(int propertyId, AbstractPropertyModel::Flags flags)
{
    if (propertyId != CanvasProperty::GridSpacing)
        return;
    const bool shown = flags.testFlag(AbstractPropertyModel::Visible);
    m_spacingLabel->setVisible(shown);
    m_spacing->setVisible(shown);
}

// Sets the questions and headings only; the texts of the cards and the fit button are not set
// here, as these widgets are given actions.
void ConfigureCanvasPropertyWidget::retranslateUi()
{
    m_imagesLabel->setText(tr("Background images"));
    m_spacingLabel->setText(tr("What is the spacing between the grid lines?"));
    m_gridLabel->setText(tr("Do you want to display grid lines?"));
    m_sizeLabel->setText(tr("What is the width and height of the canvas?"));
    m_unitsLabel->setText(tr("What units are you working in?"));
}

// --- CanvasPropertiesHelperPage ---------------------------------------------------------------

CanvasPropertiesHelperPage::CanvasPropertiesHelperPage(HelperWidget* helper, CanvasPropertyModel* canvasModel,
                                                       BackgroundElementModel* model)
    : CanvasPropertiesHelperPage(helper, new ConfigureCanvasPropertyWidget(canvasModel->lengthStrategy(), model),
                                 canvasModel)
{
}

// The public constructor creates the form and delegates here because the form is needed twice: the
// base class takes it wrapped in the scroll area, and m_widget points to it. A member could not
// hand it to the base, which is initialised before any member.
CanvasPropertiesHelperPage::CanvasPropertiesHelperPage(HelperWidget* helper, ConfigureCanvasPropertyWidget* widget,
                                                       CanvasPropertyModel* canvasModel)
    : TitledWidgetPage(helper, canvas_properties_page_detail::scrolled(widget)), m_widget(widget)
{
    setObjectName(QStringLiteral("canvasPropertiesPage"));
    // Comes after the form's constructor has set the ranges and connections, so the editors are
    // ready for the model's values.
    widget->setPropertyModel(canvasModel);
    // In a constructor this virtual call runs this class's version, which sets the title.
    retranslateUi();
}

// m_widget is not deleted here, since the form belongs to the scroll area.
CanvasPropertiesHelperPage::~CanvasPropertiesHelperPage() = default;

void CanvasPropertiesHelperPage::retranslateUi()
{
    setTitle(tr("Configure the canvas"));
}
