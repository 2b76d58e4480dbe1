/*
 * Lets the user number fixtures in effect order, from their positions through a popover or one
 * value at a time on a properties page. The popover gathers a corner, a direction and a first
 * number and passes them to the editor's applyShortcut; the context widget puts that popover and
 * the editor's two step actions on a tool bar. The properties page sends a confirmed number to the
 * editor's setOrder and shows whatever the property model reports back. Icons are drawn anew on
 * each style change, and the direction pictures also change with the chosen corner.
 */
#include "widgets/fixture_order_widgets.h"

#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "plan_tools/fixture_order_editor.h"
#include "property_models/fixture_property_model.h"
#include "widgets/action_texts.h"
#include "widgets/property_page_layout.h"
#include "widgets/property_refusals.h"
#include "widgets/schedule_values/refusing_spin_box.h"
#include "widgets/typed_field.h"
#include "widgets/zelvo_segmented_control.h"

namespace fixture_order_widgets {

// Start corners as pairs of edge bits: top 0x1, left 0x2, bottom 0x4, right 0x8.
constexpr int TOP = 0x1;
constexpr int LEFT = 0x2;
// Each corner is the sum of its two edge bits: 1 + 2 = 3 for top left, 1 + 8 = 9 for top right, 4
// + 2 = 6 for bottom left and 4 + 8 = 12 for bottom right.
constexpr int TOP_LEFT = 3;
constexpr int TOP_RIGHT = 9;
constexpr int BOTTOM_LEFT = 6;
constexpr int BOTTOM_RIGHT = 12;
// Upper end both of the popover's first number and of the order box on the properties page; both
// start at 1.
constexpr int MAXIMUM_ORDER = 2000;

// The pictures updateIcons loads into m_icons. Every name updateScanOrderIcons can choose has to
// be listed here, since looking up another one in the map would insert and show an empty icon.
constexpr const char* SCAN_ORDER_ICONS[] = {
    "scan_order_down", "scan_order_down_up", "scan_order_left", "scan_order_left_right",
    "scan_order_right", "scan_order_right_left", "scan_order_up", "scan_order_up_down",
};

} // namespace fixture_order_widgets

using namespace fixture_order_widgets;

FixtureOrderShortcutWidget::FixtureOrderShortcutWidget(FixtureOrderEditor* editor, QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent)
    , m_editor(editor)
    , m_title(new QLabel(this))
    , m_corner(new ZelvoSegmentedControl(this))
    , m_scanOrder(new ZelvoSegmentedControl(this))
    , m_firstNumber(new QSpinBox(this))
    , m_commit(new QToolButton(this))
{
    qRegisterMetaType<ScanOrder>("ScanOrder");
    setObjectName(QStringLiteral("fixtureOrderShortcutWidget"));
    m_title->setFont(ZelvoStyle::subtitleFont());
    // The loop variable is a reference to the pointer, so the new label lands in m_steps itself.
    for (QLabel*& step : m_steps)
        step = new QLabel(this);
    // The segments start without a picture; updateIcons finds them again by the corner value
    // stored as their data.
    for (int corner : {TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT})
        m_corner->addIconSegment(QIcon(), corner);
    m_corner->setCurrentIndex(0);
    // The segments are not in the order of the enumeration: segment 0 is RowsRaster, whose value
    // is 2. The data, not the index, therefore has to be used wherever a direction is meant.
    for (ScanOrder order : {ScanOrder::RowsRaster, ScanOrder::ColumnsRaster, ScanOrder::RowsSnake, ScanOrder::ColumnsSnake})
        m_scanOrder->addIconSegment(QIcon(), QVariant::fromValue(int(order)));
    m_scanOrder->setCurrentIndex(0);
    m_firstNumber->setRange(1, MAXIMUM_ORDER);
    const int icon = style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    m_commit->setIconSize(QSize(icon, icon));
    m_commit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    QWidget* controls[] = {m_corner, m_scanOrder, m_firstNumber};
    for (int i = 0; i < 3; ++i) {
        layout->addWidget(m_steps[i]);
        layout->addWidget(controls[i], 0, Qt::AlignLeft);
    }
    layout->addWidget(m_commit, 0, Qt::AlignRight);

    // The snake and raster pictures depend on the corner, so they are chosen again whenever it
    // changes. The first choice is made by updateIcons below, as the corner was set before this
    // connection existed.
    connect(m_corner, &SegmentedControl::currentIndexChanged, this, &FixtureOrderShortcutWidget::updateScanOrderIcons);
    connect(m_commit, &QToolButton::clicked, this, &FixtureOrderShortcutWidget::commit);
    updateIcons();
    retranslateUi();
}

