/*
 * Shows the number, status, firmware and address of the selected remote devices, with one extra
 * setting for a single device type. Values arrive in updateEditor and flags in updateEditorState.
 * Since a sentence or a visibility often depends on several properties, the update helpers read
 * the model again instead of relying on the one value that changed. A typed number goes back
 * through setValue, and when it is refused the box returns to the device's own number with a note
 * under it.
 */
#include "widgets/properties/remote_device_property_widget.h"

#include <algorithm>

#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "core/software_version.h"
#include "device_types/device_model.h"
#include "korvel_widgets/input/korvel_tool_button.h"
#include "output/remote_device.h"
#include "property_models/engine_property_models.h"
#include "property_models/remote_device_property_model.h"
#include "widgets/device_number_spin_box.h"
#include "widgets/information_popup_button.h"
#include "widgets/line_widget.h"
#include "widgets/properties/status_sentences.h"
#include "widgets/property_page_layout.h"
#include "widgets/property_refusals.h"
#include "widgets/user_number_spin_box.h"
#include "widgets/zelvo_progressive_disclosure_button.h"

namespace remote_device_page {

using RemoteModel = RemoteDevicePropertyModel;

constexpr uint8_t DMX_NODE_TYPE = 114;
// The same code as LAST_SHARED_TYPE below; the two have to change together.
constexpr uint8_t REMOTE_TYPE = 113;
constexpr uint8_t NO_TYPE = NO_DEVICE_MODEL;
// The touch stations and their remote: one range of numbers among them.
constexpr uint8_t FIRST_SHARED_TYPE = 111;
constexpr uint8_t LAST_SHARED_TYPE = 113;
// Any remote-device code: with no brand it names the generic "Device".
constexpr uint8_t GENERIC_DEVICE_TYPE = 101;

} // namespace remote_device_page

using namespace remote_device_page;

// A panel with one check box behind a disclosure button. The parts are created without parents and
// get them from the layouts they are put into.
WykPropertyWidget::WykPropertyWidget(AbstractPropertyModel* model, QWidget* parent) : TranslatableWidget(parent)
{
    m_label = PropertyPageLayout::caption(nullptr);
    m_check = new QCheckBox();
    m_check->setObjectName(QStringLiteral("holdLastLook"));
    m_information = new InformationPopupButton();
    auto* box = new QWidget();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_check);
    row->addWidget(m_information);
    row->addStretch();
    auto* panel = new QWidget();
    QGridLayout* grid = PropertyPageLayout::grid(panel);
    PropertyPageLayout::addRow(grid, 0, m_label, box);
    m_label->setBuddy(m_check);

    m_disclosure = new ZelvoProgressiveDisclosureButton();
    m_disclosure->addDisclosedWidget(panel);
    auto* page = new QVBoxLayout(this);
    page->addWidget(m_disclosure);
    page->addWidget(panel);
    page->addStretch();
    // Qt sets a tab order only between widgets of one window, so this waits until the page layout
    // has adopted both the button and the panel.
    setTabOrder(m_disclosure, m_check);

    // Only the fully checked state counts as on; a partly checked box would send false.
    connect(m_check, &QCheckBox::stateChanged, this,
            [this](int state) { setValue(RemoteModel::HoldLastLook, state == Qt::Checked); });
    setPropertyModel(model);
    // Open from the start: the one setting is what the user came for.
    m_disclosure->click();
}

void WykPropertyWidget::updateEditor(int propertyId, const QVariant& value)
{
    // The model serves the whole device page, so changes of its other properties arrive here too
    // and are passed over.
    if (propertyId == RemoteModel::HoldLastLook)
        updateCheckBox(m_check, value);
}

void WykPropertyWidget::retranslateUi()
{
    m_label->setText(tr("Hold last look"));
    // %1 takes the name of the node type, the one type for which the device page shows this panel.
    m_information->setText(tr("Hold last look will ensure the %1 continues to output the last frame received on data "
                              "connection loss.\nOutput will not change until data connection is re-established.")
                               .arg(hardwareTypeName(DMX_NODE_TYPE, OWN_EDITION)));
    m_disclosure->setText(tr("Properties"));
}

