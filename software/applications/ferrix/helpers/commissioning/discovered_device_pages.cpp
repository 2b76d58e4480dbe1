/*
 * Shows discovered devices as cards in helper pages and lets the user pick one. The source model's
 * rows pass through a filtering model owned by the page, and a delegate turns each row's roles
 * into the picture, description lines and buttons of a card. Clicks on those buttons go back
 * through the delegate, which switches a device's beacon itself but only signals a configuration
 * request for the page to pass on. The controller page adds a card about remote sites, while the
 * remote-device page is a plainer list fixed to one model and number. Titles are worked out again
 * whenever rows come, go or are reset.
 */
#include "helpers/commissioning/discovered_device_pages.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include "appengine/services/device_services.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/style/zelvo_style.h"
#include "cloud/cloud_connection.h"
#include "cloud/cloud_types.h"
#include "comms/node_beacon.h"
#include "models/discovered_devices_model.h"
#include "widgets/action_texts.h"
#include "widgets/style/card_row.h"
#include "widgets/style/device_item_delegate.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_header_label.h"

namespace discovered_device_pages_detail {

QModelIndex sourceColumn(const QModelIndex& index, int column)
{
    return index.siblingAtColumn(column);
}

// The description lines become the card's subtitle; the flag follows whether there are any.
void setDescription(CardStyle& card, const QStringList& lines)
{
    // Embedded line breaks separate the description lines; wrap() relies on this and splits on
    // them again.
    card.subtitle = lines.join(QLatin1Char('\n'));
    if (card.subtitle.isEmpty())
        card.flags &= ~CardStyle::DetailedText;
    else
        card.flags |= CardStyle::DetailedText;
}

// A card whose details wrap onto as many lines as its width needs: on a narrow page (a low
// window, a high scale) the remote-site card says its whole sentence rather than eliding it.
class WrappingCardButton : public CardButton
{
public:
    explicit WrappingCardButton(QWidget* parent) : CardButton(parent)
    {
        // A fixed height would keep the card at one line of details.
        QSizePolicy policy = sizePolicy();
        // Minimum makes the hinted height a lower bound, so a layout may give the card more height
        // for wrapped lines but not less.
        policy.setVerticalPolicy(QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // Measures on a copy, so asking for a height leaves the button's own style alone. The base
    // fill is called by name because the override would already have wrapped the text for the
    // current width, and those breaks would survive a second wrap at a larger one.
    int heightForWidth(int width) const override
    {
        CardStyle card = cardStyle();
        CardButton::fillCardStyle(card);
        card.rect.setWidth(width);
        wrap(card);
        return ZelvoStyle::itemRowSize(card).height();
    }
    // The least size is that of the details on one line; the height for the width given adds
    // the lines they wrap onto.
    QSize minimumSizeHint() const override
    {
        CardStyle card = cardStyle();
        CardButton::fillCardStyle(card);
        return ZelvoStyle::itemRowSize(card);
    }

protected:
    // The base goes first, since wrap() reads the card's rectangle, font and text. Wrapping
    // changes only the card passed in; the button's stored subtitle keeps its unbroken lines, so a
    // later fill at another width starts from the full sentence.
    void fillCardStyle(CardStyle& card) const override
    {
        CardButton::fillCardStyle(card);
        wrap(card);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        CardButton::resizeEvent(event);
        // The height depends on the width alone. Asking for a new layout after a change of height
        // only would answer the layout's own resize with another request.
        if (event->oldSize().width() != event->size().width())
            updateGeometry();
    }

private:
    // Breaks each line of the details between words where it would pass the texts' room.
    static void wrap(CardStyle& card)
    {
        // The width left for text: a card 300 wide with 50 taken on the left and 30 on the right
        // has room for 220. With no room, as before a first layout, the lines stay as given.
        const double room = card.rect.width() - rowTextLeft(card) - rowTextRight(card);
        if (!card.has(CardStyle::DetailedText) || room <= 0)
            return;
        const QFontMetricsF metrics(card.subtitleFont);
        QStringList lines;
        // Breaks already in the text are kept, since each given line is wrapped on its own. An
        // empty one comes out as an empty line, and runs of spaces shrink to one.
        for (const QString& given : card.subtitle.split(QLatin1Char('\n'))) {
            QString line;
            for (const QString& word : given.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
                // Greedy filling: with room 100, a space of 5 and words of 60, 30 and 50, the
                // first two take 95 and share a line, and the third starts the next. The test for
                // an empty line lets a word wider than the room stand whole on its own line;
                // without it an empty line would be put before that word.
                if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room) {
                    lines << line;
                    line = word;
                } else {
                    line = longer;
                }
            }
            // The loop stores a line only when the next word overflows it, so the last one must be
            // added here.
            lines << line;
        }
        card.subtitle = lines.join(QLatin1Char('\n'));
    }
};

} // namespace discovered_device_pages_detail

// --- CheckedDeviceItemDelegate ------------------------------------------------------------

CheckedDeviceItemDelegate::CheckedDeviceItemDelegate(QObject* parent, NodeBeacon* beacon)
    : CheckedItemDelegate(parent), m_beacon(beacon)
{
    loadIcons();
}

// Runs at construction and again from the page's updateIcons(). The composed pictures have the
// check mark painted into their pixels, so new icons would not show until the cache is emptied.
void CheckedDeviceItemDelegate::loadIcons()
{
    CheckedItemDelegate::loadIcons();
    m_beaconIcon = ZelvoAppTheme::icon(QStringLiteral("beacon"), {{QIcon::Normal, QIcon::Off}, {QIcon::Normal, QIcon::On}});
    m_configureIcon = ZelvoAppTheme::icon(QStringLiteral("configure_controller"));
    // The pictures follow the theme too.
    m_markedPictures.clear();
}

// Paints the check mark and the device's picture side by side into one icon, because a card has a
// single icon. With a 16 by 16 mark the result is 16 + 8 + 40 = 64 wide and 40 high; the mark sits
// at y = (40 - 16) / 2 = 12 and the picture's area starts at x = 24. An empty pair means that
// there is no picture.
std::pair<QIcon, QSize> CheckedDeviceItemDelegate::markedPicture(const NodeKey& key, const CardStyle& card) const
{
    constexpr int PICTURE_EXTENT = 40;
    constexpr int GAP = 8;
    // The scale is kept as a whole percentage, so 1.25 becomes 125 and the lookup does not compare
    // floating-point values.
    const int scale = qRound(card.devicePixelRatio * 100);
    // Devices of one model share an entry. The check state belongs to the key because the mark is
    // painted in, and the scale because the pixmap is made for one pixel density.
    const auto cacheKey = std::make_tuple(key.ownModelCode(), card.checkState, scale);
    if (const auto found = m_markedPictures.find(cacheKey); found != m_markedPictures.end())
        return found->second;
    const QIcon picture = DeviceItemDelegate::devicePicture(key);
    // Nothing is cached for a device without a picture; the caller then keeps the icon the base
    // delegate chose.
    if (picture.isNull())
        return {};
    const QSize markSize = card.iconSize.isValid() ? card.iconSize : QSize(16, 16);
    const QSize size(markSize.width() + GAP + PICTURE_EXTENT, std::max(markSize.height(), PICTURE_EXTENT));
    // Allocated in device pixels but painted in logical ones: at a ratio of 1.5 the 64 by 40
    // picture takes 96 by 60 pixels.
    QPixmap pixmap(size * card.devicePixelRatio);
    pixmap.setDevicePixelRatio(card.devicePixelRatio);
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in its own block so that painting has ended before the pixmap is
        // copied into the icon.
        QPainter painter(&pixmap);
        if (!card.icon.isNull()) {
            // The composed icon has just one pixmap and cannot switch between on and off later, so
            // the state is resolved now.
            const QIcon::State state = card.checkState == Qt::Checked ? QIcon::On : QIcon::Off;
            const QPixmap mark = card.icon.pixmap(markSize, card.devicePixelRatio, QIcon::Normal, state);
            painter.drawPixmap(QPointF(0, (size.height() - markSize.height()) / 2.0), mark);
        }
        const QPixmap drawn = picture.pixmap(QSize(PICTURE_EXTENT, PICTURE_EXTENT), card.devicePixelRatio);
        // An icon may return a pixmap smaller than asked for, so the picture is centred by its
        // real logical size: one 32 wide is moved right by (40 - 32) / 2 = 4.
        const QSizeF logical = QSizeF(drawn.size()) / drawn.devicePixelRatio();
        painter.drawPixmap(QPointF(markSize.width() + GAP + (PICTURE_EXTENT - logical.width()) / 2.0,
                                   (size.height() - logical.height()) / 2.0),
                           drawn);
    }
    const std::pair<QIcon, QSize> marked{QIcon(pixmap), size};
    m_markedPictures[cacheKey] = marked;
    return marked;
}

