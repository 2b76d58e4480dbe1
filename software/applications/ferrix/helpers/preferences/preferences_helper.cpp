/*
 * Builds the preferences editors and binds them both ways to the property model of
 * ZelvoPreferences. A user's edit goes through setValue under a property id, while a change in the
 * model comes back through updateEditor and updateEditorState. The combo boxes are matched by item
 * data and never by their visible text, so translating the texts cannot disturb a stored choice.
 * PreferencesHelper shows the widget on a single page whose only navigation button is Finish.
 */
#include "helpers/preferences/preferences_helper.h"

#include <algorithm>

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

#include "appengine/zelvo_preferences.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "programming/timeline.h"
#include "widgets/card_styled_widget.h"
#include "widgets/switch_control.h"

namespace preferences_helper_detail {

// The combo box item whose data is the value, -1 for none.
int itemOfData(const QComboBox* combo, const QString& value)
{
    // Compares the data as strings and returns the first match, so the data of a combo's items
    // should be distinct.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toString() == value)
            return i;
    }
    // Passed on to setCurrentIndex, -1 clears the selection: a stored value that no item carries
    // shows as an empty combo, not as a wrong choice.
    return -1;
}

} // namespace preferences_helper_detail

// --- PreferencesPropertyWidget ---------------------------------------------------------------