RemoteDevicePropertyWidget::RemoteDevicePropertyWidget(EnginePropertyModels& models, QWidget* parent)
    : TranslatableWidget(parent), m_refusals(std::make_unique<PropertyRefusals>())
{
    RemoteModel* model = models.remoteDevicePropertyModel();

    // The number.
    auto* numberGrid = PropertyPageLayout::grid();
    m_numberLabel = PropertyPageLayout::caption(this);
    m_number = new RemoteDeviceNumberSpinBox(RemoteDeviceNumberSpinBox::PAGE_MAXIMUM, this);
    m_number->setObjectName(QStringLiteral("deviceNumber"));
    // Numbers start at 1, and the upper end is the same maximum the box was constructed with.
    m_number->setRange(1, int(RemoteDeviceNumberSpinBox::PAGE_MAXIMUM));
    PropertyPageLayout::addRow(numberGrid, 1, m_numberLabel, m_number);
    m_numberRefusal = PropertyPageLayout::refusalLabel(this, numberGrid);
    m_numberRefusal->setObjectName(QStringLiteral("deviceNumberRefusal"));

    // The status of the matching physical device.
    m_statusGroup = new QWidget();
    auto* group = new QVBoxLayout(m_statusGroup);
    group->setContentsMargins(0, 0, 0, 0);
    m_status = StatusSentences::sentence(m_statusGroup, true);
    m_status->setObjectName(QStringLiteral("deviceStatus"));
    group->addWidget(m_status);
    m_changeDevice = StatusSentences::addCentredButton(group, new KorvelToolButton(m_statusGroup),
                                                       model->action(RemoteModel::ChangeDeviceAction), false);
    group->addWidget(new LineWidget(Qt::Horizontal));

    // Its firmware and address.
    m_details = new QWidget();
    QGridLayout* details = PropertyPageLayout::grid(m_details);
    // Holds the warning, its button and a line, so that one call shows or hides them together. The
    // warning colour can be set once because the group is shown only for a firmware mismatch; just
    // the text changes later.
    m_firmwareGroup = new QWidget();
    auto* firmware = new QVBoxLayout(m_firmwareGroup);
    firmware->setContentsMargins(0, 0, 0, 0);
    m_firmwareWarning = StatusSentences::sentence(m_firmwareGroup, true);
    StatusSentences::setWarning(m_firmwareWarning, true);
    firmware->addWidget(m_firmwareWarning);
    m_reloadFirmware = StatusSentences::addCentredButton(firmware, new QToolButton(m_firmwareGroup),
                                                         model->action(RemoteModel::ReloadFirmwareAction), true);
    firmware->addWidget(new LineWidget(Qt::Horizontal));
    // Row 0 across both columns: the warning stands above the firmware and address rows and takes
    // no part in their caption column.
    details->addWidget(m_firmwareGroup, 0, 0, 1, 2);
    m_firmwareLabel = PropertyPageLayout::caption(m_details);
    m_firmwareValue = new QLabel(m_details);
    PropertyPageLayout::addRow(details, 1, m_firmwareLabel, m_firmwareValue);
    m_addressLabel = PropertyPageLayout::caption(m_details);
    m_addressValue = new QLabel(m_details);
    m_addressValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PropertyPageLayout::addRow(details, 2, m_addressLabel, m_addressValue);
    details->addWidget(new LineWidget(Qt::Horizontal), 3, 0, 1, 2);

    // Wraps the status and the details, whose own visibility is set separately inside it. It stays
    // hidden until the SingleSelection flag reports it visible in updateEditorState.
    m_statusPanel = new QWidget();
    auto* panel = new QVBoxLayout(m_statusPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(new LineWidget(Qt::Horizontal));
    panel->addWidget(m_statusGroup);
    panel->addWidget(m_details);
    m_statusPanel->hide();

    m_wyk = new WykPropertyWidget(model);
    // Removes the indent of the nested page, so that its caption can line up with the captions of
    // the other grids.
    m_wyk->layout()->setContentsMargins(0, 0, 0, 0);
    // Hidden until a Type value names the node type.
    m_wyk->hide();

    auto* page = new QVBoxLayout(this);
    page->addLayout(numberGrid);
    page->addWidget(m_statusPanel);
    page->addWidget(m_wyk);
    setTabOrder(m_number, m_changeDevice);

    // Typed text the box put back, or a number the device could not take, is said under it;
    // typing there again takes it back.
    connect(m_number, &DeviceNumberSpinBox::inputRefused, this, [this] {
        m_refusals->refuse(m_numberRefusal, PropertyPageLayout::rangeRefusal(m_number, m_numberLabel),
                           propertyModel() ? propertyModel()->value(RemoteModel::Number) : QVariant());
    });
    m_refusals->takenBackByTyping(m_number, m_numberRefusal);
    connect(m_number, &QSpinBox::editingFinished, this, [this] {
        // Read before anything else, because putting the box back below overwrites what was typed.
        const int typed = m_number->value();
        // A refused number goes back to the one the device has.
        if (!setValue(RemoteModel::Number, typed) && propertyModel()) {
            // If the device has number 5 and a typed 9 is refused, the box returns to 5 and the
            // note is made from 9 and 5. There is no note when the model has no common number to
            // give, or when the typed number is the device's own.
            const QVariant own = propertyModel()->value(RemoteModel::Number);
            // A refused value need not change the model, so the box is put back from here without
            // waiting for a notice. This also calls showing on the refusals, which is why the new
            // note is made after it.
            updateEditor(RemoteModel::Number, own);
            if (own.isValid() && own.toInt() != typed)
                m_refusals->refuse(m_numberRefusal, UserNumberSpinBox::refusedText(typed, own.toInt()), own);
        }
    });
    // Set last: the updates write to all the widgets made above, m_wyk included.
    setPropertyModel(model);
}

// Defined here, where PropertyRefusals is a complete type; destroying the object held by
// m_refusals requires that.
RemoteDevicePropertyWidget::~RemoteDevicePropertyWidget() = default;

void RemoteDevicePropertyWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        // The warning colour belongs to the theme, so both labels are coloured afresh. The status
        // may or may not be a warning and is worked out again; the firmware text is a warning
        // whenever it is shown.
        updateStatusColour();
        StatusSentences::setWarning(m_firmwareWarning, true);
    }
    TranslatableWidget::changeEvent(event);
}

