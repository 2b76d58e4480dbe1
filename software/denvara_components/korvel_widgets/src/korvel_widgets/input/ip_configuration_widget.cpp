/*
 * Builds the IPv4 form in code and keeps the address, the mask, the gateway and the DHCP flag in
 * step with its fields. The members hold the state. Setters store a value and show it with the
 * fields' signals blocked, so they announce nothing; a user's edit arrives through the connections
 * made in the constructor, is stored and is then emitted. The routing prefix and the mask are two
 * combo boxes over parallel models, and a choice in either is written back to both. Options decide
 * which parts are visible, while the DHCP flag and null values decide which are enabled.
 */
#include "korvel_widgets/input/ip_configuration_widget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>

#include "korvel_widgets/input/ip_address_edit.h"
#include "korvel_widgets/input/show_more_combo_box.h"
#include "os/net/ipv4_config.h"

namespace ip_configuration_detail {

// Stands for "no mask". It lies outside the 1 to 31 that the models hold, so it cannot be taken
// for a row.
constexpr int NoPrefix = 255;

bool isPrimaryPrefix(const QModelIndex& index)
{
    const uint prefix = index.data(Qt::UserRole).toUInt();
    return prefix == 8 || prefix == 16 || prefix == 24;
}

} // namespace ip_configuration_detail

IpConfigurationWidget::IpConfigurationWidget(QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent)
    , m_form(std::make_unique<Ui::IpConfigurationForm>())
{
    // Must come first: the calls below reach into the fields through m_form.
    buildForm();
    m_prefixModel = new QStandardItemModel(this);
    m_maskModel = new QStandardItemModel(this);
    // Row n holds prefix n + 1 in both models, so 24 stands in row 23 of each. Prefixes 0 and 32
    // get no row and cannot be chosen.
    for (int prefix = 1; prefix <= 31; ++prefix) {
        auto* prefixItem = new QStandardItem(QString::number(prefix));
        prefixItem->setData(prefix, Qt::UserRole);
        m_prefixModel->appendRow(prefixItem);
        auto* maskItem = new QStandardItem(QHostAddress(prefixToNetmask(unsigned(prefix))).toString());
        maskItem->setData(prefix, Qt::UserRole);
        m_maskModel->appendRow(maskItem);
    }
    // QComboBox makes the first row current when it is given a filled model. The showPrefix call
    // below takes that back, and as the connections are made later, it is not mistaken for a
    // user's choice.
    m_form->cidrPrefixEdit->setModel(m_prefixModel);
    m_form->subnetMaskEdit->setModel(m_maskModel);
    m_form->cidrPrefixEdit->setPrimaryRowFilter(&ip_configuration_detail::isPrimaryPrefix);
    m_form->subnetMaskEdit->setPrimaryRowFilter(&ip_configuration_detail::isPrimaryPrefix);
    // Nothing chosen until a mask is set.
    showPrefix(ip_configuration_detail::NoPrefix);

    // m_options is still 0, so these four bits all count as changed and their branches in
    // setOption run once. OptionalDefaultGateway stays off until a page asks for it.
    setOption(ShowDhcpChoice | ShowPrefix | EditableSubnetMask | ShowDefaultGateway, true);
    // m_dhcp starts false, so this checks the static button and enables the fields.
    updateForDhcp();

    connect(m_form->dhcpEdit, &QRadioButton::toggled, this, &IpConfigurationWidget::onRadioToggled);
    connect(m_form->staticEdit, &QRadioButton::toggled, this, &IpConfigurationWidget::onRadioToggled);
    connect(m_form->ipAddressEdit, &IPAddressEdit::addressEdited, this, [this] {
        m_ipAddress = QHostAddress(m_form->ipAddressEdit->address());
        emit ipAddressChanged(m_ipAddress);
    });
    connect(m_form->defaultGatewayEdit, &IPAddressEdit::addressEdited, this, [this] {
        m_defaultGateway = QHostAddress(m_form->defaultGatewayEdit->address());
        emit defaultGatewayChanged(m_defaultGateway);
    });
    connect(m_form->cidrPrefixEdit, &QComboBox::currentIndexChanged, this,
            [this] { onPrefixChosen(m_form->cidrPrefixEdit); });
    connect(m_form->subnetMaskEdit, &QComboBox::currentIndexChanged, this,
            [this] { onPrefixChosen(m_form->subnetMaskEdit); });
}

IpConfigurationWidget::~IpConfigurationWidget() = default;