// Builds the lines in a fixed order: connection state, problems, project, address. A reachable
// device found by address that is not on a site and lacks configuration gets "Requires
// configuration" and its address, but no project line.
QStringList CheckedDeviceItemDelegate::descriptionLines(const QModelIndex& index) const
{
    using namespace discovered_device_pages_detail;
    QStringList lines;
    const bool reachable = index.data(DiscoveredDevicesModel::OnlineRole).toBool();
    const QString address = sourceColumn(index, DiscoveredDevicesModel::AddressColumn).data().toString();
    const int status = int(index.data(DiscoveredDevicesModel::RemoteSiteStatusRole).value<Cloud::DeviceStatusFlags>());
    const QString siteName = sourceColumn(index, DiscoveredDevicesModel::RemoteSiteColumn).data().toString();
    const QString siteLine = siteName.isEmpty() ? tr("Connected to Remote Site") : tr("Connected to %1").arg(siteName);
    // An unreachable device gets no problem or project lines. Only status bit 1 adds the site
    // here: status 1 gives "Offline - Connected to ...", while status 8 gives plain "Offline".
    if (!reachable) {
        lines << ((status & 1) ? tr("Offline") + QStringLiteral(" - ") + siteLine : tr("Offline"));
    } else {
        // For a reachable device either bit is enough, so status 8, which adds nothing when
        // offline, does show the site line here.
        const bool onSite = (status & 1) || (status & 8);
        if (onSite)
            lines << siteLine;
        bool healthy = true;
        // The three checks run only for a device with an address. One without an address lists no
        // problems, and healthy stays true.
        if (!address.isEmpty()) {
            QStringList problems;
            if (!index.data(DiscoveredDevicesModel::SecurityInitialisedRole).toBool())
                problems << tr("Security is uninitialised");
            if (!index.data(DiscoveredDevicesModel::ConfiguredRole).toBool())
                problems << tr("Requires configuration");
            if (!index.data(DiscoveredDevicesModel::FirmwareUpToDateRole).toBool())
                problems << tr("Requires firmware reload");
            healthy = problems.isEmpty();
            if (!healthy)
                lines << problems.join(QStringLiteral(", "));
        }
        // A device on a site shows its project even beside a list of problems; one known only by
        // its address shows it only when there are none.
        if (onSite || (!address.isEmpty() && healthy)) {
            const QVariant uuid = sourceColumn(index, DiscoveredDevicesModel::ProjectUuidColumn).data(Qt::EditRole);
            // Three cases: an invalid variant means the project is not known and adds no line, a
            // null identifier means that no project is loaded, and any other gives the project's
            // name or "Unnamed".
            if (uuid.isValid()) {
                const QString name = sourceColumn(index, DiscoveredDevicesModel::ProjectNameColumn).data().toString();
                if (uuid.toUuid().isNull())
                    lines << tr("No project loaded");
                else
                    lines << (name.isEmpty() ? tr("Project: Unnamed") : tr("Project: %1").arg(name));
            }
        }
    }
    // Outside the branches above, so an offline device still shows an address if it has one.
    if (!address.isEmpty())
        lines << tr("IP Address: %1").arg(address);
    return lines;
}

