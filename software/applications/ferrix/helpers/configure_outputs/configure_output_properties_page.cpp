/*
 * Edits the advanced settings of one output protocol on a helper page that holds a single property
 * widget in a scroll area. An edit goes from a control through setValue to the property model, and
 * the model's values come back through updateEditor and updateEditorState, which show them without
 * writing them again. The protocol takes the same way: setProtocol writes it to the model, and its
 * return picks the groups on show. A tag the VLAN box refuses makes the page invalid, while the
 * alternate address is checked only when the user finishes.
 */
#include "helpers/configure_outputs/configure_output_properties_page.h"

#include <QtCore/QCoreApplication>
#include <QtNetwork/QHostAddress>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include "appengine/usage_tracker.h"
#include "korvel_widgets/input/ip_address_edit.h"
#include "korvel_widgets/input/ip_configuration_widget.h"
#include "korvel_widgets/input/show_more_combo_box.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "naming/object_names.h"
#include "os/net/ipv4_config.h"
#include "output/universe_address.h"
#include "patch/patch_cache.h"
#include "project/edition_constants.h"
#include "widgets/information_popup_button.h"
#include "widgets/negative_text.h"
#include "widgets/spin_box_refusal.h"
#include "widgets/switch_control.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/zelvo_segmented_control.h"

namespace configure_output_properties_detail {

using OutputsModel = ConfigureOutputsPropertyModel;

// These are free functions without a tr() of their own, so the translation context is passed by
// hand. A text looked up under a context other than its own comes back untranslated.
QString propertiesText(const char* context, const char* source)
{
    return QCoreApplication::translate(context, source);
}

QString outputsWidgetText(const char* source)
{
    return propertiesText("ConfigureOutputsPropertyWidget", source);
}

// Each group carries this gap inside its own layout, so that it goes away with the group when the
// group is hidden.
constexpr int SECTION_SPACING = 18;
// The secure sACN password as the controller takes it.
constexpr int PASSWORD_LENGTH = 32;

// The group comes back without a parent, and its layout through the pointer; the caller has to add
// the group to a layout, which then takes it over. The zero margins keep its rows in line with
// those outside the group.
QWidget* settingsGroup(QVBoxLayout** layout)
{
    auto* widget = new QWidget();
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    return widget;
}

// A question with its information button on the left and its switch on the right.
QHBoxLayout* settingsSwitchRow(QLabel* label, InformationPopupButton* info, SwitchControl* control)
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    label->setWordWrap(true);
    // The stretch gives the label all the spare width, which pushes the button and the switch to
    // the right edge.
    row->addWidget(label, 1);
    // The button may be null: the alternate address question has no information text.
    if (info)
        row->addWidget(info);
    row->addWidget(control);
    return row;
}

} // namespace configure_output_properties_detail

using namespace configure_output_properties_detail;

// --- ConfigureOutputsPropertyWidget -------------------------------------------------------

