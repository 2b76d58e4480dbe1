/*
 * Shows the properties of the selected fixtures and writes edits back to the fixture property
 * model. Editor signals lead to setValue, or to adjustModelValue for steps, while updateEditor and
 * updateEditorState bring the model's values and flags back into the widgets. Input that a box or
 * the model does not take as typed is explained in a label under its section, and m_refusals keeps
 * track of those notes. The widgets have to exist before signals are connected or a model is set,
 * so buildPage runs first.
 */
#include "widgets/fixture_property_widget.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "appengine/services/workspace_services.h"
#include "appengine/style/zelvo_style.h"
#include "appengine/zelvo_length_strategy.h"
#include "korvel_widgets/input/delta_spin_box.h"
#include "korvel_widgets/input/enum_combo.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "models/group_membership_model.h"
#include "models/space_filter_models.h"
#include "models/zelvo_application_models.h"
#include "naming/enum_display_names.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/rdm_device_id.h"
#include "property_models/engine_property_models.h"
#include "property_models/fixture_property_model.h"
#include "widgets/card_styled_widget.h"
#include "widgets/property_page_layout.h"
#include "widgets/property_refusals.h"
#include "widgets/schedule_values/refusing_spin_box.h"
#include "widgets/style/group_membership_item_delegate.h"
#include "widgets/user_number_spin_box.h"
#include "widgets/zelvo_progressive_disclosure_button.h"

namespace fixture_property_widget_detail {

using Model = FixturePropertyModel;
using namespace PropertyPageLayout;

QGridLayout* sectionGrid(QWidget* section)
{
    return grid(section);
}

// The space id of a row of the space list.
constexpr int SPACE_ID_ROLE = Qt::UserRole + 1;
// The combos list the enumeration values from 0 up to these counts. A value added to an
// enumeration is offered only once its count is raised too.
constexpr int SHAPE_COUNT = 2;
constexpr int DIMMER_CURVE_COUNT = 8;

// rowCount is the first row after those already there, so the spacer ends up below them. It has to
// be added after the rows and the refusal label of a section, and it spans the caption and editor
// columns.
void addSpacerRow(QGridLayout* grid)
{
    grid->addItem(createVerticalSpacer(), grid->rowCount(), 0, 1, 2);
}

// Both combos hold their enumeration values as item data, in value order.
template <class Enum>
void fillCombo(QComboBox* combo, int count)
{
    // The texts stay empty here; the EnumCombo entries added after each call hold the functions
    // that name the values.
    for (int value = 0; value < count; ++value)
        combo->addItem(QString(), QVariant::fromValue(Enum(value)));
}

} // namespace fixture_property_widget_detail

FixturePropertyWidget::FixturePropertyWidget(const WorkspaceServices& workspace, QWidget* parent)
    : PropertiesView(parent), m_workspace(&workspace), m_refusals(std::make_unique<PropertyRefusals>())
{
    buildPage();
    // The page opens with its properties shown.
    m_disclosure->click();
    connectEditors();

    FixturePropertyModel* model = m_workspace->propertyModels()->fixturePropertyModel();
    // updateEditor and updateEditorState use the widgets without checking for null, so a model may
    // be set only after buildPage.
    setPropertyModel(model);
    m_space->setModel(model->spaceFilterModel());
    // A tool button takes its text, icon and enabled state from its default action. That is why
    // retranslateUi sets no text for this button or the one below.
    m_rdmEdit->setDefaultAction(model->action(FixturePropertyModel::EditRdmDeviceIdsAction));
    m_createGroup->setDefaultAction(model->action(FixturePropertyModel::CreateGroupAction));
    addLeadingAction(model->action(FixturePropertyModel::EditEffectOrderAction));
    addTrailingAction(model->action(FixturePropertyModel::DeleteAction));
}

FixturePropertyWidget::~FixturePropertyWidget() = default;

