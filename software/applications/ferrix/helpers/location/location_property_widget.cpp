/*
 * Shows a location as an editable form and carries edits both ways between the fields and the
 * property model. A user's edit leaves a field as a signal and goes to the model through setValue;
 * a model value comes back through updateEditor, which blocks the field's signals so that showing
 * a value is not taken for a new edit. The daylight-saving texts are display only, and
 * updateEditorState shows or hides them by the model's flags. A refused coordinate stays in the
 * form as words under its field, and refusal() reports the first one.
 */
#include "helpers/location/location_property_widget.h"

#include <utility>

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

#include "core/dst_rule.h"
#include "core/geo_coord.h"
#include "property_models/project_property_models.h"
#include "ru_dev/models/geo_models.h"
#include "widgets/card_styled_widget.h"
#include "widgets/geo_coord_edit_widget.h"
#include "widgets/password_edit_widget.h"

LocationPropertyWidget::LocationPropertyWidget(TimeZoneModel* zones, QWidget* parent)
    : TranslatableWidget(parent), m_zones(zones), m_latitudeLabel(new QLabel(this)),
      m_latitude(new GeoCoordEditWidget(GeoCoord::LatitudeAxis, this)), m_latitudeRefusal(new QLabel(this)),
      m_longitudeLabel(new QLabel(this)), m_longitude(new GeoCoordEditWidget(GeoCoord::LongitudeAxis, this)),
      m_longitudeRefusal(new QLabel(this)), m_timeZoneLabel(new QLabel(this)),
      m_timeZone(new QComboBox(this)), m_dstStartHeading(new QLabel(this)), m_dstStartText(new QLabel(this)),
      m_dstEndHeading(new QLabel(this)), m_dstEndText(new QLabel(this))
{
    m_latitude->setObjectName(QStringLiteral("latitudeEdit"));
    m_longitude->setObjectName(QStringLiteral("longitudeEdit"));
    m_timeZone->setObjectName(QStringLiteral("timeZoneCombo"));
    // The zone names are long: the field takes the width it is given, not the longest
    // name's, and the list still shows each name whole.
    m_timeZone->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The width hint is worked out from 20 characters and an icon, whatever names the zone model
    // holds.
    m_timeZone->setMinimumContentsLength(20);
    if (zones)
        m_timeZone->setModel(zones);
    for (QLabel* label : {m_latitudeLabel, m_longitudeLabel, m_dstStartText, m_dstEndText})
        label->setWordWrap(true);
    for (QLabel* refusal : {m_latitudeRefusal, m_longitudeRefusal}) {
        refusal->setWordWrap(true);
        refusal->setPalette(negativeTextPalette(refusal->palette()));
        // The layout leaves out hidden widgets, so an accepted coordinate has no empty line under
        // it.
        refusal->hide();
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_latitudeLabel);
    layout->addWidget(m_latitude);
    layout->addWidget(m_latitudeRefusal);
    layout->addSpacerItem(createVerticalSpacer());
    layout->addWidget(m_longitudeLabel);
    layout->addWidget(m_longitude);
    layout->addWidget(m_longitudeRefusal);
    layout->addSpacerItem(createVerticalSpacer());
    layout->addWidget(m_timeZoneLabel);
    layout->addWidget(m_timeZone);
    layout->addSpacerItem(createVerticalSpacer());
    layout->addWidget(m_dstStartHeading);
    layout->addWidget(m_dstStartText);
    layout->addSpacerItem(createVerticalSpacer());
    layout->addWidget(m_dstEndHeading);
    layout->addWidget(m_dstEndText);
    // The stretch takes up spare height, which keeps the fields together at the top of a tall
    // page.
    layout->addStretch(1);
    // The tab order is a chain: each call links one pair, and the second has to start from the
    // field the first ended on.
    setTabOrder(m_latitude, m_longitude);
    setTabOrder(m_longitude, m_timeZone);
    // Focus given to the form lands in the latitude field, which is also where a page ends up that
    // uses this form as its own focus proxy.
    setFocusProxy(m_latitude);

    connect(m_latitude, &GeoCoordEditWidget::coordinateChanged, this,
            [this](const GeoCoord& coordinate) { setValue(LocationPropertyModel::Latitude, QVariant::fromValue(coordinate)); });
    connect(m_longitude, &GeoCoordEditWidget::coordinateChanged, this, [this](const GeoCoord& coordinate) {
        setValue(LocationPropertyModel::Longitude, QVariant::fromValue(coordinate));
    });
    // One loop wires both coordinates. The lambda copies the two pointers by name, because edit
    // and refusal are bindings that last for one turn of the loop only.
    for (auto [edit, refusal] : {std::pair(m_latitude, m_latitudeRefusal), std::pair(m_longitude, m_longitudeRefusal)}) {
        connect(edit, &GeoCoordEditWidget::refusalChanged, this, [this, edit = edit, refusal = refusal] {
            // Text and visibility are brought up to date before the signal goes out, so a listener
            // finds the label already matching the field.
            refusal->setText(edit->refusalText());
            refusal->setVisible(edit->isRefused());
            emit refusalChanged();
        });
    }
    // Only a user's choice: showing the model's zone sets the row without this signal.
    connect(m_timeZone, &QComboBox::activated, this, [this](int row) {
        // A zone is identified by its UTC offset together with its rule name, so two rows with the
        // same offset and different rules give different keys.
        const TimeZoneKey key{int16_t(m_timeZone->itemData(row, TimeZoneModel::UtcOffsetRole).toInt()),
                              m_timeZone->itemData(row, TimeZoneModel::RuleNameRole).toString()};
        setValue(LocationPropertyModel::TimeZone, QVariant::fromValue(key));
    });
}

