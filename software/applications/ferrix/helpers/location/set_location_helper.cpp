/*
 * Runs the helper that sets the project's location on a working copy. The constructor loads the
 * project's location into m_model, and the pages edit that model while the project stays
 * untouched. The menu leads to the city list or straight to the form, and both ways out of the
 * city list end at the form too. Finishing pushes one undoable command built from the model;
 * cancelling compares the model with the project to decide whether to ask first.
 */
#include "helpers/location/set_location_helper.h"

#include "appengine/services/library_services.h"
#include "archive/typed_access.h"
#include "helpers/location/location_helper_pages.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "project/project_properties.h"
#include "property_models/project_property_models.h"
#include "ru_dev/commands/set_property_command.h"

namespace set_location_helper_detail {

using SetLocationCommand = SetPropertyCommand<ProjectProperties, LocationData, const LocationData&>;

// This and setLocationOf are the read and write functions handed to the command by pointer; the
// location is returned as a copy.
LocationData locationOf(const ProjectProperties* properties)
{
    return properties->location;
}

void setLocationOf(ProjectProperties* properties, const LocationData& location)
{
    properties->location = location;
}

// A project without a properties object gives a default LocationData, so callers need no null
// check.
LocationData projectLocation()
{
    const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
    return properties ? properties->location : LocationData();
}

} // namespace set_location_helper_detail

SetLocationHelper::SetLocationHelper(const HelperContext<LibraryServices>& context, QWidget* parent)
    : HelperWidget(parent),
      m_editing(context.editing()),
      m_model(new LocationPropertyModel(context.services().cityModel(), this))
{
    setObjectName(QStringLiteral("SetLocationHelper"));
    // The copy is loaded before the pages are built, so they find the project's location in the
    // model when they bind to it.
    m_model->setLocation(set_location_helper_detail::projectLocation());

    auto* menu = new SetLocationHelperMenuPage(this, m_model);
    addPage(MENU_PAGE_ID, menu);
    menu->setButtonMask(HelperNavigationMask(HelperNavigation::Cancel));
    connect(menu, &HelperMenuPage::activated, this, [this](const QVariant& data) {
        // Data that does not hold an Option is ignored and the menu stays where it is.
        if (!data.canConvert<SetLocationHelperMenuPage::Option>())
            return;
        switch (data.value<SetLocationHelperMenuPage::Option>()) {
        case SetLocationHelperMenuPage::ChooseCity:
            showPage(CITY_PAGE_ID);
            break;
        case SetLocationHelperMenuPage::CustomLocation:
            showPage(PROPERTIES_PAGE_ID);
            break;
        }
    });

    auto* cities = new ChooseCityHelperPage(this, context.services().cityModel());
    addPage(CITY_PAGE_ID, cities);
    cities->setButtonMask(HelperNavigationMask(HelperNavigation::Back) | HelperNavigation::Next |
                          HelperNavigation::Cancel);
    connect(cities, &ChooseCityHelperPage::citySelected, this, [this](const LocationData& location) {
        // The model is filled before the form is shown, so the form opens on the chosen city.
        m_model->setLocation(location);
        showPage(PROPERTIES_PAGE_ID);
    });

    auto* form = new LocationPropertiesHelperPage(this, context.services().timeZoneModel(), m_model);
    addPage(PROPERTIES_PAGE_ID, form);
    form->setButtonMask(HelperNavigationMask(HelperNavigation::Back) | HelperNavigation::Finish |
                        HelperNavigation::Cancel);
    // This comes last because the city page must exist before its Next button can be renamed.
    // Called from the constructor, it runs this class's version.
    retranslateUi();
}

SetLocationHelper::~SetLocationHelper() = default;

void SetLocationHelper::retranslateUi()
{
    setTitle(tr("Set the location of the project"));
    if (HelperPage* cities = page(CITY_PAGE_ID))
        cities->setNextButtonText(tr("Custom..."));
    HelperWidget::retranslateUi();
}

// Next on the city page is the button labelled "Custom..."; for other pages the call does nothing.
void SetLocationHelper::nextPage(HelperPageId id)
{
    if (id != CITY_PAGE_ID)
        return;
    // A custom entry starts blank, whatever the project held.
    m_model->setLocation(LocationData());
    showPage(PROPERTIES_PAGE_ID);
}

QString SetLocationHelper::finishButtonText() const
{
    return tr("Commit");
}

// Returns a newly allocated command that has not been run; canAccept hands it straight to the undo
// manager.
ArchiveCommand* SetLocationHelper::createSetLocationCommand(const LocationData& location)
{
    using namespace set_location_helper_detail;
    return new SetLocationCommand(ProjectProperties::OBJECT_ID, location, &locationOf, &setLocationOf,
                                  tr("Set Location"), &SetLocationCommand::classArray, false, -1);
}

bool SetLocationHelper::canAccept()
{
    // With no undo manager nothing is pushed, and the helper may still close.
    if (UndoManager* undo = m_editing.undoManager())
        undo->push(createSetLocationCommand(m_model->location()));
    return true;
}

bool SetLocationHelper::canReject()
{
    // The comparison is by value with the project as it is now, so an edit that was changed back
    // again closes without a question.
    if (m_model->location() == set_location_helper_detail::projectLocation())
        return true;
    return confirmDiscardChanges(this);
}
