/*
 * Shows the log of one controller live and lets the user clear it after logging in.
 * ControllerLogText collects the raw bytes and turns them into lines, with the newest chunk first.
 * The model asks the controller for the log, gathers incoming chunks and renders them into a
 * document that the log page displays; one timer serves both of its deadlines. Entering the log
 * page starts the stream and leaving it stops it. The helper moves between the start, log and
 * login pages as the controller becomes reachable or is lost.
 */
#include "helpers/controller_log/controller_log_viewer_helper.h"

#include <algorithm>
#include <chrono>

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>
#include <QtGui/QAction>
#include <QtWidgets/QPlainTextDocumentLayout>
#include <QtGui/QTextDocument>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSizePolicy>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "appengine/services/device_services.h"
#include "appengine/style/zelvo_app_theme.h"
#include "comms/node_controller.h"
#include "helpers/commissioning/node_login_page.h"
#include "widgets/zelvo_header_label.h"

namespace controller_log_viewer_detail {

// An entry begins with this byte, followed by fields at fixed positions: three hexadecimal digits
// of time offset from 3, nine of seconds from 6, and the message from 15 up to the next entry.
constexpr char ENTRY_START = 0x07;
constexpr int OFFSET_FIELD = 3;
constexpr int TIME_FIELD = 6;
constexpr int MESSAGE_FIELD = 15;
// Added to the offset in the entry, so that negative offsets need no sign. 0x5DC is 1500 and means
// 60 minutes ahead of UTC; 0x564 is 1380 and means 60 behind.
constexpr int OFFSET_BIAS_MINUTES = 1440;
// The widest offsets a time zone can have.
constexpr int MAX_OFFSET_MINUTES = 14 * 60;

// A hexadecimal field of the entry; the fallback when it is cut short or not hexadecimal.
qint64 hexField(QByteArrayView entry, int offset, int length, qint64 fallback)
{
    // Tested first because sliced must not reach beyond the end of the entry.
    if (entry.size() < offset + length)
        return fallback;
    bool ok = false;
    const qint64 value = entry.sliced(offset, length).toByteArray().toLongLong(&ok, 16);
    return ok ? value : fallback;
}

// The locale's formats, read once per rebuild.
struct LineFormats
{
    // The long format ends in a time zone name for many locales. Its letter t is removed and the
    // space left behind trimmed, so "HH:mm:ss t" becomes "HH:mm:ss".
    LineFormats()
    {
        QString time = locale.timeFormat(QLocale::LongFormat);
        time.remove(QLatin1Char('t'));
        timeFormat = time.trimmed();
    }
    QLocale locale = QLocale::system();
    QString timeFormat;
};

// Writes date, time and message in the offset the entry itself carries, not in the viewer's time
// zone. It adds no line break, so one appears only where the message brings it.
void appendLine(QString& out, QByteArrayView entry, const LineFormats& formats)
{
    using namespace controller_log_viewer_detail;
    // The fallback equals the bias, so an unreadable offset comes out as 0, which is UTC.
    qint64 minutes = hexField(entry, OFFSET_FIELD, 3, OFFSET_BIAS_MINUTES) - OFFSET_BIAS_MINUTES;
    // A field such as 0x000 would give -1440 minutes, more than a time zone can have, and is shown
    // in UTC instead.
    if (minutes < -MAX_OFFSET_MINUTES || minutes > MAX_OFFSET_MINUTES)
        minutes = 0;
    // Nine hexadecimal digits need 36 bits, hence the 64-bit value, which still has room for the
    // step to milliseconds. An unreadable field shows the start of 1970.
    const qint64 seconds = hexField(entry, TIME_FIELD, 9, 0);
    const QDateTime time =
        QDateTime::fromMSecsSinceEpoch(seconds * 1000, QTimeZone(int(minutes * 60)));
    out += formats.locale.toString(time.date(), QLocale::ShortFormat);
    out += QLatin1Char(' ');
    out += formats.locale.toString(time.time(), formats.timeFormat);
    out += QLatin1Char(' ');
    // An entry cut off before its message still gets a line with its date and time.
    if (entry.size() > MESSAGE_FIELD)
        out += QString::fromUtf8(entry.sliced(MESSAGE_FIELD));
}

// The steady clock does not jump when the system time is set, so the deadlines built on it keep
// their distance.
int64_t steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace controller_log_viewer_detail

// --- ControllerLogText ----------------------------------------------------------------------

void ControllerLogText::append(const QByteArray& chunk)
{
    // An empty chunk would record the same start as the one after it and take a place in the list
    // without holding a byte.
    if (chunk.isEmpty())
        return;
    // Taken before the bytes are added, so it is the position of the chunk's first byte: chunks of
    // 40 and 25 bytes start at 0 and 40.
    m_chunkStarts.push_back(m_bytes.size());
    m_bytes.append(chunk);
}

void ControllerLogText::clear()
{
    // Both go together, because the starts are positions in these bytes.
    m_bytes.clear();
    m_chunkStarts.clear();
}

QString ControllerLogText::entryLine(QByteArrayView entry)
{
    QString line;
    controller_log_viewer_detail::appendLine(line, entry, controller_log_viewer_detail::LineFormats());
    return line;
}

// Chunks come out newest first, while entries within a chunk keep their order. With chunks
// starting at 0 and 40 and entries at 0, 30 and 45, the result is the entry at 45, then those at 0
// and 30. The entry at 30 runs on into the second chunk but stays whole with the first. Bytes
// before the first entry are left out.
QString ControllerLogText::render() const
{
    using namespace controller_log_viewer_detail;
    qsizetype start = m_bytes.indexOf(ENTRY_START);
    if (start < 0)
        return QString();
    const LineFormats formats;
    // The lines of each chunk, in arrival order; an entry counts for the chunk it starts in.
    std::vector<QString> chunks(m_chunkStarts.size());
    size_t chunk = 0;
    while (start >= 0) {
        // The search skips the first three bytes of the entry, so a byte equal to the marker in
        // that stretch does not split it.
        const qsizetype next = m_bytes.indexOf(ENTRY_START, start + OFFSET_FIELD);
        const qsizetype end = next < 0 ? m_bytes.size() : next;
        // Entries are met in rising order, so the index only moves forward. An entry that starts
        // exactly on a chunk's first byte belongs to that chunk, and the loop steps over chunks in
        // which no entry starts.
        while (chunk + 1 < m_chunkStarts.size() && m_chunkStarts[chunk + 1] <= start)
            ++chunk;
        appendLine(chunks[chunk], QByteArrayView(m_bytes).sliced(start, end - start), formats);
        start = next;
    }
    QString out;
    qsizetype total = 0;
    for (const QString& lines : chunks)
        total += lines.size();
    // The total is known, so the text is allocated once instead of growing chunk by chunk.
    out.reserve(total);
    for (auto it = chunks.rbegin(); it != chunks.rend(); ++it)
        out += *it;
    return out;
}

// --- ControllerLogViewerHelperModel ---------------------------------------------------------

ControllerLogViewerHelperModel::ControllerLogViewerHelperModel(NodeController& controller, const NodeKey& key,
                                                               QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_watcher(&controller)
    , m_document(new QTextDocument(this))
    , m_clock(&controller_log_viewer_detail::steadyMilliseconds)
    , m_clearAction(new QAction(this))
{
    m_watcher.setNodeKey(key);
    // QPlainTextEdit requires this layout on a document it is given, so it is set before the log
    // page attaches the document.
    m_document->setDocumentLayout(new QPlainTextDocumentLayout(m_document));
    m_document->setUndoRedoEnabled(false);
    // Runs once per start; scheduleTimer sets it again for the next deadline.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ControllerLogViewerHelperModel::advance);
    // Connected for the model's whole life. receive itself drops what belongs to another node or
    // arrives while not streaming.
    connect(&m_controller, &NodeController::nodeLogMessage, this, &ControllerLogViewerHelperModel::receive);
    retranslateUi();
    updateIcons();
}

ControllerLogViewerHelperModel::~ControllerLogViewerHelperModel()
{
    // The controller has one log node at a time. If it names another by now, turning it off would
    // not be this model's business.
    if (m_controller.logNode() == m_watcher.nodeKey())
        m_controller.setLogNode(m_watcher.nodeKey(), false);
}

void ControllerLogViewerHelperModel::retranslateUi()
{
    m_clearAction->setText(tr("Clear log..."));
    m_clearAction->setToolTip(tr("Permanently delete log history"));
}

void ControllerLogViewerHelperModel::updateIcons()
{
    m_clearAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("delete")));
}