// Qt's parent ownership deletes the widgets made here; the form struct only points at them. Each
// widget gets an object name equal to its field name.
void IpConfigurationWidget::buildForm()
{
    Ui::IpConfigurationForm& f = *m_form;
    f.gridLayout = new QGridLayout(this);
    f.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    f.gridLayout->setContentsMargins(0, 0, 0, 0);
    const Qt::Alignment labelAlignment = Qt::AlignRight | Qt::AlignVCenter;

    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    f.dhcpEdit = named(new QRadioButton(this), "dhcpEdit");
    f.staticEdit = named(new QRadioButton(this), "staticEdit");
    f.ipAddressLabel = named(new QLabel(this), "ipAddressLabel");
    f.ipAddressEdit = named(new IPAddressEdit(this), "ipAddressEdit");
    f.slashLabel = named(new QLabel(this), "slashLabel");
    f.cidrPrefixEdit = named(new ShowMoreComboBox(this), "cidrPrefixEdit");
    f.cidrPrefixEdit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    f.subnetMaskLabel = named(new QLabel(this), "subnetMaskLabel");
    f.subnetStackedWidget = named(new QStackedWidget(this), "subnetStackedWidget");
    f.subnetMaskEdit = named(new ShowMoreComboBox(f.subnetStackedWidget), "subnetMaskEdit");
    f.subnetMaskDisplay = named(new QLabel(f.subnetStackedWidget), "subnetMaskDisplay");
    // Replaced before the constructor ends, when showPrefix puts "-" here.
    f.subnetMaskDisplay->setText(QStringLiteral("255.255.255.255"));
    f.subnetStackedWidget->addWidget(f.subnetMaskEdit);
    f.subnetStackedWidget->addWidget(f.subnetMaskDisplay);
    // One line like the fields above and below it: spare height of the form is not its to take.
    f.subnetStackedWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    f.defaultGatewayLabel = named(new QLabel(this), "defaultGatewayLabel");
    f.defaultGatewayEdit = named(new IPAddressEdit(this), "defaultGatewayEdit");
    for (QLabel* label : {f.ipAddressLabel, f.subnetMaskLabel, f.defaultGatewayLabel})
        label->setAlignment(labelAlignment);

    // Made without a parent; addLayout below hands it to the grid, which then owns it.
    f.horizontalLayout_13 = new QHBoxLayout();
    f.horizontalLayout_13->setObjectName(QStringLiteral("horizontalLayout_13"));
    f.horizontalLayout_13->addWidget(f.slashLabel);
    f.horizontalLayout_13->addWidget(f.cidrPrefixEdit);

    // The radio buttons span all four columns, so their long texts do not have to fit into the
    // label column.
    f.gridLayout->addWidget(f.dhcpEdit, 0, 0, 1, 4);
    f.gridLayout->addWidget(f.staticEdit, 1, 0, 1, 4);
    f.gridLayout->addWidget(f.ipAddressLabel, 2, 0);
    f.gridLayout->addWidget(f.ipAddressEdit, 2, 1);
    f.gridLayout->addLayout(f.horizontalLayout_13, 2, 2);
    // Takes up the spare width, so that it goes to the empty fourth column before the fields.
    f.gridLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 3);
    f.gridLayout->addWidget(f.subnetMaskLabel, 3, 0);
    f.gridLayout->addWidget(f.subnetStackedWidget, 3, 1);
    f.gridLayout->addWidget(f.defaultGatewayLabel, 4, 0);
    f.gridLayout->addWidget(f.defaultGatewayEdit, 4, 1);

    // Each call links one pair, so the chain holds only if each pair starts with the field that
    // ended the one before.
    QWidget::setTabOrder(f.dhcpEdit, f.staticEdit);
    QWidget::setTabOrder(f.staticEdit, f.ipAddressEdit);
    QWidget::setTabOrder(f.ipAddressEdit, f.cidrPrefixEdit);
    QWidget::setTabOrder(f.cidrPrefixEdit, f.subnetMaskEdit);
    QWidget::setTabOrder(f.subnetMaskEdit, f.defaultGatewayEdit);
    retranslateUi();
}

void IpConfigurationWidget::retranslateUi()
{
    // Tests only dhcpEdit, the first widget buildForm makes; buildForm calls this once the rest
    // exist.
    if (!m_form || !m_form->dhcpEdit)
        return;
    Ui::IpConfigurationForm& f = *m_form;
    setWindowTitle(tr("Form"));
    f.dhcpEdit->setText(tr("Use DHCP to obtain IP address"));
    f.staticEdit->setText(tr("Use static IP address"));
    f.ipAddressLabel->setText(tr("IP address"));
    f.slashLabel->setText(QStringLiteral("/"));
    f.subnetMaskLabel->setText(tr("Subnet mask"));
    f.defaultGatewayLabel->setText(tr("Default gateway"));
    f.cidrPrefixEdit->setToolTip(tr("Routing prefix"));
}

