/*
 * Registers the application's preferences with their keys and defaults, and mirrors four of them
 * in checkable actions. The mirror works both ways: a toggled action writes its preference, and a
 * changed preference sets its action. The constructor depends on its order: preferences first,
 * then the actions that read them, then the texts. Icons are not set there, so updateIcons() has
 * to be called separately.
 */
#include "appengine/zelvo_preferences.h"

#include <algorithm>

#include <QtCore/QMetaType>
#include <QtGui/QAction>
#include <QtGui/QIcon>

#include "appengine/style/zelvo_app_theme.h"
#include "core/length_units.h"
#include "programming/timeline.h"
#include "widgets/action_texts.h"

namespace zelvo_preferences_detail {

// The toggle actions' preference ids with their texts and icon names, in the order in
// which their texts and icons are set.
struct ToggleText
{
    // Links a row to its action in m_actions; a row whose id has no action is skipped.
    uint id;
    // Untranslated source text. tr() looks it up when the texts are set, so the context in
    // QT_TRANSLATE_NOOP must stay the class name, or the translation is not found.
    const char* text;
    const char* toolTip;
    const char* iconName;
};

constexpr ToggleText toggleTexts[] = {
    {ZelvoPreferences::SnapToGrid, QT_TRANSLATE_NOOP("ZelvoPreferences", "Snap to grid"),
     QT_TRANSLATE_NOOP("ZelvoPreferences", "Toggle item snapping to grid "), "snap"},
    {ZelvoPreferences::BrowserVisible, QT_TRANSLATE_NOOP("ZelvoPreferences", "Browser"),
     QT_TRANSLATE_NOOP("ZelvoPreferences", "Show or hide the browser"), "browser"},
    {ZelvoPreferences::PropertiesVisible, QT_TRANSLATE_NOOP("ZelvoPreferences", "Properties"),
     QT_TRANSLATE_NOOP("ZelvoPreferences", "Show or hide the property editor"), "properties"},
    {ZelvoPreferences::ToolsVisible, QT_TRANSLATE_NOOP("ZelvoPreferences", "Tools"),
     QT_TRANSLATE_NOOP("ZelvoPreferences", "Show or hide tools"), "tools"},
};

} // namespace zelvo_preferences_detail

ZelvoPreferences::ZelvoPreferences() : Preferences(currentSoftwareVersion()), m_propertyModel(*this)
{
    addPreference(Theme, QStringLiteral("Preference/System/Theme"), QStringLiteral("dark"));
    addPreference(Language, QStringLiteral("Preference/System/Language"), QString());
    // Text defaults: these three are stored as the texts "true" and "false".
    addPreference(BrowserVisible, QStringLiteral("Preference/UI/BrowserVisible"), QStringLiteral("false"));
    addPreference(PropertiesVisible, QStringLiteral("Preference/UI/PropertiesVisible"), QStringLiteral("true"));
    addPreference(ToolsVisible, QStringLiteral("Preference/UI/ToolsVisible"), QStringLiteral("true"));
    addPreference(SnapToGrid, QStringLiteral("Preference/Canvas/SnapToGrid"), true);
    // Registered directly because addPreference cannot pass the extra type argument. The null
    // pointer makes the QVariant hold a default-constructed LengthUnit, and lengthUnitMetaType()
    // registers the type before that value is built.
    registerPreference(NewProjectCanvasUnits, QStringLiteral("Preference/NewProject/CanvasUnits"),
                       QVariant(QMetaType(lengthUnitMetaType()), nullptr), QMetaType::Int);
    addPreference(NewProjectCanvasGridVisible, QStringLiteral("Preference/NewProject/CanvasGridVisible"), false);
    addPreference(NewProjectCanvasGridSpacing, QStringLiteral("Preference/NewProject/CanvasGridSpacing"), int(100));
    addPreference(NotifyBetaReleases, QStringLiteral("Preference/UpdateSoftware/NotifyBetaReleases"), false);
    addPreference(DefaultFadeTime, QStringLiteral("Preference/Scenes/DefaultFadeTime"), qint64(2000));
    addPreference(TransferProjectAfterUpload, QStringLiteral("Preference/Cloud/TransferProjectAfterUpload"), true);

    // Must follow the registrations, as each new action reads its preference's value at once.
    for (uint id : {BrowserVisible, PropertiesVisible, ToolsVisible, SnapToGrid})
        createToggleAction(id);
    // A preference changed elsewhere (the preferences page, a mode that shows a pane) is
    // shown by its toggle too, so the next click switches it from what it really is.
    connect(this, &Preferences::valueChanged, this, [this](uint id, const QVariant& value) {
        // The signal comes for preferences without a toggle too, where action() gives null. The
        // comparison ends the circle: a click writes the value, the resulting signal finds the
        // action already in that state, and nothing more is set.
        if (QAction* toggle = action(id); toggle && toggle->isChecked() != value.toBool())
            toggle->setChecked(value.toBool());
    });
    // Comes last because it reaches only actions that already exist.
    retranslate();
}

