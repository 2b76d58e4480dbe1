#include "helpers/configure_controller/configure_controller_pages.h"

#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

#include "appengine/style/zelvo_style.h"
#include "comms/node_controller.h"
#include "comms/node_watcher.h"
#include "helpers/configure_controller/configure_controller_helper.h"
#include "korvel_widgets/input/ip_address_edit.h"
#include "naming/object_names.h"
#include "widgets/helper_page_message.h"
#include "widgets/information_popup_button.h"
#include "widgets/switch_control.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_header_label.h"

namespace configure_controller_pages_detail {

constexpr int TIME_REFRESH_MS = 500;
constexpr int SECTION_SPACING = 16;
constexpr int LOG_LEVEL_COUNT = 6;

// The settings pages send their edit on Finish and drop it on Back and Cancel; any other
// way off the page (forward, home) is refused, so an edit is never left half-applied. A
// Finish the controller refuses or leaves unanswered keeps the page with the edit, and the
// page says so under the title given.
bool leaveSettingsEdit(HelperPage* page, QPointer<ZelvoMessageOverlayDialog>& message, NodeEditor& editor,
                       HelperLeaveReason reason, const QString& refusedTitle)
{
    switch (reason) {
    case HelperLeaveReason::Back:
    case HelperLeaveReason::Cancel:
        editor.cancelNetworkEdit();
        return true;
    case HelperLeaveReason::Finish:
        if (editor.applyNetworkSettings())
            return true;
        helper_page_message::show(page, message, refusedTitle,
                                  helper_page_message::requestRefusedText(editor.displayName()));
        return false;
    default:
        return false;
    }
}

// A page column: no margins of its own, the helper frames it.
QVBoxLayout* columnLayout(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QLabel* wrappingLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A label with its information button at the row's end.
QWidget* labelRow(QWidget* parent, QLabel* label, InformationPopupButton* info)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    label->setParent(row);
    info->setParent(row);
    layout->addWidget(label, 1);
    layout->addWidget(info, 0, Qt::AlignVCenter);
    return row;
}

// A card draws its description line by line without wrapping: the text broken at word
// boundaries into lines that fit the card's text column (its width less the margins).
QString wrappedForCard(const QString& text, const QFont& font, int cardWidth)
{
    const QFontMetrics metrics(font);
    const int width = cardWidth - 2 * metrics.averageCharWidth() - 48;
    if (width <= 0)
        return text;
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines.append(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines.join(QLatin1Char('\n'));
}

} // namespace configure_controller_pages_detail

using namespace configure_controller_pages_detail;

// --- ConfigureControllerClockPage -------------------------------------------------------------

ConfigureControllerClockPage::ConfigureControllerClockPage(HelperWidget* helper, ConfigureControllerHelperModel& model)
    : HelperMenuPage(helper), m_model(model), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("configureControllerClockPage"));
    addItem({QString(), QString(), 1, SET_CLOCK_ITEM});
    addItem({QString(), QString(), 1, SNTP_ITEM});
    for (const int item : {SET_CLOCK_ITEM, SNTP_ITEM})
        button(item)->cardStyle().subtitleFont = ZelvoStyle::smallFont();
    m_timer->setInterval(TIME_REFRESH_MS);
    connect(m_timer, &QTimer::timeout, this, &ConfigureControllerClockPage::updateTime);
    connect(&m_model.editor(), &NodeWatcher::nodeChanged, this, &ConfigureControllerClockPage::updateSntp);
    retranslateUi();
}

void ConfigureControllerClockPage::retranslateUi()
{
    setTitle(tr("Clock settings"));
    setItemText(SET_CLOCK_ITEM, tr("Set the time and date"));
    setItemText(SNTP_ITEM, tr("Configure SNTP"));
    setFinishButtonText(tr("Close"));
    updateSntp();
}

void ConfigureControllerClockPage::updateTime()
{
    setItemDescription(SET_CLOCK_ITEM, m_model.editor().controllerTimeText());
}

void ConfigureControllerClockPage::updateSntp()
{
    const bool on = m_model.editor().controllerSettings().flags & ControllerSettings::FLAG_SNTP;
    setItemDescription(SNTP_ITEM, on ? tr("Enabled") : tr("Disabled"));
}

void ConfigureControllerClockPage::showEvent(QShowEvent* event)
{
    HelperMenuPage::showEvent(event);
    updateTime();
    m_timer->start();
}

void ConfigureControllerClockPage::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    HelperMenuPage::hideEvent(event);
}