ConfigureOutputsPropertyWidget::ConfigureOutputsPropertyWidget(HelperPage* page, QWidget* parent)
    : TranslatableWidget(parent)
    , m_page(page)
    , m_title(new ZelvoTitleLabel())
    , m_refreshRateLabel(new QLabel())
    , m_refreshRate(new ZelvoSegmentedControl())
    , m_alternateIpLabel(new QLabel())
    , m_alternateIp(new SwitchControl())
    , m_ip(new IpConfigurationWidget())
    , m_vlanLabel(new QLabel())
    , m_vlan(new QSpinBox())
    , m_vlanRefusal(new QLabel())
    , m_mirrorLabel(new QLabel())
    , m_mirrorInfo(new InformationPopupButton())
    , m_mirror(new SwitchControl())
    , m_broadcastLabel(new QLabel())
    , m_broadcastInfo(new InformationPopupButton())
    , m_broadcast(new SwitchControl())
    , m_artSyncLabel(new QLabel())
    , m_artSyncInfo(new InformationPopupButton())
    , m_artSync(new SwitchControl())
    , m_kinetSyncLabel(new QLabel())
    , m_kinetSyncInfo(new InformationPopupButton())
    , m_kinetSync(new SwitchControl())
    , m_passwordLabel(new QLabel())
    , m_password(new QLineEdit())
    , m_passwordRefusal(new QLabel())
{
    m_refreshRate->setObjectName(QStringLiteral("refreshRate"));
    m_alternateIp->setObjectName(QStringLiteral("alternateIpSwitch"));
    m_ip->setObjectName(QStringLiteral("alternateIp"));
    m_vlan->setObjectName(QStringLiteral("vlanTag"));
    m_mirror->setObjectName(QStringLiteral("mirrorSwitch"));
    m_broadcast->setObjectName(QStringLiteral("artNetBroadcastSwitch"));
    m_artSync->setObjectName(QStringLiteral("artSyncSwitch"));
    m_kinetSync->setObjectName(QStringLiteral("kinetSyncSwitch"));
    m_password->setObjectName(QStringLiteral("sacnPassword"));
    m_passwordRefusal->setObjectName(QStringLiteral("sacnPasswordRefusal"));

    // Segment 0, 1 or 2 carries the refresh rate of the same number, which is what a click stores.
    // The texts stay empty until retranslateUi sets them by index, so both places must keep the
    // same order.
    for (int rate = 0; rate < 3; ++rate)
        m_refreshRate->addSegment(QString(), QVariant::fromValue(DmxRefreshRate(rate)));
    // Only an address and a mask are stored from this widget, so its DHCP choice and its gateway
    // are switched off.
    m_ip->setOption(IpConfigurationWidget::ShowDhcpChoice | IpConfigurationWidget::ShowDefaultGateway, false);
    // 4095 is reserved as a VLAN id, which makes 4094 the highest. The refusal text below reads
    // both limits from the box and so follows a change made here.
    m_vlan->setRange(0, 4094);
    m_vlanRefusal->setObjectName(QStringLiteral("vlanTagRefusal"));
    // Emptied, the box would put the last tag back as it is left, unexplained.
    m_vlanCheck = new SpinBoxRefusal(
        m_vlan, m_vlanRefusal,
        [this] { return outputsWidgetText("A VLAN tag is a number from %1 to %2.").arg(m_vlan->minimum()).arg(m_vlan->maximum()); },
        [this] {
            // The page takes its validity from vlanReason, so a change in the box must be
            // announced for the page to be asked again.
            if (m_page)
                emit m_page->validityChanged();
        });
    // The line edit drops what is typed past this length and emits inputRejected, on which the
    // refusal text depends.
    m_password->setMaxLength(PASSWORD_LENGTH);
    // A secret is never on show, whatever the model's flags say.
    m_password->setEchoMode(QLineEdit::Password);
    m_refreshRateLabel->setWordWrap(true);
    m_passwordLabel->setWordWrap(true);
    m_passwordRefusal->setWordWrap(true);
    useNegativeColour(m_passwordRefusal);
    m_passwordRefusal->hide();
    m_passwordLabel->setBuddy(m_password);
    m_vlanLabel->setBuddy(m_vlan);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_title);
    layout->addWidget(m_refreshRateLabel);
    auto* rateRow = new QHBoxLayout();
    rateRow->addStretch(1);
    rateRow->addWidget(m_refreshRate);
    rateRow->addStretch(1);
    layout->addLayout(rateRow);

    // From here each group is a widget of its own, so that showGroupsOf can show or hide its rows
    // together.
    QVBoxLayout* edmx = nullptr;
    m_edmxGroup = settingsGroup(&edmx);
    edmx->addSpacing(SECTION_SPACING);
    edmx->addLayout(settingsSwitchRow(m_alternateIpLabel, nullptr, m_alternateIp));
    // Nested in the eDMX group, the address fields show only if the protocol is not DMX and the
    // alternate address is switched on as well.
    QVBoxLayout* address = nullptr;
    m_edmxAddressGroup = settingsGroup(&address);
    address->addWidget(m_ip);
    // A widget and not a bare layout, because updateEditorState hides the label and the box
    // together.
    m_vlanRow = new QWidget();
    auto* vlanLayout = new QHBoxLayout(m_vlanRow);
    vlanLayout->setContentsMargins(0, 0, 0, 0);
    vlanLayout->addWidget(m_vlanLabel);
    vlanLayout->addWidget(m_vlan);
    vlanLayout->addStretch(1);
    m_vlanLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    address->addWidget(m_vlanRow);
    address->addWidget(m_vlanRefusal);
    edmx->addWidget(m_edmxAddressGroup);
    layout->addWidget(m_edmxGroup);

    QVBoxLayout* dmx = nullptr;
    m_dmxGroup = settingsGroup(&dmx);
    dmx->addSpacing(SECTION_SPACING);
    dmx->addLayout(settingsSwitchRow(m_mirrorLabel, m_mirrorInfo, m_mirror));
    layout->addWidget(m_dmxGroup);

    QVBoxLayout* artNet = nullptr;
    m_artNetGroup = settingsGroup(&artNet);
    artNet->addSpacing(SECTION_SPACING);
    artNet->addLayout(settingsSwitchRow(m_broadcastLabel, m_broadcastInfo, m_broadcast));
    artNet->addLayout(settingsSwitchRow(m_artSyncLabel, m_artSyncInfo, m_artSync));
    layout->addWidget(m_artNetGroup);

    QVBoxLayout* kinet = nullptr;
    m_kinetGroup = settingsGroup(&kinet);
    kinet->addSpacing(SECTION_SPACING);
    kinet->addLayout(settingsSwitchRow(m_kinetSyncLabel, m_kinetSyncInfo, m_kinetSync));
    layout->addWidget(m_kinetGroup);

    QVBoxLayout* sacn = nullptr;
    m_sacnGroup = settingsGroup(&sacn);
    sacn->addSpacing(SECTION_SPACING);
    sacn->addWidget(m_passwordLabel);
    sacn->addWidget(m_password);
    sacn->addWidget(m_passwordRefusal);
    layout->addWidget(m_sacnGroup);
    layout->addStretch(1);

    // Each call continues the chain where the last one ended, from the top of the page to the
    // bottom and across all groups; a new control has to be linked in at its place. Qt wants both
    // widgets in the same window, so this comes after the layouts have given them their parent.
    setTabOrder(m_refreshRate, m_alternateIp);
    setTabOrder(m_alternateIp, m_ip);
    setTabOrder(m_ip, m_vlan);
    setTabOrder(m_vlan, m_mirrorInfo);
    setTabOrder(m_mirrorInfo, m_mirror);
    setTabOrder(m_mirror, m_broadcastInfo);
    setTabOrder(m_broadcastInfo, m_broadcast);
    setTabOrder(m_broadcast, m_artSyncInfo);
    setTabOrder(m_artSyncInfo, m_artSync);
    setTabOrder(m_artSync, m_kinetSyncInfo);
    setTabOrder(m_kinetSyncInfo, m_kinetSync);
    setTabOrder(m_kinetSync, m_password);

    // The controls are connected only after they are set up, so nothing done to them above is
    // written to the model.
    connect(m_refreshRate, &SegmentedControl::clicked, this,
            [this](int index) { setValue(OutputsModel::RefreshRate, m_refreshRate->segmentData(index)); });
    connect(m_alternateIp, &QAbstractButton::toggled, this, [this](bool on) {
        // The value is written before the focus moves, because it is its return through
        // updateEditor that shows the address fields, and a hidden field cannot take the focus.
        setValue(OutputsModel::UseAlternateIp, on);
        // The same field number as the one pageLeft uses for a problem with the address.
        if (on)
            m_ip->focusField(2);
    });
    // Address and mask are two properties written one after the other, so the pair may not fit
    // together while the user is between the fields. That is why it is judged on Finish and not
    // here.
    connect(m_ip, &IpConfigurationWidget::ipAddressChanged, this,
            [this](const QHostAddress& address) { setValue(OutputsModel::AlternateIpAddress, QVariant::fromValue(address)); });
    connect(m_ip, &IpConfigurationWidget::subnetChanged, this,
            [this](const QHostAddress& mask) { setValue(OutputsModel::AlternateSubnetMask, QVariant::fromValue(mask)); });
    connect(m_vlan, &QSpinBox::valueChanged, this, [this](int tag) { setValue(OutputsModel::VlanTag, tag); });
    // Mirroring can cost the second output its patch, so this switch has a handler that may ask
    // first.
    connect(m_mirror, &QAbstractButton::toggled, this, &ConfigureOutputsPropertyWidget::onMirrorToggled);
    // The question is whether to disable broadcast, so the state of the switch is stored as it is,
    // without being inverted.
    connect(m_broadcast, &QAbstractButton::toggled, this,
            [this](bool on) { setValue(OutputsModel::ArtNetBroadcastDisabled, on); });
    connect(m_artSync, &QAbstractButton::toggled, this, [this](bool on) { setValue(OutputsModel::ArtSyncEnabled, on); });
    connect(m_kinetSync, &QAbstractButton::toggled, this, [this](bool on) { setValue(OutputsModel::KinetSyncEnabled, on); });
    // The masked field shows no trace of a key past the longest password: it is said
    // under it until the user deletes.
    connect(m_password, &QLineEdit::inputRejected, this, [this] {
        // inputRejected can have other causes than the length. With 31 characters in the field a
        // refused key says nothing about the limit, and the message stays hidden; with 32 it is
        // shown.
        if (m_password->text().size() >= m_password->maxLength())
            m_passwordRefusal->show();
    });
    connect(m_password, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Deleting one character of 32 leaves 31, the next key fits again and the message goes.
        // Replacing a character in a full field leaves 32, and it stays.
        if (text.size() < m_password->maxLength())
            m_passwordRefusal->hide();
    });
    connect(m_password, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses the focus. Without this test,
        // passing through with Tab would write the password again though nobody had edited it.
        if (m_password->isModified())
            setValue(OutputsModel::SecureSacnPassword, m_password->text());
        // Return and the later loss of focus each emit editingFinished; with the mark cleared, the
        // second one writes nothing.
        m_password->setModified(false);
    });
    // Puts the groups in the state of the default protocol until the model reports one. It ends in
    // retranslateUi, which uses m_vlanCheck, so it must not run before that is created.
    showGroupsOf(m_protocol);
}

