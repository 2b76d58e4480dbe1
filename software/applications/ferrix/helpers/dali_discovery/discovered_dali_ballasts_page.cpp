/*
 * Lists the ballasts found on the bus and offers the bus actions as cards below the list. The
 * cards and the highlight button are driven by the engine's actions, so the engine decides when
 * they can be used, while the node watcher decides what the cards say. A click on a row has two
 * meanings: on the beacon it toggles highlighting, elsewhere it asks for a change of address. The
 * delegate reports a beacon hit through its edited signal, the page remembers that index, and
 * onClicked() uses it to tell the two apart.
 */
#include "discovered_dali_ballasts_page.h"

#include <QtGui/QAction>
#include <QtWidgets/QListView>
#include <QtWidgets/QSizePolicy>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_app_theme.h"
#include "comms/channel_highlighter.h"
#include "dali_discovery_helper_engine.h"
#include "ru_dev/models/dali_ballast_model.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_header_label.h"

namespace {

CardButton* makeBallastActionCard(QWidget* parent, QAction* action)
{
    auto* card = new CardButton(parent);
    card->setDefaultAction(action);
    card->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    card->cardStyle().flags |= CardStyle::DetailedText;
    return card;
}

// The text is written straight into the card's style, so the layout is asked to measure the card
// again, as a longer text may need more room, and the card to repaint.
void describeCard(CardButton* card, const QString& text)
{
    card->cardStyle().subtitle = text;
    card->updateGeometry();
    card->update();
}

} // namespace

// --- DiscoveredDaliBallastDelegate -----------------------------------------------------------

DiscoveredDaliBallastDelegate::DiscoveredDaliBallastDelegate(ChannelHighlightBuffer* buffer,
                                                             ChannelHighlighter* highlighter, QObject* parent)
    : RowActionDelegate(parent), m_buffer(buffer), m_highlighter(highlighter)
{
    card.flags |= CardStyle::Decoration;
    loadIcons();
}

void DiscoveredDaliBallastDelegate::loadIcons()
{
    m_fixtures = ZelvoAppTheme::icon(QStringLiteral("fixtures"));
    m_clash = ZelvoAppTheme::icon(QStringLiteral("fixture_clash"));
    // The lit drawing tells a ballast that is highlighted from one that is not.
    m_beacon = ZelvoAppTheme::icon(QStringLiteral("beacon"), {{QIcon::Normal, QIcon::Off}, {QIcon::Normal, QIcon::On}});
}

// The base class fills the card first and the icon and beacon are then set on top of it. A clash
// row gets no beacon, nor does any row while the highlighter is inactive.
void DiscoveredDaliBallastDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    ZelvoItemDelegate::updateStyleOption(card, index);
    const bool clash = index.data(DaliBallastModel::ClashRole).toBool();
    card.icon = clash ? m_clash : m_fixtures;
    card.flags |= CardStyle::Decoration;
    if (clash || !m_highlighter || !m_highlighter->isActive())
        return;
    int state = QStyle::State_Enabled;
    const uint address = index.data(DaliBallastModel::AddressRole).toUInt();
    // The On state selects the lit drawing loaded in loadIcons().
    if (m_buffer && m_buffer->isChannelSet(address))
        state |= QStyle::State_On;
    card.actions.append({BEACON_ACTION, m_beacon, state});
}

bool DiscoveredDaliBallastDelegate::onActionTriggered(const QModelIndex& index)
{
    if (m_buffer)
        m_buffer->toggleChannel(index.data(DaliBallastModel::AddressRole).toUInt());
    // Sent even when there is no buffer, because the page needs it to know that the click landed
    // on the beacon.
    emit edited(index);
    return true;
}

// --- DiscoveredDaliBallastsPage --------------------------------------------------------------

