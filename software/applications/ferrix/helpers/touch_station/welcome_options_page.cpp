#include "helpers/touch_station/welcome_options_page.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtGui/QImageReader>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>

#include "helpers/touch_station/page_template_models.h"
#include "korvel_widgets/input/file_path_widget.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "models/space_filter_models.h"
#include "property_models/touch_station_property_model.h"
#include "ru_dev/models/tag_filter_models.h"
#include "stations/station.h"
#include "widgets/negative_text.h"
#include "widgets/zelvo_header_label.h"

namespace welcome_options_page_detail {

constexpr int SPACE_ID_ROLE = Qt::UserRole + 1;
constexpr int TAG_SET_ID_ROLE = Qt::UserRole;

QString welcomeText()
{
    return QCoreApplication::translate("PageSet", "Welcome");
}

} // namespace welcome_options_page_detail

namespace wopd = welcome_options_page_detail;

// --- Zone editor ------------------------------------------------------------------------------

WelcomeZoneEditWidget::WelcomeZoneEditWidget(PageModelCoordinator* coordinator, QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent),
      m_modeBox(new QComboBox(this)),
      m_text(new QLineEdit(this)),
      m_image(new FilePathWidget(this)),
      m_spaces(new QComboBox(this)),
      m_tagSets(new QComboBox(this)),
      m_forSpace(new QLabel(this)),
      m_stack(new QStackedWidget(this))
{
    for (uint8_t mode = Touch::Nothing; mode <= Touch::ScenesPanel; ++mode)
        m_modeBox->addItem(Touch::welcomePageZoneModeName(mode), int(mode));
    if (coordinator->editableTagSetModel()->rowCount() > 0)
        m_modeBox->addItem(Touch::welcomePageZoneModeName(Touch::TagsPanel), int(Touch::TagsPanel));

    auto* tagSetEditor = new QWidget(m_stack);
    auto* tagSetLayout = new QHBoxLayout(tagSetEditor);
    tagSetLayout->setContentsMargins(0, 0, 0, 0);
    tagSetLayout->addWidget(m_tagSets);
    tagSetLayout->addStretch(1);
    auto* spaceEditor = new QWidget(m_stack);
    auto* spaceLayout = new QHBoxLayout(spaceEditor);
    spaceLayout->setContentsMargins(0, 0, 0, 0);
    spaceLayout->addWidget(m_forSpace);
    spaceLayout->addWidget(m_spaces);
    spaceLayout->addStretch(1);
    auto* empty = new QWidget(m_stack);
    m_editors = {{TextEditor, m_text}, {ImageEditor, m_image}, {TagSetEditor, tagSetEditor},
                 {SpaceEditor, spaceEditor}, {NoEditor, empty}};
    for (const Editor editor : {TextEditor, ImageEditor, TagSetEditor, SpaceEditor, NoEditor})
        m_stack->addWidget(m_editors.at(editor));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_modeBox);
    layout->addWidget(m_stack, 1);
    setFocusProxy(m_modeBox);

    m_spaces->setModel(coordinator->childSpaceFilterModel());
    m_tagSets->setModel(coordinator->editableTagSetModel());
    showEditor(currentMode());
    {
        const QSignalBlocker blocker(m_text);
        m_text->setText(wopd::welcomeText());
    }

    connect(m_modeBox, &QComboBox::activated, this, [this] {
        showEditor(currentMode());
        emit zoneSettingsChanged();
    });
    connect(m_text, &QLineEdit::editingFinished, this, &WelcomeZoneEditWidget::zoneSettingsChanged);
    connect(m_image, &FilePathWidget::filePathChanged, this, &WelcomeZoneEditWidget::zoneSettingsChanged);
    connect(m_spaces, &QComboBox::activated, this, &WelcomeZoneEditWidget::zoneSettingsChanged);
    connect(m_tagSets, &QComboBox::activated, this, &WelcomeZoneEditWidget::zoneSettingsChanged);
}

WelcomeZoneEditWidget::Editor WelcomeZoneEditWidget::editorOf(uint8_t mode)
{
    switch (mode) {
    case Touch::Text:
    case Touch::TextAndTime:
        return TextEditor;
    case Touch::Image:
        return ImageEditor;
    case Touch::ScenesPanel:
        return SpaceEditor;
    case Touch::TagsPanel:
        return TagSetEditor;
    default:
        return NoEditor;
    }
}

uint8_t WelcomeZoneEditWidget::currentMode() const
{
    const QVariant mode = m_modeBox->currentData();
    return mode.isValid() ? uint8_t(mode.toInt()) : uint8_t(Touch::Nothing);
}

void WelcomeZoneEditWidget::showEditor(uint8_t mode)
{
    m_stack->setCurrentWidget(m_editors.at(editorOf(mode)));
}