void ControllerLogViewerHelperModel::setClock(Clock clock)
{
    m_clock = std::move(clock);
    // The remaining wait depends on the clock's reading, so the timer is set again. Deadlines
    // already noted keep their values and are compared with the new clock.
    scheduleTimer();
}

void ControllerLogViewerHelperModel::setState(int state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void ControllerLogViewerHelperModel::setStreaming(bool on)
{
    const NodeKey& key = m_watcher.nodeKey();
    // What arrived last is shown before the bytes go; the document keeps it.
    if (!on && m_renderDue)
        render();
    // Only the first start shows Receiving; coming back to the page goes straight to Received. The
    // state changes before the controller is told, so chunks delivered during that call are
    // already accepted on a start and refused on a stop.
    setState(on ? (m_state == Idle ? Receiving : Received) : Stopped);
    if (on) {
        m_controller.setLogNode(key, true);
        // If nothing arrives by then, advance moves on to Received, and the page can call the log
        // empty instead of waiting for ever.
        m_receivingDue = m_clock() + RECEIVING_DELAY_MS;
    } else {
        if (m_controller.logNode() == key)
            m_controller.setLogNode(key, false);
        m_receivingDue.reset();
        // Only the bytes go. A later start collects from nothing, and its first render replaces
        // the lines kept in the document.
        m_text.clear();
    }
    scheduleTimer();
}

void ControllerLogViewerHelperModel::receive(const NodeKey& key, const QByteArray& bytes)
{
    // Chunks still on their way after a stop would replace the kept lines with a fragment.
    if (key != m_watcher.nodeKey() || (m_state != Receiving && m_state != Received))
        return;
    m_text.append(bytes);
    // The first chunk sets the deadline and later ones join it. A steady stream is therefore drawn
    // in batches and cannot keep pushing the render back.
    if (!m_renderDue) {
        m_renderDue = m_clock() + RENDER_DELAY_MS;
        scheduleTimer();
    }
}

// One reading of the clock serves both tests. Rendering goes first, so when both are due the text
// is in place before the wait is declared over. If the timer fired early, neither applies and the
// last line sets it again.
void ControllerLogViewerHelperModel::advance()
{
    const int64_t now = m_clock();
    if (m_renderDue && *m_renderDue <= now)
        render();
    if (m_receivingDue && *m_receivingDue <= now) {
        m_receivingDue.reset();
        setState(Received);
    }
    scheduleTimer();
}

// Points the single timer at the earlier deadline, or stops it when there is none. It must be
// called after a change to either deadline.
void ControllerLogViewerHelperModel::scheduleTimer()
{
    std::optional<int64_t> due = m_renderDue;
    if (m_receivingDue && (!due || *m_receivingDue < *due))
        due = m_receivingDue;
    if (!due) {
        m_timer.stop();
        return;
    }
    // A deadline already past, such as 4900 at a reading of 5000, gives 0 and fires at once. The
    // upper limit keeps the value within int; waking too soon only leads advance back here.
    m_timer.start(int(std::clamp<int64_t>(*due - m_clock(), 0, RECEIVING_DELAY_MS)));
}

void ControllerLogViewerHelperModel::render()
{
    // The pending render is used up here, also when clearLog calls directly, so the same bytes are
    // not drawn a second time by the timer.
    m_renderDue.reset();
    ++m_renderCount;
    const QString lines = m_text.render();
    // Filled before the state changes, so a listener to stateChanged already finds the new text.
    m_document->setPlainText(lines);
    // Bytes without the start of an entry do not end the Receiving state.
    if (!lines.isEmpty() || m_text.bytes().contains(controller_log_viewer_detail::ENTRY_START))
        setState(Received);
    scheduleTimer();
}

// The document is emptied by rendering the emptied text. That render finds no entry and leaves the
// state alone, so Received is set separately.
void ControllerLogViewerHelperModel::clearLog()
{
    m_controller.clearLog(m_watcher.nodeKey());
    m_text.clear();
    render();
    setState(Received);
}

bool ControllerLogViewerHelperModel::isEmpty() const
{
    return m_document->isEmpty();
}

// --- Start page -----------------------------------------------------------------------------

ControllerLogViewerStartPage::ControllerLogViewerStartPage(HelperWidget* helper,
                                                           ControllerLogViewerHelperModel& model)
    : HelperInfoPage(helper), m_model(model)
{
    setObjectName(QStringLiteral("controllerLogViewerStartPage"));
    // The name of the controller goes into these texts, and characters that look like markup must
    // appear as they are.
    setTextFormat(Qt::PlainText);
}

// Needs the same conditions that subtitleText explains one by one; a change to one should be
// matched in the other.
bool ControllerLogViewerStartPage::isValid() const
{
    const NodeWatcher& watcher = m_model.watcher();
    return watcher.isOnLocalNetwork() && watcher.isInitialised() && watcher.isSameNetwork() &&
           watcher.isSameFirmware();
}

void ControllerLogViewerStartPage::refresh()
{
    setTitle(isValid() ? QString() : tr("The log cannot be viewed."));
    setSubtitle(subtitleText());
}

// The first case that applies wins, so a local controller with both the wrong network and other
// firmware is told about the network. For an assigned controller the text is empty exactly when
// isValid holds.
QString ControllerLogViewerStartPage::subtitleText() const
{
    const NodeWatcher& watcher = m_model.watcher();
    const QString name = watcher.displayName();
    // Without an identifier there is no particular controller to speak of, so the type is named
    // instead.
    if (watcher.nodeKey().identifier().isEmpty())
        return tr("There is no %1 assigned to the project.").arg(watcher.typeName());
    if (watcher.isOnLocalNetwork() && !watcher.isSameNetwork())
        return tr("%1 is on the wrong network.").arg(name);
    if (watcher.isOnLocalNetwork() && watcher.isSameFirmware()) {
        // The last thing the log needs: security set up on the controller.
        return watcher.isInitialised()
            ? QString()
            : tr("The security settings of %1 need to be initialised before it can be used.").arg(name);
    }
    if (watcher.isOnLocalNetwork())
        return tr("%1 is running a different firmware version.").arg(name);
    // Reached only when the controller is not on the local network, so being found means it is
    // seen by another way.
    if (watcher.isFound())
        return tr("Viewing the log is not supported via cloud.");
    return tr("%1 is not online.").arg(name);
}

void ControllerLogViewerStartPage::retranslateUi()
{
    refresh();
}

// --- Log page -------------------------------------------------------------------------------

ControllerLogViewerPage::ControllerLogViewerPage(HelperWidget* helper, ControllerLogViewerHelperModel& model)
    : HelperPage(helper)
    , m_model(model)
    , m_title(new ZelvoTitleLabel(this))
    , m_toolBar(new QToolBar(this))
    , m_view(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("controllerLogViewerPage"));
    m_title->setTextFormat(Qt::PlainText);
    // The empty widget takes the spare width and pushes the clear action to the far end of the
    // tool bar.
    auto* spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    m_toolBar->addAction(m_model.clearAction());
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The view shares the model's document, so each render appears without copying text here. The
    // model is the document's parent and keeps owning it.
    m_view->setDocument(m_model.document());
    m_view->setReadOnly(true);
    m_view->setFrameShape(QFrame::NoFrame);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_view->setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view, 1);
    // Keeps the title at the top while the view is hidden; the view takes the space otherwise.
    layout->addStretch(0);
    // Both signals are needed: the state can change while the text stays the same, and the text
    // can change within Received.
    connect(&m_model, &ControllerLogViewerHelperModel::stateChanged, this, &ControllerLogViewerPage::update);
    connect(m_model.document(), &QTextDocument::contentsChanged, this, &ControllerLogViewerPage::update);
    update();
}