// --- ConfigureControllerSntpPage --------------------------------------------------------------

ConfigureControllerSntpPage::ConfigureControllerSntpPage(HelperWidget* helper, NodeEditor& editor)
    : HelperPage(helper), m_editor(editor), m_title(new ZelvoTitleLabel(this)), m_question(wrappingLabel(this))
    , m_switch(new SwitchControl(this)), m_serverLabel(wrappingLabel(this)), m_server(new IPAddressEdit(this))
    , m_intervalLabel(wrappingLabel(this)), m_interval(new QComboBox(this))
{
    setObjectName(QStringLiteral("configureControllerSntpPage"));
    QVBoxLayout* layout = columnLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_question);
    layout->addWidget(m_switch, 0, Qt::AlignLeft);
    layout->addSpacing(SECTION_SPACING);
    layout->addWidget(m_serverLabel);
    layout->addWidget(m_server);
    layout->addSpacing(SECTION_SPACING);
    layout->addWidget(m_intervalLabel);
    layout->addWidget(m_interval);
    layout->addStretch();
    m_switch->setCheckable(true);
    m_server->setOption(IPAddressEdit::EmptyWhenZero, true);
    setTabOrder(m_switch, m_server);
    setTabOrder(m_server, m_interval);
    setFocusProxy(m_server);
    fillIntervals();

    connect(m_switch, &SwitchControl::toggled, this, [this](bool on) {
        ControllerSettings& pending = m_editor.pendingSettings();
        pending.flags = on ? (pending.flags | ControllerSettings::FLAG_SNTP) : (pending.flags & ~ControllerSettings::FLAG_SNTP);
        showServerWidgets(on);
        if (on)
            m_server->setFocus();
        emit validityChanged();
    });
    connect(m_server, &IPAddressEdit::addressEdited, this, [this] {
        m_editor.pendingSettings().sntpServer = m_server->address();
        emit validityChanged();
    });
    connect(m_interval, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        m_editor.pendingSettings().sntpInterval = m_interval->itemData(index).toUInt();
        emit validityChanged();
    });
    retranslateUi();
    showServerWidgets(false);
}

void ConfigureControllerSntpPage::fillIntervals()
{
    struct Interval
    {
        QString text;
        uint seconds;
    };
    const Interval intervals[] = {{tr("Automatic"), 0},      {tr("1 minute"), 60}, {tr("5 minutes"), 300},
                                  {tr("15 minutes"), 900}, {tr("1 hour"), 3600}, {tr("1 day"), 86400}};
    const QSignalBlocker blocker(m_interval);
    const int current = m_interval->currentIndex();
    m_interval->clear();
    for (const Interval& interval : intervals)
        m_interval->addItem(interval.text, interval.seconds);
    m_interval->setCurrentIndex(current);
}

void ConfigureControllerSntpPage::showServerWidgets(bool shown)
{
    for (QWidget* widget : {static_cast<QWidget*>(m_serverLabel), static_cast<QWidget*>(m_server),
                            static_cast<QWidget*>(m_intervalLabel), static_cast<QWidget*>(m_interval)})
        widget->setVisible(shown);
}

bool ConfigureControllerSntpPage::isValid() const
{
    return invalidReason().isEmpty();
}

QString ConfigureControllerSntpPage::invalidReason() const
{
    const ControllerSettings& pending = m_editor.pendingSettings();
    if ((pending.flags & ControllerSettings::FLAG_SNTP) && pending.sntpServer == 0)
        return tr("Enter the address of the time server first.");
    return m_editor.hasNetworkChange() ? QString() : tr("Nothing to commit yet: change a setting first.");
}

void ConfigureControllerSntpPage::pageEntered()
{
    // The type name is known only once the controller is.
    retranslateUi();
    m_editor.beginNetworkEdit();
    const ControllerSettings& pending = m_editor.pendingSettings();
    const bool on = pending.flags & ControllerSettings::FLAG_SNTP;
    {
        const QSignalBlocker switchBlocker(m_switch);
        const QSignalBlocker serverBlocker(m_server);
        const QSignalBlocker intervalBlocker(m_interval);
        m_switch->setChecked(on);
        m_server->setAddress(pending.sntpServer);
        m_interval->setCurrentIndex(m_interval->findData(uint(pending.sntpInterval)));
    }
    showServerWidgets(on);
    emit validityChanged();
}

bool ConfigureControllerSntpPage::pageLeft(HelperLeaveReason reason)
{
    return leaveSettingsEdit(this, m_message, m_editor, reason, tr("The SNTP settings couldn't be changed."));
}

