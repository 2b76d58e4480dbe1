#pragma once

#include "appengine/services/helper_context.h"
#include "widgets/util/helper/helper_widget.h"

class ArchiveCommand;
class LibraryServices;
class LocationPropertyModel;
struct LocationData;

// "Set the location of the project": a city from the tables or a location typed by hand,
// edited as a copy and written to the project on Finish as one "Set Location" step.
class SetLocationHelper : public HelperWidget
{
    Q_OBJECT

public:
    using Services = LibraryServices;

    static constexpr HelperPageId MENU_PAGE_ID = 0;
    static constexpr HelperPageId CITY_PAGE_ID = 1;
    static constexpr HelperPageId PROPERTIES_PAGE_ID = 2;

    explicit SetLocationHelper(const HelperContext<LibraryServices>& context, QWidget* parent = nullptr);
    ~SetLocationHelper() override;

    LocationPropertyModel* model() const { return m_model; }

    void retranslateUi() override;
    void nextPage(HelperPageId id) override;
    QString finishButtonText() const override;
    bool canAccept() override;
    bool canReject() override;

    // The command that stores the location in the project properties; refused by its
    // preparation when the project holds that location already.
    static ArchiveCommand* createSetLocationCommand(const LocationData& location);

private:
    EditingContext m_editing;
    LocationPropertyModel* m_model;
};