// Sets the title and visibility from the model, and hides QWidget::update, so calling it on this
// class does not request a repaint. Receiving is tested before emptiness, since a log still on its
// way is not yet known to be empty.
void ControllerLogViewerPage::update()
{
    const QString name = m_model.watcher().displayName();
    const bool empty = m_model.isEmpty();
    if (m_model.state() == ControllerLogViewerHelperModel::Receiving)
        m_title->setText(tr("Receiving log from %1...").arg(name));
    else if (empty)
        m_title->setText(tr("%1's log is empty").arg(name));
    else
        m_title->setText(tr("%1's log").arg(name));
    // With no lines there is nothing to clear, so the tool bar with the clear action goes along
    // with the view.
    m_toolBar->setVisible(!empty);
    m_view->setVisible(!empty);
}

void ControllerLogViewerPage::pageEntered()
{
    update();
    m_model.setStreaming(true);
}

bool ControllerLogViewerPage::pageLeft(HelperLeaveReason)
{
    // The stream stops whatever the reason for leaving, including the step to the login page, and
    // leaving is never refused.
    m_model.setStreaming(false);
    return true;
}

void ControllerLogViewerPage::retranslateUi()
{
    setFinishButtonText(tr("Close"));
    update();
}

// --- ControllerLogViewerHelper --------------------------------------------------------------

