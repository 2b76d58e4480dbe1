/*
 * Presents the canvas settings as properties, in two layers. In CanvasPropertyModel setValue picks
 * a setter, and the setter hands the value to a store function, which keeps and announces it if it
 * differs. ProjectCanvasPropertyModel has setters of its own that push undo commands instead; the
 * outcome arrives through onLayoutChanged or onProjectPropertiesChanged and reaches the same store
 * functions. Until loadProject or onLayoutChanged has found a layout, those of its setters that
 * need one return false.
 */
#include "property_models/canvas_property_model.h"

#include <cmath>
#include <optional>
#include <utility>

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/zelvo_length_strategy.h"
#include "archive/change_signal.h"
#include "archive/typed_access.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/layout.h"
#include "project/project_properties.h"
#include "property_models/enum_variant.h"
#include "ru_dev/commands/layout_commands.h"
#include "ru_dev/commands/set_property_command.h"
#include "spaces/space_geometry.h"
#include "widgets/action_texts.h"

namespace canvas_property_model_detail {

Korvel::LengthUnit lengthUnitOf(const ProjectProperties* properties)
{
    return properties->lengthUnit;
}

void setLengthUnitOf(ProjectProperties* properties, Korvel::LengthUnit unit)
{
    properties->lengthUnit = unit;
}

using SetUnitsCommand = SetPropertyCommand<ProjectProperties, Korvel::LengthUnit, Korvel::LengthUnit>;

// Both classes look their texts up in the one context that QT_TRANSLATE_NOOP marks them with,
// whichever class is asking.
QString tr(const char* text)
{
    return QCoreApplication::translate("CanvasPropertyModel", text);
}

} // namespace canvas_property_model_detail

// --- CanvasPropertyModel --------------------------------------------------------------

CanvasPropertyModel::CanvasPropertyModel(QObject* parent) : AbstractPropertyModel(parent)
{
    m_fitToBackgroundAction = new QAction(this);
    // Stays hidden until refreshFromLayout finds background elements in a layout.
    m_fitToBackgroundAction->setVisible(false);
    connect(m_fitToBackgroundAction, &QAction::triggered, this, [this] { fitToBackground(); });
    // Only this class's part: a derived model's constructor translates its own actions.
    CanvasPropertyModel::retranslate();
}

QVariant CanvasPropertyModel::value(int propertyId) const
{
    switch (propertyId) {
    case Units:
        return QVariant::fromValue(m_units);
    case CanvasWidth:
        return uint(m_canvasSize.width());
    case CanvasHeight:
        return uint(m_canvasSize.height());
    case CanvasSize:
        return m_canvasSize;
    case BackgroundColour:
        return uint(m_backgroundColour);
    case ShowGrid:
        return m_showGrid;
    case GridColour:
        return uint(m_gridColour);
    case GridSpacing:
        return uint(m_gridSpacing);
    case GridSubdivisions:
        return uint(m_gridSubdivisions);
    default:
        return {};
    }
}

// With the setters of this class, true means that the stored value changed; those of the project
// model pass on what the undo manager's push returns.
bool CanvasPropertyModel::setValue(int propertyId, const QVariant& value)
{
    switch (propertyId) {
    case Units:
        return setUnits(enumFromVariant<Korvel::LengthUnit>(value));
    case CanvasWidth:
        return setCanvasWidth(value.toUInt());
    case CanvasHeight:
        return setCanvasHeight(value.toUInt());
    case CanvasSize:
        return setCanvasSize(value.toSize());
    case BackgroundColour:
        return setBackgroundColour(value.toUInt());
    case ShowGrid:
        return setShowGrid(value.toBool());
    case GridColour:
        return setGridColour(value.toUInt());
    case GridSpacing:
        return setGridSpacing(value.toUInt());
    case GridSubdivisions:
        return setGridSubdivisions(value.toUInt());
    default:
        return false;
    }
}

AbstractPropertyModel::Flags CanvasPropertyModel::flags(int propertyId) const
{
    // While the grid is off its three details lose Visible but keep Enabled, so they are hidden
    // rather than greyed out.
    if ((propertyId == GridColour || propertyId == GridSpacing || propertyId == GridSubdivisions) && !m_showGrid)
        return Enabled;
    return Flags(Enabled | Visible);
}