void ConfigureControllerSntpPage::hideEvent(QHideEvent* event)
{
    helper_page_message::close(m_message);
    HelperPage::hideEvent(event);
}

void ConfigureControllerSntpPage::retranslateUi()
{
    m_title->setText(tr("Configure SNTP"));
    m_question->setText(tr("Do you want to enable SNTP on the %1?").arg(m_editor.typeName()));
    m_serverLabel->setText(tr("Enter the address of the server"));
    m_intervalLabel->setText(tr("What is the refresh interval?"));
    fillIntervals();
    setFinishButtonText(tr("Commit"));
}

// --- ConfigureControllerStoragePage -----------------------------------------------------------

ConfigureControllerStoragePage::ConfigureControllerStoragePage(HelperWidget* helper,
                                                               ConfigureControllerHelperModel& model)
    : HelperPage(helper), m_model(model), m_title(new ZelvoTitleLabel(this)), m_status(wrappingLabel(this))
    , m_statusInfo(new InformationPopupButton(this)), m_capacity(wrappingLabel(this)), m_format(new CardButton(this))
{
    setObjectName(QStringLiteral("configureControllerStoragePage"));
    QVBoxLayout* layout = columnLayout(this);
    layout->addWidget(m_title);
    m_statusRow = labelRow(this, m_status, m_statusInfo);
    layout->addWidget(m_statusRow);
    layout->addWidget(m_capacity);
    layout->addSpacing(SECTION_SPACING);
    layout->addWidget(m_format);
    layout->addStretch();
    m_format->cardStyle().flags |= CardStyle::DetailedText;
    m_format->cardStyle().subtitleFont = ZelvoStyle::smallFont();
    connect(m_format, &CardButton::clicked, this, &ConfigureControllerStoragePage::format);
    connect(&m_model.editor(), &NodeWatcher::nodeChanged, this, &ConfigureControllerStoragePage::refresh);
    retranslateUi();
}

QString ConfigureControllerStoragePage::statusText(int state)
{
    switch (state) {
    case NodeEditor::StorageMissing:
        return tr("The storage media is missing.");
    case NodeEditor::StorageReadOnly:
        return tr("The storage media is read-only.");
    case NodeEditor::StorageCorrupt:
        return tr("The storage media is corrupt.");
    default:
        return QString();
    }
}

void ConfigureControllerStoragePage::pageEntered()
{
    refresh();
}

void ConfigureControllerStoragePage::retranslateUi()
{
    m_title->setText(tr("Storage settings"));
    m_format->setText(tr("Format"));
    setFinishButtonText(tr("Close"));
    refresh();
}

void ConfigureControllerStoragePage::refresh()
{
    const NodeEditor& editor = m_model.editor();
    const int state = editor.storageState();
    m_status->setText(statusText(state));
    m_statusInfo->setText(state == NodeEditor::StorageCorrupt
                              ? tr("The internal storage is corrupted. Try formatting it to resolve the issue.")
                              : QString());
    m_capacity->setText(tr("The storage capacity is %1.").arg(ObjectNames::byteSizeText(editor.storageCapacity())));
    m_formatText = tr("Formatting the internal storage of %1 will erase all project data.").arg(editor.displayName());
    wrapFormatText();

    m_statusRow->setVisible(state != NodeEditor::StorageReady);
    m_statusInfo->setVisible(state == NodeEditor::StorageCorrupt);
    m_capacity->setVisible(state != NodeEditor::StorageMissing);
    m_format->setVisible(state != NodeEditor::StorageMissing);
    // Only a storage that can be written to is formatted; an unknown state is not offered.
    const bool formattable = state == NodeEditor::StorageReady || state == NodeEditor::StorageCorrupt;
    m_format->setEnabled(formattable);
    m_format->setToolTip(formattable ? QString() : statusText(state));
}

void ConfigureControllerStoragePage::wrapFormatText()
{
    CardStyle& style = m_format->cardStyle();
    const QString wrapped = wrappedForCard(m_formatText, style.subtitleFont, m_format->width());
    if (style.subtitle == wrapped)
        return;
    style.subtitle = wrapped;
    m_format->updateGeometry();
    m_format->update();
}

void ConfigureControllerStoragePage::resizeEvent(QResizeEvent* event)
{
    HelperPage::resizeEvent(event);
    wrapFormatText();
}