ConfigureOutputsPropertyWidget::~ConfigureOutputsPropertyWidget() = default;

void ConfigureOutputsPropertyWidget::retranslateUi()
{
    // The title names the protocol, so this method runs on a change of protocol as well as on a
    // change of language.
    m_title->setText(outputsWidgetText("%1 Settings").arg(ObjectNames::outputProtocolName(uint32_t(m_protocol))));
    m_refreshRateLabel->setText(outputsWidgetText("What refresh rate do you want to run at?"));
    m_refreshRate->setSegmentText(0, outputsWidgetText("Slow"));
    m_refreshRate->setSegmentText(1, outputsWidgetText("Normal"));
    m_refreshRate->setSegmentText(2, outputsWidgetText("Fast"));
    m_alternateIpLabel->setText(outputsWidgetText("Use alternate IP address for all eDMX output?"));
    m_vlanLabel->setText(outputsWidgetText("VLAN Tag"));
    // The tag lines up with the address fields above it.
    m_vlanLabel->setMinimumWidth(m_ip->form().subnetMaskLabel->sizeHint().width());
    m_mirrorLabel->setText(outputsWidgetText("Mirror DMX 1 on DMX 2?"));
    m_mirrorInfo->setText(outputsWidgetText("When mirroring is enabled, the same patch will be used for DMX 1 and DMX 2."));
    m_broadcastLabel->setText(outputsWidgetText("Disable Art-Net broadcast?"));
    m_broadcastInfo->setText(outputsWidgetText("When Art-Net broadcast is disabled, %1 must discover an Art-Net receiver "
                                        "before sending DMX data.")
                                 .arg(EditionConstants::controllerProductName));
    m_artSyncLabel->setText(outputsWidgetText("Enable ArtSync?"));
    m_artSyncInfo->setText(outputsWidgetText("Art-Net fixtures and DMX converters with support for ArtSync will refresh "
                                      "their output at the same time, rather than refreshing independently as new "
                                      "DMX data arrives."));
    m_kinetSyncLabel->setText(outputsWidgetText("Enable KiNET sync?"));
    m_kinetSyncInfo->setText(outputsWidgetText("KiNET power/data supplies with support for KiNET sync will refresh their "
                                        "output at the same time, rather than refreshing independently as new KiNET "
                                        "data arrives."));
    m_passwordLabel->setText(outputsWidgetText("Enter a password to use secure sACN"));
    m_passwordRefusal->setText(outputsWidgetText("A password has at most %1 characters; the keys after them were not taken.")
                                   .arg(PASSWORD_LENGTH));
    // The check composes its message from a translated text, so it has to build it anew in the
    // current language.
    m_vlanCheck->update();
}