ControllerLogViewerHelper::ControllerLogViewerHelper(const HelperContext<DeviceServices>& context,
                                                     const QString& controllerIdentifier, QWidget* parent)
    : HelperWidget(parent)
    , m_model(*context.services().nodeController(), NodeKey::ownModel(7, controllerIdentifier))
{
    setObjectName(QStringLiteral("controllerLogViewerHelper"));
    // Log lines are long: the viewer takes more of the window than a settings helper.
    setSizeFactor(0.75);
    m_start = new ControllerLogViewerStartPage(this, m_model);
    m_start->setButtonMask(HelperNavigationMask(HelperNavigation::Cancel));
    addPage(START_PAGE, m_start);

    m_log = new ControllerLogViewerPage(this, m_model);
    m_log->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
    addPage(LOG_PAGE, m_log);

    m_login = new NodeLoginPage(this, context.services().nodeController());
    // The login page has a watcher of its own, which must follow the same controller as the
    // model's.
    m_login->watcher()->setNodeKey(m_model.watcher().nodeKey());
    m_login->setButtonMask(HelperNavigation::Back | HelperNavigation::Next);
    addPage(LOGIN_PAGE, m_login);

    connect(&m_model.watcher(), &NodeWatcher::nodeChanged, this, &ControllerLogViewerHelper::followController);
    connect(m_model.clearAction(), &QAction::triggered, this, &ControllerLogViewerHelper::confirmClear);
    // The login page is opened only from confirmClear, after the user has agreed, so a successful
    // login clears without asking again. Clearing comes before going back, so the log page opens
    // on the emptied document.
    connect(m_login, &NodeLoginPage::authenticated, this, [this] {
        m_model.clearLog();
        backToPage(LOG_PAGE);
    });
}

