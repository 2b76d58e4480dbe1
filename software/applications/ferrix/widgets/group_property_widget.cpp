/*
 * Shows the properties of the selected groups and passes edits of name, number and colour to the
 * group property model. buildPage creates the widgets, connectEditors sends confirmed input to the
 * model through setValue, and updateEditor and updateEditorState bring the model's values and
 * flags back into the editors. The space and the summary sentence are only shown, not edited. The
 * widgets must exist before a model is set or a text translated, because those methods use them
 * without a check.
 */
#include "widgets/group_property_widget.h"

#include <algorithm>

#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "appengine/services/workspace_services.h"
#include "appengine/style/zelvo_style.h"
#include "groups/group.h"
#include "korvel_widgets/input/korvel_tool_button.h"
#include "models/space_model.h"
#include "models/zelvo_application_models.h"
#include "models/zelvo_item_colour_model.h"
#include "property_models/engine_property_models.h"
#include "property_models/group_property_model.h"
#include "widgets/property_page_layout.h"
#include "widgets/property_refusals.h"
#include "widgets/read_only_combo_box.h"
#include "widgets/user_number_spin_box.h"
#include "widgets/zelvo_progressive_disclosure_button.h"

namespace group_property_widget_detail {

using Model = GroupPropertyModel;
using namespace PropertyPageLayout;

// The item data role of the colour list's colours and of the space list's ids.
constexpr int ITEM_VALUE_ROLE = Qt::UserRole + 1;

// An invalid value, one the model has no answer for, counts as 0.
uint unsignedValue(AbstractPropertyModel* model, int propertyId)
{
    const QVariant value = model->value(propertyId);
    return value.isValid() ? value.toUInt() : 0;
}

} // namespace group_property_widget_detail

GroupPropertyWidget::GroupPropertyWidget(const WorkspaceServices& workspace, QWidget* parent)
    : PropertiesView(parent), m_workspace(&workspace), m_refusals(std::make_unique<PropertyRefusals>())
{
    buildPage();
    // The page opens with its contents shown.
    m_disclosure->click();
    connectEditors();

    GroupPropertyModel* model = m_workspace->propertyModels()->groupPropertyModel();
    setPropertyModel(model);
    // A tool button takes its text, its enabled state and its effect from its default action, so
    // retranslateUi sets no text for these two buttons.
    m_selectFixtures->setDefaultAction(model->action(GroupPropertyModel::SelectFixturesAction));
    m_selectShared->setDefaultAction(model->action(GroupPropertyModel::SelectSharedFixturesAction));
    addTrailingAction(model->action(GroupPropertyModel::DeleteAction));
}

GroupPropertyWidget::~GroupPropertyWidget() = default;