// isVisibleTo asks whether the row would show if this widget did, so the answer holds even while
// the page is not on screen. With DMX chosen or the alternate address off, the row is hidden and a
// refused tag does not hold up Commit.
QString ConfigureOutputsPropertyWidget::vlanReason() const
{
    // Hidden with its row, the box has nothing to say.
    if (!m_vlanRow->isVisibleTo(this) || !m_edmxAddressGroup->isVisibleTo(this))
        return QString();
    return m_vlanCheck->reason();
}

// DMX shows only the mirror group. Art-Net, KiNET and sACN each show the eDMX group and, below it,
// the group of their own.
void ConfigureOutputsPropertyWidget::showGroupsOf(OutputDriverType protocol)
{
    // Stored before the texts are set, since retranslateUi reads it for the title.
    m_protocol = protocol;
    m_edmxGroup->setVisible(protocol != OutputDriverType::Dmx);
    m_dmxGroup->setVisible(protocol == OutputDriverType::Dmx);
    m_artNetGroup->setVisible(protocol == OutputDriverType::ArtNet);
    m_kinetGroup->setVisible(protocol == OutputDriverType::Kinet);
    m_sacnGroup->setVisible(protocol == OutputDriverType::Sacn);
    retranslateUi();
}

// Shows a value of the model in its control. This also runs for changes that did not start in the
// control, such as a new protocol or a property that is refreshed, so it must not write anything
// back.
void ConfigureOutputsPropertyWidget::updateEditor(int propertyId, const QVariant& value)
{
    const auto setSwitch = [](SwitchControl* control, const QVariant& on) {
        // Without the blocker, showing a value would emit toggled and store it again; for the
        // mirror switch it would run onMirrorToggled, which could open its question with no click
        // from the user.
        const QSignalBlocker blocker(control);
        control->setChecked(on.toBool());
    };
    switch (propertyId) {
    case OutputsModel::OutputDriver:
        showGroupsOf(value.value<OutputDriverType>());
        break;
    case OutputsModel::RefreshRate:
        updateSegmentedControl(m_refreshRate, value);
        break;
    case OutputsModel::UseAlternateIp:
        setSwitch(m_alternateIp, value);
        // The fields follow the value and not the click, so they are also right when the value
        // changes from elsewhere.
        m_edmxAddressGroup->setVisible(value.toBool());
        break;
    case OutputsModel::AlternateIpAddress: {
        // Setting the address would otherwise emit ipAddressChanged and come back as an edit.
        const QSignalBlocker blocker(m_ip);
        m_ip->setIpAddress(value.value<QHostAddress>());
        break;
    }
    case OutputsModel::AlternateSubnetMask: {
        const QSignalBlocker blocker(m_ip);
        m_ip->setSubnetMask(value.value<QHostAddress>());
        // The widget locks its mask fields on a mask that is no prefix; here such a mask
        // is what the user must correct, so the fields stay open (the whole widget follows
        // the alternate address switch).
        m_ip->form().cidrPrefixEdit->setEnabled(true);
        m_ip->form().subnetMaskEdit->setEnabled(true);
        break;
    }
    case OutputsModel::VlanTag:
        updateSpinBox(m_vlan, value);
        break;
    case OutputsModel::DmxMirrored:
        setSwitch(m_mirror, value);
        break;
    case OutputsModel::ArtNetBroadcastDisabled:
        setSwitch(m_broadcast, value);
        break;
    case OutputsModel::ArtSyncEnabled:
        setSwitch(m_artSync, value);
        break;
    case OutputsModel::KinetSyncEnabled:
        setSwitch(m_kinetSync, value);
        break;
    case OutputsModel::SecureSacnPassword:
        // The field now shows the stored password, so a message about keys dropped from the
        // earlier text no longer applies.
        m_passwordRefusal->hide();
        updateLineEdit(m_password, value, propertyFlags(propertyId));
        // Whatever the flags, the field stays masked.
        m_password->setEchoMode(QLineEdit::Password);
        break;
    // Not every property has a control: AlternateIpProblems, for one, is read by the page when the
    // user finishes.
    default:
        break;
    }
}