FixtureOrderShortcutWidget::~FixtureOrderShortcutWidget() = default;

void FixtureOrderShortcutWidget::retranslateUi()
{
    m_title->setText(tr("Set the effect order based on their positions"));
    m_steps[0]->setText(tr("Select the start corner"));
    m_steps[1]->setText(tr("Select the direction"));
    m_steps[2]->setText(tr("Set the first number"));
    m_commit->setText(tr("Commit"));
    m_commit->setToolTip(tr("Commit the effect order"));
}

QIcon FixtureOrderShortcutWidget::fileIcon(const QString& name) const
{
    return ZelvoStyle::iconFromFile(QStringLiteral("ovnr:/icons/%1.svg").arg(name), palette(), QSize(24, 24));
}

// Loads the pictures with the current palette, which is why a style change calls it again. m_icons
// has to be refilled before updateScanOrderIcons runs, because that method only copies pictures
// out of the map.
void FixtureOrderShortcutWidget::updateIcons()
{
    const std::pair<int, const char*> corners[] = {{TOP_LEFT, "start_corner_top_left"},
                                                   {TOP_RIGHT, "start_corner_top_right"},
                                                   {BOTTOM_LEFT, "start_corner_bottom_left"},
                                                   {BOTTOM_RIGHT, "start_corner_bottom_right"}};
    for (const auto& [corner, name] : corners) {
        const int index = m_corner->findData(corner);
        if (index >= 0)
            m_corner->setSegmentIcon(index, fileIcon(QString::fromLatin1(name)));
    }
    for (const char* name : SCAN_ORDER_ICONS)
        m_icons[QString::fromLatin1(name)] = fileIcon(QString::fromLatin1(name));
    updateScanOrderIcons();
    m_commit->setIcon(ZelvoAppTheme::icon(QStringLiteral("commit")));
}

// Picks the four direction pictures for the current corner. Bottom left is 6, so top is false and
// left is true: the raster pictures are right and up, the snake pictures left_right and up_down.
// The snake choice only asks whether the two bits agree, so top left (3) and bottom right (12)
// share right_left and down_up.
void FixtureOrderShortcutWidget::updateScanOrderIcons()
{
    const int corner = m_corner->currentData().toInt();
    const bool top = corner & TOP;
    const bool left = corner & LEFT;
    const std::pair<ScanOrder, QString> choices[] = {
        {ScanOrder::RowsRaster, left ? QStringLiteral("scan_order_right") : QStringLiteral("scan_order_left")},
        {ScanOrder::ColumnsRaster, top ? QStringLiteral("scan_order_down") : QStringLiteral("scan_order_up")},
        {ScanOrder::RowsSnake,
         left == top ? QStringLiteral("scan_order_right_left") : QStringLiteral("scan_order_left_right")},
        {ScanOrder::ColumnsSnake, left == top ? QStringLiteral("scan_order_down_up") : QStringLiteral("scan_order_up_down")},
    };
    for (const auto& [order, name] : choices) {
        const int index = m_scanOrder->findData(int(order));
        if (index < 0)
            continue;
        m_scanOrder->setSegmentIcon(index, m_icons[name]);
        // Keeps the name beside the picture, as a QIcon cannot be asked for it later;
        // scanOrderIconName reads it.
        m_shownScanIcons[index] = name;
    }
}

// A segment outside 0 to 3 gives an empty string instead of a read past the array.
QString FixtureOrderShortcutWidget::scanOrderIconName(int segment) const
{
    return segment >= 0 && segment < 4 ? m_shownScanIcons[segment] : QString();
}

void FixtureOrderShortcutWidget::commit()
{
    // Without a chosen corner 0 is sent, a value in which no edge bit is set.
    const int corner = m_corner->currentIndex() >= 0 ? m_corner->currentData().toInt() : 0;
    const int order = m_scanOrder->currentData().toInt();
    m_editor->applyShortcut(corner, order, m_firstNumber->value());
    PopoverWidget::closePopovers(this);
}