WelcomePageZoneSettings WelcomeZoneEditWidget::zoneSettings() const
{
    WelcomePageZoneSettings settings;
    settings.mode = currentMode();
    switch (settings.mode) {
    case Touch::Text:
    case Touch::TextAndTime:
        settings.data = m_text->text();
        break;
    case Touch::Image:
        settings.data = m_image->path();
        break;
    case Touch::ScenesPanel:
        settings.data = m_spaces->currentIndex() < 0 ? QVariant() : m_spaces->currentData(wopd::SPACE_ID_ROLE);
        break;
    case Touch::TagsPanel:
        settings.data = m_tagSets->currentIndex() < 0 ? QVariant() : m_tagSets->currentData(wopd::TAG_SET_ID_ROLE);
        break;
    default:
        settings = WelcomePageZoneSettings();
        break;
    }
    return settings;
}

void WelcomeZoneEditWidget::setZoneSettings(const WelcomePageZoneSettings& settings)
{
    if (settings == zoneSettings())
        return;
    {
        const QSignalBlocker blocker(m_modeBox);
        m_modeBox->setCurrentIndex(m_modeBox->findData(int(settings.mode)));
    }
    showEditor(settings.mode);
    switch (settings.mode) {
    case Touch::Text:
    case Touch::TextAndTime: {
        const QSignalBlocker blocker(m_text);
        m_text->setText(settings.data.toString());
        break;
    }
    case Touch::Image: {
        const QString path = settings.data.toString();
        const QSignalBlocker blocker(m_image);
        if (path.isEmpty()) {
            const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
            m_image->setDefaultPath(pictures.isEmpty() ? QString() : pictures.front());
        } else {
            m_image->setFilePath(path);
        }
        break;
    }
    case Touch::ScenesPanel: {
        const QSignalBlocker blocker(m_spaces);
        m_spaces->setCurrentIndex(m_spaces->findData(settings.data, wopd::SPACE_ID_ROLE));
        break;
    }
    case Touch::TagsPanel: {
        const QSignalBlocker blocker(m_tagSets);
        m_tagSets->setCurrentIndex(m_tagSets->findData(settings.data, wopd::TAG_SET_ID_ROLE));
        break;
    }
    default:
        break;
    }
}

void WelcomeZoneEditWidget::removeTextAndTimeMode()
{
    const int index = m_modeBox->findData(int(Touch::TextAndTime));
    if (index < 0)
        return;
    const bool wasCurrent = m_modeBox->currentIndex() == index;
    {
        const QSignalBlocker blocker(m_modeBox);
        m_modeBox->removeItem(index);
    }
    if (!wasCurrent)
        return;
    {
        const QSignalBlocker blocker(m_modeBox);
        m_modeBox->setCurrentIndex(m_modeBox->findData(int(Touch::Text)));
    }
    showEditor(Touch::Text);
    emit zoneSettingsChanged();
}

void WelcomeZoneEditWidget::retranslateUi()
{
    for (int row = 0; row < m_modeBox->count(); ++row)
        m_modeBox->setItemText(row, Touch::welcomePageZoneModeName(m_modeBox->itemData(row).toInt()));
    m_text->setPlaceholderText(tr("Your custom welcome text"));
    m_image->setNameFilters({tr("Image files (*.png *.jpg *.bmp)")});
    m_image->setDialogTitle(tr("Choose image to display in Welcome page"));
    m_forSpace->setText(tr("for space"));
}

// --- Page -------------------------------------------------------------------------------------

WelcomeOptionsPage::WelcomeOptionsPage(HelperWidget* helper, PageModelCoordinator* coordinator,
                                       AbstractPropertyModel* propertyModel)
    : HelperPage(helper),
      m_coordinator(coordinator),
      m_propertyModel(propertyModel),
      m_header(new ZelvoHeaderLabel(this)),
      m_zoneAQuestion(new QLabel(this)),
      m_zoneBQuestion(new QLabel(this)),
      m_zoneA(new WelcomeZoneEditWidget(coordinator, this)),
      m_zoneB(new WelcomeZoneEditWidget(coordinator, this)),
      m_refusal(new QLabel(this))
{
    m_refusal->setWordWrap(true);
    useNegativeColour(m_refusal);
    m_refusal->hide();
    m_zoneA->setZoneSettings(coordinator->workingPageSet().welcome.zoneA);
    m_zoneB->setZoneSettings(coordinator->workingPageSet().welcome.zoneB);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_zoneAQuestion);
    layout->addWidget(m_zoneA);
    layout->addWidget(m_zoneBQuestion);
    layout->addWidget(m_zoneB);
    layout->addWidget(m_refusal);
    layout->addStretch(1);
    setFocusProxy(m_zoneA);
    connect(m_zoneA, &WelcomeZoneEditWidget::zoneSettingsChanged, this, [this] { takeZone(true); });
    connect(m_zoneB, &WelcomeZoneEditWidget::zoneSettingsChanged, this, [this] { takeZone(false); });
    for (WelcomeZoneEditWidget* zone : {m_zoneA, m_zoneB})
        connect(zone, &WelcomeZoneEditWidget::zoneSettingsChanged, this, &WelcomeOptionsPage::updateRefusal);
}