void ConfigureControllerStoragePage::format()
{
    const NodeEditor& editor = m_model.editor();
    const QVariant answer =
        execDialog(tr("Are you sure that you want to format the internal storage?"),
                   tr("All data will be lost and the %1 will reboot.").arg(editor.typeName()),
                   {{tr("Cancel"), 3, false}, {tr("Format storage"), 4, true}});
    if (!answer.toBool())
        return;
    if (!m_model.nodeController().formatStorage(editor.nodeKey()))
        return;
    emit formatStarted();
}

// --- ConfigureControllerAdvancedPage ----------------------------------------------------------

ConfigureControllerAdvancedPage::ConfigureControllerAdvancedPage(HelperWidget* helper, NodeEditor& editor)
    : HelperPage(helper), m_editor(editor), m_title(new ZelvoTitleLabel(this)), m_watchdogQuestion(wrappingLabel(this))
    , m_watchdogInfo(new InformationPopupButton(this)), m_watchdog(new SwitchControl(this))
    , m_levelLabel(wrappingLabel(this)), m_levelInfo(new InformationPopupButton(this)), m_level(new QComboBox(this))
{
    setObjectName(QStringLiteral("configureControllerAdvancedPage"));
    QVBoxLayout* layout = columnLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(labelRow(this, m_watchdogQuestion, m_watchdogInfo));
    layout->addWidget(m_watchdog, 0, Qt::AlignLeft);
    layout->addSpacing(SECTION_SPACING);
    layout->addWidget(labelRow(this, m_levelLabel, m_levelInfo));
    layout->addWidget(m_level);
    layout->addStretch();
    m_watchdog->setCheckable(true);
    setFocusProxy(m_watchdog);
    for (int level = 0; level < LOG_LEVEL_COUNT; ++level)
        m_level->addItem(QString(), level);

    connect(m_watchdog, &SwitchControl::toggled, this, [this](bool on) {
        ControllerSettings& pending = m_editor.pendingSettings();
        pending.flags =
            on ? (pending.flags | ControllerSettings::FLAG_WATCHDOG) : (pending.flags & ~ControllerSettings::FLAG_WATCHDOG);
        emit validityChanged();
    });
    connect(m_level, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        m_editor.pendingSettings().logLevel = uint8_t(m_level->itemData(index).toUInt());
        emit validityChanged();
    });
    retranslateUi();
}

bool ConfigureControllerAdvancedPage::isValid() const
{
    return m_editor.hasNetworkChange();
}

QString ConfigureControllerAdvancedPage::invalidReason() const
{
    return isValid() ? QString() : tr("Nothing to commit yet: change a setting first.");
}

void ConfigureControllerAdvancedPage::pageEntered()
{
    retranslateUi();
    m_editor.beginNetworkEdit();
    const ControllerSettings& pending = m_editor.pendingSettings();
    {
        const QSignalBlocker switchBlocker(m_watchdog);
        const QSignalBlocker levelBlocker(m_level);
        m_watchdog->setChecked(pending.flags & ControllerSettings::FLAG_WATCHDOG);
        m_level->setCurrentIndex(m_level->findData(uint(pending.logLevel)));
    }
    emit validityChanged();
}

bool ConfigureControllerAdvancedPage::pageLeft(HelperLeaveReason reason)
{
    return leaveSettingsEdit(this, m_message, m_editor, reason, tr("The advanced settings couldn't be changed."));
}

void ConfigureControllerAdvancedPage::hideEvent(QHideEvent* event)
{
    helper_page_message::close(m_message);
    HelperPage::hideEvent(event);
}

void ConfigureControllerAdvancedPage::retranslateUi()
{
    const QString type = m_editor.typeName();
    m_title->setText(tr("Advanced settings"));
    m_watchdogQuestion->setText(tr("Do you want to enable the watchdog on the %1?").arg(type));
    m_watchdogInfo->setText(tr("The hardware watchdog will reset the %1 automatically in case of a software crash as "
                               "a result of either a bug or a random electromagnetic event such as a power brown-out "
                               "or spike, nearby lightning strike or static discharge.")
                                .arg(type) +
                            QLatin1Char('\n') +
                            tr("You are advised to only disable the watchdog to troubleshoot a problem."));
    m_levelLabel->setText(tr("Set the log level"));
    m_levelInfo->setText(tr("For the best performance, set the log level to Normal once commissioning is complete."));
    for (int i = 0; i < m_level->count(); ++i)
        m_level->setItemText(i, ObjectNames::logLevelName(m_level->itemData(i).toInt()));
    setFinishButtonText(tr("Commit"));
}
