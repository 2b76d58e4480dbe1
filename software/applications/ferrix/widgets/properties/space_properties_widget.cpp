/*
 * Builds the page of editors for the selected spaces and carries values both ways between them and
 * the space property model. What the user enters goes from the editors' signals to setValue; what
 * the model holds comes back through updateEditor, and its flags through updateEditorState. A
 * second model, the canvas, sets only the ranges of the X and Y boxes. When a box shows something
 * other than what was typed, m_refusals and two labels on the page explain it. The widgets have to
 * exist before signals are connected or a model is set, since the other methods use them
 * unchecked.
 */
#include "widgets/properties/space_properties_widget.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_length_strategy.h"
#include "groups/space.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "models/zelvo_application_models.h"
#include "models/zelvo_item_colour_model.h"
#include "property_models/canvas_property_model.h"
#include "property_models/engine_property_models.h"
#include "property_models/enum_variant.h"
#include "property_models/space_property_model.h"
#include "widgets/card_styled_widget.h"
#include "widgets/property_page_layout.h"
#include "widgets/property_refusals.h"
#include "widgets/user_number_spin_box.h"
#include "widgets/zelvo_progressive_disclosure_button.h"

namespace space_properties_widget_detail {

using Model = SpacePropertyModel;
using namespace PropertyPageLayout;

// The colour of a row of the item colour list.
constexpr int COLOUR_ROLE = Qt::UserRole + 1;
// The type rows carry the numbers 0, 1 and 2 as their data. updateEditor looks a row up by the
// number of a SpaceType, so a type numbered outside this range would have no row to select.
constexpr int SPACE_TYPE_COUNT = 3;

} // namespace space_properties_widget_detail

// buildPage comes first because connectEditors reads widget pointers that hold nothing usable
// until then. m_refusals is made in the initializer list, so it is there when connectEditors
// passes it the boxes.
SpacePropertiesWidget::SpacePropertiesWidget(const WorkspaceServices& workspace, QWidget* parent)
    : PropertiesView(parent), m_workspace(&workspace), m_refusals(std::make_unique<PropertyRefusals>())
{
    using namespace space_properties_widget_detail;
    setObjectName(QStringLiteral("spacePropertiesWidget"));
    buildPage();
    connectEditors();

    SpacePropertyModel* model = workspace.propertyModels()->spacePropertyModel();
    setPropertyModel(model);
    for (const int id : {int(Model::SpaceEdits), int(Model::EffectOrder), int(Model::EditPixelGrid)}) {
        // The pixel grid editor's action is there only once the engine has the editor.
        if (QAction* action = model->action(id))
            addLeadingAction(action);
    }
    addTrailingAction(model->action(Model::Delete));

    // valueChanged reports only later changes, so the values the canvas already holds are passed
    // on by hand; otherwise the position boxes would keep their initial range until the canvas is
    // next resized. Without a canvas model they keep it for good.
    if (AbstractPropertyModel* canvas = workspace.canvasPropertyModel()) {
        connect(canvas, &AbstractPropertyModel::valueChanged, this, &SpacePropertiesWidget::onCanvasValueChanged);
        for (const int id : canvas->propertyIds())
            onCanvasValueChanged(id, canvas->value(id));
    }
    // The page opens with its properties shown.
    m_disclosure->click();
}

// Defined here because the header only declares PropertyRefusals, and the unique_ptr needs the
// complete type to delete it.
SpacePropertiesWidget::~SpacePropertiesWidget() = default;

