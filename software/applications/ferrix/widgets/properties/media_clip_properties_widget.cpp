/*
 * Builds a page with an editable clip name above a collapsible panel of read-only media facts, and
 * fills both from one property model. The constructor makes the widgets first, then wires the name
 * field and only then sets the model, because updateEditor writes to the widgets without testing
 * them. Values reach the labels through updateEditor, which turns durations and rates into text
 * with the static text functions; an edited name goes the other way through setValue. Captions get
 * their texts in retranslateUi, and their shared width is measured after that.
 */
#include "widgets/properties/media_clip_properties_widget.h"

#include <algorithm>
#include <chrono>

#include <QtGui/QAction>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "os/time_format.h"
#include "property_models/engine_property_models.h"
#include "property_models/media_clip_property_model.h"
#include "widgets/property_page_layout.h"
#include "widgets/zelvo_progressive_disclosure_button.h"

namespace media_clip_properties_widget_detail {

using Model = MediaClipPropertyModel;
using namespace PropertyPageLayout;

// The fraction digits of the duration, frame rate and bit rate.
constexpr unsigned DURATION_DIGITS = 2;
constexpr int RATE_DECIMALS = 2;

// The text can be selected with the mouse so that a fact can be copied, though not edited. The
// name is read as Latin-1 and becomes the object name; the parent owns the label.
QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace media_clip_properties_widget_detail

MediaClipPropertiesWidget::MediaClipPropertiesWidget(EnginePropertyModels& models, QWidget* parent)
    : PropertiesView(parent)
{
    using namespace media_clip_properties_widget_detail;
    setObjectName(QStringLiteral("mediaClipPropertiesWidget"));
    buildPage();
    // A name is sent even when unchanged: Return confirms the shown name for every clip. An
    // empty field over clips of different names shows no name, so confirming it would wipe
    // every clip's own name without the user having typed anything: that is not sent.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        // An invalid Name is what the model gives for clips whose names differ. Over clips "A" and
        // "B" an empty field is therefore dropped here, while a typed "C" passes. For one clip
        // named "A" the value is valid, so emptying the field does send an empty name.
        const AbstractPropertyModel* model = propertyModel();
        if (m_name->text().isEmpty() && model && !model->value(Model::Name).isValid())
            return;
        setValue(Model::Name, m_name->text());
    });
    MediaClipPropertyModel* model = models.mediaClipPropertyModel();
    // From here on updateEditor may run, so this follows buildPage.
    setPropertyModel(model);
    addTrailingAction(model->action(Model::Delete));
    // The page opens with the facts shown.
    m_disclosure->click();
}

// Creates the widgets without any text: headings and captions stay empty until retranslateUi fills
// them.
void MediaClipPropertiesWidget::buildPage()
{
    using namespace media_clip_properties_widget_detail;
    m_mediaGrid = grid();
    m_mediaHeading = heading(this);
    m_nameCaption = caption(this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("mediaClipName"));
    addRows(m_mediaGrid, m_mediaHeading, {{m_nameCaption, m_name}});

    // The facts' heading and rows are children of this one panel, so the disclosure button has a
    // single widget to show or hide.
    m_metaData = new QWidget(this);
    m_metaData->setObjectName(QStringLiteral("mediaClipMetaData"));
    auto* container = new QVBoxLayout(m_metaData);
    // Without margins the panel's grid starts at the same left edge as the name's grid.
    // alignCaptions relies on this: equal column widths line up only from an equal start.
    container->setContentsMargins(0, 0, 0, 0);
    m_metaDataGrid = grid();
    m_metaDataHeading = heading(m_metaData);
    m_formatCaption = caption(m_metaData);
    m_format = valueLabel(m_metaData, "mediaClipFormat");
    m_resolutionCaption = caption(m_metaData);
    m_resolution = valueLabel(m_metaData, "mediaClipResolution");
    m_durationCaption = caption(m_metaData);
    m_duration = valueLabel(m_metaData, "mediaClipDuration");
    m_frameRateCaption = caption(m_metaData);
    m_frameRate = valueLabel(m_metaData, "mediaClipFrameRate");
    m_bitRateCaption = caption(m_metaData);
    m_bitRate = valueLabel(m_metaData, "mediaClipBitRate");
    addRows(m_metaDataGrid, m_metaDataHeading,
            {{m_formatCaption, m_format}, {m_resolutionCaption, m_resolution}, {m_durationCaption, m_duration},
             {m_frameRateCaption, m_frameRate}, {m_bitRateCaption, m_bitRate}});
    // The grid was made without a parent widget; adding it to the panel's layout gives it its
    // place and owner.
    container->addLayout(m_metaDataGrid);

    m_disclosure = new ZelvoProgressiveDisclosureButton(this);
    m_disclosure->setObjectName(QStringLiteral("mediaClipProperties"));
    m_disclosure->addDisclosedWidget(m_metaData);

    auto* page = new QVBoxLayout(this);
    page->addLayout(m_mediaGrid);
    // Left alignment keeps the button at its own width instead of stretching it across the page.
    // The stretch at the end takes the spare height, so the rows stay together at the top.
    page->addWidget(m_disclosure, 0, Qt::AlignLeft);
    page->addWidget(m_metaData);
    page->addStretch();
    setTabOrder(m_name, m_disclosure);
}

