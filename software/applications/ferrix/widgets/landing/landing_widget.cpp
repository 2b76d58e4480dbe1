/*
 * Builds the start page's column of cards and keeps its width fitted to what the cards need. The
 * recent files model feeds the list, the delegate turns each path into a card's texts, and
 * cardsWidth() measures those same card options, so that LandingWidget can work out the share of
 * the pane its column takes; a resize and a model reset both repeat that step. The release and
 * notification cards read their texts from the monitor or the database each time fillCardStyle()
 * runs, and the source's action tells them when to look again. A click on a recent project leaves
 * as a posted event, not as a direct call.
 */
#include "widgets/landing/landing_widget.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtGui/QAction>
#include <QtGui/QFontMetricsF>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "appengine/feed/announcement_database.h"
#include "appengine/feed/online_notification_monitor.h"
#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/layout/center_layout.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/settings/recent_files.h"
#include "project/build_info.h"
#include "widgets/style/card_row.h"
#include "widgets/svg_view.h"

namespace {

// A card repaints and measures itself again whenever the action behind it changes (the
// feed arrived, a notification was read), as its texts come from the action's source.
void followAction(CardButton* card, QAction* action)
{
    // The two card constructors below pass null when they have no source; the card then gets
    // neither a default action nor a connection.
    if (!action)
        return;
    card->setDefaultAction(action);
    // The card is the connection's context object, so the connection ends with the card and the
    // captured pointer cannot dangle.
    QObject::connect(action, &QAction::changed, card, [card] {
        card->updateGeometry();
        card->update();
    });
}

} // namespace

// --- RecentFilesItemDelegate --------------------------------------------------------------------

RecentFilesItemDelegate::RecentFilesItemDelegate(QObject* parent) : AbstractZelvoItemDelegate(parent)
{
    card.flags |= CardStyle::DetailedText | CardStyle::Arrow;
}

QString RecentFilesItemDelegate::detailText(const QString& path)
{
    // The file system is asked on every call, so the time shown is the one the file has when the
    // row's options are built. cardsWidth() comes through here once per row too, which makes a
    // measurement cost one file query for each recent project.
    const QDateTime modified = QFileInfo(path).lastModified();
    const QLocale locale = QLocale::system();
    const QString date = modified.isValid() ? locale.toString(modified.date(), QLocale::ShortFormat) : QString();
    const QString time = modified.isValid() ? locale.toString(modified.time(), QLocale::LongFormat) : QString();
    // The line break is relied on by cardsWidth(), which splits the text there and measures each
    // line by itself.
    return path + QLatin1Char('\n') + tr("Last modified") + QStringLiteral(": ") + date + QLatin1Char(' ') + time;
}

void RecentFilesItemDelegate::updateStyleOption(CardStyle& row, const QModelIndex& index) const
{
    row.subtitle = detailText(index.data(RecentFilesModel::PathRole).toString());
}

// --- RecentProjectsWidget -----------------------------------------------------------------------

RecentProjectsWidget::RecentProjectsWidget(RecentFiles* recentFiles, QWidget* parent)
    : ProxyWidget<QListView>(parent), m_model(new RecentFilesModel(recentFiles, this)),
      m_delegate(new RecentFilesItemDelegate(this))
{
    setObjectName(QStringLiteral("recentProjects"));
    m_model->setShowBrowse(false);
    QListView* list = widget();
    // Clicks do not need a selection: clicked() carries the index of the row, and open() works
    // from that alone.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFrameShape(QFrame::NoFrame);
    list->setMouseTracking(true);
    list->setModel(m_model);
    list->setItemDelegate(m_delegate);
    connect(list, &QListView::clicked, this, &RecentProjectsWidget::open);
}

QSize RecentProjectsWidget::sizeHint() const
{
    // The height goes through minimumSizeHint(), so both hints follow the first card together;
    // only the width is the base class's own hint.
    return QSize(ProxyWidget<QListView>::sizeHint().width(), minimumSizeHint().height());
}

QSize RecentProjectsWidget::minimumSizeHint() const
{
    QSize least = ProxyWidget<QListView>::minimumSizeHint();
    const QListView* list = widget();
    // An empty list keeps the base minimum, as sizeHintForRow() gives -1 for a row that does not
    // exist.
    if (m_model->rowCount() > 0) {
        // The frame lies outside the rows at the top and at the bottom, hence twice its width.
        // With a base minimum of 40, a card of 64 and a frame of 1, the least height is max(40,
        // 66) = 66.
        const int card = list->sizeHintForRow(0) + 2 * list->frameWidth();
        least.setHeight(std::max(least.height(), card));
    }
    return least;
}