// The base must run first: markedPicture() reads the icon, icon size and check state it puts on
// the card. If there is no picture, that icon stays.
void CheckedDeviceItemDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    CheckedItemDelegate::updateStyleOption(card, index);
    const auto [marked, markedSize] =
        markedPicture(index.siblingAtColumn(0).data(Qt::EditRole).value<NodeKey>(), card);
    if (!marked.isNull()) {
        card.icon = marked;
        card.iconSize = markedSize;
    }
    discovered_device_pages_detail::setDescription(card, descriptionLines(index));
    // The buttons are built afresh for each call. A device that is offline or has no address
    // leaves with none.
    card.actions.clear();
    const QString address = index.siblingAtColumn(DiscoveredDevicesModel::AddressColumn).data().toString();
    if (address.isEmpty() || !index.data(DiscoveredDevicesModel::OnlineRole).toBool())
        return;
    // The same three roles as the problems in the description, so the configure button goes with a
    // listed problem, provided m_configureEnabled is set.
    const bool problem = !index.data(DiscoveredDevicesModel::SecurityInitialisedRole).toBool() ||
                         !index.data(DiscoveredDevicesModel::ConfiguredRole).toBool() ||
                         !index.data(DiscoveredDevicesModel::FirmwareUpToDateRole).toBool();
    if (problem && m_configureEnabled)
        card.actions.append(CardStyle::Action{ConfigureAction, m_configureIcon, QStyle::State_Enabled});
    const NodeKey key = index.siblingAtColumn(0).data(Qt::EditRole).value<NodeKey>();
    // The On state shows that this device's beacon is lit. It is read at each call, so a beacon
    // change needs a repaint, which the page prompts through the source model.
    int state = QStyle::State_Enabled;
    if (m_beacon && m_beacon->isBeaconOn(key))
        state |= QStyle::State_On;
    card.actions.append(CardStyle::Action{BeaconAction, m_beaconIcon, state});
}