void WelcomeOptionsPage::updateRefusal()
{
    // Judged here, as the zones change, and kept: telling a picture from another file reads it.
    m_refusalText = refusal();
    const QString& why = m_refusalText;
    m_refusal->setText(why);
    m_refusal->setVisible(!why.isEmpty());
    emit validityChanged();
}

QString WelcomeOptionsPage::refusal() const
{
    // A picture chosen or typed here is taken into the project on Finish: a path that names
    // no file would leave the zone without a picture. The one the page was entered with is
    // the panel's stored copy, whatever became of its file since.
    const std::pair<const WelcomeZoneEditWidget*, const WelcomePageZoneSettings*> zones[] = {
        {m_zoneA, &m_entered.zoneA}, {m_zoneB, &m_entered.zoneB}};
    for (const auto& [zone, entered] : zones) {
        const WelcomePageZoneSettings shown = zone->zoneSettings();
        const QString path = shown.data.toString();
        if (shown.mode != Touch::Image)
            continue;
        // Image chosen and no file given: the zone would show nothing.
        if (path.isEmpty())
            return zone == m_zoneA ? tr("Choose the picture file that Zone A shows.")
                                   : tr("Choose the picture file that Zone B shows.");
        if (entered->mode == Touch::Image && entered->data.toString() == path)
            continue;
        if (!QFileInfo(path).isFile())
            return zone == m_zoneA ? tr("There is no picture file at the path given for Zone A.")
                                   : tr("There is no picture file at the path given for Zone B.");
        // A file that no picture can be read from (a script or a text named .png) would be
        // taken into the project and leave the zone empty on the station.
        if (!isPictureFile(path))
            return zone == m_zoneA ? tr("The file given for Zone A is not a picture: choose a PNG, JPEG or BMP picture.")
                                   : tr("The file given for Zone B is not a picture: choose a PNG, JPEG or BMP picture.");
    }
    return QString();
}

bool WelcomeOptionsPage::isValid() const
{
    return m_refusalText.isEmpty();
}

QString WelcomeOptionsPage::invalidReason() const
{
    return m_refusalText;
}

bool WelcomeOptionsPage::isPictureFile(const QString& path)
{
    QImageReader reader(path);
    // By what the file holds, not by its name.
    reader.setDecideFormatFromContent(true);
    return !reader.read().isNull();
}

void WelcomeOptionsPage::takeZone(bool zoneA)
{
    WelcomePageSettings settings = m_coordinator->workingPageSet().welcome;
    WelcomePageZoneSettings& zone = zoneA ? settings.zoneA : settings.zoneB;
    const WelcomePageZoneSettings edited = (zoneA ? m_zoneA : m_zoneB)->zoneSettings();
    if (edited == zone)
        return;
    zone = edited;
    m_coordinator->setWelcomePageSettings(settings);
}

void WelcomeOptionsPage::showZones(const WelcomePageSettings& settings)
{
    m_zoneA->setZoneSettings(settings.zoneA);
    m_zoneB->setZoneSettings(settings.zoneB);
}

void WelcomeOptionsPage::pageEntered()
{
    // The helper's pages may have been read again from the station since the last visit.
    m_entered = m_coordinator->workingPageSet().welcome;
    showZones(m_entered);
    updateRefusal();
    const QVariant modelClass = m_propertyModel->value(TouchStationPropertyModel::ModelClass);
    // The mobile app shows no clock on its welcome page.
    if (!modelClass.isValid() || modelClass.value<StationModel::ModelClass>() == StationModel::MobileTouchApplication) {
        m_zoneA->removeTextAndTimeMode();
        m_zoneB->removeTextAndTimeMode();
    }
}

bool WelcomeOptionsPage::pageLeft(HelperLeaveReason reason)
{
    // Cancel drops what was chosen or typed here: the zones were taken as they were edited.
    if (reason == HelperLeaveReason::Cancel) {
        m_coordinator->setWelcomePageSettings(m_entered);
        showZones(m_entered);
        updateRefusal();
    }
    return true;
}

void WelcomeOptionsPage::retranslateUi()
{
    m_zoneAQuestion->setText(tr("What do you want to show in Zone A?"));
    m_zoneBQuestion->setText(tr("What do you want to show in Zone B?"));
    m_header->setTitle(tr("Choose options for the Welcome page"));
    m_header->setSubtitle(tr("Customise your Welcome page with text, images, and widgets."));
    setFinishButtonText(tr("Commit"));
}
