#include "app/zelvo_app.h"

#include <cstring>

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSettings>
#include <QThread>
#include <QUndoGroup>
#include <QUndoStack>
#include <QWheelEvent>

#include "appengine/developer_mode.h"
#include "appengine/flavour_definition.h"
#include "appengine/services/service_bundles.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_app_events.h"
#include "app/zelvo_gui.h"
#include "app/zelvo_command_line_arguments.h"
#include "appengine/zelvo_preferences.h"
#include "helpers/preferences/preferences_helper.h"
#include "appengine/style/zelvo_app_theme.h"
#include "os/crash/crash_client.h"
#include "core/progress_handler.h"
#include "framebuilding/timeline_builder.h"
#include "korvel_widgets/commands/archive_command.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/models/archive_object_model.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "lx_objects_meta_types.h"
#include "os/crash/shared_client_info.h"
#include "playback/engine_events.h"
#include "project/application_folders.h"
#include "project/build_info.h"
#include "ru_dev/commands/command_usage_tracking.h"
#include "schedule/schedule_engine.h"

ZelvoApp* ZelvoApp::applicationInstance = nullptr;

namespace {

// Keeps the wheel depth right whatever leaves the delivery.
class WheelDepthGuard
{
public:
    explicit WheelDepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
    ~WheelDepthGuard() { --m_depth; }
    WheelDepthGuard(const WheelDepthGuard&) = delete;
    WheelDepthGuard& operator=(const WheelDepthGuard&) = delete;

private:
    int& m_depth;
};

// The scroll area a wheel event scrolled through the receiver: a scroll bar's
// grandparent (its container's owner), else the receiver's focus proxy (a viewport's
// proxy is its scroll area).
QAbstractScrollArea* wheelScrollArea(QWidget* receiver)
{
    QWidget* area = nullptr;
    if (auto* bar = qobject_cast<QScrollBar*>(receiver)) {
        if (!bar->parentWidget())
            return nullptr;
        area = bar->parentWidget()->parentWidget();
    } else {
        area = receiver->focusProxy();
    }
    return qobject_cast<QAbstractScrollArea*>(area);
}

// True when the area scrolls in one direction at most.
bool scrollsOneWay(const QAbstractScrollArea& area)
{
    const QScrollBar* vertical = area.verticalScrollBar();
    const QScrollBar* horizontal = area.horizontalScrollBar();
    if (!vertical || !horizontal)
        return true;
    return vertical->maximum() == vertical->minimum() || horizontal->maximum() == horizontal->minimum();
}

// The scroll area around a spin box, slider or combo box that the wheel met without its
// having the focus (the receiver may be a part of such a control, as a spin box's edit);
// null for any other receiver. In a scrolling pane the wheel scrolls the pane until the
// user has chosen the control.
QAbstractScrollArea* paneAroundUnfocusedControl(QWidget* receiver)
{
    QWidget* control = nullptr;
    for (QWidget* widget = receiver; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea*>(widget))
            break;
        if (qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QComboBox*>(widget)
            || (qobject_cast<QAbstractSlider*>(widget) && !qobject_cast<QScrollBar*>(widget))) {
            control = widget;
            break;
        }
    }
    if (!control)
        return nullptr;
    const QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == control || control->isAncestorOf(focused)))
        return nullptr;
    for (QWidget* widget = control->parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
            return area;
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

const QStringList& ZelvoApp::migratedSettingsGroups()
{
    static const QStringList groups = {QStringLiteral("File"), QStringLiteral("Geometry"),
                                       QStringLiteral("NewProject"), QStringLiteral("Preference"),
                                       QStringLiteral("Walkthrough")};
    return groups;
}

ZelvoApp::ZelvoApp(int& argc, char** argv) : KorvelApp(argc, argv), ApplicationHost(this)
{
    applicationInstance = this;
    setOrganizationName(QString::fromLatin1(ORGANISATION_NAME));
    setApplicationName(QString::fromLatin1(APPLICATION_NAME));

    migrateFormerSettings(organizationName(), applicationName(), QString::fromLatin1(FORMER_APPLICATION_NAME),
                          currentSoftwareVersion());
    registerLegacyMetaTypes();

    const ZelvoCommandLineArguments arguments(*this);
    applyDeveloperOptions(arguments);
    m_language = arguments.language();
    m_flavour = createFlavourDefinition(arguments.flavour(), developerMode);
    // Every command keeps the usage index in step within its own commit.
    installCommandUsageTracking();
    sayWhyFileActionsAreOff();

    postLaunch(arguments);
}

void ZelvoApp::postLaunch(const ZelvoCommandLineArguments& arguments)
{
    postEvent(this, new ApplicationLaunchedEvent, Qt::HighEventPriority);
    if (!arguments.projectFile().isEmpty())
        postEvent(this, new FileOpenedEvent(arguments.projectFile()), Qt::NormalEventPriority);
}

void ZelvoApp::applyDeveloperOptions(const ZelvoCommandLineArguments& arguments)
{
    if (arguments.developer())
        developerMode = true;
    if (developerMode && !arguments.themeRcc().isEmpty())
        ZelvoAppTheme::registerThemeFolder(arguments.themeRcc());
}

ZelvoApp::~ZelvoApp()
{
    // The engine goes first: its members and the main window refer to the application.
    m_engine.reset();
    removeCommandUsageTracking();
    applicationInstance = nullptr;
    m_wheelTarget.clear();
    if (!m_translator.isEmpty())
        removeTranslator(&m_translator);
}

bool ZelvoApp::migrateFormerSettings(const QString& organisation, const QString& application,
                                     const QString& formerApplication, const SoftwareVersion& version)
{
    QSettings marker(organisation, application);
    const QString markerKey = QString::fromLatin1(SETTINGS_MIGRATED_KEY);
    if (marker.value(markerKey, false).toBool())
        return false;

    {
        VersionedSettings former(organisation, formerApplication, version);
        VersionedSettings own(organisation, application, version);
        for (const QString& group : migratedSettingsGroups()) {
            for (const QString& key : former.keysToMigrate(group, VersionedSettings::AllVersions))
                own.setValue(key, former.value(key, QVariant(), true));
        }
    }
    // Reading with inheritance copied the former values forward into the former
    // product's group of this version; that group is not the former product's own.
    QSettings formerPlain(organisation, formerApplication);
    if (!version.isEmpty())
        formerPlain.remove(version.toString(true));

    marker.setValue(markerKey, true);
    return true;
}

bool ZelvoApp::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == PlaybackAPI::SpaceStatesChangeEvent::eventType()) {
        if (m_engine)
            m_engine->onSpaceStatesChanged(*static_cast<PlaybackAPI::SpaceStatesChangeEvent*>(event));
        return KorvelApp::event(event);
    }
    if (type == PlaybackAPI::SpaceOverrideChangeEvent::eventType()) {
        if (m_engine)
            m_engine->onSpaceOverrideChanged(*static_cast<PlaybackAPI::SpaceOverrideChangeEvent*>(event));
        return KorvelApp::event(event);
    }
    if (type == PlaybackAPI::ActiveTagsChangeEvent::eventType()) {
        if (m_engine)
            m_engine->onActiveTagsChanged(*static_cast<PlaybackAPI::ActiveTagsChangeEvent*>(event));
        return KorvelApp::event(event);
    }
    if (type == PlaybackAPI::GroupFaderChangeEvent::eventType()) {
        if (m_engine)
            m_engine->onGroupFaderChanged(*static_cast<PlaybackAPI::GroupFaderChangeEvent*>(event));
        return KorvelApp::event(event);
    }
    if (type == PlaybackAPI::ScheduleSuppressedChangeEvent::eventType()) {
        if (m_engine)
            m_engine->onScheduleSuppressedChanged(*static_cast<PlaybackAPI::ScheduleSuppressedChangeEvent*>(event));
        return KorvelApp::event(event);
    }
    if (type >= QEvent::User) {
        if (auto* objectEvent = dynamic_cast<ArchiveObjectEvent*>(event)) {
            if (ZelvoGui* window = mainWindow())
                window->onArchiveObjectEvent(*objectEvent);
            return KorvelApp::event(event);
        }
    }
    if (type == TimelineBuilder::QueueEvent::eventType()) {
        if (m_engine)
            m_engine->setRebuildBusy(*static_cast<TimelineBuilder::QueueEvent*>(event));
        return KorvelApp::event(event);
    }
    if (type == SetProjectModifiedEvent::eventType()) {
        setProjectModified(true);
        return true;
    }
    if (type == ShowHelperEvent::eventType() || type == HideHelperEvent::eventType()) {
        // The project page stays out of reach while a helper window is open.
        if (ZelvoGui* window = mainWindow())
            window->setContentEnabled(type == HideHelperEvent::eventType());
        return true;
    }
    if (type == QEvent::LocaleChange) {
        installTranslations();
        return true;
    }
    if (type == ApplicationLaunchedEvent::eventType()) {
        QDir::setCurrent(applicationDirPath());
        ProgressHandler progress(nullptr, nullptr, nullptr);
        onLaunched(progress);
        return true;
    }
    return KorvelApp::event(event);
}

