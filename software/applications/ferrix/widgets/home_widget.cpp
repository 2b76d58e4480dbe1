/*
 * Builds the Home tab and its horizontal strip of suggestion cards. The library's suggestions
 * reach the list through a sort model, and a delegate gives the cards one shared width. Changes to
 * the model's rows, data or layout, and resizes of the strip, lead back to fitCards, which works
 * that width out anew. A click on a card posts an event to the walkthrough receiver, while the
 * context menu writes its choices straight to the library. The receiver comes from the help
 * services and is null when there are none.
 */
#include "widgets/home_widget.h"

#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>

#include "appengine/services/help_services.h"
#include "appengine/suggestion_library.h"
#include "appengine/walkthrough/walkthrough.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "widgets/landing/support_widget.h"
#include "widgets/style/suggestion_item_delegate.h"
#include "widgets/svg_view.h"

SuggestionsWidget::SuggestionsWidget(SuggestionLibrary* library, QObject* walkthroughStarter, QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent)
    , m_library(library)
    , m_walkthroughStarter(walkthroughStarter)
    , m_view(new QListView())
    , m_sortModel(new SuggestionSortModel(library, this))
    , m_delegate(new SuggestionItemDelegate(m_view))
{
    setObjectName(QStringLiteral("suggestionsWidget"));
    m_view->setFlow(QListView::LeftToRight);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    // Makes the view emit customContextMenuRequested, which showContextMenu answers, instead of
    // handling the request itself.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setModel(m_sortModel);
    m_view->setItemDelegate(m_delegate);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the list to this widget's layout makes it a child of this widget, which then deletes
    // it.
    layout->addWidget(m_view, 1);

    connect(m_view, &QListView::clicked, this, &SuggestionsWidget::onClicked);
    connect(m_view, &QListView::customContextMenuRequested, this, &SuggestionsWidget::showContextMenu);

    // A card at a time, so that the row starts at a card's edge wherever it is scrolled to.
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    // The widget filters its own events, so eventFilter sees a resize before the widget and its
    // layout have handled it.
    installEventFilter(this);
    // These two signals have the same signature, so one list of member pointers can hold both. The
    // three below differ and are connected singly.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_sortModel, signal, this, &SuggestionsWidget::fitCards);
    connect(m_sortModel, &QAbstractItemModel::modelReset, this, &SuggestionsWidget::fitCards);
    connect(m_sortModel, &QAbstractItemModel::dataChanged, this, &SuggestionsWidget::fitCards);
    connect(m_sortModel, &QAbstractItemModel::layoutChanged, this, &SuggestionsWidget::fitCards);
}

bool SuggestionsWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Queued, so that the list has its new size first.
    if (watched == this && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &SuggestionsWidget::fitCards, Qt::QueuedConnection);
    // The resize is only noted above and passed on, so the layout still gets it and sizes the list
    // before the queued call runs.
    return TranslatableWidget<QWidget, Ui::NoForm>::eventFilter(watched, event);
}

QSize SuggestionsWidget::cardDecoration() const
{
    // A view whose icon size was never set reports an invalid one; the style's metric for list
    // icons then gives a square.
    if (m_view->iconSize().isValid())
        return m_view->iconSize();
    const int extent = m_view->style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, m_view);
    return QSize(extent, extent);
}

// The room is measured from this widget, not from the list: the right margin set further down
// narrows the list, and measuring that would let one fit shrink the next.
void SuggestionsWidget::fitCards()
{
    // The cards are as tall as the row; each needs a width for its texts at that height.
    const int room = width() - 2 * m_view->frameWidth();
    const int height = m_view->viewport()->height();
    const QSize decoration = cardDecoration();
    int widest = 0;
    // Rows scrolled out of sight count too, so the card width does not depend on the scroll
    // position.
    for (int row = 0; row < m_sortModel->rowCount(); ++row)
        widest = std::max(widest, m_delegate->fittingWidth(m_sortModel->index(row, 0), height, decoration));
    // A row narrower than one card's texts holds that card whole still, its text cut short.
    widest = std::min(widest, room);
    // With room 1000 and a widest card of 300, three cards fit, each gets 333, and 1 pixel goes to
    // the right margin. A widest card of 1200 was cut to 1000 above, so one card takes all the
    // room. Without rows the widest is 0, which skips both divisions and gives the delegate width
    // 0.
    const int cards = widest > 0 ? std::max(1, room / widest) : 1;
    const int cardWidth = widest > 0 ? room / cards : 0;
    m_delegate->setCardWidth(cardWidth);
    // The pixels the whole cards leave over stay empty rather than show a sliver of the next.
    layout()->setContentsMargins(0, 0, widest > 0 ? room - cards * cardWidth : 0, 0);
    // Makes the list place its items again now that the delegate has the new width.
    m_view->doItemsLayout();
}