void FixturePropertyWidget::buildPage()
{
    using namespace fixture_property_widget_detail;
    // One strategy object serves all four length boxes: X, Y, width and height.
    const std::shared_ptr<ZelvoLengthStrategy>& lengths = m_workspace->lengthStrategy();

    // --- Fixture ---
    auto* top = new QGridLayout();
    top->setContentsMargins(0, 0, 0, 0);
    top->setColumnStretch(1, 1);
    // Grids with captions in column 0 are collected here, so that alignCaptions can give that
    // column the same width in all of them. The grouping section has no such captions and is left
    // out.
    m_grids.push_back(top);
    m_fixtureHeading = heading(this);
    m_typeCaption = caption(this);
    m_type = new QLabel(this);
    m_type->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_nameCaption = caption(this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("fixtureName"));
    m_numberCaption = caption(this);
    m_number = new UserNumberSpinBox(this);
    m_number->setObjectName(QStringLiteral("fixtureNumber"));
    m_number->setArray(Fixture::ARRAY_ID);
    m_effectOrderCaption = caption(this);
    // The callback holds this and reads m_topRefusal when it is called, so the label can be
    // created after the box. The same goes for the other boxes with a callback; none may refuse
    // anything before its label exists.
    m_effectOrder = new RefusingSpinBox(
        [this](bool refused) { refuseRange(refused, m_effectOrder, m_effectOrderCaption, m_topRefusal); }, this);
    m_effectOrder->setObjectName(QStringLiteral("fixtureEffectOrder"));
    m_effectOrder->setRange(MINIMUM_EFFECT_ORDER, MAXIMUM_EFFECT_ORDER);
    addRows(top, m_fixtureHeading,
            {{m_typeCaption, m_type}, {m_nameCaption, m_name}, {m_numberCaption, m_number},
             {m_effectOrderCaption, m_effectOrder}});
    m_topRefusal = refusalLabel(this, top);

    m_disclosure = new ZelvoProgressiveDisclosureButton(this);
    m_disclosure->setObjectName(QStringLiteral("fixtureProperties"));
    // Everything below the button sits in this one widget, so the button shows or hides it as a
    // whole.
    m_disclosed = new QWidget(this);
    auto* disclosed = new QVBoxLayout(m_disclosed);
    disclosed->setContentsMargins(0, 0, 0, 0);

    // --- RDM ---
    m_rdmSection = new QWidget(m_disclosed);
    auto* rdm = sectionGrid(m_rdmSection);
    m_grids.push_back(rdm);
    m_rdmHeading = heading(m_rdmSection);
    m_rdmCaption = caption(m_rdmSection);
    m_rdmUids = new QLabel(m_rdmSection);
    m_rdmEdit = new QToolButton(m_rdmSection);
    m_rdmEdit->setAutoRaise(true);
    addRows(rdm, m_rdmHeading, {{m_rdmCaption, m_rdmUids}});
    rdm->addWidget(m_rdmEdit, 1, 2);
    addSpacerRow(rdm);

    // --- Grouping ---
    m_groupingSection = new QWidget(m_disclosed);
    auto* grouping = new QVBoxLayout(m_groupingSection);
    grouping->setContentsMargins(0, 0, 0, 0);
    auto* groupingTitle = new QHBoxLayout();
    groupingTitle->setContentsMargins(0, 0, 0, 0);
    m_groupingHeading = heading(m_groupingSection);
    m_createGroup = new QToolButton(m_groupingSection);
    m_createGroup->setAutoRaise(true);
    groupingTitle->addWidget(m_groupingHeading);
    groupingTitle->addWidget(m_createGroup);
    groupingTitle->addStretch();
    grouping->addLayout(groupingTitle);
    m_groupList = new ShrinkWrappedListView(m_groupingSection);
    m_groupList->setObjectName(QStringLiteral("fixtureGroups"));
    m_groupList->setFrameShape(QFrame::NoFrame);
    // No row can be selected. Mouse tracking reports the pointer's moves over the list even while
    // no button is held.
    m_groupList->setSelectionMode(QAbstractItemView::NoSelection);
    m_groupList->setMouseTracking(true);
    m_groupList->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // The view does not own its delegate, so the list is made its parent. The pointer is also kept
    // because event reloads the delegate's icons.
    m_groupDelegate = new GroupMembershipItemDelegate(m_groupList);
    m_groupList->setItemDelegate(m_groupDelegate);
    m_groupProxy = new QSortFilterProxyModel(this);
    GroupMembershipModel* groups = m_workspace->applicationModels()->groupMembership();
    m_groupProxy->setSourceModel(groups);
    m_groupProxy->setDynamicSortFilter(true);
    // Sorted once; the dynamic filter keeps the groups in order when the source changes.
    m_groupProxy->sort(0, Qt::AscendingOrder);
    m_groupList->setModel(m_groupProxy);
    grouping->addWidget(m_groupList);
    m_noGroups = new QLabel(m_groupingSection);
    m_noGroups->setWordWrap(true);
    m_noGroups->setAlignment(Qt::AlignCenter);
    m_noGroups->setEnabled(false);
    m_noGroups->setFont(ZelvoStyle::subtitleFont());
    grouping->addWidget(m_noGroups);
    grouping->addItem(createVerticalSpacer());
    connect(groups, &QAbstractItemModel::modelReset, this, &FixturePropertyWidget::onGroupsReset);
    // Settles the first state, as the connection only covers later resets. It needs the proxy, the
    // list and the note, so it comes after all three are made.
    onGroupsReset();

    // --- Placement ---
    m_placementSection = new QWidget(m_disclosed);
    auto* placement = sectionGrid(m_placementSection);
    m_grids.push_back(placement);
    m_placementHeading = heading(m_placementSection);
    m_spaceCaption = caption(m_placementSection);
    m_space = new QComboBox(m_placementSection);
    m_space->setObjectName(QStringLiteral("fixtureSpace"));
    m_space->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // As wide as the editors below it, whichever spaces it lists.
    m_space->setSizePolicy(QSizePolicy::Expanding, m_space->sizePolicy().verticalPolicy());
    m_xCaption = caption(m_placementSection);
    m_x = new LengthSpinBox(lengths, m_placementSection);
    m_x->setObjectName(QStringLiteral("fixtureX"));
    m_yCaption = caption(m_placementSection);
    m_y = new LengthSpinBox(lengths, m_placementSection);
    m_y->setObjectName(QStringLiteral("fixtureY"));
    // Set for the position boxes only, not for width and height, whose steps are not connected to
    // adjustModelValue either.
    for (LengthSpinBox* position : {m_x, m_y})
        position->spinBox()->setOption(KorvelDoubleSpinBox::DeltaStepsWhenCleared, true);
    addRows(placement, m_placementHeading, {{m_spaceCaption, m_space}, {m_xCaption, m_x}, {m_yCaption, m_y}});
    m_placementRefusal = refusalLabel(m_placementSection, placement);
    addSpacerRow(placement);

    // --- Appearance ---
    m_appearanceSection = new QWidget(m_disclosed);
    auto* appearance = sectionGrid(m_appearanceSection);
    m_grids.push_back(appearance);
    m_appearanceHeading = heading(m_appearanceSection);
    m_shapeCaption = caption(m_appearanceSection);
    m_shape = new QComboBox(m_appearanceSection);
    m_shape->setObjectName(QStringLiteral("fixtureShape"));
    fillCombo<ElementShape>(m_shape, SHAPE_COUNT);
    // The entry keeps the function that names a shape, so the texts can be fetched again in
    // another language while the item data stays the same.
    addTranslationEntry(std::make_unique<EnumCombo<ElementShape>>(
        m_shape, [](ElementShape shape) { return elementShapeName(shape); }));
    m_widthCaption = caption(m_appearanceSection);
    m_width = new LengthSpinBox(lengths, m_appearanceSection);
    m_width->setObjectName(QStringLiteral("fixtureWidth"));
    m_heightCaption = caption(m_appearanceSection);
    m_height = new LengthSpinBox(lengths, m_appearanceSection);
    m_height->setObjectName(QStringLiteral("fixtureHeight"));
    for (LengthSpinBox* size : {m_width, m_height})
        size->setRange(MINIMUM_ELEMENT_SIZE, MAXIMUM_ELEMENT_SIZE);
    m_angleCaption = caption(m_appearanceSection);
    m_angle = new RotationSpinBox(m_appearanceSection);
    m_angle->setObjectName(QStringLiteral("fixtureAngle"));
    addRows(appearance, m_appearanceHeading,
            {{m_shapeCaption, m_shape}, {m_widthCaption, m_width}, {m_heightCaption, m_height},
             {m_angleCaption, m_angle}});
    // Width, height and angle share this label, so a new refusal in the section replaces the text
    // of the last one.
    m_appearanceRefusal = refusalLabel(m_appearanceSection, appearance);
    addSpacerRow(appearance);

    // --- Dimming (always shown) ---
    auto* dimming = new QGridLayout();
    dimming->setContentsMargins(0, 0, 0, 0);
    dimming->setColumnStretch(1, 1);
    m_grids.push_back(dimming);
    m_dimmingHeading = heading(m_disclosed);
    m_maximumIntensityCaption = caption(m_disclosed);
    m_maximumIntensity = new RefusingSpinBox(
        [this](bool refused) {
            refuseRange(refused, m_maximumIntensity, m_maximumIntensityCaption, m_dimmingRefusal);
        },
        m_disclosed);
    m_maximumIntensity->setObjectName(QStringLiteral("fixtureMaximumIntensity"));
    // Whole per cent; the suffix is only shown and is not part of value().
    m_maximumIntensity->setRange(0, 100);
    m_maximumIntensity->setSuffix(QStringLiteral("%"));
    m_dimmerCurveCaption = caption(m_disclosed);
    m_dimmerCurve = new QComboBox(m_disclosed);
    m_dimmerCurve->setObjectName(QStringLiteral("fixtureDimmerCurve"));
    fillCombo<DimmerCurveId>(m_dimmerCurve, DIMMER_CURVE_COUNT);
    addTranslationEntry(std::make_unique<EnumCombo<DimmerCurveId>>(
        m_dimmerCurve, [](DimmerCurveId curve) { return dimmerCurveName(curve); }));
    addRows(dimming, m_dimmingHeading,
            {{m_maximumIntensityCaption, m_maximumIntensity}, {m_dimmerCurveCaption, m_dimmerCurve}});
    m_dimmingRefusal = refusalLabel(m_disclosed, dimming);
    addSpacerRow(dimming);

    // --- DALI ---
    m_daliSection = new QWidget(m_disclosed);
    auto* dali = sectionGrid(m_daliSection);
    m_grids.push_back(dali);
    m_daliHeading = heading(m_daliSection);
    m_minimumCtCaption = caption(m_daliSection);
    m_minimumCt = new RefusingSpinBox(
        [this](bool refused) { refuseRange(refused, m_minimumCt, m_minimumCtCaption, m_daliRefusal); }, m_daliSection);
    m_minimumCt->setObjectName(QStringLiteral("fixtureMinimumCt"));
    m_maximumCtCaption = caption(m_daliSection);
    m_maximumCt = new RefusingSpinBox(
        [this](bool refused) { refuseRange(refused, m_maximumCt, m_maximumCtCaption, m_daliRefusal); }, m_daliSection);
    m_maximumCt->setObjectName(QStringLiteral("fixtureMaximumCt"));
    for (QSpinBox* ct : {m_minimumCt, m_maximumCt})
        ct->setRange(MINIMUM_COLOUR_TEMPERATURE, MAXIMUM_COLOUR_TEMPERATURE);
    addRows(dali, m_daliHeading, {{m_minimumCtCaption, m_minimumCt}, {m_maximumCtCaption, m_maximumCt}});
    m_daliRefusal = refusalLabel(m_daliSection, dali);

    disclosed->addWidget(m_rdmSection);
    disclosed->addWidget(m_groupingSection);
    disclosed->addWidget(m_placementSection);
    disclosed->addWidget(m_appearanceSection);
    // Added as a bare layout: dimming has no section widget, and updateEditorState has no case
    // that hides it.
    disclosed->addLayout(dimming);
    disclosed->addWidget(m_daliSection);

    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addWidget(m_disclosure, 0, Qt::AlignLeft);
    page->addWidget(m_disclosed);
    page->addStretch();
    m_disclosure->addDisclosedWidget(m_disclosed);

    // These take their number once it is confirmed: a number typed past the top of the range
    // is given up whole, and the one they keep is the one before the typing, not its first keys.
    for (QSpinBox* box : {static_cast<QSpinBox*>(m_effectOrder), static_cast<QSpinBox*>(m_maximumIntensity),
                          static_cast<QSpinBox*>(m_minimumCt), static_cast<QSpinBox*>(m_maximumCt)})
        box->setKeyboardTracking(false);

    // The tab order from top to bottom of the page. Each widget is linked to the one before it, so
    // a new editor has to be put at its place in this list to be reached in turn.
    QWidget* order[] = {m_name,  m_number, m_effectOrder, m_disclosure, m_rdmEdit,   m_createGroup,
                        m_groupList, m_space, m_x,       m_y,          m_shape,     m_width,
                        m_height, m_angle, m_maximumIntensity, m_dimmerCurve, m_minimumCt, m_maximumCt};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Needs every editor and refusal label to exist, since the labels are read here as well as in the
// callbacks. Each connection turns one kind of user input into a property id and a value of the
// type sent to the model, such as uint for the numbers.
void FixturePropertyWidget::connectEditors()
{
    using namespace fixture_property_widget_detail;
    connect(m_name, &QLineEdit::editingFinished, this, [this] { setValue(Model::Name, m_name->text()); });
    // UserNumberSpinBox reports a refusal by signal instead of through a callback, so true is
    // passed and hiding the label again is left to takenBackByTyping.
    connect(m_number, &UserNumberSpinBox::inputRefused, this,
            [this] { refuseRange(true, m_number, m_numberCaption, m_topRefusal); });
    m_refusals->takenBackByTyping(m_number, m_topRefusal);
    connect(m_number, &QSpinBox::editingFinished, this, [this] {
        // When the model does not take the number, the box would go on showing it; the refresh
        // puts the model's own number back.
        if (!setValue(Model::Number, uint(m_number->value())))
            refreshProperty(Model::Number);
    });
    connect(m_effectOrder, &QSpinBox::editingFinished, this,
            [this] { setValue(Model::EffectOrder, uint(m_effectOrder->value())); });
    // activated comes only from a choice by the user. When updateComboBox selects an entry to show
    // the model's value, nothing is written back.
    connect(m_space, &QComboBox::activated, this,
            [this](int index) { setValue(Model::Space, m_space->itemData(index, SPACE_ID_ROLE)); });
    for (const auto& pair : {std::pair{m_x, int(Model::X)}, std::pair{m_y, int(Model::Y)}}) {
        // Named, not bound: the lambdas below capture the id.
        LengthSpinBox* const editor = pair.first;
        const int id = pair.second;
        connect(editor, &LengthSpinBox::valueChanged, this, [this, id](double value) {
            // Judged as the page shows what the fixtures hold after the move; shown again
            // whatever the model announced, which it does not for fixtures that differed
            // before and still do.
            m_refusals->typedCoordinate(id == Model::X ? 0 : 1, value);
            // Has to follow typedCoordinate. The update that comes of these two calls reaches
            // judgeTypedCoordinate, which asks m_refusals whether the typed value was cut short.
            setValue(id, value);
            refreshProperty(id);
        });
        // A step passes on the offset and not the resulting value, so fixtures at 1 and 3 stepped
        // by 0.5 can go to 1.5 and 3.5 instead of one shared place.
        connect(editor, &LengthSpinBox::valueStepped, this,
                [this, id](double offset) { adjustModelValue(id, offset); });
    }
    // Typed text the boxes put back (out of range, or emptied) is said under the section;
    // typing there again takes it back.
    const std::tuple<LengthSpinBox*, QLabel*, QLabel**> lengths[] = {
        {m_x, m_xCaption, &m_placementRefusal},
        {m_y, m_yCaption, &m_placementRefusal},
        {m_width, m_widthCaption, &m_appearanceRefusal},
        {m_height, m_heightCaption, &m_appearanceRefusal}};
    for (const auto& [box, caption, label] : lengths) {
        // The pointers are copied into the lambda by name because C++17 does not let a lambda
        // capture structured bindings directly. Copies are needed in any case, as the array is
        // gone when the signal comes.
        connect(box->spinBox(), &KorvelDoubleSpinBox::inputRefused, this,
                [this, box = box, caption = caption, label = label] { refuseRange(true, box->spinBox(), caption, *label); });
        m_refusals->takenBackByTyping(box->spinBox(), *label);
    }
    // addItem stores its data under Qt::UserRole, so this is the enumeration value fillCombo put
    // there, not the row number.
    connect(m_shape, &QComboBox::activated, this,
            [this](int index) { setValue(Model::Shape, m_shape->itemData(index, Qt::UserRole)); });
    connect(m_width, &LengthSpinBox::valueChanged, this, [this](double value) { setValue(Model::Width, value); });
    connect(m_height, &LengthSpinBox::valueChanged, this, [this](double value) { setValue(Model::Height, value); });
    connect(m_angle, &QSpinBox::valueChanged, this, [this](int angle) { setValue(Model::Angle, uint(angle)); });
    connect(m_angle, &DeltaSpinBox::inputRefused, this,
            [this] { refuseRange(true, m_angle, m_angleCaption, m_appearanceRefusal); });
    m_refusals->takenBackByTyping(m_angle, m_appearanceRefusal);
    connect(m_angle, &DeltaSpinBox::valueStepped, this, [this](int delta) { adjustModelValue(Model::Angle, delta); });
    // Sent on Return or when the focus leaves, so typing 75 does not set 7 on the way.
    connect(m_maximumIntensity, &QSpinBox::editingFinished, this,
            [this] { setValue(Model::MaximumIntensity, uint(m_maximumIntensity->value())); });
    connect(m_dimmerCurve, &QComboBox::activated, this,
            [this](int index) { setValue(Model::DimmerCurve, m_dimmerCurve->itemData(index, Qt::UserRole)); });
    for (auto [editor, id] : {std::pair{m_minimumCt, int(Model::MinimumColourTemperature)},
                              std::pair{m_maximumCt, int(Model::MaximumColourTemperature)}}) {
        // Left blank, for differing limits, the box confirms nothing.
        connect(editor, &QSpinBox::editingFinished, this,
                [this, editor = editor, id = id] { setValue(id, uint(editor->value())); });
    }
}

// Puts one property of the model into its editor; an id without an editor here is ignored. Plain
// cases go through shared helpers, and the ones written out need another type, a blank state of
// their own or a step that must follow.
void FixturePropertyWidget::updateEditor(int propertyId, const QVariant& value)
{
    using namespace fixture_property_widget_detail;
    switch (propertyId) {
    case Model::TypeName:
        m_type->setText(value.toString());
        break;
    case Model::Name:
        updateLineEdit(m_name, value, propertyFlags(Model::Name));
        break;
    case Model::Number: {
        // Another selection: what was said of the last one goes.
        m_refusals->showing(value);
        m_number->showNumber(value);
        break;
    }
    case Model::RdmDeviceIds:
        showRdmUids(value);
        break;
    case Model::Space: {
        updateComboBox(m_space, value, SPACE_ID_ROLE);
        m_space->update();
        // The id comes as an unsigned number and is compared as a signed one: 4294967295 reads as
        // -1 and hides the grouping section, 7 shows it. An invalid value hides it too. No flag in
        // updateEditorState controls this section.
        m_groupingSection->setVisible(value.isValid() && int32_t(value.toUInt()) != -1);
        break;
    }
    case Model::MaximumIntensity:
        updateSpinBox(m_maximumIntensity, value);
        break;
    case Model::EffectOrder:
        updateSpinBox(m_effectOrder, value);
        break;
    case Model::DimmerCurve:
        updateComboBox(m_dimmerCurve, value);
        break;
    case Model::Shape:
        updateComboBox(m_shape, value);
        break;
    case Model::MinimumColourTemperature:
    case Model::MaximumColourTemperature: {
        QSpinBox* editor = propertyId == Model::MinimumColourTemperature ? m_minimumCt : m_maximumCt;
        // Filling the box must not be taken for an edit, so its signals are held back until the
        // end of this case.
        const QSignalBlocker blocker(editor);
        if (value.isValid()) {
            editor->setValue(int(value.toUInt()));
        } else {
            // The box gets the default of its own side before it is emptied, so no limit of the
            // last selection stays behind the blank text. setValue writes text, so clear has to
            // come second.
            editor->setValue(propertyId == Model::MinimumColourTemperature ? DEFAULT_MINIMUM_COLOUR_TEMPERATURE
                                                                           : DEFAULT_MAXIMUM_COLOUR_TEMPERATURE);
            editor->clear();
        }
        break;
    }
    case Model::X:
        // The box is filled before the judging, because the note quotes the text the box shows
        // then.
        updateLengthSpinBox(m_x, value);
        judgeTypedCoordinate(0, value);
        break;
    case Model::Y:
        updateLengthSpinBox(m_y, value);
        judgeTypedCoordinate(1, value);
        break;
    case Model::Width:
        updateLengthSpinBox(m_width, value);
        break;
    case Model::Height:
        updateLengthSpinBox(m_height, value);
        break;
    case Model::Angle:
        // An invalid value is passed on as invalid; toInt alone would make it 0, a real angle.
        updateIntSpinBox(m_angle, value.isValid() ? QVariant(value.toInt()) : QVariant());
        break;
    case Model::CanvasSize:
        // The canvas size has no editor of its own; it sets the ranges of both position boxes.
        setCanvasRanges(m_x, m_y, value);
        break;
    default:
        break;
    }
}

// The fixture number tells m_refusals which selection the note belongs to; updateEditor hands over
// the number again each time it is shown. Without a model an invalid value takes its place.
void FixturePropertyWidget::refuse(QLabel* label, const QString& text)
{
    AbstractPropertyModel* model = propertyModel();
    m_refusals->refuse(label, text, model ? model->value(FixturePropertyModel::Number) : QVariant());
}

// The callbacks of the refusing boxes call this with either answer, and false hides the note. The
// connections to inputRefused pass only true.
void FixturePropertyWidget::refuseRange(bool refused, QAbstractSpinBox* box, const QLabel* caption, QLabel* label)
{
    if (!refused) {
        label->hide();
        return;
    }
    refuse(label, PropertyPageLayout::rangeRefusal(box, caption));
}

// Explains a typed coordinate that the fixtures did not fully reach; axis 0 is X and 1 is Y, as in
// connectEditors. It stays silent unless m_refusals finds that the shown value stopped short of
// the typed one.
void FixturePropertyWidget::judgeTypedCoordinate(int axis, const QVariant& shown)
{
    if (!m_refusals->stoppedShort(axis, shown))
        return;
    LengthSpinBox* box = axis == 0 ? m_x : m_y;
    const QLabel* caption = axis == 0 ? m_xCaption : m_yCaption;
    // Without a common value the box has no position to quote, so the note speaks of some of the
    // fixtures.
    if (!shown.isValid()) {
        refuse(m_placementRefusal,
               tr("A fixture stays inside its space: %1 stops at the outline for some of them.").arg(caption->text()));
        return;
    }
    // With the caption X and the box text 4.50 the note ends in "X stops at its outline, at 4.50".
    // Both texts go into one arg call, so a percent sign with a digit in the first is not filled
    // by the second.
    refuse(m_placementRefusal, tr("A fixture stays inside its space: %1 stops at its outline, at %2.")
                                   .arg(caption->text(), box->spinBox()->text()));
}

// Applies a property's flags to its widgets. Name and number follow Enabled only and stay visible;
// space, X, Y and effect order follow both flags; the sections, the RDM row, shape, width, height
// and angle follow Visible only.
void FixturePropertyWidget::updateEditorState(int propertyId, AbstractPropertyModel::Flags flags)
{
    using namespace fixture_property_widget_detail;
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    // Hides as well as shows, depending on the flag. Captions go together with their editors so
    // that no caption is left alone in its row.
    const auto show = [visible](std::initializer_list<QWidget*> widgets) {
        for (QWidget* widget : widgets)
            widget->setVisible(visible);
    };
    switch (propertyId) {
    // Hiding a section hides everything inside it, whatever its editors' own flags say. When it is
    // shown again, only editors not hidden themselves come back.
    case Model::PlacementSection:
        show({m_placementSection});
        break;
    case Model::AppearanceSection:
        show({m_appearanceSection});
        break;
    case Model::DaliSection:
        show({m_daliSection});
        break;
    case Model::Name:
        m_name->setEnabled(enabled);
        break;
    case Model::Number:
        m_number->setEnabled(enabled);
        break;
    case Model::RdmDeviceIds:
        show({m_rdmSection});
        break;
    case Model::Space:
        show({m_spaceCaption, m_space});
        m_space->setEnabled(enabled);
        break;
    case Model::Shape:
        show({m_shapeCaption, m_shape});
        break;
    case Model::X:
        show({m_xCaption, m_x});
        m_x->setEnabled(enabled);
        break;
    case Model::Y:
        show({m_yCaption, m_y});
        m_y->setEnabled(enabled);
        break;
    case Model::Width:
        show({m_widthCaption, m_width});
        break;
    case Model::Height:
        show({m_heightCaption, m_height});
        break;
    case Model::Angle:
        show({m_angleCaption, m_angle});
        break;
    case Model::EffectOrder:
        show({m_effectOrderCaption, m_effectOrder});
        m_effectOrder->setEnabled(enabled);
        break;
    default:
        break;
    }
}

// An invalid value leaves the label blank, which differs from a valid but empty list, shown as
// "None". One id is written out in full; for more only their count is given, so three ids fill in
// 3 for %n.
void FixturePropertyWidget::showRdmUids(const QVariant& value)
{
    if (!value.isValid()) {
        m_rdmUids->clear();
        return;
    }
    const auto uids = value.value<FixturePropertyModel::RdmDeviceIdList>();
    if (uids.empty())
        m_rdmUids->setText(tr("None"));
    else if (uids.size() == 1)
        m_rdmUids->setText(Rdm::DeviceId::fromUint64(uids.front()).toString());
    else
        m_rdmUids->setText(tr("%n device(s)", nullptr, int(uids.size())));
}

// Shows either the list or the note. The rows are counted in the source model, so the result does
// not depend on whether the proxy has already dealt with the same reset.
void FixturePropertyWidget::onGroupsReset()
{
    const bool any = m_groupProxy->sourceModel() && m_groupProxy->sourceModel()->rowCount() > 0;
    m_groupList->setVisible(any);
    m_noGroups->setVisible(!any);
}

// Sets the captions, headings and fixed texts. The entries of the shape and curve combos are not
// set here, as their names come through the translation entries added in buildPage.
void FixturePropertyWidget::retranslateUi()
{
    m_fixtureHeading->setText(tr("Fixture"));
    m_typeCaption->setText(tr("Type"));
    m_nameCaption->setText(tr("Name"));
    m_numberCaption->setText(tr("Number"));
    m_effectOrderCaption->setText(tr("Effect order"));
    m_disclosure->setText(tr("Properties"));
    m_rdmHeading->setText(tr("RDM"));
    m_rdmCaption->setText(tr("UID"));
    m_groupingHeading->setText(tr("Grouping"));
    m_noGroups->setText(tr("There are no groups for this selection."));
    m_placementHeading->setText(tr("Placement"));
    m_spaceCaption->setText(tr("Space"));
    m_xCaption->setText(tr("X"));
    m_yCaption->setText(tr("Y"));
    m_appearanceHeading->setText(tr("Appearance"));
    m_shapeCaption->setText(tr("Shape"));
    m_widthCaption->setText(tr("Width"));
    m_heightCaption->setText(tr("Height"));
    m_angleCaption->setText(tr("Angle"));
    m_dimmingHeading->setText(tr("Dimming"));
    m_maximumIntensityCaption->setText(tr("Maximum intensity"));
    m_dimmerCurveCaption->setText(tr("Dimmer curve"));
    m_daliHeading->setText(tr("DALI"));
    m_minimumCtCaption->setText(tr("Minimum CT"));
    m_maximumCtCaption->setText(tr("Maximum CT"));
    // This label can hold translated words, "None" or the device count, so it is built again from
    // the model's value. Without a model there is nothing to show.
    if (AbstractPropertyModel* model = propertyModel())
        showRdmUids(model->value(FixturePropertyModel::RdmDeviceIds));
    // Comes last because the widths are measured from the texts just set.
    alignCaptions();
}

void FixturePropertyWidget::alignCaptions()
{
    // The sections are grids of their own; one caption width for all keeps the editors in
    // one column, whatever the language.
    const QLabel* captions[] = {m_typeCaption,   m_nameCaption,     m_numberCaption,          m_effectOrderCaption,
                                m_rdmCaption,    m_spaceCaption,    m_xCaption,               m_yCaption,
                                m_shapeCaption,  m_widthCaption,    m_heightCaption,          m_angleCaption,
                                m_maximumIntensityCaption, m_dimmerCurveCaption, m_minimumCtCaption, m_maximumCtCaption};
    // Starts from 0 each time, so a long caption of the previous language does not keep the column
    // wide. With hints of 40, 65 and 52 every grid gets 65.
    int width = 0;
    for (const QLabel* caption : captions)
        width = std::max(width, caption->sizeHint().width());
    for (QGridLayout* grid : m_grids)
        grid->setColumnMinimumWidth(0, width);
}

// The delegate is no widget and gets no style events itself, so the page tells it to load its
// icons again. The event still goes to the base class.
bool FixturePropertyWidget::event(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        m_groupDelegate->loadIcons();
    return PropertiesView::event(event);
}
