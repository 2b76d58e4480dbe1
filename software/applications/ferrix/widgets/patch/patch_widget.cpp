/*
 * Lays out the universe list and the channel grid in a splitter and keeps the name label and the
 * discover action in step with the patch model's current universe. The model's universeChanged
 * signal leads to onUniverseChanged, which derives everything shown from the universe's address
 * kind. Triggering the action takes the same kind through discover, which first makes sure a
 * controller is assigned and then hands the work to the helper runner set from outside.
 * Separately, changes in the list's rows queue a refit of the left column, which goes on until the
 * user drags the splitter handle.
 */
#include "widgets/patch/patch_widget.h"

#include <QtGui/QAction>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "appengine/services/device_services.h"
#include "appengine/services/editing_context.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/universe_name_cache.h"
#include "archive/typed_access.h"
#include "device_types/device_model.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "models/live_output_manager.h"
#include "models/patch_model.h"
#include "output/controller.h"
#include "output/universe.h"
#include "widgets/action_texts.h"
#include "widgets/patch/patch_universe_list_view.h"
#include "widgets/patch/patch_usage_widget.h"
#include "widgets/patch/patch_view.h"
#include "widgets/util/helper/helper_launch_actions.h"

namespace patch_widget_detail {

// The universe kinds whose fixtures can be discovered: by RDM, or by DALI discovery.
bool discoversByRdm(uint16_t kind)
{
    return kind == UniverseAddress::Dmx || kind == UniverseAddress::ArtNet || kind == UniverseAddress::WykDmx;
}

bool discoversByDali(uint16_t kind)
{
    return kind == UniverseAddress::Dali;
}

// Gives 0 both for no universe and for an id the archive no longer resolves, so callers can
// compare kinds without checking for null first.
uint16_t kindOf(Archive::ObjectId universeId)
{
    if (universeId == Archive::INVALID_OBJECT)
        return 0;
    const auto universe = Archive::get<Universe>(universeId);
    return universe ? universe->address().kind() : 0;
}

// Reads the name at index 0 of the controller with object id 0. An empty result covers both a
// project without that controller and a controller whose name is empty; ensureControllerAssigned
// treats both as nothing assigned.
QString assignedControllerSerial()
{
    const auto controller = Archive::get<Controller>(Archive::ObjectId(0));
    return controller ? controller->indexedName(0) : QString();
}

// An empty widget whose expanding width pushes whatever follows it in a tool bar to the far end.
// It has no parent here; the tool bar takes ownership when it is added.
QWidget* spacer()
{
    auto* widget = new QWidget();
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return widget;
}

// Stacks a tool bar on its content. The content alone has a stretch factor, so it takes the height
// the bar leaves over. The layout reparents both to the returned widget, which the splitter then
// owns.
QWidget* column(QToolBar* bar, QWidget* content)
{
    auto* widget = new QWidget();
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(content, 1);
    return widget;
}

} // namespace patch_widget_detail

using namespace patch_widget_detail;