void ConfigureOutputsPropertyWidget::updateEditorState(int propertyId, AbstractPropertyModel::Flags flags)
{
    // The flag of the address governs the whole address widget, the mask fields included, so the
    // mask has no branch of its own.
    if (propertyId == OutputsModel::AlternateIpAddress) {
        m_ip->setEnabled(flags & AbstractPropertyModel::Enabled);
    } else if (propertyId == OutputsModel::VlanTag) {
        m_vlan->setEnabled(flags & AbstractPropertyModel::Enabled);
        // Hiding the row also silences vlanReason, so the tag can then no longer make the page
        // invalid.
        m_vlanRow->setVisible(flags & AbstractPropertyModel::Visible);
    }
}

// Runs after the switch has already moved. Each way out that does not store the new state
// therefore refreshes the property, which puts the switch back to what the model holds. Switching
// off removes no patch and needs no question.
void ConfigureOutputsPropertyWidget::onMirrorToggled(bool on)
{
    if (!on) {
        setValue(OutputsModel::DmxMirrored, false);
        return;
    }
    // Output numbers count from 0 here, so 1 is the output the user knows as DMX 2. A negative
    // result means that there is no such universe and so no patch to lose.
    const int32_t secondOutput = UsageTracker::findUniverse(0, UniverseAddress(UniverseAddress::Dmx, 1));
    PatchCache* patch = PatchCache::instance();
    if (secondOutput >= 0 && patch && patch->patchedChannelCount(secondOutput) > 0) {
        // The question comes only if at least one channel is patched on DMX 2. Each button carries
        // the answer it gives, false for Cancel and true for unpatching.
        const QVariant answer =
            m_page->execDialog(outputsWidgetText("Are you sure?"),
                               outputsWidgetText("Mirroring DMX 1 on DMX 2 will remove the patch from DMX 2"),
                               {{outputsWidgetText("Cancel"), 3, false}, {outputsWidgetText("Unpatch DMX 2"), 4, true}});
        // A dialog closed without an answer counts as Cancel.
        if (!answer.isValid() || !answer.toBool()) {
            refreshProperty(OutputsModel::DmxMirrored);
            return;
        }
    }
    if (!setValue(OutputsModel::DmxMirrored, true))
        refreshProperty(OutputsModel::DmxMirrored);
}

