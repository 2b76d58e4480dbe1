/*
 * Builds the three pages of the location helper: a menu of two cards, a searchable city list and
 * the location form. The menu and the form share one LocationPropertyModel, while the city page
 * writes to no model and hands its choice out as a complete LocationData through citySelected. Key
 * presses in the search field go through eventFilter to handleSearchKey, which moves the list's
 * current row or chooses it. Titles and card texts are set in retranslateUi and not in the
 * constructors, so it has to run before a page shows its words.
 */
#include "helpers/location/location_helper_pages.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QListView>

#include "helpers/location/location_property_widget.h"
#include "korvel_widgets/input/search_field.h"
#include "property_models/project_property_models.h"
#include "ru_dev/models/geo_models.h"
#include "widgets/style/zelvo_item_delegate.h"
#include "widgets/zelvo_header_label.h"

// --- SetLocationHelperMenuPage ---------------------------------------------------------------

SetLocationHelperMenuPage::SetLocationHelperMenuPage(HelperWidget* helper, LocationPropertyModel* model)
    : HelperMenuPage(helper), m_model(model)
{
    setObjectName(QStringLiteral("setLocationMenuPage"));
    // The cards start without text and are told apart by their Option value; retranslateUi finds
    // them again by that value to fill in the words.
    setItems({HelperMenuItem{QString(), QString(), 1, QVariant::fromValue(ChooseCity)},
              HelperMenuItem{QString(), QString(), 1, QVariant::fromValue(CustomLocation)}});
    // A changed value refreshes the second card, so its wording and summary keep up with edits
    // made on the form.
    connect(model, &AbstractPropertyModel::valueChanged, this, [this] { updateCustomLocationItem(); });
}

void SetLocationHelperMenuPage::retranslateUi()
{
    setTitle(tr("Select a location"));
    setSubtitle(tr("The location is used to calculate sunrise, sunset and daylight savings."));
    setItemText(QVariant::fromValue(ChooseCity), tr("Choose a city"), QString());
    updateCustomLocationItem();
}

void SetLocationHelperMenuPage::updateCustomLocationItem()
{
    // The sign of the latitude alone decides whether a location is set; the other fields are not
    // looked at.
    const bool unset = m_model->location().latitude.negative == LocationData::UNSET_SIGN;
    if (unset)
        setItemText(QVariant::fromValue(CustomLocation), tr("Enter a custom location"), QString());
    else
        setItemText(QVariant::fromValue(CustomLocation), tr("Edit location"),
                    m_model->value(LocationPropertyModel::Summary).toString());
}

// --- ChooseCityHelperPage -------------------------------------------------------------------

ChooseCityHelperPage::ChooseCityHelperPage(HelperWidget* helper, CityModel* cities)
    : HelperPage(helper), m_title(new ZelvoTitleLabel(this)), m_search(new SearchField(this)),
      m_filter(new QSortFilterProxyModel(this)), m_list(new QListView(this))
{
    setObjectName(QStringLiteral("chooseCityPage"));
    m_search->setObjectName(QStringLiteral("citySearch"));
    m_list->setObjectName(QStringLiteral("cityList"));
    // Without a source model the filter has no rows, a case handleSearchKey meets with its checks
    // of the row count.
    if (cities)
        m_filter->setSourceModel(cities);
    // The typed text is matched literally, in either case and anywhere in the displayed name:
    // "york" keeps "New York". An empty field lets every row through.
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filter->setFilterRole(Qt::DisplayRole);
    connect(m_search, &QLineEdit::textChanged, m_filter, &QSortFilterProxyModel::setFilterFixedString);

    m_list->setModel(m_filter);
    m_list->setFrameStyle(QFrame::NoFrame);
    // Selection is off, so the current index is what marks the row that Return chooses.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->setItemDelegate(new ZelvoItemDelegate(m_list));
    m_list->setFocusPolicy(Qt::ClickFocus);
    // A click in the list passes the focus on to the search field, so typing and the arrow keys go
    // on working after the mouse was used.
    m_list->setFocusProxy(m_search);
    connect(m_list, &QAbstractItemView::clicked, this, &ChooseCityHelperPage::chooseCity);
    connect(m_list, &QAbstractItemView::activated, this, &ChooseCityHelperPage::chooseCity);

    setFocusProxy(m_search);
    m_search->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
}