QList<uint8_t> RemoteDevicePropertyWidget::typesSharingNumbers(uint8_t type)
{
    // Type 112 gives 111, 112 and 113, so a number used by one of them counts for the others; type
    // 114 gives itself alone. The list is written out for a range of exactly three codes and would
    // have to grow with the range.
    if (type >= FIRST_SHARED_TYPE && type <= LAST_SHARED_TYPE)
        return {FIRST_SHARED_TYPE, uint8_t(FIRST_SHARED_TYPE + 1), LAST_SHARED_TYPE};
    return {type};
}

void RemoteDevicePropertyWidget::updateEditor(int propertyId, const QVariant& value)
{
    switch (propertyId) {
    // The status sentence is refreshed as well: for a device without a serial number it depends on
    // whether the number lies within the type's limit.
    case RemoteModel::Number:
        m_refusals->showing(value);
        updateNumberBox();
        updateStatusText();
        break;
    case RemoteModel::Type:
        // Selected devices of different types give no valid Type, and the panel is then hidden.
        m_wyk->setVisible(value.isValid() && value.toUInt() == DMX_NODE_TYPE);
        updateNumberBox();
        updateStatusText();
        updateDetailsVisibility();
        break;
    case RemoteModel::SelectionCount:
    case RemoteModel::SerialNumber:
    case RemoteModel::OnlineCount:
        updateStatusText();
        break;
    case RemoteModel::DeviceKey:
        updateFirmwareWarning();
        break;
    case RemoteModel::Online:
        updateStatusText();
        updateStatusColour();
        updateDetailsVisibility();
        break;
    case RemoteModel::AddressedCorrectly:
        updateStatusText();
        updateStatusColour();
        break;
    case RemoteModel::FirmwareVersion:
        m_firmwareValue->setText(value.isValid() ? value.value<SoftwareVersion>().toString() : QString());
        updateFirmwareWarning();
        break;
    case RemoteModel::IpAddress:
        m_addressValue->setText(value.toString());
        break;
    default:
        break;
    }
}