DiscoveredDaliBallastsPage::DiscoveredDaliBallastsPage(HelperWidget* helper, DaliDiscoveryHelperEngine& engine)
    : HelperPage(helper)
    , m_engine(engine)
    , m_header(new ZelvoHeaderLabel(this))
    , m_toolBar(new QToolBar(this))
    , m_view(new QListView(this))
    , m_delegate(new DiscoveredDaliBallastDelegate(engine.deviceInterface()->highlightBuffer(),
                                                   engine.deviceInterface()->highlighter(), this))
    , m_addressCard(makeBallastActionCard(this, engine.addressAction()))
    , m_readdressAllCard(makeBallastActionCard(this, engine.readdressAllAction()))
    , m_discoverCard(makeBallastActionCard(this, engine.discoverAction()))
{
    AbstractDaliDiscoveryDeviceInterface& device = *engine.deviceInterface();
    auto* spacer = new QWidget(m_toolBar);
    // The expanding spacer takes the free width and pushes the highlight button to the far end of
    // the toolbar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    m_toolBar->addAction(engine.highlightAllAction());
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    m_view->setFrameShape(QFrame::NoFrame);
    // Rows are acted on by clicking and nothing stays selected; selecting ballasts for a type goes
    // through the engine's updateSelection() instead.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    // Without tracking, Qt reports mouse moves only while a button is held, so rows could not
    // follow the pointer.
    m_view->setMouseTracking(true);
    m_view->setModel(device.ballastModel());
    m_view->setItemDelegate(m_delegate);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_addressCard);
    layout->addWidget(m_readdressAllCard);
    layout->addWidget(m_discoverCard);
    setFocusProxy(m_view);

    // The subtitle depends on whether the list is empty, and it is worked out again when the model
    // is reset.
    if (QAbstractItemModel* model = device.ballastModel())
        connect(model, &QAbstractItemModel::modelReset, this, &DiscoveredDaliBallastsPage::updateSubtitle);
    connect(device.nodeWatcher(), &NodeWatcher::nodeChanged, this, &DiscoveredDaliBallastsPage::updateDescriptions);
    ChannelHighlightBuffer* buffer = device.highlightBuffer();
    // Highlighting lives in the buffer and not in the ballast model, so no dataChanged tells the
    // view about it and the viewport is repainted by hand.
    connect(buffer, &ChannelHighlightBuffer::bufferChanged, m_view->viewport(), [this] { m_view->viewport()->update(); });
    connect(buffer, &ChannelHighlightBuffer::bufferCleared, m_view->viewport(), [this] { m_view->viewport()->update(); });
    // Rows gain or lose their beacon when the highlighter is switched on or off, so this needs a
    // repaint too.
    connect(device.highlighter(), &ChannelHighlighter::activeChanged, m_view->viewport(),
            [this] { m_view->viewport()->update(); });
    // The edited signal has to arrive before the view's clicked for the same mouse click, since
    // onClicked() reads the index stored here.
    connect(m_delegate, &DiscoveredDaliBallastDelegate::edited, this,
            [this](const QModelIndex& index) { m_edited = index; });
    connect(m_view, &QListView::clicked, this, &DiscoveredDaliBallastsPage::onClicked);
    retranslateUi();
}

void DiscoveredDaliBallastsPage::retranslateUi()
{
    m_header->setTitle(tr("Ballasts discovered on %1").arg(m_engine.deviceInterface()->deviceName()));
    updateSubtitle();
    updateDescriptions();
}

void DiscoveredDaliBallastsPage::updateIcons()
{
    m_delegate->loadIcons();
    m_view->viewport()->update();
}

void DiscoveredDaliBallastsPage::updateSubtitle()
{
    const QAbstractItemModel* model = m_engine.deviceInterface()->ballastModel();
    // A missing model is treated like an empty one.
    m_header->setSubtitle(!model || model->rowCount() == 0 ? tr("No ballasts discovered.")
                                                           : tr("Click a ballast to change its address."));
}

void DiscoveredDaliBallastsPage::updateDescriptions()
{
    // While the node is offline the three cards give that as their text instead of what they do.
    const NodeWatcher* watcher = m_engine.deviceInterface()->nodeWatcher();
    if (watcher->isOnLocalNetwork()) {
        describeCard(m_addressCard, tr("Assign addresses to ballasts without one"));
        describeCard(m_readdressAllCard, tr("Assign new addresses to all ballasts"));
        describeCard(m_discoverCard, tr("Restart discovery"));
        return;
    }
    const QString offline = tr("%1 is offline").arg(watcher->nodeKey().identifier());
    for (CardButton* card : {m_addressCard, m_readdressAllCard, m_discoverCard})
        describeCard(card, offline);
}

// A click on the beacon of row 4 finds row 4 in m_edited and stops there. The stored index is
// cleared on every click, so a following click on the text of row 4 does emit ballastActivated; if
// it were kept, that row could no longer be opened. The persistent index turns invalid when the
// model is reset, and the click then counts as one on the row.
void DiscoveredDaliBallastsPage::onClicked(const QModelIndex& index)
{
    const bool onBeacon = m_edited.isValid() && QModelIndex(m_edited) == index;
    m_edited = QPersistentModelIndex();
    if (!onBeacon)
        emit ballastActivated(index.data(DaliBallastModel::AddressRole).toUInt());
}
