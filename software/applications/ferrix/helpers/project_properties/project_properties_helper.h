#pragma once

#include "appengine/services/helper_context.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_widget.h"

class ProjectLocaleEditPage;
class ProjectProfilePropertiesPage;
class ProjectProfilePropertyModel;
class WebInterfacePropertiesEditor;

// The three groups of project properties the helper edits, one card each.
class ProjectPropertiesMenuPage : public HelperMenuPage
{
    Q_OBJECT

public:
    enum Option
    {
        Profile = 0,
        Locale = 1,
        WebInterface = 2,
    };
    Q_ENUM(Option)

    explicit ProjectPropertiesMenuPage(HelperWidget* helper);

    void retranslateUi() override;
};

// "Project Properties": the profile, the locale and the controllers' web interface of the
// open project, each on a page of its own whose "Commit" applies that group and returns to
// the menu, and whose Cancel drops it. Every commit lands on the helper's own undo stack:
// "Close" makes them one step of the project's undo stack, Cancel rolls them back. (A
// certificate written by the web page is a file of the working folder and stays.)
class ProjectPropertiesHelper : public HelperWidget
{
    Q_OBJECT

public:
    using Services = void;

    static constexpr HelperPageId MENU_PAGE_ID = 0;
    static constexpr HelperPageId PROFILE_PAGE_ID = 1;
    static constexpr HelperPageId LOCALE_PAGE_ID = 2;
    static constexpr HelperPageId WEB_INTERFACE_PAGE_ID = 3;
    static constexpr HelperPageId CERTIFICATE_FILE_PAGE_ID = 4;

    ProjectPropertiesHelper(const HelperContext<>& context, QWidget* parent = nullptr);
    ~ProjectPropertiesHelper() override;

    void retranslateUi() override;
    bool initialise() override;

    ProjectPropertiesMenuPage* menuPage() const { return m_menuPage; }
    ProjectProfilePropertiesPage* profilePage() const { return m_profilePage; }
    ProjectLocaleEditPage* localePage() const { return m_localePage; }
    ProjectProfilePropertyModel* profileModel() const { return m_profileModel; }
    WebInterfacePropertiesEditor* webEditor() const { return m_webEditor; }

private:
    void createPages();
    void reloadProfile();
    void commitProfile();

    EditingContext m_editing;
    WebInterfacePropertiesEditor* m_webEditor;
    ProjectProfilePropertyModel* m_profileModel;
    ProjectPropertiesMenuPage* m_menuPage = nullptr;
    ProjectProfilePropertiesPage* m_profilePage = nullptr;
    ProjectLocaleEditPage* m_localePage = nullptr;
};