int RecentProjectsWidget::cardsWidth() const
{
    const QListView* list = widget();
    // The option stands in for the one the view passes while painting. initFrom() does not set the
    // font or the decoration size, so both are copied from the list; with other values the widths
    // measured here would not match the cards drawn.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.widget = list;
    option.font = list->font();
    option.decorationSize = list->iconSize();
    double widest = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const CardStyle card = m_delegate->rowOptions(option, m_model->index(row, 0));
        // Title and subtitle lines are stacked, so the widest of them counts and not their sum,
        // each measured in its own font. A title of 120 over lines of 300 and 180, with 50 to the
        // left and 30 to the right of the text, needs 300 + 50 + 30 = 380.
        double text = QFontMetricsF(card.titleFont).horizontalAdvance(card.title);
        for (const QString& line : card.subtitle.split(QLatin1Char('\n')))
            text = std::max(text, QFontMetricsF(card.subtitleFont).horizontalAdvance(line));
        widest = std::max(widest, rowTextLeft(card) + text + rowTextRight(card));
    }
    // Rounded up, since a fraction dropped would leave the widest line short of room: 412.3
    // becomes 413 before the frame is added. Zero means that there is no card to fit, and
    // fitColumnWidth() then ends at its lower bound.
    return widest > 0 ? int(std::ceil(widest)) + 2 * list->frameWidth() : 0;
}

// Posts a heap-allocated event, which Qt's event queue owns and deletes after delivery. A row
// without a path posts nothing.
void RecentProjectsWidget::open(const QModelIndex& index)
{
    const QString path = index.data(RecentFilesModel::PathRole).toString();
    if (path.isEmpty())
        return;
    // Opened by the application as if named on the command line, once this click is over.
    QCoreApplication::postEvent(QCoreApplication::instance(), new FileOpenedEvent(path));
}

// --- SoftwareReleaseCardButton ------------------------------------------------------------------

SoftwareReleaseCardButton::SoftwareReleaseCardButton(OnlineNotificationMonitor* monitor, QWidget* parent)
    : CardButton(parent), m_monitor(monitor)
{
    setObjectName(QStringLiteral("softwareReleaseCard"));
    cardStyle().flags |= CardStyle::DetailedText;
    followAction(this, monitor ? monitor->action() : nullptr);
    update();
}

void SoftwareReleaseCardButton::fillCardStyle(CardStyle& card) const
{
    // Runs first so that the title and subtitle set below have the last word over whatever the
    // base class fills in.
    CardButton::fillCardStyle(card);
    if (!m_monitor)
        return;
    card.title = m_monitor->releasesText();
    card.subtitle = m_monitor->versionsText();
}

// --- AnnouncementsCardButton --------------------------------------------------------------------

AnnouncementsCardButton::AnnouncementsCardButton(AnnouncementDatabase* announcements, QWidget* parent)
    : CardButton(parent), m_announcements(announcements)
{
    setObjectName(QStringLiteral("announcementsCard"));
    cardStyle().flags |= CardStyle::Decoration;
    followAction(this, announcements ? announcements->action() : nullptr);
    update();
}

void AnnouncementsCardButton::fillCardStyle(CardStyle& card) const
{
    CardButton::fillCardStyle(card);
    if (!m_announcements)
        return;
    const AnnouncementDatabase::Summary& summary = m_announcements->summary();
    card.subtitle = summary.text;
    // Both branches write the flag, here and for the stripe below, so the result does not depend
    // on the flags the style arrives with.
    if (summary.text.isEmpty())
        card.flags &= ~CardStyle::DetailedText;
    else
        card.flags |= CardStyle::DetailedText;
    // Only a priority of exactly 1 brings the stripe; every other value takes it away.
    if (summary.priority == 1) {
        card.flags |= CardStyle::LeftColourTag;
        card.leftBrush = QBrush(ZelvoStyle::colour(ZelvoStyle::Negative), Qt::SolidPattern);
    } else {
        card.flags &= ~CardStyle::LeftColourTag;
    }
}

// --- LandingWidget ------------------------------------------------------------------------------

