#include "widgets/util/helper/helper_launch_actions.h"

#include <QtGui/QAction>

#include "appengine/style/zelvo_app_theme.h"
#include "project/gui_features.h"
#include "widgets/action_texts.h"

namespace helper_launch_actions_detail {

struct ActionText
{
    const char* text;
    const char* toolTip;
    const char* icon;
};

// By index; the project-features action (2) has its own texts.
constexpr ActionText ACTION_TEXTS[HelperLaunchActions::ACTION_COUNT] = {
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Configure..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions", "Modify canvas properties and settings"), "settings"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Configure fixture library..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions", "Add or remove fixture types used in the project"),
     "configure_fixture_models"},
    {nullptr, nullptr, nullptr},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Configure Interactions..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions",
                       "Manage controller responses to inputs and messages with other hardware and systems"),
     "configure_interactions"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Configure outputs"),
     QT_TRANSLATE_NOOP("HelperLaunchActions", "Select which lighting protocols to output"), "settings"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Configure Tag Sets..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions", "Add and modify tags to initiate lighting changes"), "configure_tags"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Edit Project Properties..."), nullptr, nullptr},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Configure Schedule..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions", "Set the project schedule in a calendar view"), "configure_schedule"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Set Location..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions",
                       "Set the installation location used to calculate local time, sunrise and sunset"),
     "set_location"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Tag Scenes..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions", "Apply tags to scenes"), "tag"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Tag Scenes..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions", "Apply tags to scenes"), "tag"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Tag Scenes..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions", "Apply tags to scenes"), "tag"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Configure Integration..."), nullptr, nullptr},
};

constexpr int TAGS = int(GuiFeature::Tags);
constexpr int SCHEDULING = int(GuiFeature::Scheduling);
constexpr int INTERACTIONS = int(GuiFeature::Interactions);

} // namespace helper_launch_actions_detail

HelperLaunchActions::HelperLaunchActions(GuiFeaturesManager* features,
                                         std::function<const ServiceBundles&()> bundles,
                                         std::span<const HelperLaunch> launches)
    : GuiFeatureListener(features), m_bundles(std::move(bundles))
{
    using namespace helper_launch_actions_detail;
    for (int feature : {TAGS, SCHEDULING, INTERACTIONS})
        interest().set(size_t(feature));
    for (auto& action : m_actions)
        action = std::make_unique<QAction>();
    retranslate();
    updateIcons();
    hideProjectActions();
    if (m_bundles) {
        for (const HelperLaunch& launch : launches)
            connectLaunch(launch.action, [bundles = m_bundles, open = launch.open] { open(bundles()); });
    }
}

HelperLaunchActions::~HelperLaunchActions() = default;

QAction* HelperLaunchActions::action(int index) const
{
    if (index < 0 || index >= ACTION_COUNT)
        return nullptr;
    return m_actions[size_t(index)].get();
}

void HelperLaunchActions::connectLaunch(int index, std::function<void()> launch)
{
    if (QAction* launcher = action(index))
        QObject::connect(launcher, &QAction::triggered, QCoreApplication::instance(), std::move(launch),
                         Qt::QueuedConnection);
}

void HelperLaunchActions::setVisible(int index, bool visible)
{
    if (QAction* target = action(index))
        target->setVisible(visible);
}

void HelperLaunchActions::showProjectActions()
{
    setVisible(ProjectProperties, true);
    setVisible(ConfigureIntegration, true);
}

void HelperLaunchActions::hideProjectActions()
{
    setVisible(ProjectProperties, false);
    setVisible(ConfigureIntegration, false);
}

void HelperLaunchActions::retranslate()
{
    using helper_launch_actions_detail::ACTION_TEXTS;
    for (int i = 0; i < ACTION_COUNT; ++i) {
        const auto& entry = ACTION_TEXTS[i];
        if (!entry.text)
            continue;
        setActionTextAndToolTip(m_actions[size_t(i)].get(), tr(entry.text), entry.toolTip ? tr(entry.toolTip) : QString());
    }
}

void HelperLaunchActions::updateIcons()
{
    using helper_launch_actions_detail::ACTION_TEXTS;
    for (int i = 0; i < ACTION_COUNT; ++i) {
        if (ACTION_TEXTS[i].icon)
            m_actions[size_t(i)]->setIcon(ZelvoAppTheme::icon(QLatin1String(ACTION_TEXTS[i].icon)));
    }
}

void HelperLaunchActions::featuresChanged(const GuiFeaturesManager::FeatureBits&)
{
    using namespace helper_launch_actions_detail;
    if (isFeatureDisabled(TAGS)) {
        for (int index : {ConfigureTags, TagScenes, TagScenesOfScenes, TagScenesOfSpaces})
            setVisible(index, false);
    } else {
        setVisible(ConfigureTags, true);
        setVisible(TagScenes, true);
    }
    const bool scheduling = !isFeatureDisabled(SCHEDULING);
    setVisible(ConfigureSchedule, scheduling);
    setVisible(SetLocation, scheduling);
    setVisible(ConfigureInteractions, !isFeatureDisabled(INTERACTIONS));
}