// The key is read from column 0 whichever column was clicked. The beacon is toggled from its
// present state; configuration is only signalled, for the page to forward.
void CheckedDeviceItemDelegate::actionTriggered(int id, const QModelIndex& index)
{
    const NodeKey key = index.siblingAtColumn(0).data(Qt::EditRole).value<NodeKey>();
    switch (id) {
    case BeaconAction:
        if (m_beacon)
            m_beacon->setBeacon(key, !m_beacon->isBeaconOn(key));
        break;
    case ConfigureAction:
        emit configurationRequested(key);
        break;
    default:
        break;
    }
}

// Receives an id but no row, so it relies on m_pressedIndex, which editorEvent() sets just around
// the dispatch. A call at another time finds an invalid index.
void CheckedDeviceItemDelegate::triggerCardAction(int id)
{
    actionTriggered(id, m_pressedIndex);
}

// An id without a button, including the -1 of a failed hit test, gives an empty text, which
// helpEvent() takes as nothing to show.
QString CheckedDeviceItemDelegate::actionToolTip(int id)
{
    switch (id) {
    case BeaconAction:
        return formatToolTipTable(tr("Beacon"), QKeySequence(), tr("Identify associated device by flashing the status LEDs"));
    case ConfigureAction:
        return formatToolTipTable(tr("Configure controller..."), QKeySequence(),
                                  tr("The controller needs configuring before it can be used with this project"));
    default:
        return QString();
    }
}

// Keeps mouse events on a card's buttons from reaching the row beneath, where the base handles
// checking. Events elsewhere on the card, on a disabled button or with another mouse button go on
// to the base.
bool CheckedDeviceItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                            const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
        type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The card is built anew for this row and rectangle, so the hit test uses the buttons the
        // row has at this moment.
        const CardStyle row = rowOptions(option, index);
        const int id = ZelvoStyle::hitTestRowAction(row, mouse->position().toPoint()).first;
        if (id != -1) {
            if (type == QEvent::MouseMove)
                return true;
            for (const CardStyle::Action& action : row.actions) {
                if (action.id != id || !(action.state & QStyle::State_Enabled))
                    continue;
                if (mouse->button() != Qt::LeftButton)
                    break;
                // The action has already run on the press. The release is swallowed so that the
                // base does not treat it as a click on the row.
                if (type == QEvent::MouseButtonRelease)
                    return true;
                // Set for the length of the dispatch only, so that triggerCardAction() knows the
                // row, then cleared so that no old index is kept once the model changes.
                m_pressedIndex = index;
                dispatchCardAction<int>(*this, row, *mouse);
                m_pressedIndex = QModelIndex();
                return true;
            }
        }
    }
    return CheckedItemDelegate::editorEvent(event, model, option, index);
}