void GroupPropertyWidget::buildPage()
{
    using namespace group_property_widget_detail;
    ZelvoApplicationModels* models = m_workspace->applicationModels();

    QGridLayout* top = grid();
    // Both grids are remembered because alignCaptions gives their first columns the same width
    // later on.
    m_topGrid = top;
    m_groupHeading = heading(this);
    top->addWidget(m_groupHeading, 0, 0, 1, 2);
    m_nameCaption = caption(this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("groupName"));
    addRow(top, 1, m_nameCaption, m_name);
    m_numberCaption = caption(this);
    m_number = new UserNumberSpinBox(this);
    m_number->setObjectName(QStringLiteral("groupNumber"));
    m_number->setArray(Group::ARRAY_ID);
    addRow(top, 2, m_numberCaption, m_number);
    m_colourCaption = caption(this);
    m_colour = new QComboBox(this);
    m_colour->setObjectName(QStringLiteral("groupColour"));
    m_colour->setModel(models->itemColours());
    addRow(top, 3, m_colourCaption, m_colour);
    m_numberRefusal = refusalLabel(this, top);

    m_disclosure = new ZelvoProgressiveDisclosureButton(this);
    m_disclosure->setObjectName(QStringLiteral("groupProperties"));
    // The contents sit in one widget of their own, so the disclosure button can show or hide them
    // together; that is also why they need a second grid.
    m_disclosed = new QWidget(this);
    auto* disclosed = new QVBoxLayout(m_disclosed);
    disclosed->setContentsMargins(0, 0, 0, 0);
    auto* contentsWidget = new QWidget(m_disclosed);
    QGridLayout* contents = grid();
    m_contentsGrid = contents;
    contentsWidget->setLayout(contents);
    m_contentsHeading = heading(contentsWidget);
    contents->addWidget(m_contentsHeading, 0, 0, 1, 2);
    m_spaceCaption = caption(contentsWidget);
    m_space = new ReadOnlyComboBox(contentsWidget);
    m_space->setObjectName(QStringLiteral("groupSpace"));
    m_space->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_space->setModel(models->spaces());
    addRow(contents, 1, m_spaceCaption, m_space);
    m_summary = new QLabel(contentsWidget);
    m_summary->setObjectName(QStringLiteral("groupSummary"));
    m_summary->setWordWrap(true);
    m_summary->setAlignment(Qt::AlignCenter);
    m_summary->setFont(ZelvoStyle::subtitleFont());
    contents->addWidget(m_summary, 2, 0, 1, 2);
    m_selectFixtures = new KorvelToolButton(contentsWidget);
    m_selectFixtures->setAutoRaise(true);
    contents->addWidget(m_selectFixtures, 3, 0, 1, 2, Qt::AlignCenter);
    m_selectShared = new KorvelToolButton(contentsWidget);
    m_selectShared->setAutoRaise(true);
    contents->addWidget(m_selectShared, 4, 0, 1, 2, Qt::AlignCenter);
    disclosed->addWidget(contentsWidget);

    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addWidget(m_disclosure, 0, Qt::AlignLeft);
    page->addWidget(m_disclosed);
    page->addStretch();
    // The contents are handed to the button here, before the constructor clicks it, so that the
    // click has something to open.
    m_disclosure->addDisclosedWidget(m_disclosed);

    // Each step links one widget to the next: i = 1 puts the number after the name, i = 2 the
    // colour after the number. A widget added to the page has to be put at its place in this array
    // to join the chain.
    QWidget* order[] = {m_name, m_number, m_colour, m_disclosed, m_selectFixtures, m_selectShared};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void GroupPropertyWidget::connectEditors()
{
    using namespace group_property_widget_detail;
    // editingFinished rather than textChanged gives the model one edit for a finished name instead
    // of one for each key.
    connect(m_name, &QLineEdit::editingFinished, this, [this] { setValue(Model::Name, m_name->text()); });
    // A number of none (0, or the box emptied) is put back to the group's own, said under the
    // rows until the box is typed in again or another group is shown.
    connect(m_number, &UserNumberSpinBox::inputRefused, this, [this] {
        // The model's current number is what the box goes back to; without a model an invalid
        // value is passed.
        m_refusals->refuse(m_numberRefusal, rangeRefusal(m_number, m_numberCaption),
                           propertyModel() ? propertyModel()->value(Model::Number) : QVariant());
    });
    m_refusals->takenBackByTyping(m_number, m_numberRefusal);
    // A number the model does not accept is fetched from it again, so the box does not go on
    // showing a number that the group never got.
    connect(m_number, &QSpinBox::editingFinished, this, [this] {
        if (!setValue(Model::Number, uint(m_number->value())))
            refreshProperty(Model::Number);
    });
    // activated is emitted for the user's choice only, so when updateEditor selects a colour from
    // code, nothing is written back to the model.
    connect(m_colour, &QComboBox::activated, this,
            [this](int index) { setValue(Model::Colour, m_colour->itemData(index, ITEM_VALUE_ROLE)); });
}

void GroupPropertyWidget::updateEditor(int propertyId, const QVariant& value)
{
    using namespace group_property_widget_detail;
    switch (propertyId) {
    case Model::Name:
        updateLineEdit(m_name, value, propertyFlags(Model::Name));
        break;
    case Model::Number: {
        m_refusals->showing(value);
        m_number->showNumber(value);
        break;
    }
    case Model::Colour:
        updateComboBox(m_colour, value, ITEM_VALUE_ROLE);
        break;
    // The selection waits for the next turn of the event loop. The lambda holds its own copy of
    // the value, and with this as the context object the call is dropped if the page is destroyed
    // first.
    case Model::OwningSpace: {
        // Groups outside every space have no space to show.
        const bool noSpace = value.isValid() && value.toUInt() == uint(-1);
        // Only the value uint(-1) hides the row; an invalid value leaves the caption and the box
        // visible. Both are set each time, so the row comes back when a group with a space follows
        // one without.
        m_spaceCaption->setVisible(!noSpace);
        m_space->setVisible(!noSpace);
        if (noSpace)
            break;
        m_space->update();
        // The space list may still be taking in the change that brought this value.
        QTimer::singleShot(0, this, [this, value] { updateComboBox(m_space, value, ITEM_VALUE_ROLE); });
        break;
    }
    // The sentence depends on all three counts together, so a change of one rebuilds it from the
    // model and the value passed in is not used.
    case Model::GroupCount:
    case Model::AllFixtureCount:
    case Model::SharedFixtureCount:
        updateSummary();
        break;
    default:
        break;
    }
}

void GroupPropertyWidget::updateEditorState(int propertyId, AbstractPropertyModel::Flags flags)
{
    // Only the number follows the model: a number is given to one group at a time.
    if (propertyId == GroupPropertyModel::Number)
        m_number->setEnabled(flags & AbstractPropertyModel::Enabled);
}

void GroupPropertyWidget::updateSummary()
{
    using namespace group_property_widget_detail;
    // Without a model there are no counts, and the label keeps the text it has.
    AbstractPropertyModel* model = propertyModel();
    if (!model)
        return;
    const int groups = int(unsignedValue(model, Model::GroupCount));
    const int total = int(unsignedValue(model, Model::AllFixtureCount));
    const int shared = int(unsignedValue(model, Model::SharedFixtureCount));
    // The empty case has to come first, since 0 fixtures in total and 0 shared would also pass for
    // equal counts. With 2 groups, a total of 10 and 4 shared, the last branch gives two lines;
    // with 10 shared, the groups hold the same 10. The number given to tr picks the plural form,
    // even in the empty sentence, which has no %n.
    QString text;
    if (total == 0)
        text = tr("The group(s) is/are empty.", nullptr, groups);
    else if (total == shared && groups < 2)
        text = tr("The group contains %n fixture(s).", nullptr, total);
    else if (total == shared)
        text = tr("The groups contain the same %n fixture(s).", nullptr, total);
    else
        text = tr("The groups contain %n fixture(s) in total.", nullptr, total) + QLatin1Char('\n') +
               tr("%n of them is/are in all of the groups.", nullptr, shared);
    m_summary->setText(text);
}

void GroupPropertyWidget::retranslateUi()
{
    m_colourCaption->setText(tr("Colour"));
    m_nameCaption->setText(tr("Name"));
    m_numberCaption->setText(tr("Number"));
    m_spaceCaption->setText(tr("Space"));
    m_groupHeading->setText(tr("Group"));
    m_contentsHeading->setText(tr("Contents"));
    m_disclosure->setText(tr("Properties"));
    // The sentence is put together from translated parts, so a change of language has to build it
    // anew.
    if (propertyModel())
        updateSummary();
    // This comes after the captions have their new texts, because the column width is measured
    // from them.
    alignCaptions();
}

void GroupPropertyWidget::alignCaptions()
{
    // The contents are a grid of their own; one caption width for both keeps the editors
    // in one column, whatever the language.
    int width = 0;
    // Captions 40, 55, 48 and 60 pixels wide give both grids a first column of at least 60. The
    // space caption counts even while it is hidden, so the editors do not shift when the shown
    // group changes to one without a space.
    for (const QLabel* caption : {m_nameCaption, m_numberCaption, m_colourCaption, m_spaceCaption})
        width = std::max(width, caption->sizeHint().width());
    for (QGridLayout* layout : {m_topGrid, m_contentsGrid})
        layout->setColumnMinimumWidth(0, width);
}