// --- ConfigureOutputPropertiesHelperPage --------------------------------------------------------

ConfigureOutputPropertiesHelperPage::ConfigureOutputPropertiesHelperPage(HelperWidget* helper,
                                                                         UndoManager& undoManager,
                                                                         ConfigureOutputsPropertyModel* propertyModel)
    : HelperPage(std::make_unique<HelperUndoManager>(undoManager), helper)
    , m_model(propertyModel)
    , m_scrollArea(new SemiScrollArea(Qt::Vertical))
    , m_widget(new ConfigureOutputsPropertyWidget(this))
{
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidget(m_widget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);
    m_widget->setPropertyModel(propertyModel);
}

ConfigureOutputPropertiesHelperPage::~ConfigureOutputPropertiesHelperPage() = default;

void ConfigureOutputPropertiesHelperPage::setProtocol(OutputDriverType protocol)
{
    // The widget is not told directly: the protocol is written to the model, and the widget
    // changes its groups when the property comes back through updateEditor.
    if (m_model)
        m_model->setValue(ConfigureOutputsPropertyModel::OutputDriver, QVariant::fromValue(protocol));
    retranslateUi();
    // One page serves all protocols, so it would otherwise open where the user had scrolled to for
    // the last one.
    m_scrollArea->verticalScrollBar()->setValue(0);
}