void RemoteDevicePropertyWidget::updateEditorState(int propertyId, AbstractPropertyModel::Flags flags)
{
    switch (propertyId) {
    case RemoteModel::Number:
        // One of the two conditions for editing the number. The other, m_numberFree, comes from
        // updateNumberBox; they can change independently, so both are kept and combined in
        // updateNumberEnabled.
        m_numberAllowed = flags.testFlag(AbstractPropertyModel::Enabled);
        updateNumberEnabled();
        break;
    case RemoteModel::SingleSelection:
        m_statusPanel->setVisible(flags.testFlag(AbstractPropertyModel::Visible));
        break;
    case RemoteModel::SerialNumber:
        m_statusGroup->setVisible(flags.testFlag(AbstractPropertyModel::Visible));
        break;
    case RemoteModel::FirmwareVersion:
        // Shown by the mismatch flag and not by the Visible flag that the cases above use.
        m_firmwareGroup->setVisible(flags.testFlag(AbstractPropertyModel::FirmwareMismatch));
        break;
    default:
        break;
    }
}

void RemoteDevicePropertyWidget::retranslateUi()
{
    m_numberLabel->setText(tr("Number"));
    m_firmwareLabel->setText(tr("Firmware"));
    m_addressLabel->setText(tr("IP address"));
    // Its caption is measured with the others, so it must hold its text already.
    m_wyk->retranslateUi();
    alignCaptions();
    // These sentences are put together from translated parts and type names, so they are built
    // again for the new language.
    updateStatusText();
    updateFirmwareWarning();
}

void RemoteDevicePropertyWidget::alignCaptions()
{
    QLabel* const captions[] = {m_numberLabel, m_firmwareLabel, m_addressLabel, m_wyk->caption()};
    int width = 0;
    for (QLabel* caption : captions) {
        // Drops the floor set by the previous call, so that the text alone is measured and a wider
        // earlier language does not keep the column wide. The width is set on the labels because
        // they sit in three separate grids; with hints of 50, 60, 70 and 90, all four become at
        // least 90 wide.
        caption->setMinimumWidth(0);
        width = std::max(width, caption->sizeHint().width());
    }
    for (QLabel* caption : captions)
        caption->setMinimumWidth(width);
}

QString RemoteDevicePropertyWidget::typeName() const
{
    const QVariant type = propertyModel() ? propertyModel()->value(RemoteModel::Type) : QVariant();
    // Covers no model, devices of different types and a device without a type: the generic name
    // fits them all.
    if (!type.isValid() || type.toUInt() == NO_TYPE)
        return hardwareTypeName(GENERIC_DEVICE_TYPE, NO_BRAND);
    return hardwareTypeName(HardwareType(type.toUInt()), OWN_EDITION);
}

void RemoteDevicePropertyWidget::updateNumberBox()
{
    const AbstractPropertyModel* model = propertyModel();
    if (!model)
        return;
    // Filling the box from the model must not look like input from the user to whatever listens to
    // it.
    const QSignalBlocker blocker(m_number);
    const QVariant type = model->value(RemoteModel::Type);
    const QVariant number = model->value(RemoteModel::Number);
    if (type.isValid() && type.toUInt() != NO_TYPE && number.isValid()) {
        // The models go in before the value, and the result tells whether a number is free to move
        // to. For type 112 with number 7 the box gets types 111 to 113 and then shows 7.
        m_numberFree = m_number->setModels(typesSharingNumbers(uint8_t(type.toUInt())));
        // With no number left to move to the box still names the device's own number,
        // disabled: the one state it shows whenever nothing is free.
        m_number->setValue(number.toInt());
    } else {
        // Several devices or no type: no number to show or offer.
        m_numberFree = m_number->setModels({});
    }
    updateNumberEnabled();
}

void RemoteDevicePropertyWidget::updateNumberEnabled()
{
    // Both must hold: a free number to move to, and the model's permission to edit.
    m_number->setEnabled(m_numberFree && m_numberAllowed);
}