bool CheckedDeviceItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                          const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip)
        return CheckedItemDelegate::helpEvent(event, view, option, index);
    const int id = ZelvoStyle::hitTestRowAction(rowOptions(option, index), event->pos()).first;
    const QString tip = actionToolTip(id);
    if (tip.isEmpty()) {
        // Hides a tip left from a button the pointer has moved off. Returning true marks the event
        // as handled in either case.
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

// --- DiscoveredDeviceHelperPage -----------------------------------------------------------

DiscoveredDeviceHelperPage::DiscoveredDeviceHelperPage(HelperWidget* helper, const DeviceServices& devices)
    : HelperListPage(helper)
    , m_beacon(devices.nodeBeacon())
    , m_model(new CheckableDeviceModel(devices.nodeController(), this))
    , m_delegate(new CheckedDeviceItemDelegate(this, devices.nodeBeacon()))
{
    setObjectName(QStringLiteral("discoveredDeviceHelperPage"));
    m_model->setSourceModel(devices.discoveredDevicesModel());
    m_model->setIncludeDirectConnections(true);
    setModel(m_model);
    setModelColumn(0);
    setItemDelegate(m_delegate);
    // Adding, removing or resetting rows can change the count that a title depends on; a change of
    // data within a row cannot, so dataChanged is not connected to this.
    const auto retitle = [this] {
        updateTitle();
        updateSubtitle();
    };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, retitle);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, retitle);
    connect(m_model, &QAbstractItemModel::modelReset, this, retitle);
    // Reports the selected device after a change in any row, without checking whether it was that
    // row. Listeners must expect repeated signals for an unchanged selection.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { emit deviceChanged(selectedDevice()); });
    // Queued, so listeners run from the event loop after the model has finished its change, and
    // may themselves act on the model or the page.
    connect(m_model, &CheckableDeviceModel::deviceChanged, this, [this](NodeKey key) { emit deviceChanged(key); },
            Qt::QueuedConnection);
    connect(m_delegate, &CheckedDeviceItemDelegate::configurationRequested, this,
            &DiscoveredDeviceHelperPage::deviceConfigurationRequested);
    if (m_beacon) {
        // Whether a beacon is lit is not held in the source model, so the model would not announce
        // it. Marking all its rows as changed makes the cards be drawn again with the right button
        // state. An empty model is skipped, as it has no last row to name.
        connect(m_beacon, &NodeBeacon::nodeBeaconChanged, this, [source = devices.discoveredDevicesModel()] {
            const int rows = source->rowCount();
            if (rows > 0)
                emit source->dataChanged(source->index(0, 0), source->index(rows - 1, source->columnCount() - 1));
        });
    }
}

DiscoveredDeviceHelperPage::~DiscoveredDeviceHelperPage() = default;

NodeKey DiscoveredDeviceHelperPage::selectedDevice() const
{
    return m_model->currentDevice();
}

void DiscoveredDeviceHelperPage::selectDevice(const NodeKey& key)
{
    m_model->setCurrentDevice(key);
}

void DiscoveredDeviceHelperPage::setDeviceTypes(const std::vector<uint8_t>& modelCodes)
{
    m_model->setModels(modelCodes);
}

void DiscoveredDeviceHelperPage::setNumberFilter(unsigned number)
{
    m_model->setNumber(int(number));
}

void DiscoveredDeviceHelperPage::setShowAllDevices(bool show)
{
    m_model->setIncludeDirectConnections(show);
}

int DiscoveredDeviceHelperPage::deviceCount() const
{
    return m_model->rowCount();
}

// The row counts within the filtered list, not the source model, and agrees with deviceCount().
QModelIndex DiscoveredDeviceHelperPage::deviceIndex(int row) const
{
    return m_model->index(row, 0);
}

void DiscoveredDeviceHelperPage::addFindDeviceButton()
{
    // A second call does nothing, so there is at most one button and its click is connected once.
    if (m_findDeviceButton)
        return;
    m_findDeviceButton = new CardButton(this);
    m_findDeviceButton->setObjectName(QStringLiteral("findDeviceButton"));
    m_findDeviceButton->cardStyle().flags |= CardStyle::Arrow;
    connect(m_findDeviceButton, &CardButton::clicked, this, &DiscoveredDeviceHelperPage::findDeviceRequested);
    addWidget(3, m_findDeviceButton);
    // The texts are set at once, because retranslateUi() may have run before the button existed.
    updateFindDeviceButton();
}