LocationPropertyWidget::~LocationPropertyWidget() = default;

void LocationPropertyWidget::retranslateUi()
{
    // The symbols are put in as arguments, which keeps them out of the translated text. The
    // samples agree in both notations: 30 / 60 + 29.2 / 3600 is about 0.5081, the fraction of
    // 51.508113, and a western longitude is negative in decimal form.
    const QString degree = QStringLiteral("\u00B0");
    const QString minute = QStringLiteral("\u2032");
    const QString second = QStringLiteral("\u2033");
    m_latitudeLabel->setText(tr("Set the latitude e.g. 51%1 30%2 29.2%3 N or 51.508113").arg(degree, minute, second));
    m_longitudeLabel->setText(tr("Set the longitude e.g. 0%1 04%2 33.4%3 W or -0.075951").arg(degree, minute, second));
    // The refusal words are fetched again as well, since a label keeps the text it was last given.
    // Whether the labels are visible is not touched here.
    m_latitudeRefusal->setText(m_latitude->refusalText());
    m_longitudeRefusal->setText(m_longitude->refusalText());
    m_timeZoneLabel->setText(tr("Set the time zone"));
    m_dstStartHeading->setText(tr("Daylight saving start"));
    m_dstEndHeading->setText(tr("Daylight saving end"));
}

QString LocationPropertyWidget::refusal() const
{
    // Latitude is asked first, so its words are the ones reported when both fields are refused.
    for (const GeoCoordEditWidget* edit : {m_latitude, m_longitude})
        if (edit->isRefused())
            return edit->refusalText();
    return QString();
}

void LocationPropertyWidget::updateEditor(int propertyId, const QVariant& value)
{
    switch (propertyId) {
    case LocationPropertyModel::Latitude:
    case LocationPropertyModel::Longitude: {
        GeoCoordEditWidget* edit = propertyId == LocationPropertyModel::Latitude ? m_latitude : m_longitude;
        // Without the block, setCoordinate could emit coordinateChanged and send the model's own
        // value back to it as an edit. The earlier blocking state is restored afterwards instead
        // of being switched off outright.
        const bool blocked = edit->blockSignals(true);
        edit->setCoordinate(value.value<GeoCoord>());
        edit->blockSignals(blocked);
        break;
    }
    case LocationPropertyModel::TimeZone: {
        const auto key = value.value<TimeZoneKey>();
        const TimeZoneModel* zones = m_zones;
        // With no zone model, or a zone the model does not find, the index is invalid and the
        // combo box is set to -1, which shows no zone instead of a wrong one.
        const QModelIndex row = zones ? zones->indexOfZone(key.offset, key.name) : QModelIndex();
        const bool blocked = m_timeZone->blockSignals(true);
        m_timeZone->setCurrentIndex(row.isValid() ? row.row() : -1);
        m_timeZone->blockSignals(blocked);
        break;
    }
    case LocationPropertyModel::DstStart:
    case LocationPropertyModel::DstEnd: {
        QLabel* text = propertyId == LocationPropertyModel::DstStart ? m_dstStartText : m_dstEndText;
        // An invalid value means there is no rule to describe, and the text is cleared so that the
        // previous zone's rule does not linger.
        text->setText(value.isValid() ? DstRule::describe(value.value<DstRule>()) : QString());
        break;
    }
    default:
        break;
    }
}

void LocationPropertyWidget::updateEditorState(int propertyId, AbstractPropertyModel::Flags flags)
{
    // Flags matter here for the two daylight-saving rules only; the other fields keep their state
    // whatever the flags say.
    if (propertyId != LocationPropertyModel::DstStart && propertyId != LocationPropertyModel::DstEnd)
        return;
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    // A heading and its text are shown or hidden as a pair, so no heading is left standing alone.
    const bool start = propertyId == LocationPropertyModel::DstStart;
    (start ? m_dstStartHeading : m_dstEndHeading)->setVisible(visible);
    (start ? m_dstStartText : m_dstEndText)->setVisible(visible);
}
