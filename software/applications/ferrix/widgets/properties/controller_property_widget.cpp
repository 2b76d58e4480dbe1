#include "widgets/properties/controller_property_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "cloud/cloud_types.h"
#include "core/software_version.h"
#include "korvel_widgets/input/korvel_tool_button.h"
#include "project/build_info.h"
#include "project/edition_constants.h"
#include "property_models/controller_property_model.h"
#include "widgets/line_widget.h"
#include "widgets/properties/status_sentences.h"
#include "widgets/property_page_layout.h"

namespace controller_page {

using ControllerModel = ControllerPropertyModel;

constexpr uint SITE_CONNECTED = 0x1;
constexpr uint SITE_CONNECTING = 0x4;
constexpr uint SITE_OTHER = 0x8;

QString productName()
{
    return QString(EditionConstants::controllerProductName);
}

bool visible(AbstractPropertyModel::Flags flags)
{
    return flags.testFlag(AbstractPropertyModel::Visible);
}

uint siteBits(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<Cloud::DeviceStatusFlags>())
        return uint(value.value<Cloud::DeviceStatusFlags>().toInt());
    return value.toUInt();
}

} // namespace controller_page

using namespace controller_page;

ControllerPropertyWidget::ControllerPropertyWidget(ControllerPropertyModel* model, QWidget* parent)
    : PropertiesView(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("controllerPropertyWidget"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);

    m_status = StatusSentences::sentence(nullptr, true);
    m_status->setObjectName(QStringLiteral("controllerStatus"));
    addSection(page, m_status, ControllerModel::ChangeController, false);

    // A secured controller says so under its status, with the log-in at hand.
    m_login = StatusSentences::sentence(nullptr, true);
    m_login->setObjectName(QStringLiteral("controllerLoginNeeded"));
    m_loginSection = addSection(page, m_login, ControllerModel::LogIn, true);

    m_site = StatusSentences::sentence(nullptr, true);
    m_siteSection = addSection(page, m_site, ControllerModel::AddToRemoteSite, false);

    m_firmwareWarning = StatusSentences::sentence(nullptr, true);
    StatusSentences::setWarning(m_firmwareWarning, true);
    m_firmwareSection = addSection(page, m_firmwareWarning, ControllerModel::ReloadFirmware, true);
    m_firmwareNote = StatusSentences::sentence(m_firmwareSection, false);
    // Between the warning and its button.
    static_cast<QVBoxLayout*>(m_firmwareSection->layout())->insertWidget(1, m_firmwareNote);

    m_project = StatusSentences::sentence(nullptr, true);
    m_projectSection = addSection(page, m_project, ControllerModel::UploadProject, true);
    m_uploadButton = button(ControllerModel::UploadProject);

    m_overrides = StatusSentences::sentence(nullptr, true);
    m_overridesSection = addSection(page, m_overrides, ControllerModel::DownloadAndApply, true);

    m_details = new QWidget();
    QGridLayout* details = PropertyPageLayout::grid(m_details);
    const auto row = [this, details](int index, QLabel*& label, QLabel*& value) {
        label = PropertyPageLayout::caption(m_details);
        value = new QLabel(m_details);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        PropertyPageLayout::addRow(details, index, label, value);
    };
    row(0, m_capacityLabel, m_capacityValue);
    row(1, m_firmwareLabel, m_firmwareValue);
    row(2, m_addressLabel, m_addressValue);
    // Under the numbers it is about, in the warning colour.
    m_capacityWarning = StatusSentences::sentence(m_details, false);
    m_capacityWarning->setObjectName(QStringLiteral("controllerCapacityWarning"));
    StatusSentences::setWarning(m_capacityWarning, true);
    m_capacityWarning->hide();
    details->addWidget(m_capacityWarning, 3, 0, 1, 2);
    details->addWidget(new LineWidget(Qt::Horizontal), 4, 0, 1, 2);
    page->addWidget(m_details);

    m_inputsSection = addSection(page, nullptr, ControllerModel::ConfigureInputs, false);
    page->addStretch();

    // The sentences carry names the network reports (the controller's, its site's, the
    // project it runs): shown as they are, never read as markup.
    for (QLabel* sentence : {m_status, m_login, m_site, m_project, m_capacityWarning})
        sentence->setTextFormat(Qt::PlainText);

    // Hidden until the model reports them.
    for (QWidget* section : {m_loginSection, m_siteSection, m_firmwareSection, m_projectSection, m_overridesSection, m_details})
        section->hide();
    // The log-in action is shown exactly while the controller asks for one.
    if (QAction* login = model->action(ControllerModel::LogIn)) {
        connect(login, &QAction::changed, this, &ControllerPropertyWidget::updateLoginSection);
    }

    QWidget* previous = nullptr;
    for (const int id : {ControllerModel::ChangeController, ControllerModel::LogIn, ControllerModel::AddToRemoteSite, ControllerModel::ReloadFirmware, ControllerModel::UploadProject,
                         ControllerModel::DownloadAndApply}) {
        if (previous)
            setTabOrder(previous, button(id));
        previous = button(id);
    }

    for (const int id : {ControllerModel::Beacon, ControllerModel::UploadProject, ControllerModel::ReloadFirmware, ControllerModel::ConfigureController,
                         ControllerModel::ViewLog, ControllerModel::ViewWebInterface}) {
        if (QAction* action = model->action(id))
            addLeadingAction(action);
    }
    for (const int id : {ControllerModel::RemoteSite, ControllerModel::LogIn, ControllerModel::ChangeAuthentication}) {
        if (QAction* action = model->action(id))
            addTrailingAction(action);
    }
    setPropertyModel(model);
    updateLoginSection();
}

void ControllerPropertyWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        const QVariant online = modelValue(ControllerModel::Online);
        StatusSentences::setWarning(m_status, !(online.isValid() && online.toBool()));
        StatusSentences::setWarning(m_firmwareWarning, true);
        StatusSentences::setWarning(m_capacityWarning, true);
        updateProjectState();
    }
    PropertiesView::changeEvent(event);
}

QWidget* ControllerPropertyWidget::addSection(QLayout* page, QLabel* sentence, int actionId, bool textBesideIcon)
{
    auto* section = new QWidget();
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    if (sentence)
        layout->addWidget(sentence);
    QToolButton* button = StatusSentences::addCentredButton(layout, new KorvelToolButton(section),
                                                            m_model->action(actionId), textBesideIcon);
    m_buttons.append({actionId, button});
    layout->addWidget(new LineWidget(Qt::Horizontal));
    page->addWidget(section);
    return section;
}

QToolButton* ControllerPropertyWidget::button(int actionId) const
{
    for (const auto& [id, button] : m_buttons) {
        if (id == actionId)
            return button;
    }
    return nullptr;
}

QVariant ControllerPropertyWidget::modelValue(int propertyId) const
{
    return propertyModel() ? propertyModel()->value(propertyId) : QVariant();
}

void ControllerPropertyWidget::updateEditor(int propertyId, const QVariant& value)
{
    switch (propertyId) {
    case ControllerModel::Name:
    case ControllerModel::SerialNumber:
        updateStatus();
        updateLoginSection();
        break;
    case ControllerModel::Capacity:
        m_capacityValue->setText(value.isValid() ? QString::number(value.toUInt()) : tr("Not reported"));
        updateCapacityWarning();
        break;
    case ControllerModel::Online:
        updateStatus();
        StatusSentences::setWarning(m_status, !(value.isValid() && value.toBool()));
        break;
    case ControllerModel::OnLocalNetwork:
        // Reached only through the remote site, its firmware cannot be reloaded from here.
        updateFirmwareSection();
        break;
    case ControllerModel::HasOverrides:
        m_overridesSection->setVisible(value.toBool());
        break;
    case ControllerModel::RemoteSiteStatus:
    case ControllerModel::SiteName:
        updateSite();
        break;
    case ControllerModel::FirmwareVersion:
        if (value.isValid()) {
            m_firmwareValue->setText(value.value<SoftwareVersion>().toString());
            updateFirmwareWarning();
        } else {
            m_firmwareValue->clear();
        }
        updateFirmwareSection();
        break;
    case ControllerModel::IpAddress:
        m_addressValue->setText(value.toString());
        break;
    case ControllerModel::ProjectStateProperty:
    case ControllerModel::RemoteProjectName:
        updateProjectState();
        break;
    default:
        break;
    }
}

void ControllerPropertyWidget::updateEditorState(int propertyId, AbstractPropertyModel::Flags flags)
{
    const bool shown = visible(flags);
    switch (propertyId) {
    case ControllerModel::Capacity:
        m_capacityLabel->setVisible(shown);
        m_capacityValue->setVisible(shown);
        updateCapacityWarning();
        updateDetailsVisibility();
        break;
    case ControllerModel::FirmwareVersion:
        m_firmwareLabel->setVisible(shown);
        m_firmwareValue->setVisible(shown);
        updateDetailsVisibility();
        break;
    case ControllerModel::IpAddress:
        m_addressLabel->setVisible(shown);
        m_addressValue->setVisible(shown);
        updateDetailsVisibility();
        break;
    case ControllerModel::RemoteSiteStatus:
        m_siteSection->setVisible(shown);
        break;
    case ControllerModel::OnRemoteSite:
        updateSite();
        break;
    case ControllerModel::ProjectStateProperty:
        m_projectSection->setVisible(shown);
        break;
    default:
        break;
    }
}