void ChooseCityHelperPage::retranslateUi()
{
    m_title->setText(tr("Choose a city"));
}

// The index belongs to the filter model, which forwards data() to the city table, so it needs no
// mapping to the source first.
void ChooseCityHelperPage::chooseCity(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    LocationData location;
    location.latitude = index.data(CityModel::LatitudeRole).value<GeoCoord>();
    location.longitude = index.data(CityModel::LongitudeRole).value<GeoCoord>();
    location.utcOffset = int16_t(index.data(CityModel::UtcOffsetRole).toInt());
    location.placeName = index.data(CityModel::RuleNameRole).toString();
    // Daylight saving is on exactly when the city has a rule name.
    location.dstEnabled = !location.placeName.isEmpty();
    const QVariant rules = index.data(CityModel::DstRulesRole);
    // A city without rules leaves dstStart and dstEnd as a default LocationData has them.
    if (rules.isValid()) {
        const auto both = rules.value<DstRules>();
        location.dstStart = both.start;
        location.dstEnd = both.end;
    }
    emit citySelected(location);
}

// Returns true for the keys it takes, even when the list is empty or no row is current;
// eventFilter then stops the key there and the field does not see it.
bool ChooseCityHelperPage::handleSearchKey(int key)
{
    const int rows = m_filter->rowCount();
    const QModelIndex current = m_list->currentIndex();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current.isValid())
            chooseCity(current);
        return true;
    case Qt::Key_Up:
        // With five rows and none current, Up starts at the last one, row 4. From row 0 it stays
        // at 0: the list does not wrap around.
        if (rows > 0)
            m_list->setCurrentIndex(m_filter->index(current.isValid() ? std::max(current.row() - 1, 0) : rows - 1, 0));
        return true;
    case Qt::Key_Down:
        // The mirror of Up: with no current row it starts at row 0, and from row 4 of five it
        // stays at 4.
        if (rows > 0)
            m_list->setCurrentIndex(m_filter->index(current.isValid() ? std::min(current.row() + 1, rows - 1) : 0, 0));
        return true;
    default:
        return false;
    }
}

bool ChooseCityHelperPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search) {
        // The type is tested first because the cast to QKeyEvent holds only for key events.
        if (event->type() == QEvent::KeyPress && handleSearchKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
        // The current row is drawn highlighted only while the field has the focus.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            m_list->viewport()->update();
    }
    return HelperPage::eventFilter(watched, event);
}

// --- LocationPropertiesHelperPage -----------------------------------------------------------

LocationPropertiesHelperPage::LocationPropertiesHelperPage(HelperWidget* helper, TimeZoneModel* zones,
                                                           LocationPropertyModel* model)
    : HelperPage(helper), m_title(new ZelvoTitleLabel(this)), m_widget(new LocationPropertyWidget(zones, this))
{
    setObjectName(QStringLiteral("locationPropertiesPage"));
    m_widget->setPropertyModel(model);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_widget, 1);
    setFocusProxy(m_widget);
    // The form's signal is passed on as the page's own, so a listener knows when to ask isValid
    // and invalidReason again.
    connect(m_widget, &LocationPropertyWidget::refusalChanged, this, &HelperPage::validityChanged);
}

bool LocationPropertiesHelperPage::isValid() const
{
    // Validity rests on the refusal text, so a page is valid exactly when invalidReason is empty.
    return m_widget->refusal().isEmpty();
}

QString LocationPropertiesHelperPage::invalidReason() const
{
    return m_widget->refusal();
}

void LocationPropertiesHelperPage::retranslateUi()
{
    m_title->setText(tr("Configure the project's location"));
}