PatchWidget::PatchWidget(const EditingContext& editing, const DeviceServices& devices, FixturePainter* painter,
                         HelperLaunchActions* launchActions, PatchView* view, QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent)
    , m_devices(devices)
    , m_view(view)
    , m_nameLabel(new ElidedLabel())
    , m_usageLabel(new PatchUsageWidget(*devices.patchUsage()))
    , m_discoverAction(new QAction(this))
    , m_universes(new PatchUniverseListView(editing, devices, painter))
{
    setObjectName(QStringLiteral("patchWidget"));
    m_discoverAction->setObjectName(QStringLiteral("discoverFixturesAction"));
    // Hidden until onUniverseChanged, called at the end of the setup, finds a kind that can be
    // discovered.
    m_discoverAction->setVisible(false);
    connect(m_discoverAction, &QAction::triggered, this, &PatchWidget::discover);

    m_nameLabel->setObjectName(QStringLiteral("patchUniverseNameLabel"));
    m_nameLabel->setElideMode(Qt::ElideMiddle);
    m_view->setObjectName(QStringLiteral("patchView"));

    auto* leftBar = new QToolBar();
    leftBar->addWidget(spacer());
    if (HelperLaunchActions* launch = launchActions)
        leftBar->addAction(launch->action(HelperLaunchActions::ConfigureOutputs));

    auto* rightBar = new QToolBar();
    rightBar->setObjectName(QStringLiteral("patchToolBar"));
    rightBar->addWidget(m_nameLabel);
    rightBar->addWidget(spacer());
    // The live output manager can be null, in which case the bar has no highlight button; discover
    // makes the same check.
    if (LiveOutputManager* liveOutput = devices.liveOutputManager())
        rightBar->addAction(liveOutput->highlightAction);
    rightBar->addSeparator();
    // Must come before the lookup below: widgetForAction finds a button only for an action already
    // in the bar.
    rightBar->addAction(m_discoverAction);
    // The magnifier alone reads as a zoom: the button says what it does.
    if (auto* discover = qobject_cast<QToolButton*>(rightBar->widgetForAction(m_discoverAction))) {
        discover->setObjectName(QStringLiteral("discoverFixturesButton"));
        discover->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    rightBar->addAction(m_view->unpatchAction());
    // Last, so that on a narrow pane the tool bar's overflow takes the usage text before
    // any button.
    rightBar->addSeparator();
    rightBar->addWidget(m_usageLabel);

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(column(leftBar, m_universes));
    m_splitter->addWidget(column(rightBar, m_view));
    // With factors 0 and 1, widening the window gives the extra room to the channel grid and
    // leaves the universe column as it is.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // Wide enough for a universe's full name ("DMX universe 12", "Local DMX universe 1").
    m_splitter->setSizes({int(Korvel::dpiScaled(170)), 0});
    // Only a drag by the user moves the handle this way.
    connect(m_splitter, &QSplitter::splitterMoved, this, &PatchWidget::keepUniverseColumnAsSized);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter, 1);

    connect(devices.patchModel(), &PatchModel::universeChanged, this, &PatchWidget::onUniverseChanged);
    connect(devices.universeNameCache(), &UniverseNameCache::universeNameChanged, this,
            &PatchWidget::onUniverseNameChanged);
    m_discoverAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("discover_fixtures")));
    // The signals connected above report only later changes, so the universe that is already
    // current is applied by hand. The action and the name label must exist by then.
    onUniverseChanged(devices.patchModel()->universeId());
    // A name that no longer fits (a longer one, or a list long enough for its scroll bar)
    // widens the column; queued, so the list has laid out its rows first.
    QAbstractItemModel* universes = m_universes->model();
    // These two signals have the same signature and can share a loop; modelReset and dataChanged
    // differ in theirs and are connected one by one. Several changes in a row queue several calls,
    // and those that find the column wide enough do nothing.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(universes, signal, this, [this] { QMetaObject::invokeMethod(this, &PatchWidget::fitUniverseColumn, Qt::QueuedConnection); });
    connect(universes, &QAbstractItemModel::modelReset, this,
            [this] { QMetaObject::invokeMethod(this, &PatchWidget::fitUniverseColumn, Qt::QueuedConnection); });
    connect(universes, &QAbstractItemModel::dataChanged, this,
            [this] { QMetaObject::invokeMethod(this, &PatchWidget::fitUniverseColumn, Qt::QueuedConnection); });
}

void PatchWidget::showEvent(QShowEvent* event)
{
    // Fits the column here because fitUniverseColumn does nothing while the widget is hidden, so
    // changes to the list made before it was shown have had no effect on the width.
    TranslatableWidget<QWidget, Ui::NoForm>::showEvent(event);
    fitUniverseColumn();
}

// Moves width from the grid to the list and keeps their sum. With sizes 170 and 600 and a wanted
// width of 210, the result is 210 and 560.
void PatchWidget::fitUniverseColumn()
{
    if (!isVisible() || m_columnSizedByUser)
        return;
    QList<int> sizes = m_splitter->sizes();
    if (sizes.size() != 2)
        return;
    const int wanted = m_universes->fittingWidth();
    // Leaves the column alone when it is already wide enough, and also when both panes together
    // offer no more than the wanted width. With 170 and 30 against 210, the grid would be left
    // with less than nothing.
    if (sizes[0] >= wanted || sizes[0] + sizes[1] <= wanted)
        return;
    sizes[1] -= wanted - sizes[0];
    sizes[0] = wanted;
    // setSizes does not emit splitterMoved, so this does not count as sizing by the user and later
    // fits still run.
    m_splitter->setSizes(sizes);
}

PatchWidget::~PatchWidget() = default;