void FixtureOrderShortcutWidget::showEvent(QShowEvent* event)
{
    m_corner->setFocus(Qt::OtherFocusReason);
    // The corner and direction stay from the last opening; the numbering starts afresh.
    m_firstNumber->setValue(1);
    TranslatableWidget<QWidget, Ui::NoForm>::showEvent(event);
}

void FixtureOrderShortcutWidget::changeEvent(QEvent* event)
{
    // The pictures were rendered for the old palette. The event goes on to the base class in
    // either case.
    if (event->type() == QEvent::StyleChange)
        updateIcons();
    TranslatableWidget<QWidget, Ui::NoForm>::changeEvent(event);
}

// The shortcut widget is made without a parent, so no parent deletes it; the destructor does.
FixtureOrderEditorContextWidget::FixtureOrderEditorContextWidget(FixtureOrderEditor& editor, QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent)
    , m_shortcutAction(new PopoverWidgetAction(this))
    , m_shortcut(new FixtureOrderShortcutWidget(&editor))
    , m_toolBar(new QToolBar(this))
{
    setObjectName(QStringLiteral("fixtureOrderEditorContextWidget"));
    m_shortcutAction->setObjectName(QStringLiteral("topologyToolsAction"));
    m_shortcutAction->setPopoverWidget(m_shortcut);
    m_shortcutAction->setEdge(Qt::TopEdge);
    m_toolBar->addAction(m_shortcutAction);
    m_toolBar->addSeparator();
    // QToolBar does not take over actions added this way, so both remain the editor's.
    m_toolBar->addAction(editor.decrementAction());
    m_toolBar->addAction(editor.incrementAction());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addStretch();
    updateIcons();
    retranslateUi();
}

// This body runs before the base class deletes the child objects. Deleting a widget also takes it
// out of the parent it has at that moment, so it is not deleted a second time.
FixtureOrderEditorContextWidget::~FixtureOrderEditorContextWidget()
{
    // The popover may hold the content while it is open; the widget is ours either way.
    delete m_shortcut;
}

void FixtureOrderEditorContextWidget::retranslateUi()
{
    setActionTextAndToolTip(m_shortcutAction, tr("Topology tools..."),
                            tr("Automatically create the effect order based on their position on the canvas"));
}

void FixtureOrderEditorContextWidget::updateIcons()
{
    m_shortcutAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("magic_wand")));
}

void FixtureOrderEditorContextWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        updateIcons();
    TranslatableWidget<QWidget, Ui::NoForm>::changeEvent(event);
}

// The callback given to the order box uses m_effectOrderRefusal and m_refusals, which are
// initialised after the box. It may therefore run only once the initialiser list is complete, not
// while the box is being constructed.
FixtureOrderWidget::FixtureOrderWidget(FixtureOrderEditor* editor, FixturePropertyModel* model, QWidget* parent)
    : PropertiesView<TranslatableWidget<QWidget, Ui::NoForm>>(parent)
    , m_editor(editor)
    , m_model(model)
    , m_nameLabel(new QLabel(this))
    , m_name(new QLabel(this))
    , m_numberLabel(new QLabel(this))
    , m_number(new QLabel(this))
    , m_effectOrderLabel(new QLabel(this))
    , m_effectOrder(new RefusingSpinBox(
          [this](bool refused) {
              if (!refused) {
                  m_effectOrderRefusal->hide();
                  return;
              }
              // The selection's number goes along with the refusal; onValueChanged passes each
              // number it is told of to m_refusals as well.
              m_refusals->refuse(m_effectOrderRefusal,
                                 PropertyPageLayout::rangeRefusal(m_effectOrder, m_effectOrderLabel),
                                 m_model->value(FixturePropertyModel::Number));
          },
          this))
    , m_effectOrderRefusal(new QLabel(this))
    , m_refusals(std::make_unique<PropertyRefusals>())
{
    setObjectName(QStringLiteral("fixtureOrderWidget"));
    m_effectOrder->setObjectName(QStringLiteral("fixtureOrderEffectOrder"));
    m_effectOrder->setRange(1, MAXIMUM_ORDER);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    const Qt::Alignment labelAlignment = Qt::AlignRight | Qt::AlignVCenter;
    grid->addWidget(m_nameLabel, 0, 0, labelAlignment);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(m_numberLabel, 1, 0, labelAlignment);
    grid->addWidget(m_number, 1, 1);
    grid->addWidget(m_effectOrderLabel, 2, 0, labelAlignment);
    grid->addWidget(m_effectOrder, 2, 1);
    m_effectOrderRefusal->setObjectName(QStringLiteral("fixtureOrderRefusal"));
    m_effectOrderRefusal->setWordWrap(true);
    m_effectOrderRefusal->hide();
    useNegativeColour(m_effectOrderRefusal);
    grid->addWidget(m_effectOrderRefusal, 3, 1);
    grid->setColumnStretch(1, 1);
    // The empty row 4 takes the spare height, which keeps the rows above it together at the top.
    grid->setRowStretch(4, 1);
    m_refusals->takenBackByTyping(m_effectOrder, m_effectOrderRefusal);

    addLeadingAction(editor->commitAction());
    addLeadingAction(editor->cancelAction());

    // A spin box reports editingFinished on Return or when it loses the focus, so a number typed
    // halfway is not sent.
    connect(m_effectOrder, &QSpinBox::editingFinished, this, [this] { m_editor->setOrder(m_effectOrder->value()); });
    connect(model, &AbstractPropertyModel::valueChanged, this, &FixtureOrderWidget::onValueChanged);
    connect(model, &AbstractPropertyModel::flagsChanged, this, &FixtureOrderWidget::onFlagsChanged);
    // The signals tell only of changes from here on, so the present values and flags are read once
    // by hand.
    for (int id : {int(FixturePropertyModel::Name), int(FixturePropertyModel::Number), int(FixturePropertyModel::EffectOrder)}) {
        onValueChanged(id, model->value(id));
        onFlagsChanged(id, model->flags(id));
    }
    retranslateUi();
}