// Shows m_dhcp in the form and emits nothing; callers set m_dhcp first.
void IpConfigurationWidget::updateForDhcp()
{
    Ui::IpConfigurationForm& f = *m_form;
    {
        // Keeps toggled from being sent while code moves the mark. Radio buttons of one parent
        // exclude each other, and unchecking the checked one directly does nothing, so on a change
        // to static it is the second setChecked that clears the DHCP button.
        const QSignalBlocker dhcpBlocker(f.dhcpEdit);
        const QSignalBlocker staticBlocker(f.staticEdit);
        f.dhcpEdit->setChecked(m_dhcp);
        f.staticEdit->setChecked(!m_dhcp);
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{f.ipAddressEdit, f.cidrPrefixEdit, f.subnetMaskDisplay,
                                                           f.subnetMaskEdit, f.defaultGatewayEdit})
        widget->setEnabled(!m_dhcp);
    // The labels dim with the fields they name, so that DHCP reads as "these do not apply".
    for (QLabel* label : {f.ipAddressLabel, f.slashLabel, f.subnetMaskLabel, f.defaultGatewayLabel})
        label->setEnabled(!m_dhcp);
}

// The way in for code: unlike onRadioToggled it neither emits dhcpToggled nor moves the focus.
void IpConfigurationWidget::setDhcp(bool dhcp)
{
    if (dhcp == m_dhcp)
        return;
    m_dhcp = dhcp;
    updateForDhcp();
}

// One click toggles both buttons, so this runs twice. The first run that sees the new state stores
// it, and the comparison with m_dhcp ends the other, so dhcpToggled goes out once.
void IpConfigurationWidget::onRadioToggled()
{
    const bool dhcp = m_form->dhcpEdit->isChecked();
    if (dhcp == m_dhcp)
        return;
    m_dhcp = dhcp;
    updateForDhcp();
    emit dhcpToggled(m_dhcp);
    // Has to follow updateForDhcp, as a disabled field cannot take the focus. It reads m_dhcp
    // again, so a slot that switched back to DHCP keeps the focus from moving.
    if (!m_dhcp)
        m_form->ipAddressEdit->setFocus(Qt::OtherFocusReason);
}

void IpConfigurationWidget::onPrefixChosen(ShowMoreComboBox* combo)
{
    const QVariant data = combo->currentData(Qt::UserRole);
    // With no current row there is no data, and the prefix is taken as 31.
    const int prefix = data.isValid() ? data.toInt() : 31;
    m_subnetMask = QHostAddress(prefixToNetmask(unsigned(prefix)));
    showPrefix(prefix);
    emit subnetChanged(m_subnetMask);
}

// Writes one prefix into both combo boxes and the read-only label, whichever of them is visible.
// It does not touch m_subnetMask.
void IpConfigurationWidget::showPrefix(int prefix)
{
    Ui::IpConfigurationForm& f = *m_form;
    // Without the blockers, setCurrentIndex would lead into onPrefixChosen, which would overwrite
    // m_subnetMask and emit subnetChanged for a value set by code.
    const QSignalBlocker prefixBlocker(f.cidrPrefixEdit);
    const QSignalBlocker maskBlocker(f.subnetMaskEdit);
    if (prefix == ip_configuration_detail::NoPrefix) {
        f.cidrPrefixEdit->setCurrentIndex(-1);
        f.subnetMaskEdit->setCurrentIndex(-1);
        f.subnetMaskDisplay->setText(QStringLiteral("-"));
        return;
    }
    // findData gives -1 for a prefix without a row, such as 32: both combo boxes then go blank
    // while the label still shows the mask.
    f.cidrPrefixEdit->setCurrentIndex(f.cidrPrefixEdit->findData(prefix, Qt::UserRole));
    f.subnetMaskEdit->setCurrentIndex(f.subnetMaskEdit->findData(prefix, Qt::UserRole));
    f.subnetMaskDisplay->setText(QHostAddress(prefixToNetmask(unsigned(prefix))).toString());
}