PreferencesPropertyWidget::PreferencesPropertyWidget(ZelvoPreferences* preferences, QWidget* parent)
    : TranslatableWidget(parent), m_themeLabel(new QLabel(this)), m_theme(new QComboBox(this)),
      m_languageLabel(new QLabel(this)), m_language(new QComboBox(this)), m_fadeTimeLabel(new QLabel(this)),
      m_fadeTime(new NaturalTimeEditWidget(this)), m_fadeTimeUnit(new QLabel(this)), m_betaLabel(new QLabel(this)),
      m_beta(new SwitchControl(this))
{
    setObjectName(QStringLiteral("preferencesPropertyWidget"));
    m_theme->setObjectName(QStringLiteral("themeCombo"));
    m_language->setObjectName(QStringLiteral("languageCombo"));
    m_fadeTime->setObjectName(QStringLiteral("defaultFadeTimeEdit"));
    m_fadeTimeUnit->setObjectName(QStringLiteral("defaultFadeTimeUnit"));
    m_beta->setObjectName(QStringLiteral("betaReleasesSwitch"));
    m_betaLabel->setWordWrap(true);

    // The item data are the stored values; the texts are set on retranslate.
    m_theme->addItem(QString(), QStringLiteral("light"));
    m_theme->addItem(QString(), QStringLiteral("dark"));
    // This item must stay first: retranslateUi sets its text through index 0, whereas it finds the
    // theme items by their data.
    m_language->addItem(QString(), QString());
    // The language names stay in English, whatever the language shown.
    m_language->addItem(QStringLiteral("English (United Kingdom)"), QStringLiteral("en-GB"));
    m_language->addItem(QStringLiteral("English (United States)"), QStringLiteral("en-US"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_themeLabel);
    layout->addWidget(m_theme);
    layout->addSpacerItem(createVerticalSpacer());
    layout->addWidget(m_languageLabel);
    layout->addWidget(m_language);
    layout->addSpacerItem(createVerticalSpacer());
    layout->addWidget(m_fadeTimeLabel);
    auto* fadeRow = new QHBoxLayout();
    fadeRow->addWidget(m_fadeTime, 1);
    fadeRow->addWidget(m_fadeTimeUnit);
    layout->addLayout(fadeRow);
    layout->addSpacerItem(createVerticalSpacer());
    layout->addWidget(m_betaLabel);
    layout->addWidget(m_beta, 0, Qt::AlignLeft);
    layout->addStretch(1);
    // Each call places its second widget right after its first, so the calls have to follow the
    // chain from top to bottom.
    setTabOrder(m_theme, m_language);
    setTabOrder(m_language, m_fadeTime);
    setTabOrder(m_fadeTime, m_beta);
    // Focus given to the whole widget lands on the first editor.
    setFocusProxy(m_theme);

    // activated comes only from a choice by the user, not from setCurrentIndex, so showing a value
    // from the model does not write it back.
    connect(m_theme, &QComboBox::activated, this,
            [this](int index) { setValue(ZelvoPreferences::Theme, m_theme->itemData(index)); });
    connect(m_language, &QComboBox::activated, this,
            [this](int index) { setValue(ZelvoPreferences::Language, m_language->itemData(index)); });
    // Times are in milliseconds. A negative time is stored as 0, and one above Timeline::MAX_TIME
    // as MAX_TIME.
    connect(m_fadeTime, &NaturalTimeEditWidget::timeChanged, this,
            [this](millisecs time) {
                // An emptied field is no time to store. A longer fade than a scene takes is
                // stored as the longest, which the field then shows, not wrapped round.
                if (time != NaturalTimeEditWidget::NoTime)
                    setValue(ZelvoPreferences::DefaultFadeTime,
                             qint64(std::clamp<millisecs>(time, 0, Timeline::MAX_TIME)));
                // Runs for an emptied field as well, and after the store, because the unit is read
                // from the field and not from the time passed in.
                updateFadeTimeUnit();
            });
    // Unlike activated, toggled also reports changes made by code, so whether an update from the
    // model comes back here rests with updateCheckableButton.
    connect(m_beta, &QAbstractButton::toggled, this,
            [this](bool on) { setValue(ZelvoPreferences::NotifyBetaReleases, on); });

    // Bind only once the editors exist and are connected, since updateEditor and updateEditorState
    // use them without a check.
    if (preferences)
        setPropertyModel(&preferences->propertyModel());
    // Until this call the theme items and the first language item have no text.
    retranslateUi();
}

PreferencesPropertyWidget::~PreferencesPropertyWidget() = default;

// The path from the model to the editors. Ids that have no editor here are ignored, so the model
// can hold further properties.
void PreferencesPropertyWidget::updateEditor(int propertyId, const QVariant& value)
{
    using preferences_helper_detail::itemOfData;
    switch (propertyId) {
    case ZelvoPreferences::Theme:
    case ZelvoPreferences::Language: {
        QComboBox* combo = propertyId == ZelvoPreferences::Theme ? m_theme : m_language;
        // The earlier blocking state is kept and put back afterwards, so a block set by a caller
        // survives this update.
        const bool blocked = combo->blockSignals(true);
        combo->setCurrentIndex(itemOfData(combo, value.toString()));
        combo->blockSignals(blocked);
        break;
    }
    case ZelvoPreferences::NotifyBetaReleases:
        updateCheckableButton(m_beta, value);
        break;
    case ZelvoPreferences::DefaultFadeTime:
        updateNaturalTimeEdit(m_fadeTime, value);
        // Called directly, so that the unit is right whether or not the update above makes the
        // field emit timeChanged.
        updateFadeTimeUnit();
        break;
    default:
        break;
    }
}

void PreferencesPropertyWidget::updateFadeTimeUnit()
{
    // The field writes a time in clock form (2.00, 1:05.00); the unit reads as the
    // timeline's times do ("2s"), with the clock's parts named from a minute on.
    const millisecs time = m_fadeTime->time();
    // 59999 ms still reads "s", 60000 ms reads "m:s" and 3600000 ms reads "h:m:s". NoTime is
    // tested by name, so the result does not hang on the number behind it.
    if (time == NaturalTimeEditWidget::NoTime || time < 60 * 1000)
        m_fadeTimeUnit->setText(tr("s", "seconds after a fade time"));
    else if (time < 60 * 60 * 1000)
        m_fadeTimeUnit->setText(tr("m:s", "minutes and seconds after a fade time"));
    else
        m_fadeTimeUnit->setText(tr("h:m:s", "hours, minutes and seconds after a fade time"));
}

// Only the beta question can be hidden. Its label and switch change together, so neither is left
// standing alone, and flags other than Visible have no effect.
void PreferencesPropertyWidget::updateEditorState(int propertyId, AbstractPropertyModel::Flags flags)
{
    if (propertyId != ZelvoPreferences::NotifyBetaReleases)
        return;
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    m_betaLabel->setVisible(visible);
    m_beta->setVisible(visible);
}

void PreferencesPropertyWidget::retranslateUi()
{
    using preferences_helper_detail::itemOfData;
    m_themeLabel->setText(tr("Theme"));
    m_languageLabel->setText(tr("Language"));
    m_fadeTimeLabel->setText(tr("Default fade time for scenes"));
    // The unit is translated text too, but which one applies depends on the time shown, so it is
    // chosen again here.
    updateFadeTimeUnit();
    m_betaLabel->setText(tr("Do you want to be notified about beta releases?"));
    m_language->setItemText(0, tr("Use system setting"));
    m_theme->setItemText(itemOfData(m_theme, QStringLiteral("light")), tr("Light"));
    m_theme->setItemText(itemOfData(m_theme, QStringLiteral("dark")), tr("Dark"));
}

// --- PreferencesPage -------------------------------------------------------------------------

PreferencesPage::PreferencesPage(HelperWidget* helper, ZelvoPreferences* preferences)
    : PreferencesPage(helper, new PreferencesPropertyWidget(preferences))
{
}

// The public constructor delegates here so that one widget pointer can serve both the base class
// and m_widget.
PreferencesPage::PreferencesPage(HelperWidget* helper, PreferencesPropertyWidget* widget)
    : TitledWidgetPage(helper, widget), m_widget(widget)
{
    setObjectName(QStringLiteral("preferencesPage"));
    retranslateUi();
}

PreferencesPage::~PreferencesPage() = default;

void PreferencesPage::retranslateUi()
{
    setTitle(tr("Preferences"));
}

// --- PreferencesHelper -----------------------------------------------------------------------

PreferencesHelper::PreferencesHelper(const HelperContext<WorkspaceServices>& context, QWidget* parent)
    : HelperWidget(parent), m_page(new PreferencesPage(this, context.services().preferences()))
{
    setObjectName(QStringLiteral("PreferencesHelper"));
    // The page has to be registered under its id before showPage can find it by that id.
    addPage(PAGE_ID, m_page);
    m_page->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
    showPage(PAGE_ID);
    retranslateUi();
}

PreferencesHelper::~PreferencesHelper() = default;

void PreferencesHelper::retranslateUi()
{
    setTitle(tr("Preferences"));
    HelperWidget::retranslateUi();
}

QString PreferencesHelper::finishButtonText() const
{
    return tr("Close");
}