void DiscoveredDeviceHelperPage::updateFindDeviceButton()
{
    // Also called by retranslateUi() on pages that never added the button.
    if (!m_findDeviceButton)
        return;
    m_findDeviceButton->setText(tr("Find %1 using IP address or hostname").arg(deviceTypeName()));
    CardStyle& card = m_findDeviceButton->cardStyle();
    card.subtitle =
        tr("If your %1 is not discovered on the local network but you know its IP address or hostname").arg(deviceTypeName());
    if (card.subtitle.isEmpty())
        card.flags &= ~CardStyle::DetailedText;
    else
        card.flags |= CardStyle::DetailedText;
    // The subtitle was changed through a reference, of which the button gets no notice, so both
    // its size and its painting must be refreshed by hand.
    m_findDeviceButton->updateGeometry();
    m_findDeviceButton->update();
}

QString DiscoveredDeviceHelperPage::deviceTypeName() const
{
    return tr("device");
}

void DiscoveredDeviceHelperPage::updateIcons()
{
    // The view does not know that the delegate's icons have changed, so the repaint must follow
    // the loading.
    m_delegate->loadIcons();
    view()->viewport()->update();
}

void DiscoveredDeviceHelperPage::retranslateUi()
{
    updateTitle();
    updateSubtitle();
    updateFindDeviceButton();
}

// Beacons are turned off both on showing and on hiding, so the page starts with none lit and
// leaves none flashing after the user has moved on.
void DiscoveredDeviceHelperPage::showEvent(QShowEvent* event)
{
    if (m_beacon)
        m_beacon->turnOff();
    HelperListPage::showEvent(event);
}

void DiscoveredDeviceHelperPage::hideEvent(QHideEvent* event)
{
    if (m_beacon)
        m_beacon->turnOff();
    HelperListPage::hideEvent(event);
}

// --- DiscoveredControllerHelperPage -------------------------------------------------------

DiscoveredControllerHelperPage::DiscoveredControllerHelperPage(HelperWidget* helper, const DeviceServices& devices)
    : DiscoveredDeviceHelperPage(helper, devices)
    , m_cloudBox(new QWidget(this))
    , m_cloudLabel(new QLabel(m_cloudBox))
    , m_cloudButton(new discovered_device_pages_detail::WrappingCardButton(m_cloudBox))
{
    setObjectName(QStringLiteral("discoveredControllerHelperPage"));
    // Limits the list to model code 7. It comes after the base constructor, which has already
    // created the model.
    setDeviceTypes({7});
    auto* layout = new QVBoxLayout(m_cloudBox);
    layout->setContentsMargins(0, 0, 0, 0);
    m_cloudLabel->setAlignment(Qt::AlignCenter);
    m_cloudLabel->setTextFormat(Qt::PlainText);
    m_cloudButton->cardStyle().flags |= CardStyle::Arrow;
    layout->addWidget(m_cloudLabel);
    layout->addWidget(m_cloudButton);
    // Stays hidden until setCloudConnection() is given a connection.
    m_cloudBox->hide();
    addWidget(2, m_cloudBox);
    connect(m_cloudButton, &CardButton::clicked, this, &DiscoveredControllerHelperPage::cloudConfigurationRequested);
}

DiscoveredControllerHelperPage::~DiscoveredControllerHelperPage() = default;

QString DiscoveredControllerHelperPage::deviceTypeName() const
{
    return QStringLiteral("Vantix Control");
}

void DiscoveredControllerHelperPage::updateTitle()
{
    // The plural is made by adding an "s" to the type name inside the translated text.
    setTitle(deviceCount() > 0 ? tr("Online %1s").arg(deviceTypeName()) : tr("No %1s online").arg(deviceTypeName()));
}

void DiscoveredControllerHelperPage::pageEntered()
{
    // Nothing here listens for changes of the connection's site, so the card is read again each
    // time the page is entered.
    updateCloudButton();
}

void DiscoveredControllerHelperPage::retranslateUi()
{
    DiscoveredDeviceHelperPage::retranslateUi();
    m_cloudLabel->setText(tr("Can't see your %1?").arg(deviceTypeName()));
    updateCloudButton();
}