bool ZelvoApp::notify(QObject* receiver, QEvent* event)
{
    // The engine, the popovers and the wheel target are the GUI thread's: an event for an
    // object of a worker thread (the IO modules' runtime, Qt's network thread) is delivered
    // as it is, without reading them, since the GUI thread may be replacing or destroying
    // them meanwhile.
    if (QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    if (m_engine && m_engine->interceptEvent(receiver, event))
        return true;
    if (receiver->isWidgetType() && PopoverWidget::handleOutsideClick(static_cast<QWidget*>(receiver), event))
        return true;
    // Ctrl+S in a field whose typed value is not committed yet: Save is off while nothing
    // else changed, and the value would stay out of the file. Committed first, the value
    // turns Save on before the shortcut is looked up.
    if (event->type() == QEvent::ShortcutOverride && project() && saveAction && !saveAction->isEnabled()
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Save))
        commitTypedInput();
    // Any other shortcut acts without the focus leaving the field: what it does (Ctrl+G makes
    // a group of the chosen fixtures and shows the group's page instead) would leave a value
    // typed there and not yet committed behind, lost or taken later by what then shows.
    // Committed first, it goes where it was typed before the shortcut acts.
    if (event->type() == QEvent::Shortcut && project())
        commitTypedInput();
    if (receiver->isWindowType())
        return QApplication::notify(receiver, event);

    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
        m_wheelTarget.clear();
        break;
    default:
        break;
    }
    if (event->type() != QEvent::Wheel)
        return QApplication::notify(receiver, event);

    // Once the wheel scrolled an area that scrolls one way only, it keeps going there, so
    // that a spin box or combo box that passes under the pointer does not take it over.
    if (m_wheelTarget && m_wheelDepth == 0)
        receiver = m_wheelTarget.data();
    if (QAbstractScrollArea* pane = receiver->isWidgetType() && m_wheelDepth == 0
                                        ? paneAroundUnfocusedControl(static_cast<QWidget*>(receiver))
                                        : nullptr) {
        const auto* original = static_cast<QWheelEvent*>(event);
        QWidget* viewport = pane->viewport();
        QWheelEvent moved(viewport->mapFromGlobal(original->globalPosition()), original->globalPosition(),
                          original->pixelDelta(), original->angleDelta(), original->buttons(), original->modifiers(),
                          original->phase(), original->inverted(), original->source());
        WheelDepthGuard depth(m_wheelDepth);
        const bool result = QApplication::notify(viewport, &moved);
        event->setAccepted(moved.isAccepted());
        return result;
    }
    WheelDepthGuard depth(m_wheelDepth);
    // The receiver may be deleted while it handles the wheel; then it is no candidate.
    const QPointer<QObject> alive(receiver);
    const bool result = QApplication::notify(receiver, event);
    if (result && alive && receiver->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(receiver);
        if (const QAbstractScrollArea* area = wheelScrollArea(widget); area && scrollsOneWay(*area))
            m_wheelTarget = widget;
    }
    return result;
}