ZelvoPreferences::~ZelvoPreferences() = default;

int ZelvoPreferences::lengthUnitMetaType()
{
    // The static makes the registration run once, on the first call; later calls return the same
    // id.
    static const int id = qRegisterMetaType<Korvel::LengthUnit>("Korvel::LengthUnit");
    return id;
}

void ZelvoPreferences::addPreference(uint id, const QString& key, const QVariant& defaultValue)
{
    registerPreference(id, key, defaultValue);
}

// A stored 2000 gives 2000, -5 gives 0, and anything above Timeline::MAX_TIME gives that maximum.
// A value that does not convert to a number gives DEFAULT_FADE_TIME_MS. The clamp works on 64
// bits, before the narrowing cast.
int32_t ZelvoPreferences::defaultFadeTimeMs() const
{
    bool ok = false;
    const qlonglong fade = value(DefaultFadeTime).toLongLong(&ok);
    return ok ? int32_t(std::clamp<qlonglong>(fade, 0, Timeline::MAX_TIME)) : DEFAULT_FADE_TIME_MS;
}

// Null for a preference that has no toggle. The action stays owned by this object.
QAction* ZelvoPreferences::action(uint id) const
{
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

void ZelvoPreferences::createToggleAction(uint id)
{
    auto* action = new QAction(this);
    action->setCheckable(true);
    action->setData(QVariant(id));
    // Set before the connection below, so the starting state is not written back as a change.
    // toBool() reads the text "false" as false and "true" as true, so text defaults work like real
    // booleans.
    action->setChecked(value(id).toBool());
    connect(action, &QAction::toggled, this, &ZelvoPreferences::onToggleActionToggled);
    m_actions[id] = action;
}

void ZelvoPreferences::onToggleActionToggled(bool checked)
{
    // One slot serves all the toggles and learns the preference from the sender's data. Called
    // directly instead of through a signal, it finds no sender and does nothing.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || !action->data().isValid())
        return;
    setValue(action->data().toUInt(), checked);
}

void ZelvoPreferences::retranslate()
{
    for (const auto& toggle : zelvo_preferences_detail::toggleTexts) {
        if (QAction* toggleAction = action(toggle.id))
            setActionTextAndToolTip(toggleAction, tr(toggle.text), tr(toggle.toolTip));
    }
}

void ZelvoPreferences::updateIcons()
{
    // Checkable: the "_active" drawing shows while the toggle is on.
    for (const auto& toggle : zelvo_preferences_detail::toggleTexts) {
        // The theme is asked for both the Off and the On state, as a toggle needs a drawing for
        // each.
        if (QAction* toggleAction = action(toggle.id))
            toggleAction->setIcon(ZelvoAppTheme::icon(QString::fromLatin1(toggle.iconName),
                                                      {{QIcon::Normal, QIcon::Off}, {QIcon::Normal, QIcon::On}}));
    }
}
