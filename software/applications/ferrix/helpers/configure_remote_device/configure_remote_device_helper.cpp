/*
 * Walks the user through the network and display settings of one remote device, from choosing or
 * finding it to committing a change. The model points a network editor and a display editor at the
 * same device, and the pages read and write through those editors. A bound device opens on a start
 * page that tells why it cannot be configured; an unbound one opens on a choice of devices, and
 * both lead to a menu of settings. Changes reported by the network editor move the helper on when
 * the device appears and back when it is lost. Display edits stay pending in their editor until
 * the page is left with Finish or Forward, while network settings go through a page that waits for
 * a reply.
 */
#include "helpers/configure_remote_device/configure_remote_device_helper.h"

#include <algorithm>

#include <QtCore/QMetaType>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "appengine/services/device_services.h"
#include "appengine/style/zelvo_style.h"
#include "comms/node_controller.h"
#include "helpers/commissioning/controller_pages.h"
#include "helpers/commissioning/discovered_device_pages.h"
#include "korvel_widgets/input/segmented_control.h"
#include "output/remote_device.h"
#include "stations/touch_types.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/spin_box_refusal.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_header_label.h"

namespace configure_remote_device_helper_detail {

// Both ends are included: hasDisplay() is true for the type codes 111, 112 and 113 and false for
// 110 and 114. Whether the display card and the display page exist depends on it.
constexpr uint8_t FIRST_STATION_MODEL = 111;
constexpr uint8_t LAST_STATION_MODEL = 113;
// The sliders start at 1, so a brightness of 0 cannot be chosen on the display page.
constexpr int MIN_BRIGHTNESS = 1;
constexpr int MAX_BRIGHTNESS = 255;
constexpr int SLIDER_MIN_WIDTH = 256;
constexpr int LANDSCAPE = 0;
constexpr int PORTRAIT = 1;
// The highest value displayText() still describes; anything above it turns the whole text into
// "Invalid settings". The display page itself offers just the first two orientations.
constexpr int HIGHEST_ORIENTATION = 2;

// The number of leading one bits of a mask; 255 when the ones are not one leading run.
int prefixLength(uint32_t netmask)
{
    // Counts ones from the top bit down and stops at the first zero. The test on 32 comes first,
    // as a mask of all ones would otherwise lead to a shift by 32, which is undefined for a 32-bit
    // value.
    int ones = 0;
    while (ones < 32 && (netmask & (0x80000000u >> ones)))
        ++ones;
    // Rebuilds the mask that has just these leading ones, so that stray ones further down show up
    // as a difference. 0xFFFFFF00 gives 24 and rebuilds to itself; 0xFF00FF00 gives 8, rebuilds to
    // 0xFF000000 and so yields 255. Zero ones needs its own case, again to avoid a shift by 32; an
    // empty mask is a valid run with prefix 0.
    const uint32_t run = ones == 0 ? 0 : ~uint32_t(0) << (32 - ones);
    return netmask == run ? ones : 255;
}

// `note`, when given, lies under the control.
void addLabelled(QVBoxLayout* layout, QLabel* label, QWidget* control, bool spacer, QLabel* note = nullptr)
{
    layout->addWidget(label);
    // Aligned left, the control keeps its own width instead of being stretched over the page.
    layout->addWidget(control, 0, Qt::AlignLeft);
    if (note)
        layout->addWidget(note);
    // The gap comes after the note, so that a note stays close to the control it explains. The
    // last control of a page passes false.
    if (spacer)
        layout->addSpacing(label->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing) * 2);
}

} // namespace configure_remote_device_helper_detail

// --- ConfigureRemoteDeviceHelperModel ---------------------------------------------------------

ConfigureRemoteDeviceHelperModel::ConfigureRemoteDeviceHelperModel(const RemoteDevice& device,
                                                                   NodeController& controller)
    : m_typeCode(device.typeCode())
    , m_number(device.number())
    , m_bound(device.hasValidSetting())
    , m_networkEditor(&controller)
    , m_displayEditor(&controller)
{
    // An unbound device still follows its type, so that the title can name it.
    follow(m_bound ? device.serialNumber(0) : QString());
}

ConfigureRemoteDeviceHelperModel::~ConfigureRemoteDeviceHelperModel() = default;