// Lays out the name section, then the disclosure button, then a container with placement and
// dependency that the button shows and hides. Texts stay empty here; retranslateUi fills them in.
void SpacePropertiesWidget::buildPage()
{
    using namespace space_properties_widget_detail;
    const std::shared_ptr<ZelvoLengthStrategy>& lengths = m_workspace->lengthStrategy();

    m_spaceGrid = grid();
    m_spaceHeading = heading(this);
    m_nameCaption = caption(this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("spaceName"));
    m_numberCaption = caption(this);
    m_number = new UserNumberSpinBox(this);
    m_number->setObjectName(QStringLiteral("spaceNumber"));
    m_number->setArray(Space::ARRAY_ID);
    m_colourCaption = caption(this);
    m_colour = new QComboBox(this);
    m_colour->setObjectName(QStringLiteral("spaceColour"));
    if (ZelvoApplicationModels* models = m_workspace->applicationModels())
        m_colour->setModel(models->itemColours());
    addRows(m_spaceGrid, m_spaceHeading,
            {{m_nameCaption, m_name}, {m_numberCaption, m_number}, {m_colourCaption, m_colour}});
    m_spaceRefusal = refusalLabel(this, m_spaceGrid);

    m_disclosure = new ZelvoProgressiveDisclosureButton(this);
    m_disclosure->setObjectName(QStringLiteral("spaceProperties"));
    m_disclosed = new QWidget(this);
    auto* disclosed = new QVBoxLayout(m_disclosed);
    disclosed->setContentsMargins(0, 0, 0, 0);

    m_placementGrid = grid();
    m_placementHeading = heading(m_disclosed);
    m_xCaption = caption(m_disclosed);
    m_x = new LengthSpinBox(lengths, m_disclosed);
    m_x->setObjectName(QStringLiteral("spaceX"));
    m_yCaption = caption(m_disclosed);
    m_y = new LengthSpinBox(lengths, m_disclosed);
    m_y->setObjectName(QStringLiteral("spaceY"));
    addRows(m_placementGrid, m_placementHeading, {{m_xCaption, m_x}, {m_yCaption, m_y}});
    m_placementRefusal = refusalLabel(m_disclosed, m_placementGrid);
    disclosed->addLayout(m_placementGrid);

    // The group is a widget of its own so that updateEditorState can hide it in one call. The
    // spacer in row 0 belongs to it, so the gap above the heading goes too.
    m_dependency = new QWidget(m_disclosed);
    m_dependency->setObjectName(QStringLiteral("spaceDependency"));
    m_dependencyGrid = grid(m_dependency);
    m_dependencyGrid->addItem(createVerticalSpacer(), 0, 0, 1, 2);
    m_dependencyHeading = heading(m_dependency);
    m_dependencyGrid->addWidget(m_dependencyHeading, 1, 0, 1, 2);
    m_typeCaption = caption(m_dependency);
    m_type = new QComboBox(m_dependency);
    m_type->setObjectName(QStringLiteral("spaceType"));
    for (int type = 0; type < SPACE_TYPE_COUNT; ++type)
        m_type->addItem(QIcon(), QString(), type);
    addRow(m_dependencyGrid, 2, m_typeCaption, m_type);
    disclosed->addWidget(m_dependency);

    auto* page = new QVBoxLayout(this);
    page->addLayout(m_spaceGrid);
    page->addWidget(m_disclosure, 0, Qt::AlignLeft);
    page->addWidget(m_disclosed);
    page->addStretch();
    m_disclosure->addDisclosedWidget(m_disclosed);

    // setTabOrder links two widgets at a time, so seven widgets take six calls, made front to back
    // to form one chain.
    QWidget* order[] = {m_name, m_number, m_colour, m_disclosure, m_x, m_y, m_type};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The combo boxes are connected through activated, which Qt emits only for a choice by the user.
// Rows selected by updateEditor therefore don't come back as edits.
void SpacePropertiesWidget::connectEditors()
{
    using namespace space_properties_widget_detail;
    // A refused name stays as typed until the model announces the name again.
    connect(m_name, &QLineEdit::editingFinished, this, [this] { setValue(Model::Name, m_name->text()); });
    // If the model turns the number down, the box is made to show the model's number again, unlike
    // the name, which is left as typed.
    connect(m_number, &QSpinBox::editingFinished, this, [this] {
        if (!setValue(Model::Number, m_number->value()))
            refreshProperty(Model::Number);
    });
    connect(m_colour, &QComboBox::activated, this,
            [this](int index) { setValue(Model::Colour, m_colour->itemData(index, COLOUR_ROLE)); });
    connect(m_type, &QComboBox::activated, this,
            [this](int index) { setValue(Model::Type, m_type->itemData(index, Qt::UserRole)); });
    for (auto [editor, id] : {std::pair{m_x, int(Model::X)}, std::pair{m_y, int(Model::Y)}}) {
        // The typed value has to be noted before setValue, because showing the result runs
        // judgeTypedCoordinate, which relies on it. The model takes whole units: 1250.6 is sent as
        // 1251. The range set from the canvas starts at 0, so the conversion to unsigned doesn't
        // wrap.
        connect(editor, &LengthSpinBox::valueChanged, this, [this, id = id](double value) {
            // Judged as the page shows what the spaces hold after the move; shown again
            // whatever the model announced, which it does not for spaces that differed
            // before and still do.
            m_refusals->typedCoordinate(id == Model::X ? 0 : 1, value);
            setValue(id, uint(std::lround(value)));
            refreshProperty(id);
        });
    }
    // Typed text the boxes put back (out of range, or emptied) is said under the section;
    // typing there again takes it back.
    connect(m_number, &UserNumberSpinBox::inputRefused, this,
            [this] { refuse(m_spaceRefusal, rangeRefusal(m_number, m_numberCaption)); });
    m_refusals->takenBackByTyping(m_number, m_spaceRefusal);
    for (auto [box, caption] : {std::pair{m_x, m_xCaption}, std::pair{m_y, m_yCaption}}) {
        // The text is put together when the signal arrives, so it uses the caption in the language
        // shown at that moment.
        connect(box->spinBox(), &KorvelDoubleSpinBox::inputRefused, this, [this, box = box, caption = caption] {
            refuse(m_placementRefusal, rangeRefusal(box->spinBox(), caption));
        });
        m_refusals->takenBackByTyping(box->spinBox(), m_placementRefusal);
    }
}

void SpacePropertiesWidget::onCanvasValueChanged(int propertyId, const QVariant& value)
{
    using namespace space_properties_widget_detail;
    if (propertyId != ProjectCanvasPropertyModel::CanvasSize)
        return;
    // A canvas of 1920 by 1080 gives X the range 0 to 1920 and Y 0 to 1080. A value that holds no
    // size converts to -1 by -1, which the lower limit turns into the range 0 to 0.
    const QSize size = value.toSize();
    for (auto [editor, extent] : {std::pair{m_x, size.width()}, std::pair{m_y, size.height()}}) {
        // Narrowing the range can change the box's value. Unblocked, that change would reach
        // setValue like a typed one and move the selected spaces.
        const QSignalBlocker blocker(editor);
        editor->setRange(0, std::max(0, extent));
    }
    // A narrower range may have clamped what the boxes show.
    refreshProperty(Model::X);
    refreshProperty(Model::Y);
}

void SpacePropertiesWidget::updateEditor(int propertyId, const QVariant& value)
{
    using namespace space_properties_widget_detail;
    switch (propertyId) {
    case Model::Name:
        updateLineEdit(m_name, value, propertyFlags(Model::Name));
        break;
    case Model::Number: {
        // Another selection: what was said of the last one goes.
        m_refusals->showing(value);
        m_number->showNumber(value);
        break;
    }
    case Model::Colour:
        updateComboBox(m_colour, value, COLOUR_ROLE);
        break;
    // An invalid value is passed on as it is, since converting it would name a type for a
    // selection that has no single one.
    case Model::Type:
        // The model holds the enumeration, the items its number.
        updateComboBox(m_type, value.isValid() ? QVariant(int(enumFromVariant<SpaceType>(value))) : QVariant(),
                       Qt::UserRole);
        break;
    case Model::X:
        updateLengthSpinBox(m_x, value);
        // Judged after the box is updated, because the message quotes the text the box shows.
        judgeTypedCoordinate(0, value);
        break;
    case Model::Y:
        updateLengthSpinBox(m_y, value);
        judgeTypedCoordinate(1, value);
        break;
    default:
        break;
    }
}

// Each text is stored with the model's current Number, which lets m_refusals.showing drop it once
// another selection is shown. With no model, an invalid value stands in.
void SpacePropertiesWidget::refuse(QLabel* label, const QString& text)
{
    AbstractPropertyModel* model = propertyModel();
    m_refusals->refuse(label, text, model ? model->value(SpacePropertyModel::Number) : QVariant());
}

// Runs whenever X or Y is shown, and says nothing unless stoppedShort finds that a typed move
// ended early. If 900 was typed and the spaces stopped at 800, the message names 800.
void SpacePropertiesWidget::judgeTypedCoordinate(int axis, const QVariant& shown)
{
    if (!m_refusals->stoppedShort(axis, shown))
        return;
    LengthSpinBox* box = axis == 0 ? m_x : m_y;
    const QLabel* caption = axis == 0 ? m_xCaption : m_yCaption;
    // Spaces with different positions have no common stop to quote, so this message leaves the
    // number out.
    if (!shown.isValid()) {
        refuse(m_placementRefusal, tr("A space stays inside the space around it: %1 stops at the outline for some of "
                                      "them.")
                                       .arg(caption->text()));
        return;
    }
    refuse(m_placementRefusal, tr("A space stays inside the space around it: %1 stops at its outline, at %2.")
                                   .arg(caption->text(), box->spinBox()->text()));
}

void SpacePropertiesWidget::updateEditorState(int propertyId, AbstractPropertyModel::Flags flags)
{
    using namespace space_properties_widget_detail;
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    switch (propertyId) {
    case Model::Name:
        m_name->setEnabled(enabled);
        break;
    case Model::Number:
        m_number->setEnabled(enabled);
        break;
    case Model::Colour:
        m_colour->setEnabled(enabled);
        break;
    case Model::Type:
        m_type->setEnabled(enabled);
        // Type is the one property whose Visible flag is used here, and it hides the heading along
        // with the editor.
        m_dependency->setVisible(flags.testFlag(AbstractPropertyModel::Visible));
        break;
    case Model::X:
        m_x->setEnabled(enabled);
        break;
    case Model::Y:
        m_y->setEnabled(enabled);
        break;
    default:
        break;
    }
}

void SpacePropertiesWidget::retranslateUi()
{
    using namespace space_properties_widget_detail;
    m_colourCaption->setText(tr("Colour"));
    m_nameCaption->setText(tr("Name"));
    m_numberCaption->setText(tr("Number"));
    m_typeCaption->setText(tr("Type"));
    m_xCaption->setText(tr("X"));
    m_yCaption->setText(tr("Y"));
    m_dependencyHeading->setText(tr("Dependency"));
    m_spaceHeading->setText(tr("Space"));
    m_placementHeading->setText(tr("Placement"));
    for (int row = 0; row < m_type->count(); ++row)
        m_type->setItemText(row, spaceTypeName(m_type->itemData(row, Qt::UserRole).toInt()));
    m_disclosure->setText(tr("Properties"));
    // Has to follow the texts, as the column width is measured from them.
    alignCaptions();
}

void SpacePropertiesWidget::alignCaptions()
{
    using namespace space_properties_widget_detail;
    // Three grids; one caption width keeps every editor in one column, whatever the language.
    int width = 0;
    // The type caption counts even while its group is hidden, so the column doesn't shift when the
    // group appears. With captions 40, 62 and 55 wide, every grid gets 62.
    for (const QLabel* caption : {m_nameCaption, m_numberCaption, m_colourCaption, m_xCaption, m_yCaption, m_typeCaption})
        width = std::max(width, caption->sizeHint().width());
    for (QGridLayout* layout : {m_spaceGrid, m_placementGrid, m_dependencyGrid})
        layout->setColumnMinimumWidth(0, width);
}