LandingWidget::LandingWidget(RecentFiles* recentFiles, OnlineNotificationMonitor* monitor,
                             AnnouncementDatabase* announcements, QWidget* parent)
    : TranslatableWidget<QWidget>(parent), m_content(new QWidget(this)), m_logo(new SvgView(m_content)),
      m_newCard(new CardButton(m_content)), m_openCard(new CardButton(m_content)),
      m_recentProjects(new RecentProjectsWidget(recentFiles, m_content)), m_versionLabel(new QLabel(m_content))
{
    setObjectName(QStringLiteral("landingWidget"));
    m_content->setObjectName(QStringLiteral("landingContent"));
    // The content's size hint is also its least size, and it takes more room where the layout
    // offers it.
    m_content->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    m_logo->setObjectName(QStringLiteral("landingLogo"));
    m_logo->setFixedHeight(qRound(Korvel::dpiScaled(100)));
    loadLogo();

    m_newCard->setObjectName(QStringLiteral("newProjectCard"));
    m_openCard->setObjectName(QStringLiteral("openProjectCard"));
    // The two application-wide actions are read once, here, so they have to be set before the page
    // is built; a card made while its action is null is left without one.
    if (KorvelApp::newAction)
        m_newCard->setDefaultAction(KorvelApp::newAction);
    if (KorvelApp::openAction)
        m_openCard->setDefaultAction(KorvelApp::openAction);

    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_versionLabel->setAlignment(Qt::AlignCenter);

    auto* column = new QVBoxLayout(m_content);
    // The tool bar above keeps the logo off the window's edge, and the version line ends the
    // column: on a short window (a 1600 x 1000 screen at scale 2) the room goes to a recent
    // project's card, which would otherwise be cut off or make the page scroll.
    {
        const QMargins margins = column->contentsMargins();
        column->setContentsMargins(margins.left(), 0, margins.right(), 0);
    }
    column->addWidget(m_logo);
    column->addSpacing(qRound(Korvel::dpiScaled(10)));
    column->addWidget(m_newCard);
    column->addWidget(m_openCard);
    column->addWidget(m_recentProjects, 1);
    // Without its source a card is not created and its member stays null, so users of
    // releaseCard() and announcementsCard() have to check.
    if (monitor) {
        m_releaseCard = new SoftwareReleaseCardButton(monitor, m_content);
        column->addWidget(m_releaseCard);
    }
    if (announcements) {
        m_announcementsCard = new AnnouncementsCardButton(announcements, m_content);
        column->addWidget(m_announcementsCard);
    }
    column->addWidget(m_versionLabel);

    // The column reaches the pane's edges; its own margins keep the cards off them.
    m_centre = new CenterLayout(this);
    m_centre->setContentsMargins(0, 0, 0, 0);
    // A starting value until the first resize; fitColumnWidth() then replaces it, never going
    // below this half.
    m_centre->setWidthFraction(0.5);
    m_centre->addWidget(m_content);
    // The cards change with the list of recent projects.
    connect(m_recentProjects->model(), &QAbstractItemModel::modelReset, this, [this] {
        // A reset can change both the first card's height and the widest card. updateGeometry()
        // makes the layout ask for the new least height, and fitColumnWidth() measures the width
        // again.
        m_recentProjects->updateGeometry();
        fitColumnWidth();
    });
    retranslateUi();
}

void LandingWidget::resizeEvent(QResizeEvent* event)
{
    TranslatableWidget<QWidget>::resizeEvent(event);
    fitColumnWidth();
}

void LandingWidget::fitColumnWidth()
{
    // Keeps the division below from dividing by zero.
    if (width() <= 0)
        return;
    const QMargins margins = m_content->layout()->contentsMargins();
    const int wanted = m_recentProjects->cardsWidth() + margins.left() + margins.right();
    // The cast avoids an integer division. In a pane 1000 wide, a column that wants 700 gets 0.7,
    // one that wants 300 is raised to 0.5, and one that wants 1400 is held at 1.0, the whole pane.
    m_centre->setWidthFraction(std::clamp(double(wanted) / width(), 0.5, 1.0));
}

QString LandingWidget::versionText()
{
    return BuildInfo::softwareVersion().toString() + QStringLiteral(" (") +
           tr("Revision %1").arg(BuildInfo::sourceRevision()) + QLatin1Char(')');
}

void LandingWidget::retranslateUi()
{
    // The only text this class sets itself; the cards and the list get theirs from their actions,
    // sources and model.
    m_versionLabel->setText(versionText());
}

void LandingWidget::changeEvent(QEvent* event)
{
    // The logo comes from the current theme's folder.
    if (event->type() == QEvent::StyleChange)
        loadLogo();
    // Every event goes on to the base class, StyleChange included, since QWidget does work of its
    // own on it.
    TranslatableWidget<QWidget>::changeEvent(event);
}

void LandingWidget::loadLogo()
{
    m_logo->setFile(QStringLiteral("ovnr:/images/app_logo.svg"));
}