void ConfigureOutputPropertiesHelperPage::retranslateUi()
{
    // The undo scope carries a translated text of its own, which has to change with the language
    // too.
    if (HelperUndoManager* scope = undoManager())
        scope->text = propertiesText("ConfigureOutputPropertiesHelperPage", "Configure Advanced Output Settings");
    setFinishButtonText(propertiesText("ConfigureOutputPropertiesHelperPage", "Commit"));
    m_widget->retranslateUi();
}

// A code that is not listed gives an empty text, and pageLeft would then show its message without
// a reason. A new code of the address check needs a case here.
QString ConfigureOutputPropertiesHelperPage::problemText(uint32_t code)
{
    switch (code) {
    case Ipv4AddressInvalid:
        return propertiesText("ConfigureOutputPropertiesHelperPage", "The eDMX IP address is invalid.");
    case Ipv4AddressLoopback:
        return propertiesText("ConfigureOutputPropertiesHelperPage", "The eDMX IP address is a loopback address.");
    case Ipv4NetmaskInvalid:
        return propertiesText("ConfigureOutputPropertiesHelperPage", "The eDMX subnet mask is invalid.");
    case Ipv4AddressIsSubnet:
        return propertiesText("ConfigureOutputPropertiesHelperPage", "The eDMX IP address is a local address.");
    case Ipv4AddressIsBroadcast:
        return propertiesText("ConfigureOutputPropertiesHelperPage", "The eDMX IP address is a broadcast address.");
    default:
        return QString();
    }
}

// Only the VLAN tag counts here. A wrong alternate address leaves the page valid and is reported
// by pageLeft, with a message that says what is wrong.
bool ConfigureOutputPropertiesHelperPage::isValid() const
{
    return m_widget->vlanReason().isEmpty();
}

QString ConfigureOutputPropertiesHelperPage::invalidReason() const
{
    return m_widget->vlanReason();
}

void ConfigureOutputPropertiesHelperPage::pageEntered()
{
    // A password typed and left with Cancel or Escape never reached the project, and the
    // field would still show it: it shows the project's own again.
    m_widget->refreshProperty(ConfigureOutputsPropertyModel::SecureSacnPassword);
}

// True lets the user leave the page and false keeps them on it.
bool ConfigureOutputPropertiesHelperPage::pageLeft(HelperLeaveReason reason)
{
    switch (reason) {
    case HelperLeaveReason::Finish: {
        // The model gives its verdict on address and mask as one code, with 0 for no problem.
        // Without a model there is nothing to judge, and the page may be left.
        const uint32_t code = m_model ? m_model->value(ConfigureOutputsPropertyModel::AlternateIpProblems).toUInt() : 0;
        if (code == 0)
            return true;
        showMessage(propertiesText("ConfigureOutputPropertiesHelperPage", "The settings are not valid."), problemText(code),
                    propertiesText("ConfigureOutputPropertiesHelperPage", "Ok"));
        // The focus goes to the field to correct: the mask if the mask itself is invalid, and the
        // address for every other code, those included where the address clashes with its subnet.
        m_widget->ipWidget()->focusField(code == Ipv4NetmaskInvalid ? 4 : 2);
        return false;
    }
    case HelperLeaveReason::Cancel: {
        HelperUndoManager* scope = undoManager();
        // With nothing to undo the page is left at once; otherwise the user's answer decides.
        return !(scope && scope->canUndo()) || confirmDiscardChanges();
    }
    // The helper gives this page only Finish and Cancel, so any other reason to leave is turned
    // down.
    default:
        return false;
    }
}