QAction* CanvasPropertyModel::action(int actionId) const
{
    return actionId == FitToBackground ? m_fitToBackgroundAction : nullptr;
}

QList<int> CanvasPropertyModel::propertyIds() const
{
    return {Units, CanvasWidth, CanvasHeight, CanvasSize, BackgroundColour, ShowGrid, GridColour, GridSpacing,
            GridSubdivisions};
}

void CanvasPropertyModel::retranslate()
{
    using canvas_property_model_detail::tr;
    setActionTextAndToolTip(m_fitToBackgroundAction, tr(QT_TRANSLATE_NOOP("CanvasPropertyModel", "Fit to background")),
                            tr(QT_TRANSLATE_NOOP("CanvasPropertyModel", "Resize the canvas to fit background")));
}

bool CanvasPropertyModel::setUnits(Korvel::LengthUnit units)
{
    // The strategy, where there is one, needs the new unit first: storeUnits sends the
    // notifications on which lengths are shown again, and they would still be formatted in the old
    // unit.
    if (const auto strategy = lengthStrategy())
        strategy->setUnit(units);
    return storeUnits(units);
}

bool CanvasPropertyModel::setCanvasWidth(uint width)
{
    // The other side is kept, and its id is left out of the announcement as it has not changed.
    return storeCanvasSize(QSize(int(width), m_canvasSize.height()), {CanvasWidth, CanvasSize});
}

bool CanvasPropertyModel::setCanvasHeight(uint height)
{
    return storeCanvasSize(QSize(m_canvasSize.width(), int(height)), {CanvasHeight, CanvasSize});
}

bool CanvasPropertyModel::setCanvasSize(QSize size)
{
    return storeCanvasSize(size);
}

bool CanvasPropertyModel::setBackgroundColour(uint colour)
{
    return storeBackgroundColour(colour);
}

bool CanvasPropertyModel::setShowGrid(bool show)
{
    return storeShowGrid(show);
}

bool CanvasPropertyModel::setGridColour(uint colour)
{
    return storeGridColour(colour);
}

bool CanvasPropertyModel::setGridSpacing(uint spacing)
{
    return storeGridSpacing(int32_t(spacing));
}

bool CanvasPropertyModel::setGridSubdivisions(uint subdivisions)
{
    return storeGridSubdivisions(int32_t(subdivisions));
}

bool CanvasPropertyModel::storeUnits(Korvel::LengthUnit units)
{
    // An equal value ends here without a signal, as in the other store functions. That lets
    // refreshFromLayout pass in all its values without knowing which of them changed.
    if (units == m_units)
        return false;
    m_units = units;
    // The lengths shown in the unit are shown again.
    for (const int id : {Units, CanvasWidth, CanvasHeight, GridSpacing})
        notifyValueChanged(id);
    return true;
}

bool CanvasPropertyModel::storeCanvasSize(const QSize& size, std::initializer_list<int> announced)
{
    if (size == m_canvasSize)
        return false;
    // Kept before it is announced, since a listener may read value() from within the notification.
    m_canvasSize = size;
    for (const int id : announced)
        notifyValueChanged(id);
    return true;
}

bool CanvasPropertyModel::storeBackgroundColour(uint32_t colour)
{
    if (colour == m_backgroundColour)
        return false;
    m_backgroundColour = colour;
    notifyValueChanged(BackgroundColour);
    return true;
}

bool CanvasPropertyModel::storeShowGrid(bool show)
{
    if (show == m_showGrid)
        return false;
    m_showGrid = show;
    notifyValueChanged(ShowGrid);
    // flags() depends on m_showGrid, so the flags of these ids have to be read again once the new
    // state is stored.
    for (const int id : {GridColour, GridSpacing, GridSubdivisions})
        notifyFlagsChanged(id);
    return true;
}

bool CanvasPropertyModel::storeGridColour(uint32_t colour)
{
    if (colour == m_gridColour)
        return false;
    m_gridColour = colour;
    notifyValueChanged(GridColour);
    return true;
}

bool CanvasPropertyModel::storeGridSpacing(int32_t spacing)
{
    if (spacing == m_gridSpacing)
        return false;
    m_gridSpacing = spacing;
    notifyValueChanged(GridSpacing);
    return true;
}

