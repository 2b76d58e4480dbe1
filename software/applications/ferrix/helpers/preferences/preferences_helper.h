#pragma once

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "helpers/project_properties/titled_widget_page.h"
#include "appengine/services/helper_context.h"
#include "appengine/services/workspace_services.h"
#include "widgets/util/helper/helper_widget.h"

class NaturalTimeEditWidget;
class QComboBox;
class QLabel;
class SwitchControl;
class ZelvoPreferences;

// The user's preferences: theme, language, the default fade of new scenes and, where the
// edition has a release feed, whether beta releases are announced. Bound to the application's
// preferences model, which stores each choice at once; the application follows the
// preferences' own change signal.
class PreferencesPropertyWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    // Null preferences: the editors stay unbound.
    explicit PreferencesPropertyWidget(ZelvoPreferences* preferences, QWidget* parent = nullptr);
    ~PreferencesPropertyWidget() override;

    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void retranslateUi() override;

    QComboBox* themeCombo() const { return m_theme; }
    QComboBox* languageCombo() const { return m_language; }
    NaturalTimeEditWidget* fadeTimeEdit() const { return m_fadeTime; }
    SwitchControl* betaSwitch() const { return m_beta; }
    QLabel* betaLabel() const { return m_betaLabel; }
    // The unit after the fade time, as the field shows it: "s", "m:s" or "h:m:s".
    QLabel* fadeTimeUnit() const { return m_fadeTimeUnit; }

private:
    void updateFadeTimeUnit();

    QLabel* m_themeLabel;
    QComboBox* m_theme;
    QLabel* m_languageLabel;
    QComboBox* m_language;
    QLabel* m_fadeTimeLabel;
    NaturalTimeEditWidget* m_fadeTime;
    QLabel* m_fadeTimeUnit;
    QLabel* m_betaLabel;
    SwitchControl* m_beta;
};

// "Preferences": the preferences widget under its title.
class PreferencesPage : public TitledWidgetPage
{
    Q_OBJECT

public:
    PreferencesPage(HelperWidget* helper, ZelvoPreferences* preferences);
    ~PreferencesPage() override;

    void retranslateUi() override;

    PreferencesPropertyWidget* preferencesWidget() const { return m_widget; }

private:
    PreferencesPage(HelperWidget* helper, PreferencesPropertyWidget* widget);

    PreferencesPropertyWidget* m_widget;
};

// The application's Preferences command. Every choice is stored when it is made, so there
// is nothing to commit or undo: "Close" only closes.
class PreferencesHelper : public HelperWidget
{
    Q_OBJECT

public:
    using Services = WorkspaceServices;

    static constexpr HelperPageId PAGE_ID = 0;

    PreferencesHelper(const HelperContext<WorkspaceServices>& context, QWidget* parent = nullptr);
    ~PreferencesHelper() override;

    void retranslateUi() override;
    QString finishButtonText() const override;
    bool closesOnEscape() const override { return true; }

    PreferencesPage* preferencesPage() const { return m_page; }

private:
    PreferencesPage* m_page;
};