void RemoteDevicePropertyWidget::updateStatusText()
{
    const AbstractPropertyModel* model = propertyModel();
    if (!model)
        return;
    const QString type = typeName();
    const QVariant serial = model->value(RemoteModel::SerialNumber);
    // Several devices that share a serial number (none at all, say) still are several.
    const bool several = model->value(RemoteModel::SelectionCount).toUInt() > 1;
    if (!serial.isValid() || several) {
        // Used when there is no single device to name. Each arg fills the lowest marker left, so
        // the count must come before the type: 2 and "Device" give "2 matching Devices online."
        m_status->setText(tr("%1 matching %2s online.").arg(model->value(RemoteModel::OnlineCount).toUInt()).arg(type));
        return;
    }
    const QVariant typeValue = model->value(RemoteModel::Type);
    const uint8_t code = typeValue.isValid() ? uint8_t(typeValue.toUInt()) : NO_TYPE;
    const QString identifier = serial.toString();
    // A valid but empty serial number means that the device has none assigned, unlike the invalid
    // value handled above.
    if (identifier.isEmpty()) {
        // Within the numbers a device takes by hand it is found by type and number;
        // beyond them only a device assigned by its serial number can match.
        const uint number = model->value(RemoteModel::Number).toUInt();
        // The limit itself still counts as a number taken by hand: if it were 99, device 99 would
        // get the "No matching" sentence and device 100 the "No ... is assigned" one.
        m_status->setText(number > RemoteDevice::typeLimit(code) ? tr("No %1 is assigned to the device.").arg(type)
                                                                 : tr("No matching %1s online.").arg(type));
        return;
    }
    const QString device = remoteDeviceDisplayName(identifier, code, OWN_EDITION);
    const QVariant online = model->value(RemoteModel::Online);
    const QVariant addressed = model->value(RemoteModel::AddressedCorrectly);
    // Offline is tested first, so addressing is mentioned only for a device that is online. An
    // unknown Online value converts to false and reads as offline.
    if (!online.toBool())
        m_status->setText(tr("%1 is offline.").arg(device));
    else if (addressed.toBool())
        m_status->setText(tr("%1 is online.").arg(device));
    else
        m_status->setText(tr("%1 is online but is not addressed correctly.").arg(device));
}

void RemoteDevicePropertyWidget::updateStatusColour()
{
    const AbstractPropertyModel* model = propertyModel();
    const QVariant online = model ? model->value(RemoteModel::Online) : QVariant();
    const QVariant addressed = model ? model->value(RemoteModel::AddressedCorrectly) : QVariant();
    // Anything short of a known online and a known correct address is coloured as a warning,
    // including a page without a model.
    const bool fine = online.isValid() && online.toBool() && addressed.isValid() && addressed.toBool();
    StatusSentences::setWarning(m_status, !fine);
}

void RemoteDevicePropertyWidget::updateDetailsVisibility()
{
    const AbstractPropertyModel* model = propertyModel();
    const QVariant online = model ? model->value(RemoteModel::Online) : QVariant();
    const QVariant type = model ? model->value(RemoteModel::Type) : QVariant();
    // The remote has no firmware or address of its own to show.
    const bool remote = type.isValid() && type.toUInt() == REMOTE_TYPE;
    // The firmware warning group lies inside m_details, so it disappears with it when the device
    // is offline or is the remote, even while its mismatch flag is set.
    m_details->setVisible(online.isValid() && online.toBool() && !remote);
}

void RemoteDevicePropertyWidget::updateFirmwareWarning()
{
    const AbstractPropertyModel* model = propertyModel();
    if (!model)
        return;
    const QVariant version = model->value(RemoteModel::FirmwareVersion);
    // With no single version to judge, the sentence names neither a type nor a count.
    if (version.isNull()) {
        m_firmwareWarning->setText(tr("A device is running incompatible firmware"));
    } else if (model->flags(RemoteModel::FirmwareVersion).testFlag(AbstractPropertyModel::FirmwareMismatch)) {
        const QString type = typeName();
        // Exactly one online device gives the singular; any other count, 0 included, gives the
        // plural.
        m_firmwareWarning->setText(model->value(RemoteModel::OnlineCount).toUInt() == 1
                                       ? tr("The %1 is running incompatible firmware").arg(type)
                                       : tr("The %1s are running incompatible firmware").arg(type));
    } else {
        // A version that fits clears the text, so that no old warning remains in the label.
        m_firmwareWarning->setText(QString());
    }
}