bool CanvasPropertyModel::storeGridSubdivisions(int32_t subdivisions)
{
    if (subdivisions == m_gridSubdivisions)
        return false;
    m_gridSubdivisions = subdivisions;
    notifyValueChanged(GridSubdivisions);
    return true;
}

// --- ProjectCanvasPropertyModel -------------------------------------------------------

ProjectCanvasPropertyModel::ProjectCanvasPropertyModel(UndoManager* undoManager,
                                                       std::shared_ptr<ZelvoLengthStrategy> lengths, QObject* parent)
    : CanvasPropertyModel(parent), m_undoManager(undoManager), m_lengths(std::move(lengths))
{
    m_showGridAction = new QAction(this);
    m_showGridAction->setCheckable(true);
    connect(m_showGridAction, &QAction::toggled, this, [this](bool show) { setShowGrid(show); });
    ProjectCanvasPropertyModel::retranslate();
}

QAction* ProjectCanvasPropertyModel::action(int actionId) const
{
    return actionId == ShowGridAction ? m_showGridAction : CanvasPropertyModel::action(actionId);
}

void ProjectCanvasPropertyModel::retranslate()
{
    using canvas_property_model_detail::tr;
    setActionTextAndToolTip(m_showGridAction, tr(QT_TRANSLATE_NOOP("CanvasPropertyModel", "Show grid")),
                            tr(QT_TRANSLATE_NOOP("CanvasPropertyModel", "Toggle grid lines on the canvas")));
    // The base part has to be called from here, since this override takes its place when the
    // language changes.
    CanvasPropertyModel::retranslate();
}

void ProjectCanvasPropertyModel::updateIcons()
{
    // Checkable: the "_active" drawing shows while the grid is on.
    m_showGridAction->setIcon(
        ZelvoAppTheme::icon(QStringLiteral("show_grid"), {{QIcon::Normal, QIcon::Off}, {QIcon::Normal, QIcon::On}}));
}

std::shared_ptr<Korvel::LengthStrategy> ProjectCanvasPropertyModel::lengthStrategy() const
{
    return m_lengths;
}

int32_t ProjectCanvasPropertyModel::layoutId() const
{
    // -1 stands for no layout. The setters below test m_layout before they ask for the id, so it
    // does not reach their commands.
    return m_layout ? int32_t(m_layout.objectId()) : -1;
}

bool ProjectCanvasPropertyModel::setUnits(Korvel::LengthUnit units)
{
    using namespace canvas_property_model_detail;
    const QString title = tr(QT_TRANSLATE_NOOP("CanvasPropertyModel", "Set Units"));
    // Needs no layout, since the unit belongs to the project's properties. Neither the strategy
    // nor m_units is touched here; applyProjectProperties sets both once the change is reported.
    return m_undoManager->push(
        new SetUnitsCommand(ProjectProperties::OBJECT_ID, units, &lengthUnitOf, &setLengthUnitOf, title));
}

bool ProjectCanvasPropertyModel::setCanvasWidth(uint width)
{
    if (!m_layout)
        return false;
    // Gives the command a way to enlarge the size to the placed contents. The lambda holds a
    // pointer to this model, so the model has to exist whenever the command calls it.
    const auto fit = [this](int32_t id, QSize& size) { fitContents(uint(id), size); };
    return m_undoManager->push(new SetLayoutWidthCommand(layoutId(), int(width), fit));
}

bool ProjectCanvasPropertyModel::setCanvasHeight(uint height)
{
    if (!m_layout)
        return false;
    const auto fit = [this](int32_t id, QSize& size) { fitContents(uint(id), size); };
    return m_undoManager->push(new SetLayoutHeightCommand(layoutId(), int(height), fit));
}

bool ProjectCanvasPropertyModel::setBackgroundColour(uint colour)
{
    // Without a layout the && stops before a command is made, so there is nothing to push or free.
    // The setters below and fitToBackground work the same way.
    return m_layout && m_undoManager->push(new SetLayoutBackgroundColourCommand(layoutId(), colour));
}

bool ProjectCanvasPropertyModel::setShowGrid(bool show)
{
    return m_layout && m_undoManager->push(new SetLayoutGridVisibleCommand(layoutId(), show));
}