FixtureOrderWidget::~FixtureOrderWidget() = default;

void FixtureOrderWidget::retranslateUi()
{
    m_nameLabel->setText(tr("Name"));
    m_numberLabel->setText(tr("Number"));
    m_effectOrderLabel->setText(tr("Effect order"));
}

void FixtureOrderWidget::keyPressEvent(QKeyEvent* event)
{
    QLineEdit* typed = typedField(this);
    // Only a plain Escape while the order box holds typed text is kept here. With a modifier,
    // another key or another field, the base class gets the event.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && typed
        && typed == lineEditOf(m_effectOrder)) {
        // Putting the model's value back overwrites what was typed, and nothing is sent to the
        // editor.
        onValueChanged(FixturePropertyModel::EffectOrder, m_model->value(FixturePropertyModel::EffectOrder));
        event->accept();
        return;
    }
    PropertiesView::keyPressEvent(event);
}

void FixtureOrderWidget::onValueChanged(int propertyId, const QVariant& value)
{
    switch (propertyId) {
    case FixturePropertyModel::Name: m_name->setText(value.toString()); break;
    case FixturePropertyModel::Number:
        // An invalid value has to be caught here, because toUInt would turn it into 0 and the
        // label would show a number.
        m_number->setText(value.isValid() ? QString::number(value.toUInt()) : QString());
        m_refusals->showing(value);
        break;
    case FixturePropertyModel::EffectOrder: {
        // The box stays silent while it is filled, so showing the model's value does not look like
        // an edit.
        const QSignalBlocker blocker(m_effectOrder);
        if (value.isValid()) {
            m_effectOrder->setValue(value.toInt());
        } else {
            // Mixed orders: blank.
            m_effectOrder->setValue(m_effectOrder->minimum());
            // Only the text is emptied; the value behind it is the minimum, 1, set just before.
            // The other way round, setValue would write a number into the box again.
            m_effectOrder->clear();
        }
        break;
    }
    default: break;
    }
}

// Name and number are plain labels and follow only the Visible flag; the order can be edited and
// follows Enabled too.
void FixtureOrderWidget::onFlagsChanged(int propertyId, AbstractPropertyModel::Flags flags)
{
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    switch (propertyId) {
    case FixturePropertyModel::Name:
        m_nameLabel->setVisible(visible);
        m_name->setVisible(visible);
        break;
    case FixturePropertyModel::Number:
        m_numberLabel->setVisible(visible);
        m_number->setVisible(visible);
        break;
    case FixturePropertyModel::EffectOrder:
        m_effectOrderLabel->setVisible(visible);
        m_effectOrder->setVisible(visible);
        m_effectOrder->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
        break;
    default: break;
    }
}