void DiscoveredControllerHelperPage::setCloudConnection(std::shared_ptr<CloudConnection> connection)
{
    // The page shares ownership, so the connection lives at least as long as the page holds it. A
    // null pointer hides the box and is accepted by updateCloudButton().
    m_connection = std::move(connection);
    m_cloudBox->setVisible(m_connection != nullptr);
    updateCloudButton();
}

void DiscoveredControllerHelperPage::updateCloudButton()
{
    CardStyle& card = m_cloudButton->cardStyle();
    // A connection without a site id is treated like no connection: the card offers to connect.
    // With an id it offers to change the settings and names the site below.
    if (!m_connection || m_connection->siteId().isEmpty()) {
        m_cloudButton->setText(tr("Connect to a Remote Site"));
        card.subtitle =
            tr("%1s connected to a Remote Site require you to log in before they can be found.").arg(deviceTypeName());
    } else {
        m_cloudButton->setText(tr("Configure Remote Site connection"));
        card.subtitle = m_connection->siteName();
    }
    // A site may have an id but an empty name; the flag is then dropped so that the card leaves no
    // line for details.
    if (card.subtitle.isEmpty())
        card.flags &= ~CardStyle::DetailedText;
    else
        card.flags |= CardStyle::DetailedText;
    m_cloudButton->updateGeometry();
    m_cloudButton->update();
}

// --- SelectRemoteDevicePage ---------------------------------------------------------------

QStringList RemoteDeviceItemDelegate::descriptionLines(const QModelIndex& index)
{
    // A shorter list than for controllers: just configuration, firmware and address, with no word
    // on security, site, project or being offline. A device without problems or address gives an
    // empty list, and the card then has no details.
    QStringList lines;
    QStringList problems;
    if (!index.data(DiscoveredDevicesModel::ConfiguredRole).toBool())
        problems << tr("Requires configuration");
    if (!index.data(DiscoveredDevicesModel::FirmwareUpToDateRole).toBool())
        problems << tr("Requires firmware reload");
    if (!problems.isEmpty())
        lines << problems.join(QStringLiteral(", "));
    const QString address = index.siblingAtColumn(DiscoveredDevicesModel::AddressColumn).data().toString();
    if (!address.isEmpty())
        lines << tr("IP Address: %1").arg(address);
    return lines;
}

void RemoteDeviceItemDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    // Only the subtitle and its flag are set; the rest of the card stays as it was passed in.
    discovered_device_pages_detail::setDescription(card, descriptionLines(index));
}

SelectRemoteDevicePage::SelectRemoteDevicePage(HelperWidget* helper, const DeviceServices& devices, uint16_t filter)
    : HelperListPage(helper)
    , m_model(new DiscoveredDevicesFilterModel(devices.nodeController(), this))
    , m_delegate(new RemoteDeviceItemDelegate(this))
{
    setObjectName(QStringLiteral("selectRemoteDevicePage"));
    m_model->setSourceModel(devices.discoveredDevicesModel());
    // The filter packs two values: the low byte is the model code, the high byte the number.
    // 0x026D, for example, selects model 0x6D = 109 with number 2.
    m_model->setModels({uint8_t(filter & 0xFF)});
    m_model->setNumber(int(filter >> 8));
    setModel(m_model);
    setModelColumn(0);
    setItemDelegate(m_delegate);
    // Column 0 holds the device's NodeKey under the edit role, where its display role would give
    // text.
    activatedRole = Qt::EditRole;
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &SelectRemoteDevicePage::updateTitle);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &SelectRemoteDevicePage::updateTitle);
    connect(m_model, &QAbstractItemModel::modelReset, this, &SelectRemoteDevicePage::updateTitle);
}

SelectRemoteDevicePage::~SelectRemoteDevicePage() = default;

void SelectRemoteDevicePage::updateTitle()
{
    // The count is that of the filtered model, so devices of other models or numbers do not stop
    // the "No matching devices online" title.
    setTitle(m_model->rowCount() == 0 ? tr("No matching devices online") : tr("Select device"));
}

void SelectRemoteDevicePage::retranslateUi()
{
    updateTitle();
}