bool ConfigureRemoteDeviceHelperModel::hasDisplay(uint8_t typeCode)
{
    using namespace configure_remote_device_helper_detail;
    return typeCode >= FIRST_STATION_MODEL && typeCode <= LAST_STATION_MODEL;
}

QString ConfigureRemoteDeviceHelperModel::title() const
{
    // Without a serial number there is no single device to name, so the title falls back to the
    // type, as it does while an unbound helper still waits for a choice.
    const QString name = serialNumber().isEmpty() ? m_networkEditor.typeName() : m_networkEditor.displayName();
    return tr("Configure %1").arg(name);
}

void ConfigureRemoteDeviceHelperModel::follow(const QString& serialNumber)
{
    // Both editors must move together: the menu combines the display settings of one with the
    // online and firmware state of the other, which makes sense only for the same device.
    const NodeKey key = NodeKey::ownModel(m_typeCode, serialNumber);
    m_networkEditor.setNodeKey(key);
    m_displayEditor.setNodeKey(key);
}

void ConfigureRemoteDeviceHelperModel::setSerialNumber(const QString& serialNumber)
{
    // A bound device keeps the serial number it was constructed with, whatever is passed here.
    // Setting the same number again emits nothing.
    if (m_bound || serialNumber == this->serialNumber())
        return;
    // The editors move before the signal goes out, because the helper answers it by reading
    // title(), which takes the name from the network editor.
    follow(serialNumber);
    emit serialNumberChanged(serialNumber);
}

// --- ConfigureRemoteDeviceStartPage -----------------------------------------------------------

ConfigureRemoteDeviceStartPage::ConfigureRemoteDeviceStartPage(HelperWidget* helper,
                                                               ConfigureRemoteDeviceHelperModel& model)
    : HelperInfoPage(helper), m_model(model)
{
    setObjectName(QStringLiteral("configureRemoteDeviceStartPage"));
    // Plain text, so that characters such as < in a text are shown as they are and not read as
    // markup.
    setTextFormat(Qt::PlainText);
    connect(&m_model.networkEditor(), &NodeWatcher::nodeChanged, this, &ConfigureRemoteDeviceStartPage::refresh);
    connect(&m_model.networkEditor(), &NodeWatcher::nodeKeyChanged, this, &ConfigureRemoteDeviceStartPage::refresh);
    refresh();
}

void ConfigureRemoteDeviceStartPage::retranslateUi()
{
    refresh();
}

void ConfigureRemoteDeviceStartPage::refresh()
{
    // An empty serial number is told apart from a device that is merely offline: the first needs
    // an assignment, the second may still appear, and then nodeChanged brings this page up to
    // date.
    const bool found = m_model.networkEditor().isFound();
    setTitle(found ? QString() : tr("The device cannot be configured"));
    if (m_model.serialNumber().isEmpty())
        setSubtitle(tr("A device has not been assigned."));
    else
        setSubtitle(found ? QString() : tr("The device is not online."));
}

// --- ConfigureRemoteDeviceMenuPage ------------------------------------------------------------