void ZelvoApp::launch(ProgressHandler& progress)
{
    progress.beginWeightedStage({1, 10, 1, 10}, 0);
    ProgressStageGuard stage(&progress);

    fillCrashInfo();
    ApplicationFolders::firmwareFolders();
    progress.advance(1);

    m_engine.reset();
    m_engine = std::make_unique<ZelvoAppEngine>(this, *m_flavour);
    followUndoHistory();
    // A new language preference takes effect at once.
    connect(m_engine->workspaceServices().preferences(), &Preferences::valueChanged, this, [this](uint id,
        const QVariant&) {
        if (id == ZelvoPreferences::Language)
            installTranslations();
    });
    // Queued, so that the menu that triggered it has closed before the helper runs; made
    // once however often the application launches.
    disconnect(preferencesAction, &QAction::triggered, this, nullptr);
    connect(
        preferencesAction, &QAction::triggered, this,
        [this] {
            if (!m_engine)
                return;
            PreferencesHelper helper(helperContextOf<WorkspaceServices>(m_engine->serviceBundles()), nullptr);
            helper.exec();
        },
        Qt::QueuedConnection);

    initialiseTransponders();
    progress.advance(1);
    installTranslations();
    progress.advance(1);

    if (ZelvoGui* window = mainWindow()) {
        window->buildContent();
        window->show();
    }
}