bool ProjectCanvasPropertyModel::setGridColour(uint colour)
{
    return m_layout && m_undoManager->push(new SetLayoutGridColourCommand(layoutId(), colour));
}

bool ProjectCanvasPropertyModel::setGridSpacing(uint spacing)
{
    // The model keeps a single spacing, so it goes in twice; refreshFromLayout takes the x value
    // back. The subdivisions are handled alike.
    return m_layout &&
           m_undoManager->push(new SetLayoutGridSpacingCommand(layoutId(), int(spacing), int(spacing)));
}

bool ProjectCanvasPropertyModel::setGridSubdivisions(uint subdivisions)
{
    return m_layout && m_undoManager->push(
                           new SetLayoutGridSubdivisionsCommand(layoutId(), int(subdivisions), int(subdivisions)));
}

bool ProjectCanvasPropertyModel::fitToBackground()
{
    return m_layout && m_undoManager->push(new FitLayoutToBackgroundCommand(layoutId()));
}

void ProjectCanvasPropertyModel::fitContents(uint layoutId, QSize& size) const
{
    const auto layout = Archive::get<Layout>(Archive::ObjectId(layoutId));
    // extraInt names the space whose contents are measured, and a negative one means there is
    // none. The size is then left as it came.
    if (!layout || layout->extraInt() < 0)
        return;
    // Inverted when nothing is placed in the space: then nothing bounds the size.
    const QRectF content = PellixOperations::spaceContentBounds(layout->extraInt());
    if (content.right() < content.left() || content.bottom() < content.top())
        return;
    // Grows a side or leaves it, but does not shrink it: with a size of 100 x 200 and contents
    // ending at 120.2 and 80, the result is 121 x 200. Rounding up keeps the last fraction of a
    // unit on the canvas. The left and top of the contents play no part, as the size counts from
    // the origin.
    size = size.expandedTo(QSize(int(std::ceil(content.right())), int(std::ceil(content.bottom()))));
}

void ProjectCanvasPropertyModel::loadProject()
{
    m_layout = Archive::get<Layout>(0);
    // The units come before the layout, so that the sizes refreshFromLayout announces are shown in
    // the project's unit from the start.
    if (const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID))
        applyProjectProperties(*properties);
    refreshFromLayout();
}

void ProjectCanvasPropertyModel::onLayoutChanged()
{
    // Fetched again because the setters and the refresh go by this pointer. If the layout is gone
    // it becomes null: the stored values stay and the setters that need a layout refuse.
    m_layout = Archive::get<Layout>(0);
    refreshFromLayout();
}

void ProjectCanvasPropertyModel::onProjectPropertiesChanged(const Archive::ObjectChangeSignal& change)
{
    const auto properties = Archive::ConstObjectPtr<ProjectProperties>::castFrom(change.newObject);
    // Null when the change carries no new object of this type; the unit in use then stays.
    if (properties)
        applyProjectProperties(*properties);
}

void ProjectCanvasPropertyModel::clear()
{
    // Drops the layout alone: the stored values remain and nothing is announced. The setters that
    // need a layout are off until the next load.
    m_layout = {};
}

void ProjectCanvasPropertyModel::applyProjectProperties(const ProjectProperties& properties)
{
    const Korvel::LengthUnit units = properties.lengthUnit;
    // Done even when the unit equals m_units, where storeUnits returns early: the strategy is a
    // separate, shared object and may still hold another unit.
    if (const auto strategy = lengthStrategy())
        strategy->setUnit(units);
    storeUnits(units);
}

void ProjectCanvasPropertyModel::refreshFromLayout()
{
    if (!m_layout)
        return;
    const LayoutProperties& properties = m_layout->properties();
    storeCanvasSize(properties.size);
    storeBackgroundColour(properties.backgroundColour);
    storeShowGrid(properties.gridVisible);
    storeGridColour(properties.gridColour);
    storeGridSpacing(properties.gridSpacing.x());
    storeGridSubdivisions(properties.gridSubdivisions.x());
    fitToBackgroundAction()->setVisible(!properties.backgroundElements.empty());
    // setChecked emits toggled on a change, and the constructor ties that to setShowGrid.
    // Unblocked, an undone grid change arriving here would push a new command of its own.
    const QSignalBlocker blocker(m_showGridAction);
    m_showGridAction->setChecked(properties.gridVisible);
}