QString MediaClipPropertiesWidget::durationText(const QVariant& value)
{
    using namespace media_clip_properties_widget_detail;
    if (!value.isValid())
        return QString();
    // Two forms are accepted: a chrono duration and a plain number of milliseconds, so 90500 in
    // either form gives 90500 here. The chrono type needs its own branch because QVariant has no
    // built-in conversion from it to a number, and toLongLong would give 0.
    const int64_t milliseconds = value.metaType() == QMetaType::fromType<std::chrono::milliseconds>()
                                     ? value.value<std::chrono::milliseconds>().count()
                                     : value.toLongLong();
    return formatTimecode(milliseconds, DURATION_DIGITS, false, false);
}

QString MediaClipPropertiesWidget::frameRateText(const QVariant& value)
{
    using namespace media_clip_properties_widget_detail;
    if (!value.isValid())
        return QString();
    // Two decimals keep near rates apart: 23.976 becomes "23.98 fps" and 24 becomes "24.00 fps".
    // QString::number writes a point in every locale.
    return QString::number(value.toDouble(), 'f', RATE_DECIMALS) + QStringLiteral(" fps");
}

QString MediaClipPropertiesWidget::bitRateText(const QVariant& value)
{
    using namespace media_clip_properties_widget_detail;
    if (!value.isValid())
        return QString();
    // The value counts thousands of bits per second, hence the division: 4500 becomes "4.50 Mbps".
    // The unit is fixed, so a low rate such as 128 shows as "0.13 Mbps".
    return QString::number(value.toDouble() / 1000.0, 'f', RATE_DECIMALS) + QStringLiteral(" Mbps");
}

void MediaClipPropertiesWidget::updateEditor(int propertyId, const QVariant& value)
{
    using namespace media_clip_properties_widget_detail;
    switch (propertyId) {
    case Model::Name:
        updateLineEdit(m_name, value, propertyFlags(Model::Name));
        break;
    case Model::Format:
        m_format->setText(value.toString());
        break;
    case Model::Resolution:
        m_resolution->setText(value.toString());
        break;
    // Rows without a value (a picture's length and frame rate) are left out.
    case Model::Duration:
        m_duration->setText(durationText(value));
        // The caption follows its value, or it would stand alone in an empty row. Visibility is
        // set both ways on each update, so the row returns when the next clip has a duration
        // again.
        m_duration->setVisible(value.isValid());
        m_durationCaption->setVisible(value.isValid());
        break;
    case Model::FrameRate:
        m_frameRate->setText(frameRateText(value));
        m_frameRate->setVisible(value.isValid());
        m_frameRateCaption->setVisible(value.isValid());
        break;
    case Model::BitRate:
        m_bitRate->setText(bitRateText(value));
        break;
    default:
        break;
    }
}

void MediaClipPropertiesWidget::retranslateUi()
{
    using namespace media_clip_properties_widget_detail;
    m_mediaHeading->setText(tr("Media"));
    m_nameCaption->setText(tr("Name"));
    m_metaDataHeading->setText(tr("Meta data"));
    m_formatCaption->setText(tr("Format"));
    m_resolutionCaption->setText(tr("Resolution"));
    m_durationCaption->setText(tr("Duration"));
    m_frameRateCaption->setText(tr("Frame rate"));
    m_bitRateCaption->setText(tr("Bit rate"));
    // Must stay last: the width is measured from the texts set above.
    alignCaptions();
}

void MediaClipPropertiesWidget::alignCaptions()
{
    using namespace media_clip_properties_widget_detail;
    // Two grids; one caption width keeps the name and the facts in one column.
    int width = 0;
    // Hidden captions are measured too, so the column does not shift when the duration or frame
    // rate row comes and goes. With hints of 40 for the name and 75 for the widest fact, both
    // grids get a first column of at least 75. The minimum is set on the layouts, not on the
    // labels, so an earlier, wider language leaves nothing behind in the next measurement.
    for (const QLabel* caption : {m_nameCaption, m_formatCaption, m_resolutionCaption, m_durationCaption,
                                  m_frameRateCaption, m_bitRateCaption})
        width = std::max(width, caption->sizeHint().width());
    for (QGridLayout* layout : {m_mediaGrid, m_metaDataGrid})
        layout->setColumnMinimumWidth(0, width);
}
