#pragma once

#include "project/location_data.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_pages.h"

class CityModel;
class LocationPropertyModel;
class LocationPropertyWidget;
class QListView;
class QSortFilterProxyModel;
class SearchField;
class TimeZoneModel;
class ZelvoTitleLabel;

// The location helper's first page: choose a city, or enter (or edit) the location by
// hand. The second card follows the model: unset, it offers a custom location; set, it
// offers to edit it and describes it.
class SetLocationHelperMenuPage : public HelperMenuPage
{
    Q_OBJECT

public:
    enum Option
    {
        ChooseCity = 0,
        CustomLocation = 1,
    };
    Q_ENUM(Option)

    // The model outlives the page.
    SetLocationHelperMenuPage(HelperWidget* helper, LocationPropertyModel* model);

    void retranslateUi() override;

private:
    void updateCustomLocationItem();

    LocationPropertyModel* m_model;
};

// The cities of the geographic tables, filtered by what is typed in the search field;
// Up, Down and Return in the field move through and choose from the list.
class ChooseCityHelperPage : public HelperPage
{
    Q_OBJECT

public:
    // Null cities: the list stays empty.
    ChooseCityHelperPage(HelperWidget* helper, CityModel* cities);

    void retranslateUi() override;

    SearchField* searchField() const { return m_search; }
    QListView* cityList() const { return m_list; }
    QSortFilterProxyModel* filterModel() const { return m_filter; }

signals:
    void citySelected(LocationData data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseCity(const QModelIndex& index);
    bool handleSearchKey(int key);

    ZelvoTitleLabel* m_title;
    SearchField* m_search;
    QSortFilterProxyModel* m_filter;
    QListView* m_list;
};

// The form of the location, bound to the helper's model.
class LocationPropertiesHelperPage : public HelperPage
{
    Q_OBJECT

public:
    LocationPropertiesHelperPage(HelperWidget* helper, TimeZoneModel* zones, LocationPropertyModel* model);

    void retranslateUi() override;
    // A refused coordinate keeps Next and Finish off until its field is typed in again.
    bool isValid() const override;
    QString invalidReason() const override;

    LocationPropertyWidget* propertyWidget() const { return m_widget; }

private:
    ZelvoTitleLabel* m_title;
    LocationPropertyWidget* m_widget;
};