ZelvoGui* ZelvoApp::mainWindow() const
{
    return m_engine ? m_engine->mainWindow() : nullptr;
}

// --- Crash information ----------------------------------------------------------------------

void ZelvoApp::fillCrashInfo()
{
    fillCrashInfo(crashReportingContext());
}

void ZelvoApp::updateCrashInfo(const QString& projectPath, const QUuid& projectUuid)
{
    updateCrashInfo(crashReportingContext(), projectPath, projectUuid);
}

void ZelvoApp::fillCrashInfo(uint8_t* block)
{
    if (!block)
        return;
    SharedClientInfo info(block);
    SharedClientInfo::LaunchInfo launch;
    launch.applicationName = QString::fromLatin1(APPLICATION_NAME);
    launch.displayName = QString::fromLatin1(LONG_PRODUCT_NAME);
    launch.organisationName = QString::fromLatin1(MAKER_WORD);
    launch.projectExtension = QString::fromLatin1(PROJECT_EXTENSION);
    launch.archiveFileName = QString::fromLatin1(ARCHIVE_FILE_NAME);
    const SoftwareVersion& version = currentSoftwareVersion();
    launch.versionMajor = version.major();
    launch.versionMinor = version.minor();
    launch.versionPatch = version.patch();
    launch.versionStage = version.stage();
    launch.sourceRevision = BuildInfo::sourceRevision();
    // Also zeroes the revision before writing it and clears the project fields.
    info.writeLaunchInfo(launch);
}

void ZelvoApp::updateCrashInfo(uint8_t* block, const QString& projectPath, const QUuid& projectUuid)
{
    SharedClientInfo(block).setOpenProject(projectUuid, projectPath);
}

// --- The modified mark and the undo history --------------------------------------------------

void ZelvoApp::followUndoHistory()
{
    // Made once however often the application launches.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        const std::function<void()> mark = Korvel::afterCommandHook;
        if (mark) {
            Korvel::afterCommandHook = [this, mark] {
                const bool outer = m_markedByCommand;
                m_markedByCommand = true;
                mark();
                m_markedByCommand = outer;
            };
        }
        connect(this, &KorvelApp::projectModifiedChanged, this, &ZelvoApp::onProjectModifiedAnnounced);
    }
    UndoManager* undo = m_engine ? m_engine->editingContext().undoManager() : nullptr;
    if (!undo)
        return;
    const auto follow = [this, undo] {
        if (!project() || m_followingHistory)
            return;
        bool clean = true;
        for (const QUndoStack* stack : undo->stacks())
            clean = clean && stack->isClean();
        const bool modified = !clean || !m_cleanStepIsSaved;
        if (modified == project()->isModified())
            return;
        m_followingHistory = true;
        setProjectModified(modified);
        m_followingHistory = false;
    };
    const QUndoGroup* group = &undo->undoGroup();
    connect(undo->baseStack(), &QUndoStack::cleanChanged, this, follow);
    connect(group, &QUndoGroup::cleanChanged, this, follow);
    connect(group, &QUndoGroup::activeStackChanged, this, follow);
}

void ZelvoApp::onProjectModifiedAnnounced(bool modified)
{
    if (m_followingHistory || m_markedByCommand)
        return;
    UndoManager* undo = m_engine ? m_engine->editingContext().undoManager() : nullptr;
    if (modified) {
        // Changed outside the history (a new project, an upgraded file, a file written
        // beside the database): undoing every step does not make it as saved.
        m_cleanStepIsSaved = false;
        return;
    }
    // Saved, opened unchanged, or declared unchanged: the step the history is at now is the
    // saved one.
    m_cleanStepIsSaved = true;
    if (undo) {
        const bool following = m_followingHistory;
        m_followingHistory = true;
        undo->baseStack()->setClean();
        m_followingHistory = following;
    }
}