void ControllerPropertyWidget::retranslateUi()
{
    updateStatus();
    updateLoginSection();
    updateSite();
    updateFirmwareWarning();
    m_firmwareNote->setText(tr("Most functions require a matching firmware version."));
    updateProjectState();
    m_overrides->setText(tr("%1 has overrides that can be applied to this project.").arg(productName()));
    m_capacityLabel->setText(tr("Capacity"));
    if (propertyModel())
        updateEditor(ControllerModel::Capacity, modelValue(ControllerModel::Capacity));
    m_firmwareLabel->setText(tr("Firmware"));
    m_addressLabel->setText(tr("IP address"));
}

void ControllerPropertyWidget::updateLoginSection()
{
    const QAction* login = m_model ? m_model->action(ControllerModel::LogIn) : nullptr;
    const bool needed = propertyModel() && login && login->isVisible();
    if (needed) {
        m_login->setText(tr("Security is enabled on %1: log in to access restricted functions.")
                             .arg(modelValue(ControllerModel::Name).toString()));
    }
    m_loginSection->setVisible(needed);
}

void ControllerPropertyWidget::updateStatus()
{
    if (!propertyModel())
        return;
    if (modelValue(ControllerModel::SerialNumber).toString().isEmpty()) {
        m_status->setText(tr("No %1 is assigned to the project.").arg(productName()));
        return;
    }
    const QString name = modelValue(ControllerModel::Name).toString();
    m_status->setText(modelValue(ControllerModel::Online).toBool() ? tr("%1 is online.").arg(name)
                                                         : tr("%1 is offline.").arg(name));
}

QString ControllerPropertyWidget::siteText(uint siteBits, bool applicationOnSite, const QString& siteName)
{
    const QString product = productName();
    if (siteBits & SITE_CONNECTED)
        return tr("%1 is connected to %2.").arg(product, siteName);
    if (siteBits & SITE_OTHER) {
        return applicationOnSite ? tr("%1 is connected to a different Site.").arg(product)
                                 : tr("%1 is connected to a Remote Site.").arg(product);
    }
    if (siteBits & SITE_CONNECTING)
        return tr("%1 is connecting to a Remote Site...").arg(product);
    return tr("%1 is not connected to a Site.").arg(product);
}

void ControllerPropertyWidget::updateSite()
{
    const AbstractPropertyModel* model = propertyModel();
    const uint bits = model ? siteBits(model->value(ControllerModel::RemoteSiteStatus)) : 0;
    const bool onSite = model && model->flags(ControllerModel::OnRemoteSite).testFlag(AbstractPropertyModel::Enabled);
    m_site->setText(siteText(bits, onSite, modelValue(ControllerModel::SiteName).toString()));
}

void ControllerPropertyWidget::updateFirmwareSection()
{
    const QVariant version = modelValue(ControllerModel::FirmwareVersion);
    const bool differs = version.isValid() && version.value<SoftwareVersion>() != BuildInfo::softwareVersion();
    m_firmwareSection->setVisible(differs && modelValue(ControllerModel::OnLocalNetwork).toBool());
}

void ControllerPropertyWidget::updateFirmwareWarning()
{
    const QVariant version = modelValue(ControllerModel::FirmwareVersion);
    if (version.isNull())
        return;
    const SoftwareVersion firmware = version.value<SoftwareVersion>();
    if (firmware == BuildInfo::softwareVersion())
        m_firmwareWarning->clear();
    else
        m_firmwareWarning->setText(
            tr("%1 is running a different firmware version (%2)").arg(productName(), firmware.toString()));
}

void ControllerPropertyWidget::updateProjectState()
{
    const QVariant value = modelValue(ControllerModel::ProjectStateProperty);
    const int state = value.isNull() ? 0 : int(value.value<ControllerModel::ProjectState>());
    m_uploadButton->setVisible(state != ControllerModel::Unknown && state != ControllerModel::SameVersion);
    StatusSentences::setWarning(m_project, state != ControllerModel::SameVersion);
    m_project->setText(m_model->projectStateText(productName()));
}

void ControllerPropertyWidget::updateCapacityWarning()
{
    const QString text = propertyModel() ? m_model->patchFitText() : QString();
    m_capacityWarning->setText(text);
    m_capacityWarning->setVisible(!text.isEmpty() && m_capacityValue->isVisibleTo(m_details));
}

void ControllerPropertyWidget::updateDetailsVisibility()
{
    const AbstractPropertyModel* model = propertyModel();
    bool any = false;
    for (const int id : {ControllerModel::Capacity, ControllerModel::FirmwareVersion, ControllerModel::IpAddress})
        any = any || (model && visible(model->flags(id)));
    m_details->setVisible(any);
}