ConfigureRemoteDeviceMenuPage::ConfigureRemoteDeviceMenuPage(HelperWidget* helper,
                                                             ConfigureRemoteDeviceHelperModel& model)
    : HelperPage(helper), m_model(model), m_title(new ZelvoTitleLabel(this)), m_networkCard(new CardButton(this))
{
    setObjectName(QStringLiteral("configureRemoteDeviceMenuPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    const auto styleCard = [](CardButton* card) {
        card->cardStyle().flags |= CardStyle::Arrow;
        card->cardStyle().subtitleFont = ZelvoStyle::smallFont();
    };
    styleCard(m_networkCard);
    m_networkCard->setObjectName(QStringLiteral("networkCard"));
    layout->addWidget(m_networkCard);
    connect(m_networkCard, &CardButton::clicked, this,
            [this] { emit pageSelected(ConfigureRemoteDeviceHelper::NETWORK_PAGE); });
    // The message and the display card are made only for types with a display. The helper creates
    // DISPLAY_PAGE under the same condition, so the card never asks for a page that was not added;
    // keep the two conditions alike.
    if (m_model.hasDisplay()) {
        m_message = new QLabel(this);
        m_message->setObjectName(QStringLiteral("messageLabel"));
        m_message->setWordWrap(true);
        // The message contains the device's display name, which must not be read as markup.
        m_message->setTextFormat(Qt::PlainText);
        const int spacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
        m_message->setContentsMargins(0, spacing, 0, spacing);
        m_message->hide();
        layout->addWidget(m_message);
        m_displayCard = new CardButton(this);
        m_displayCard->setObjectName(QStringLiteral("displayCard"));
        styleCard(m_displayCard);
        layout->addWidget(m_displayCard);
        connect(m_displayCard, &CardButton::clicked, this,
                [this] { emit pageSelected(ConfigureRemoteDeviceHelper::DISPLAY_PAGE); });
        connect(&m_model.displayEditor(), &NodeWatcher::nodeChanged, this, &ConfigureRemoteDeviceMenuPage::refresh);
    }
    layout->addStretch();
    setFocusProxy(m_networkCard);
    connect(&m_model.networkEditor(), &NodeWatcher::nodeChanged, this, &ConfigureRemoteDeviceMenuPage::refresh);
    // Comes last because it ends in refresh(), which writes to the cards and, for a type with a
    // display, to the message label.
    retranslateUi();
}

QString ConfigureRemoteDeviceMenuPage::networkText(const ControllerSettings& settings)
{
    // With DHCP the stored address and mask are left out of the text altogether.
    if (settings.flags & ControllerSettings::FLAG_DHCP)
        return tr("Automatic");
    const uint32_t a = settings.address;
    return QString::asprintf("%d.%d.%d.%d", int(a >> 24), int((a >> 16) & 0xFF), int((a >> 8) & 0xFF), int(a & 0xFF)) +
           QStringLiteral("/") + QString::number(configure_remote_device_helper_detail::prefixLength(settings.netmask));
}

QString ConfigureRemoteDeviceMenuPage::displayText(const StationDisplaySettings& settings)
{
    using namespace configure_remote_device_helper_detail;
    const int limit = ConfigureStationDisplayPage::MAX_TIMEOUT_MINUTES;
    // The settings come from the device, so they are checked before being put into words; a single
    // value out of range replaces the whole text. A time-out equal to the limit is still accepted.
    if (settings.orientation > HIGHEST_ORIENTATION || settings.inactiveTimeout > limit || settings.offTimeout > limit)
        return tr("Invalid settings");
    // Whole-number division rounds down: 255 gives 100, 254 gives 99 and 128 gives 50. Widening to
    // int first keeps the product from being cut to the width of the field.
    const int percent = int(settings.normalBrightness) * 100 / MAX_BRIGHTNESS;
    return Touch::orientationName(settings.orientation) + QStringLiteral(", ") +
           tr("Brightness: %n%", nullptr, percent);
}

void ConfigureRemoteDeviceMenuPage::pageEntered()
{
    refresh();
}

void ConfigureRemoteDeviceMenuPage::retranslateUi()
{
    m_title->setText(tr("Settings"));
    m_networkCard->setText(tr("Network"));
    if (m_displayCard)
        m_displayCard->setText(tr("Display"));
    refresh();
}

void ConfigureRemoteDeviceMenuPage::refresh()
{
    const auto describe = [](CardButton* card, const QString& text) {
        CardStyle& style = card->cardStyle();
        style.subtitle = text;
        // The flag follows the text in both directions, so a card whose subtitle becomes empty
        // also loses its detailed layout, while its other flags, such as the arrow, are kept.
        style.flags = text.isEmpty() ? (style.flags & ~CardStyle::DetailedText) : (style.flags | CardStyle::DetailedText);
        // The style was changed in place through a reference, so the card has to be told that its
        // size and its picture may be out of date.
        card->updateGeometry();
        card->update();
    };
    const NodeEditor& network = m_model.networkEditor();
    describe(m_networkCard, networkText(network.controllerSettings()));
    // Types without a display end here; the message label does not exist for them either.
    if (!m_displayCard)
        return;
    describe(m_displayCard, displayText(m_model.displayEditor().stationDisplaySettings()));
    // At most one reason is shown, and a different network goes before different firmware. Any
    // reason also disables the display card, but the network card stays usable, since changing the
    // network settings is the way out of the first case.
    QString message;
    if (!network.isSameNetwork())
        message = tr("The following options are disabled because %1 is on a different network. Try changing the "
                     "network settings.")
                      .arg(network.displayName());
    else if (!network.isSameFirmware())
        message = tr("The following options are disabled because %1 is running a different firmware version. Try "
                     "reloading the firmware.")
                      .arg(network.displayName());
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    m_displayCard->setEnabled(message.isEmpty());
}

// --- ConfigureStationDisplayPage --------------------------------------------------------------

ConfigureStationDisplayPage::ConfigureStationDisplayPage(HelperWidget* helper, RemoteDeviceEditor& editor)
    : HelperPage(helper)
    , m_editor(editor)
    , m_title(new ZelvoTitleLabel(this))
    , m_orientationLabel(new QLabel(this))
    , m_orientation(new SegmentedControl(this))
    , m_normalLabel(new QLabel(this))
    , m_normalBrightness(new QSlider(Qt::Horizontal, this))
    , m_inactiveTimeoutLabel(new QLabel(this))
    , m_inactiveTimeout(new QSpinBox(this))
    , m_inactiveLabel(new QLabel(this))
    , m_inactiveBrightness(new QSlider(Qt::Horizontal, this))
    , m_offTimeoutLabel(new QLabel(this))
    , m_offTimeout(new QSpinBox(this))
    , m_inactiveTimeoutRefusal(new QLabel(this))
    , m_offTimeoutRefusal(new QLabel(this))
{
    using namespace configure_remote_device_helper_detail;
    setObjectName(QStringLiteral("configureStationDisplayPage"));
    // The order matters: retranslateUi() names the segments by index, 0 for landscape and 1 for
    // portrait, while pageEntered() and writePending() go by the data given here.
    m_orientation->addSegment(QString(), LANDSCAPE);
    m_orientation->addSegment(QString(), PORTRAIT);
    for (QSlider* slider : {m_normalBrightness, m_inactiveBrightness}) {
        // Ranges are set before any signal is connected. Raising the minimum to 1 moves a new
        // slider from 0 to 1, which would otherwise already run the handlers below.
        slider->setRange(MIN_BRIGHTNESS, MAX_BRIGHTNESS);
        slider->setMinimumWidth(SLIDER_MIN_WIDTH);
    }
    for (QSpinBox* box : {m_inactiveTimeout, m_offTimeout})
        box->setRange(0, MAX_TIMEOUT_MINUTES);
    m_inactiveTimeout->setObjectName(QStringLiteral("inactiveTimeout"));
    m_offTimeout->setObjectName(QStringLiteral("offTimeout"));
    m_inactiveTimeoutRefusal->setObjectName(QStringLiteral("inactiveTimeoutRefusal"));
    m_offTimeoutRefusal->setObjectName(QStringLiteral("offTimeoutRefusal"));
    // Emptied, a box would put the time-out before it back as Commit is clicked, and the
    // device would get that one unexplained.
    const auto refusalText = [] {
        return tr("A time-out is a number of minutes from 0 to %1.").arg(MAX_TIMEOUT_MINUTES);
    };
    // The callback is needed besides valueChanged: a box that is emptied keeps its old value and
    // reports no change, yet Commit has to be disabled. Both checks must exist before
    // retranslateUi() runs, as it updates them.
    m_inactiveTimeoutCheck = new SpinBoxRefusal(m_inactiveTimeout, m_inactiveTimeoutRefusal, refusalText,
                                                [this] { emit validityChanged(); });
    m_offTimeoutCheck =
        new SpinBoxRefusal(m_offTimeout, m_offTimeoutRefusal, refusalText, [this] { emit validityChanged(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    addLabelled(layout, m_orientationLabel, m_orientation, true);
    addLabelled(layout, m_normalLabel, m_normalBrightness, true);
    addLabelled(layout, m_inactiveTimeoutLabel, m_inactiveTimeout, true, m_inactiveTimeoutRefusal);
    addLabelled(layout, m_inactiveLabel, m_inactiveBrightness, true);
    addLabelled(layout, m_offTimeoutLabel, m_offTimeout, false, m_offTimeoutRefusal);
    layout->addStretch();
    setFocusProxy(m_orientation);

    connect(m_orientation, &SegmentedControl::currentIndexChanged, this, &ConfigureStationDisplayPage::writePending);
    // The inactive brightness never exceeds the normal one: each slider drags the other.
    connect(m_normalBrightness, &QSlider::valueChanged, this, [this](int value) {
        // The drag ends by itself. With normal at 200 and inactive at 150, moving normal to 100
        // sets inactive to 100; its handler then finds normal no longer below it and leaves it
        // alone. Each handler writes the pending settings, so they are written twice, the last
        // time with both sliders in place.
        if (m_inactiveBrightness->value() > value)
            m_inactiveBrightness->setValue(value);
        writePending();
    });
    connect(m_inactiveBrightness, &QSlider::valueChanged, this, [this](int value) {
        if (m_normalBrightness->value() < value)
            m_normalBrightness->setValue(value);
        writePending();
    });
    for (QSpinBox* box : {m_inactiveTimeout, m_offTimeout})
        connect(box, &QSpinBox::valueChanged, this, &ConfigureStationDisplayPage::writePending);
    retranslateUi();
}

ConfigureStationDisplayPage::~ConfigureStationDisplayPage() = default;

QString ConfigureStationDisplayPage::refusal() const
{
    // The inactive time-out is asked first, so when both boxes refuse, its reason is the one
    // given.
    for (const SpinBoxRefusal* check : {m_inactiveTimeoutCheck, m_offTimeoutCheck})
        if (QString why = check->reason(); !why.isEmpty())
            return why;
    return QString();
}

bool ConfigureStationDisplayPage::isValid() const
{
    // Commit needs both: boxes with acceptable text and pending settings that differ from the
    // device's.
    return refusal().isEmpty() && m_editor.hasDeviceSettingsChange();
}

QString ConfigureStationDisplayPage::invalidReason() const
{
    // A refusal goes before the hint about nothing to commit, because it names what the user has
    // to correct. Past this point isValid() can only fail for lack of a change.
    if (QString why = refusal(); !why.isEmpty())
        return why;
    return isValid() ? QString() : tr("Nothing to commit yet: change a setting first.");
}

void ConfigureStationDisplayPage::pageEntered()
{
    // Opens the edit that writePending() requires; until then it ignores what the controls report.
    // The settings are copied on the next line, so the controls load from fixed values.
    m_editor.beginDeviceSettingsEdit();
    const StationDisplaySettings settings = m_editor.deviceSettings();
    // Each setter below may fire a signal, and writePending() copies all controls at once. Without
    // the flag, controls still holding the values of an earlier visit would go into the pending
    // settings, and so would values the ranges have adjusted: a reported brightness of 0 shows as
    // 1 and would count as a change before the user touched anything.
    m_loading = true;
    m_orientation->setCurrentIndex(m_orientation->findData(int(settings.orientation)));
    // Normal first: setting the inactive level could otherwise drag it.
    m_normalBrightness->setValue(settings.normalBrightness);
    m_inactiveBrightness->setValue(settings.inactiveBrightness);
    m_inactiveTimeout->setValue(settings.inactiveTimeout);
    m_offTimeout->setValue(settings.offTimeout);
    m_loading = false;
    // Nothing was announced while loading, so the state of Commit is brought up to date once here.
    emit validityChanged();
}

void ConfigureStationDisplayPage::writePending()
{
    // Two cases are passed over: controls being filled from the device, and signals that arrive
    // while no edit is open.
    if (m_loading || !m_editor.isEditing())
        return;
    // A reference, not a copy: the assignments below change the editor's pending settings
    // directly, which hasDeviceSettingsChange() then looks at.
    StationDisplaySettings& pending = m_editor.deviceSettings();
    const QVariant orientation = m_orientation->currentData();
    // With no segment selected there is no valid data, and the pending orientation stays as it was
    // instead of turning into 0. The brightness casts lose nothing, as the sliders end at 255.
    if (orientation.isValid())
        pending.orientation = uint8_t(orientation.toInt());
    pending.normalBrightness = uint8_t(m_normalBrightness->value());
    pending.inactiveBrightness = uint8_t(m_inactiveBrightness->value());
    pending.inactiveTimeout = uint16_t(m_inactiveTimeout->value());
    pending.offTimeout = uint16_t(m_offTimeout->value());
    emit validityChanged();
}

bool ConfigureStationDisplayPage::pageLeft(HelperLeaveReason reason)
{
    switch (reason) {
    case HelperLeaveReason::Back:
    case HelperLeaveReason::Cancel:
        // Going back or cancelling drops the pending values; the next pageEntered() begins a new
        // edit.
        m_editor.cancelDeviceSettingsEdit();
        return true;
    case HelperLeaveReason::Forward:
    case HelperLeaveReason::Finish:
        // The edit is not cancelled when applying fails, so the user's values remain in the
        // controls. A message from an earlier attempt is removed first, which leaves one dialog at
        // a time however often Commit is tried.
        if (m_editor.applyDeviceSettings())
            return true;
        dismissMessage();
        m_failure = HelperWidget::createMessageDialog(helper(), tr("Failed to set display settings"),
                                                      tr("An unknown error occurred."),
                                                      {HelperDialogButton{tr("OK"), 2, QVariant()}});
        connect(m_failure, &ZelvoOverlayDialog::finished, m_failure, &QObject::deleteLater);
        m_failure->show();
        return false;
    case HelperLeaveReason::Home:
        return false;
    }
    return false;
}

void ConfigureStationDisplayPage::dismissMessage()
{
    if (m_failure) {
        // Hidden at once, because deleteLater() takes effect only when control is back in the
        // event loop.
        m_failure->hide();
        m_failure->deleteLater();
    }
    m_failure.clear();
}

ZelvoMessageOverlayDialog* ConfigureStationDisplayPage::message() const
{
    return m_failure;
}

void ConfigureStationDisplayPage::hideEvent(QHideEvent* event)
{
    // The dialog is created for the helper and not for this page, so it is taken down here when
    // the page disappears.
    dismissMessage();
    HelperPage::hideEvent(event);
}

void ConfigureStationDisplayPage::retranslateUi()
{
    m_title->setText(tr("Configure display"));
    m_orientationLabel->setText(tr("Orientation"));
    m_orientation->setSegmentText(0, tr("Landscape"));
    m_orientation->setSegmentText(1, tr("Portrait"));
    m_normalLabel->setText(tr("Normal Screen Brightness"));
    m_inactiveTimeoutLabel->setText(tr("Inactive Timeout"));
    m_inactiveLabel->setText(tr("Inactive Screen Brightness"));
    m_offTimeoutLabel->setText(tr("Off Timeout"));
    for (QSpinBox* box : {m_inactiveTimeout, m_offTimeout})
        box->setSuffix(tr(" mins"));
    // The refusal texts are translated each time they are asked for, so an update puts a reason
    // already on show into the new language.
    m_inactiveTimeoutCheck->update();
    m_offTimeoutCheck->update();
    setFinishButtonText(tr("Commit"));
}

// --- ConfigureRemoteDeviceHelper --------------------------------------------------------------

ConfigureRemoteDeviceHelper::ConfigureRemoteDeviceHelper(const HelperContext<DeviceServices>& context,
                                                         const RemoteDevice& device, QWidget* parent)
    : HelperWidget(parent)
    , m_model(std::make_unique<ConfigureRemoteDeviceHelperModel>(device, *context.services().nodeController()))
{
    qRegisterMetaType<ConfigureRemoteDeviceHelper::Page>("ConfigureRemoteDeviceHelper::Page");
    setObjectName(QStringLiteral("configureRemoteDeviceHelper"));
    // Just one of the two first pages is made. Code that goes to START_PAGE or SELECT_PAGE must
    // therefore ask isBound() first, as initialise() and followDevice() do.
    if (m_model->isBound()) {
        m_start = new ConfigureRemoteDeviceStartPage(this, *m_model);
        m_start->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
        addPage(START_PAGE, m_start);
    } else {
        // Packs the type code into the low byte and the device number above it: type 112 with
        // number 3 gives 112 + 3 * 256 = 880.
        m_select = new SelectRemoteDevicePage(this, context.services(),
                                              uint16_t(device.typeCode() | (uint16_t(device.number()) << 8)));
        m_select->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
        addPage(SELECT_PAGE, m_select);
        connect(m_select, &SelectRemoteDevicePage::activated, this, [this](const QVariant& data) {
            // The model is switched before the menu is shown, so that the menu's pageEntered()
            // already describes the chosen device.
            m_model->setSerialNumber(data.value<NodeKey>().identifier());
            showPage(MENU_PAGE);
        });
    }

    m_menu = new ConfigureRemoteDeviceMenuPage(this, *m_model);
    // Back leads from the menu to the choice of devices, so only an unbound helper offers it.
    m_menu->setButtonMask(m_model->isBound() ? HelperNavigationMask(HelperNavigation::Finish)
                                             : HelperNavigation::Back | HelperNavigation::Finish);
    addPage(MENU_PAGE, m_menu);
    connect(m_menu, &ConfigureRemoteDeviceMenuPage::pageSelected, this, [this](Page page) { showPage(page); });

    createNetworkPage();
    createWaitForNetworkPage();
    if (m_model->hasDisplay())
        createDisplayPage();

    // Entering the device choice forgets the device chosen before.
    connect(
        this, &HelperWidget::pageChanged, this,
        [this](HelperPageId id) {
            // Queued, so that it runs after the page change has finished: clearing the serial
            // number moves both editors and resets the title, and could cause nodeChanged and so
            // followDevice() in the middle of the switch.
            if (id == SELECT_PAGE)
                m_model->setSerialNumber(QString());
        },
        Qt::QueuedConnection);
    connect(m_model.get(), &ConfigureRemoteDeviceHelperModel::serialNumberChanged, this,
            [this] { setTitle(m_model->title()); });
    connect(&m_model->networkEditor(), &NodeWatcher::nodeChanged, this, &ConfigureRemoteDeviceHelper::followDevice);
    retranslateUi();
}

ConfigureRemoteDeviceHelper::~ConfigureRemoteDeviceHelper() = default;

bool ConfigureRemoteDeviceHelper::returnToMenu()
{
    // Serves as accept and reject action of the setting pages. It does the navigation itself and
    // returns false, as waitForNetworkConfiguration() does.
    backToPage(MENU_PAGE);
    return false;
}

void ConfigureRemoteDeviceHelper::createNetworkPage()
{
    m_network = new ConfigureDeviceNetworkPage(this, m_model->networkEditor());
    m_network->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    m_network->setAcceptAction([this] { return waitForNetworkConfiguration(); });
    m_network->setRejectAction([this] { return returnToMenu(); });
    addPage(NETWORK_PAGE, m_network);
}

void ConfigureRemoteDeviceHelper::createWaitForNetworkPage()
{
    m_networkWait = new WaitForPredicatePage(this);
    m_networkWait->setButtonMask(HelperNavigation::Back | HelperNavigation::Cancel);
    m_networkWait->setRejectAction([this] { return returnToMenu(); });
    addPage(NETWORK_WAIT_PAGE, m_networkWait);
    // The predicate set by waitForNetworkConfiguration() ends the wait; the user then lands on the
    // menu, not back on the network page.
    connect(m_networkWait, &WaitForPredicatePage::complete, this, [this] { backToPage(MENU_PAGE); });
}

void ConfigureRemoteDeviceHelper::createDisplayPage()
{
    m_display = new ConfigureStationDisplayPage(this, m_model->displayEditor());
    m_display->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    m_display->setAcceptAction([this] { return returnToMenu(); });
    m_display->setRejectAction([this] { return returnToMenu(); });
    addPage(DISPLAY_PAGE, m_display);
}

bool ConfigureRemoteDeviceHelper::initialise()
{
    if (!m_model->isBound())
        showPage(SELECT_PAGE);
    else if (m_model->networkEditor().isFound())
        showPageSequence({START_PAGE, MENU_PAGE});
    else
        showPage(START_PAGE);
    return true;
}

void ConfigureRemoteDeviceHelper::followDevice()
{
    // Reports can arrive before initialise() has shown a page; there is nothing to move then.
    const std::optional<HelperPageId> current = currentPageId();
    if (!current)
        return;
    const bool found = m_model->networkEditor().isFound();
    if (*current == START_PAGE) {
        if (found)
            showPage(MENU_PAGE);
        return;
    }
    // Losing the device ends whatever page is open, including the display page and the wait for a
    // network reply. The device choice is left out, because no device is followed there and "not
    // found" is its normal state.
    if (!found && *current != SELECT_PAGE)
        backToPage(m_model->isBound() ? START_PAGE : SELECT_PAGE);
}

bool ConfigureRemoteDeviceHelper::waitForNetworkConfiguration()
{
    // Armed before the page sends the settings, so any report after the send counts.
    m_networkWait->setPredicate(Predicate::replyAfterNow(m_model->networkEditor()));
    showPage(NETWORK_WAIT_PAGE);
    return false;
}

QString ConfigureRemoteDeviceHelper::finishButtonText() const
{
    return tr("Close");
}

void ConfigureRemoteDeviceHelper::retranslateUi()
{
    HelperWidget::retranslateUi();
    setTitle(m_model->title());
}