ControllerLogViewerHelper::~ControllerLogViewerHelper() = default;

bool ControllerLogViewerHelper::initialise()
{
    m_start->refresh();
    // As followController: only a controller the log can be asked of on the local network
    // gets the log page, which would call the log of one seen through the remote site empty.
    if (m_model.watcher().nodeInfo().isReachable())
        showPageSequence({START_PAGE, LOG_PAGE});
    else
        showPage(START_PAGE);
    // The helper opens even when the controller cannot be reached; the start page then gives the
    // reason.
    return true;
}

void ControllerLogViewerHelper::followController()
{
    m_start->refresh();
    emit m_start->validityChanged();
    // Changes can arrive before a page is shown, and then there is nowhere to move from.
    const std::optional<HelperPageId> current = currentPageId();
    if (!current)
        return;
    const bool reachable = m_model.watcher().nodeInfo().isReachable();
    // Losing the controller leads back to the start page from the login page as well as from the
    // log. When it returns, only the start page moves on, so a login in progress is not disturbed.
    if (*current != START_PAGE && !reachable)
        backToPage(START_PAGE);
    else if (*current == START_PAGE && reachable)
        showPage(LOG_PAGE);
}

void ControllerLogViewerHelper::confirmClear()
{
    const QString name = m_model.watcher().displayName();
    const QVariant answer =
        execDialog(this, tr("Are you sure you want to clear the log on %1?").arg(name),
                   tr("This action cannot be undone."),
                   {HelperDialogButton{tr("Clear log"), 2, true}, HelperDialogButton{tr("Cancel"), 3, false}});
    // Cancel answers false, and an empty QVariant converts to false too.
    if (!answer.toBool())
        return;
    // Asked after the dialog, so it reflects the login at the moment of clearing. Without one, the
    // clearing is left to the handler for authenticated.
    if (m_model.watcher().isAuthenticated())
        m_model.clearLog();
    else
        showPage(LOGIN_PAGE);
}

void ControllerLogViewerHelper::retranslateUi()
{
    setTitle(tr("Log Viewer"));
    // The model is not a widget, so its action gets new texts only through this call.
    m_model.retranslateUi();
    m_login->setMessage(tr("You must log in to clear the log."));
    HelperWidget::retranslateUi();
}

void ControllerLogViewerHelper::updateIcons()
{
    m_model.updateIcons();
}