// Fetches the name from the cache again as well as the action's texts, since the label holds only
// a copy of the text.
void PatchWidget::retranslateUi()
{
    const Archive::ObjectId universe = m_devices.patchModel()->universeId();
    m_nameLabel->setText(universe == Archive::INVALID_OBJECT ? QString()
                                                             : m_devices.universeNameCache()->universeName(universe));
    updateDiscoverTexts(universe);
}

void PatchWidget::changeEvent(QEvent* event)
{
    // The action keeps the icon it was given, so a change of theme needs a new one from
    // ZelvoAppTheme.
    if (event->type() == QEvent::StyleChange)
        m_discoverAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("discover_fixtures")));
    TranslatableWidget<QWidget, Ui::NoForm>::changeEvent(event);
}

void PatchWidget::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    m_view->onSelectionChanged(deselected, selected);
}

// Also handles INVALID_OBJECT: the kind is then 0, and the label is emptied without asking the
// name cache. Going from a DMX to a DALI universe leaves the action visible and changes only its
// tool tip.
void PatchWidget::onUniverseChanged(Archive::ObjectId universeId)
{
    const uint16_t kind = kindOf(universeId);
    m_discoverAction->setVisible(discoversByRdm(kind) || discoversByDali(kind));
    m_nameLabel->setText(universeId == Archive::INVALID_OBJECT
                             ? QString()
                             : m_devices.universeNameCache()->universeName(universeId));
    updateDiscoverTexts(universeId);
}

void PatchWidget::onUniverseNameChanged(Archive::ObjectId universeId)
{
    // Renames of universes other than the current one are ignored. The check for an invalid id
    // matters when no universe is current, as the two ids would then match.
    if (universeId != Archive::INVALID_OBJECT && universeId == m_devices.patchModel()->universeId())
        m_nameLabel->setText(m_devices.universeNameCache()->universeName(universeId));
}

// For no universe, or a kind without discovery, the old texts stay on the action;
// onUniverseChanged decides whether it can be seen.
void PatchWidget::updateDiscoverTexts(Archive::ObjectId universeId)
{
    if (universeId == Archive::INVALID_OBJECT)
        return;
    const uint16_t kind = kindOf(universeId);
    if (discoversByRdm(kind))
        setActionTextAndToolTip(m_discoverAction, tr("Discover..."), tr("Discover fixtures using RDM"));
    else if (discoversByDali(kind))
        setActionTextAndToolTip(m_discoverAction, tr("Discover..."), tr("Discover fixtures using DALI discovery"));
}

// Reads the universe and its kind afresh at each trigger rather than relying on what the action
// last showed.
void PatchWidget::discover()
{
    const Archive::ObjectId universe = m_devices.patchModel()->universeId();
    if (universe == Archive::INVALID_OBJECT)
        return;
    const uint16_t kind = kindOf(universe);
    if (discoversByRdm(kind)) {
        if (ensureControllerAssigned(universe))
            runHelper(RdmDiscoveryHelper, universe);
    } else if (discoversByDali(kind)) {
        if (ensureControllerAssigned(universe)) {
            // Highlighting is switched off only once a controller is assigned, just before the
            // DALI helper starts, so giving up on the assignment leaves it as it was. The RDM
            // branch does not touch it.
            if (LiveOutputManager* liveOutput = m_devices.liveOutputManager())
                liveOutput->highlightAction->setChecked(false);
            runHelper(DaliDiscoveryHelper, universe);
        }
    }
}

bool PatchWidget::ensureControllerAssigned(Archive::ObjectId universeId)
{
    if (!assignedControllerSerial().isEmpty())
        return true;
    // The answer is read again after the helper returns, which relies on the runner being modal.
    // If the user cancels, or no runner is set, the name is still empty and discovery does not
    // start.
    runHelper(AssignControllerHelper, universeId);
    return !assignedControllerSerial().isEmpty();
}

QString PatchWidget::assignControllerTitle()
{
    return tr("There is no %1 assigned to the project").arg(tr("Vantix Control"));
}

QString PatchWidget::assignControllerSubtitle()
{
    // The article is chosen from the translated name, and each variant is a whole sentence for the
    // translators.
    const QString name = tr("Vantix Control");
    return (nameTakesAn(name) ? tr("Discovery requires an %1.") : tr("Discovery requires a %1.")).arg(name);
}

void PatchWidget::runHelper(HelperKind kind, Archive::ObjectId universeId)
{
    // Without a runner the request is dropped silently.
    if (m_helperRunner)
        m_helperRunner(kind, universeId);
}