SuggestionsWidget::~SuggestionsWidget() = default;

void SuggestionsWidget::retranslateUi()
{
    m_delegate->setActionText();
}

void SuggestionsWidget::onClicked(const QModelIndex& index)
{
    // A suggestion without a walkthrough gives a null id, and clicking it does nothing. Otherwise
    // the event queue takes ownership of the event, and the click returns before the receiver has
    // handled it.
    const QUuid walkthrough = index.data(SuggestionLibrary::WalkthroughRole).toUuid();
    if (!walkthrough.isNull())
        QCoreApplication::postEvent(m_walkthroughStarter, new StartWalkthroughEvent(walkthrough),
                                    Qt::NormalEventPriority);
}

QMenu* SuggestionsWidget::createContextMenu(const QPoint& position)
{
    const QModelIndex index = m_view->indexAt(position);
    if (!index.isValid())
        return nullptr;
    // The handlers keep the id, not the index, since an index does not survive changes to the
    // model.
    const QUuid id = index.data(SuggestionLibrary::IdRole).toUuid();
    SuggestionLibrary* library = m_library;
    auto* menu = new QMenu(this);
    const auto add = [menu, &index](const QString& text, int role, auto apply) {
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(index.data(role).toBool());
        // Connected after setChecked, so that showing the present state does not write it back to
        // the library. The menu is the context object, so the connection ends with it.
        QObject::connect(action, &QAction::toggled, menu, apply);
    };
    add(tr("Ignore in all projects"), SuggestionLibrary::IgnoredInAllProjectsRole,
        [library, id](bool checked) { library->setIgnoredInAllProjects(id, checked); });
    add(tr("Ignore in this project"), SuggestionLibrary::IgnoredInProjectRole,
        [library, id](bool checked) { library->setSuggestionIgnored(id, checked); });
    add(tr("Mark as done"), SuggestionLibrary::DoneInProjectRole,
        [library, id](bool checked) { library->markSuggestionAsDone(id, checked); });
    return menu;
}

void SuggestionsWidget::showContextMenu(const QPoint& position)
{
    QMenu* menu = createContextMenu(position);
    if (!menu)
        return;
    // The requested position is in the viewport's coordinates, not the view's. exec returns once
    // the menu has closed, so the menu can be deleted right after.
    menu->exec(m_view->viewport()->mapToGlobal(position));
    delete menu;
}

namespace home_widget_detail {

QObject* walkthroughReceiverOf(const HelpServices* help)
{
    return help ? help->walkthroughReceiver() : nullptr;
}

} // namespace home_widget_detail

// The flavour is dereferenced unchecked and must be set. The help services may be null: the
// support cards then get services built from empty members.
HomeWidget::HomeWidget(const Members& members, QWidget* parent)
    : QWidget(parent)
    , m_productLogo(new SvgView())
    , m_makerLogo(new SvgView())
    , m_support(new SupportWidget(*members.flavour,
                                  members.helpServices ? *members.helpServices : HelpServices(HelpServices::Members{})))
    , m_suggestions(new SuggestionsWidget(members.suggestionLibrary,
                                          home_widget_detail::walkthroughReceiverOf(members.helpServices)))
{
    setObjectName(QStringLiteral("homeWidget"));
    const int logoWidth = int(Korvel::dpiScaled(200));
    m_productLogo->setMinimumWidth(logoWidth);
    m_makerLogo->setMinimumWidth(logoWidth);
    m_productLogo->setFixedHeight(int(Korvel::dpiScaled(50)));
    m_makerLogo->setFixedHeight(int(Korvel::dpiScaled(30)));

    auto* layout = new QHBoxLayout(this);
    auto* column = new QVBoxLayout();
    column->addWidget(m_productLogo);
    // The stretch gives the support cards the spare height, while the logos above and below keep
    // their fixed heights.
    column->addWidget(m_support, 1);
    column->addWidget(m_makerLogo);
    layout->addLayout(column);
    layout->addWidget(m_suggestions, 1);
    updateLogos();
}

HomeWidget::~HomeWidget() = default;

void HomeWidget::updateLogos()
{
    m_productLogo->setFile(QStringLiteral("ovnr:/images/app_logo.svg"));
    m_makerLogo->setFile(QStringLiteral("ovnr:/images/vendor_logo.svg"));
}

bool HomeWidget::event(QEvent* event)
{
    // The logo paths stay the same; they are set again so that the drawings follow the new style.
    if (event->type() == QEvent::StyleChange)
        updateLogos();
    return QWidget::event(event);
}