void IpConfigurationWidget::showAddress(IPAddressEdit* edit, const QHostAddress& address)
{
    const QSignalBlocker blocker(edit);
    if (address.isNull()) {
        edit->setAddress(0);
        edit->setEnabled(false);
    } else {
        edit->setAddress(address.toIPv4Address());
        edit->setEnabled(!m_dhcp);
    }
}

void IpConfigurationWidget::setIpAddress(const QHostAddress& address)
{
    // Setting the address already held leaves the field alone; setAddress would clear its undo
    // history.
    if (address == m_ipAddress)
        return;
    m_ipAddress = address;
    showAddress(m_form->ipAddressEdit, address);
}

void IpConfigurationWidget::setDefaultGateway(const QHostAddress& gateway)
{
    if (gateway == m_defaultGateway)
        return;
    m_defaultGateway = gateway;
    showAddress(m_form->defaultGatewayEdit, gateway);
}

void IpConfigurationWidget::setSubnetMask(const QHostAddress& mask)
{
    if (mask == m_subnetMask)
        return;
    m_subnetMask = mask;
    const int prefix = mask.isNull() ? ip_configuration_detail::NoPrefix : int(netmaskToPrefix(mask.toIPv4Address()));
    showPrefix(prefix);
    // The combo boxes open for editing only in static mode and once a mask is known.
    const bool enabled = !m_dhcp && prefix != ip_configuration_detail::NoPrefix;
    m_form->cidrPrefixEdit->setEnabled(enabled);
    m_form->subnetMaskEdit->setEnabled(enabled);
}

// Sets or clears the given bits and touches only the parts whose bit really changed. With options
// 15, switching off 4 leaves 11; 15 ^ 11 is 4, so only the mask branch runs.
void IpConfigurationWidget::setOption(int options, bool on)
{
    const int old = m_options;
    m_options = on ? (m_options | options) : (m_options & ~options);
    const int changed = old ^ m_options;
    Ui::IpConfigurationForm& f = *m_form;
    if (changed & ShowDhcpChoice) {
        const bool show = m_options & ShowDhcpChoice;
        f.dhcpEdit->setVisible(show);
        f.staticEdit->setVisible(show);
        if (show) {
            setFocusProxy(f.dhcpEdit);
        } else {
            // With the buttons hidden the user could not leave DHCP, so the form falls back to
            // static. The focus proxy moves to the address, the first field left.
            setDhcp(false);
            setFocusProxy(f.ipAddressEdit);
        }
    }
    if (changed & ShowPrefix) {
        const bool show = m_options & ShowPrefix;
        f.slashLabel->setVisible(show);
        f.cidrPrefixEdit->setVisible(show);
    }
    // Depends on both bits: with the prefix hidden, the mask combo box is the only place to choose
    // a mask, so it is shown even without EditableSubnetMask.
    if (changed & (EditableSubnetMask | ShowPrefix)) {
        const bool editable = (m_options & EditableSubnetMask) || !(m_options & ShowPrefix);
        f.subnetStackedWidget->setCurrentWidget(editable ? static_cast<QWidget*>(f.subnetMaskEdit) : f.subnetMaskDisplay);
    }
    if (changed & ShowDefaultGateway) {
        const bool show = m_options & ShowDefaultGateway;
        f.defaultGatewayLabel->setVisible(show);
        f.defaultGatewayEdit->setVisible(show);
    }
    if (changed & OptionalDefaultGateway)
        f.defaultGatewayEdit->setOption(IPAddressEdit::EmptyWhenZero, m_options & OptionalDefaultGateway);
}

void IpConfigurationWidget::focusField(int field)
{
    Ui::IpConfigurationForm& f = *m_form;
    // The order is the numbering callers use, so a new field belongs at the end. Numbers outside 0
    // to 5 are ignored.
    QWidget* const fields[] = {f.dhcpEdit, f.staticEdit, f.ipAddressEdit, f.cidrPrefixEdit, f.subnetMaskEdit, f.defaultGatewayEdit};
    if (field >= 0 && field < int(std::size(fields)))
        fields[field]->setFocus(Qt::OtherFocusReason);
}

int IpConfigurationWidget::labelColumnWidth() const
{
    // Row 2 holds the address label; the cell is as wide as the whole label column.
    return m_form->gridLayout->cellRect(2, 0).width();
}

// Given the largest labelColumnWidth() of several forms, this lines up their fields. It is a lower
// bound: longer labels still widen the column.
void IpConfigurationWidget::setLabelColumnMinimumWidth(int width)
{
    m_form->gridLayout->setColumnMinimumWidth(0, width);
}
