/*
 * Downloads a project from a controller on the network into a file the user chooses, and offers to
 * open it. The pages share one DownloadProjectHelperModel: the list sets the controller, the save
 * path page sets the path, the progress page runs downloadProject(), and the last pages read its
 * result and reason. The data first go to a temporary file, get a header if they lack one, and
 * must pass the application's own opening check before they replace the chosen file. A controller
 * and a save path must therefore be set before the download starts. Transfer results arrive as
 * NodeController signals while the event loop is kept running.
 */
#include "helpers/download_project/download_project_helper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QtEndian>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QStorageInfo>
#include <QtCore/QTemporaryFile>
#include <QtCore/QUuid>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include "appengine/services/device_services.h"
#include "appengine/application_host.h"
#include "appengine/flavour_definition.h"
#include "comms/node_controller.h"
#include "core/event_wait.h"
#include "core/progress_handler.h"
#include "helpers/commissioning/node_login_page.h"
#include "io/file_archive.h"
#include "io/owner_only_file.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "models/discovered_devices_model.h"
#include "models/download_project_controller_proxy_model.h"
#include "naming/object_names.h"
#include "widgets/zelvo_header_label.h"

namespace download_project_helper_detail {

constexpr uint8_t CONTROLLER_MODEL = 7;
constexpr uint32_t ALL_RESOURCE_TYPES = 0xFFFF;
// Read when the save path page opens and written when it is left forward. Renaming it makes the
// program forget the path users chose last.
const char* const LAST_PATH_KEY = "File/LastProjectDownload";

// The name is not passed through tr(), so it reads the same in each language; the title texts
// insert it as an argument.
QString controllerProductName()
{
    return QStringLiteral("Vantix Control");
}

// Controller names and file paths end up in these labels. Plain text keeps a name that looks like
// markup from being rendered as such.
void plainHeader(ZelvoHeaderLabel* header)
{
    header->titleLabel()->setTextFormat(Qt::PlainText);
    header->subtitleLabel()->setTextFormat(Qt::PlainText);
}

} // namespace download_project_helper_detail


// --- DownloadProjectHelperModel -------------------------------------------------------------

DownloadProjectHelperModel::DownloadProjectHelperModel(NodeController& controller, int8_t editionId, QObject* parent)
    : QObject(parent), m_controller(controller), m_watcher(&controller), m_editionId(editionId)
{
}

// Also moves the watcher, which the pages use for the login state, the display name and the key of
// the download.
void DownloadProjectHelperModel::setController(const QString& identifier)
{
    m_watcher.setNodeKey(NodeKey::ownModel(download_project_helper_detail::CONTROLLER_MODEL, identifier));
}

// Covers what the transfer itself reports. The codes 1 (not started) and 2 (cancelled) are set by
// the callers, and the failures of checking and saving by saveProjectFile(). A value without a
// case becomes 7.
int DownloadProjectHelperModel::codeOf(int transferResult)
{
    switch (transferResult) {
    case NodeController::TransferOk: return 0;
    case NodeController::TransferTimeout: return 3;
    case NodeController::TransferSessionReset: return 5;
    case NodeController::TransferRefused: return 6;
    case NodeController::TransferShorterThanAnnounced: return SHORTER_THAN_ANNOUNCED;
    case NodeController::TransferLongerThanAnnounced: return LONGER_THAN_ANNOUNCED;
    case NodeController::TransferTooLarge: return TOO_LARGE;
    case NodeController::TransferLocalError: return 4;
    default: return 7;
    }
}

// Used when the received bytes do not begin with a project header, to make a complete project file
// of them.
ProjectFileHeader DownloadProjectHelperModel::headerForContent() const
{
    ProjectFileHeader header;
    // The project the controller reports it runs names the working folder, as the
    // project's own file would.
    header.projectUuid = m_watcher.nodeInfo().status.projectId;
    // A controller that reports no project id gets a random one, so two such downloads do not
    // share an id.
    if (header.projectUuid.isNull())
        header.projectUuid = QUuid::createUuid();
    header.contentKind = ProjectFileHeader::CONTROLLER_CONTENT;
    header.projectType = ProjectFileHeader::PELLIX_PROJECT_TYPE;
    header.editionId = m_editionId;
    return header;
}

// Runs on the caller's thread until the transfer and the saving are over; the outcome is left in
// m_result. On any outcome but 0 the file at the save path stays as it was.
void DownloadProjectHelperModel::downloadProject(ProgressHandler& handler,
                                                 const std::shared_ptr<std::atomic_bool>& cancelFlag)
{
    // The wait below stops as soon as a result is set, so one from an earlier attempt has to go
    // first; the old reason would likewise turn up in the next failure text.
    m_result.reset();
    m_notAProjectReason.clear();
    const NodeKey key = m_watcher.nodeKey();
    // QSaveFile writes beside the target and replaces it at commit(). Returning early or
    // cancelling the writing leaves an existing file untouched.
    QSaveFile file(m_savePath);
    // What the controller sends is kept apart until it is known to open as a project.
    auto received = QSharedPointer<QTemporaryFile>::create();
    // Both files are opened before the controller is asked, so an unwritable folder is reported as
    // 4 without a transfer being started.
    if (m_savePath.isEmpty() || !file.open(QIODevice::WriteOnly) || !received->open()) {
        m_result = 4;
        return;
    }
    // The controller's project holds its keys and passwords, as a project file does.
    OwnerOnlyFile::restrict(file, m_savePath);
    handler.setText(tr("Downloading the project from %1...").arg(key.identifier()));
    handler.beginIndeterminateStage(0);
    ProgressHandler* progress = &handler;
    // Signals of other nodes are passed over. The bar advances one step for each signal, as the
    // stage has no known end; the amount received is told in the detail text, with a negative
    // count shown as 0.
    const auto onProgress = connect(&m_controller, &NodeController::nodeDownloadProgress, this,
                                    [key, progress](const NodeKey& from, int done, int) {
                                        if (from != key)
                                            return;
                                        progress->advance(1);
                                        progress->setDetailText(tr("Received %1").arg(
                                            ObjectNames::byteSizeText(uint64_t(std::max(done, 0)))));
                                        // Gives the display up to about 10 ms to repaint. Socket
                                        // events wait, so the transfer does not deliver more data
                                        // from within its own progress signal.
                                        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers, 10);
                                    });
    // Only stores the code, which ends the wait below. The stage is ended after the wait, in one
    // place for every outcome of the transfer.
    const auto onResult = connect(&m_controller, &NodeController::nodeDownloadResult, this,
                                  [this, key](const NodeKey& from, int result) {
                                      if (from == key)
                                          m_result = codeOf(result);
                                  });
    // Measured where the temporary file lies, since that is where the incoming data are written;
    // the folder of the save path may be on another disk.
    const DownloadBound bound = DownloadBound::forFolder(QFileInfo(received->fileName()).absolutePath());
    if (!m_controller.downloadProject(key, download_project_helper_detail::ALL_RESOURCE_TYPES, received,
                                      bound.bytes)) {
        m_result = 1;
    } else {
        // The flag may be null, in which case the controller's result alone ends the wait. If a
        // result and a cancel come together, the result counts.
        processEventsUntil([&] { return m_result || (cancelFlag && cancelFlag->load()); });
        if (!m_result) {
            // Without this the controller would go on sending into the temporary file after the
            // user has given up.
            m_controller.cancelDownload(key);
            m_result = 2;
        }
    }
    handler.endStage();
    // The progress handler belongs to the caller, and the handlers must not reach it after this
    // method. A retry connects its own pair.
    disconnect(onProgress);
    disconnect(onResult);
    // The failure text for this code has a place for a reason: either the fixed size limit, or the
    // free room together with its folder.
    if (m_result == TOO_LARGE) {
        m_notAProjectReason =
            bound.roomyFolder.isEmpty()
                ? tr("a project file cannot be larger than %1").arg(ObjectNames::byteSizeText(uint64_t(bound.bytes)))
                : bound.roomText();
    }
    // Only a complete download of a project that opens replaces what is at the path.
    if (m_result == 0)
        m_result = saveProjectFile(*received, file, handler);
    // Covers failures of the transfer and of the saving alike: whatever was written so far is
    // dropped, and a later commit() would be refused.
    if (m_result != 0)
        file.cancelWriting();
}

// Works in a fixed order: complete the file, have it checked, make sure no instance holds the
// target, then copy and commit. The target is replaced by the last step alone, so each earlier
// return leaves it as it was. Returns 0 or the code of the step that failed.
int DownloadProjectHelperModel::saveProjectFile(QTemporaryFile& received, QSaveFile& file, ProgressHandler& handler)
{
    handler.setText(tr("Checking the project..."));
    handler.setDetailText(QString());
    // The check below opens the file by its name and would miss bytes still in this object's
    // buffer. The rewind is for the reading that follows.
    if (!received.flush() || !received.seek(0))
        return 4;
    // Peeking leaves the position at 0, so the copy below still takes the first four bytes along.
    // Fewer than four bytes count as no header.
    const QByteArray start = received.peek(4);
    const bool hasHeader =
        start.size() == 4 && qFromBigEndian<quint32>(start.constData()) == ProjectFileHeader::MAGIC;
    // Copying in pieces of 1,048,576 bytes keeps memory use flat: a file of 3.5 times that size
    // goes over in four pieces, the last one half full.
    constexpr qint64 CHUNK = 1 << 20;
    // Copies from the current position of the source to its end, so callers have to rewind first
    // where they want the whole file.
    const auto copyInto = [](QIODevice& from, QIODevice& to) {
        while (!from.atEnd()) {
            const QByteArray chunk = from.read(CHUNK);
            // An empty read before the end means a read error; without this test the loop would
            // never finish. A short write, as on a full disk, fails as well.
            if (chunk.isEmpty() || to.write(chunk) != chunk.size())
                return false;
        }
        return true;
    };
    // The project file as it is to be saved, whole, for the open's check of it: what came,
    // behind a header when it came without one.
    QTemporaryFile withHeader;
    QFileDevice* project = &received;
    if (!hasHeader) {
        if (!withHeader.open())
            return 4;
        OwnerOnlyFile::restrict(withHeader, withHeader.fileName());
        // The header has to come first, with the received bytes right behind it. The flush lets
        // the check, which opens the file by name, see all of it.
        if (!headerForContent().write(withHeader) || !copyInto(received, withHeader) || !withHeader.flush())
            return 4;
        project = &withHeader;
    }
    // Tells two failures apart: nonzero means the system kept the file from being checked, zero
    // with a reason means the content was refused.
    int systemError = 0;
    m_notAProjectReason = openingProblem(project->fileName(), &systemError);
    if (!m_notAProjectReason.isEmpty())
        return systemError != 0 ? NOT_CHECKED : NOT_A_PROJECT;
    // Checked again just before the file is replaced: another instance may have opened it
    // while the project came.
    KorvelApp* application = ApplicationHost::hostApplication();
    // The second argument decides whether this instance counts as a holder. Held with true but not
    // with false therefore means that the project open here is the one in the way.
    if (application && application->fileHeldByAnInstance(m_savePath, true)) {
        // Held by this instance alone, it is the project open here, not another instance's.
        m_notAProjectReason =
            application->fileHeldByAnInstance(m_savePath, false)
                ? KorvelApp::heldFileRefusal(m_savePath)
                : tr("The file %1 is the file of the project open here: the download would take its place under "
                     "the open project, whose next save would write over it.")
                      .arg(Korvel::unbrokenPath(m_savePath));
        return HELD_BY_AN_INSTANCE;
    }
    // The rewind matters most after a header was added: that file's position is at its end, and a
    // copy from there would commit an empty project.
    if (!project->seek(0) || !copyInto(*project, file))
        return 4;
    // Here the chosen file is replaced. If that fails, the old file remains and the user is told
    // of a write error.
    return file.commit() ? 0 : 4;
}

// An empty string means that the file can be opened; anything else is the reason shown to the
// user. With no application to ask, the answer is a refusal, so an unchecked file is not saved.
QString DownloadProjectHelperModel::openingProblem(const QString& projectFile, int* systemError) const
{
    // The open's whole check, by the application that opens it: whatever File > Open
    // refuses, the download refuses before anything replaces the chosen file.
    KorvelApp* application = ApplicationHost::hostApplication();
    if (!application)
        return tr("no program is running that could open it");
    return application->openCheckProblem(projectFile, systemError);
}

// Takes the smaller of the fixed ceiling and the free space. With a ceiling of 1000 bytes, 400
// free gives 400 and the folder, while 1000 or more gives 1000 and no folder. A negative figure
// means the free space is unknown, and the ceiling is used.
DownloadBound DownloadBound::forFolder(const QString& folder)
{
    const int64_t largest = DownloadProjectHelperModel::largestProjectFile();
    const qint64 room = QStorageInfo(folder).bytesAvailable();
    if (room >= 0 && room < largest)
        return {int64_t(room), folder};
    return {largest, QString()};
}

// Makes sense when a folder is set, that is, when disk space was the limit; callers test for that
// first. The text is translated in the context of DownloadProjectHelperModel.
QString DownloadBound::roomText() const
{
    return DownloadProjectHelperModel::tr("there is room for only %1 in %2")
        .arg(ObjectNames::byteSizeText(uint64_t(bytes)), QDir::toNativeSeparators(roomyFolder));
}

// An upper limit for a project file that the archive's own limits would still accept: anything
// larger could not be unpacked, so there is no point in receiving it.
int64_t DownloadProjectHelperModel::largestProjectFile()
{
    // The archive's tar stream: the unpacked bytes, and for every entry a header block, a
    // long name's blocks and the padding of its last block; gzip adds a little to data
    // that do not compress.
    constexpr int64_t tarPerEntry = 4 * 512;
    // Each entry is allowed 4 * 512 = 2048 bytes on top of its content; 1000 entries would add
    // 2,048,000. The factor is 64 bits wide, so the product does not overflow an int.
    const int64_t tar = FileArchive::DEFAULT_MAX_UNPACKED_BYTES + FileArchive::DEFAULT_MAX_ENTRIES * tarPerEntry;
    // One part in 256, about 0.4 %, is added for compression that makes the data larger: 4 MiB for
    // a stream of 1 GiB.
    return ProjectFileHeader::WRITTEN_SIZE + tar + tar / 256;
}

void DownloadProjectHelperModel::openDownloadedProject() const
{
    // The file may have been moved or deleted while the last page was open; nothing is opened
    // then.
    if (!succeeded() || !QFileInfo::exists(m_savePath))
        return;
    // Posted, not sent: the project opens when control is back in the event loop, not in the
    // middle of leaving the page. The event queue takes ownership of the event, which is why it is
    // created on the heap.
    QCoreApplication::postEvent(QCoreApplication::instance(), new FileOpenedEvent(m_savePath),
                                Qt::NormalEventPriority);
}

// --- DownloadProjectControllerItemDelegate ----------------------------------------------------

QString DownloadProjectControllerItemDelegate::detailText(const QModelIndex& index)
{
    // The first condition that applies gives the text, so a controller that is both off the local
    // network and in need of a firmware reload shows the former. The project is judged by its id,
    // not its name: an id with an empty name reads as "Project: Unnamed".
    const QString name = index.data(Qt::DisplayRole).toString();
    if (!index.data(DiscoveredDevicesModel::ConfiguredRole).toBool())
        return tr("%1 is not on the local network").arg(name);
    if (!index.data(DiscoveredDevicesModel::FirmwareUpToDateRole).toBool())
        return tr("%1 requires a firmware reload").arg(name);
    if (index.siblingAtColumn(DiscoveredDevicesModel::ProjectUuidColumn).data(Qt::EditRole).toUuid().isNull())
        return tr("No project loaded");
    const QString project = index.siblingAtColumn(DiscoveredDevicesModel::ProjectNameColumn).data().toString();
    return tr("Project: %1").arg(project.isEmpty() ? tr("Unnamed") : project);
}

namespace download_project_helper_detail {

// Shared by paint() and sizeHint(); if the two used different values, the lines would no longer
// fit the row.
constexpr int ROW_PADDING = 6;

} // namespace download_project_helper_detail

void DownloadProjectControllerItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) const
{
    using download_project_helper_detail::ROW_PADDING;
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    // Kept before the text is cleared for the style, as the first line is drawn from it further
    // down.
    const QString name = item.text;
    // The style draws the row's background and focus; the two lines are drawn here, as
    // the style would fold them into one.
    item.text.clear();
    // Remembered and then taken out of the state, so that the style does not draw a focus frame of
    // its own.
    const bool focused = item.state & QStyle::State_HasFocus;
    item.state &= ~QStyle::State_HasFocus;
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    if (focused) {
        // Around both lines, not around the empty text the style was given.
        QStyleOptionFocusRect frame;
        // Copies the part that both option types have in common, such as the rectangle and the
        // palette.
        frame.QStyleOption::operator=(item);
        frame.backgroundColor = item.palette.color(QPalette::Base);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, widget);
    }
    const QRect text = item.rect.adjusted(ROW_PADDING, ROW_PADDING, -ROW_PADDING, -ROW_PADDING);
    const QFontMetrics metrics(item.font);
    // Rows that cannot be chosen appear in the palette's disabled colours, in both lines.
    const QPalette::ColorGroup group = (item.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    // The view uses the same painter for the other rows, so the font and pen set here must be
    // undone at the end.
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(group, QPalette::Text));
    painter->drawText(QRect(text.left(), text.top(), text.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(name, Qt::ElideRight, text.width()));
    painter->setPen(item.palette.color(group, QPalette::PlaceholderText));
    // One line height below the name, in the fainter placeholder colour, and shortened with an
    // ellipsis when the row is too narrow.
    painter->drawText(QRect(text.left(), text.top() + metrics.height(), text.width(), metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(detailText(index), Qt::ElideRight, text.width()));
    painter->restore();
}

// Wide enough for the longer of the two lines, high enough for both. With a font 15 pixels high
// the height is 2 * 15 + 2 * 6 = 42: the name starts 6 pixels down and the detail 21.
QSize DownloadProjectControllerItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    using download_project_helper_detail::ROW_PADDING;
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QFontMetrics metrics(item.font);
    const int width = std::max(metrics.horizontalAdvance(item.text), metrics.horizontalAdvance(detailText(index)));
    return QSize(width + 2 * ROW_PADDING, 2 * metrics.height() + 2 * ROW_PADDING);
}

// --- DownloadProjectControllerPage ----------------------------------------------------------

DownloadProjectControllerPage::DownloadProjectControllerPage(HelperWidget* helper, const DeviceServices& devices,
                                                             DownloadProjectHelperModel& model)
    : HelperPage(helper)
    , m_model(model)
    , m_proxy(new DownloadProjectControllerProxyModel(devices.nodeController(), this))
    , m_title(new ZelvoTitleLabel(this))
    , m_list(new QListView(this))
{
    setObjectName(QStringLiteral("downloadProjectControllerPage"));
    m_proxy->setSourceModel(devices.discoveredDevicesModel());
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    // A click chooses the controller and moves on at once, so there is no selected row to keep.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setModel(m_proxy);
    m_list->setModelColumn(0);
    m_list->setItemDelegate(new DownloadProjectControllerItemDelegate(m_list));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_list, 1);
    setFocusProxy(m_list);
    // The title depends on whether the list is empty, and controllers come and go while the page
    // is open.
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &DownloadProjectControllerPage::updateTitle);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &DownloadProjectControllerPage::updateTitle);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DownloadProjectControllerPage::updateTitle);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        // A row that the model shows as disabled must not become the source of the download.
        if (!(index.flags() & Qt::ItemIsEnabled))
            return;
        // The key is read from the first column, whichever index the click reports. The model has
        // to have the controller before activated() is emitted, since the helper reads the login
        // state from it to choose the next page.
        const NodeKey key = index.siblingAtColumn(0).data(Qt::EditRole).value<NodeKey>();
        m_model.setController(key.identifier());
        emit activated();
    });
}

DownloadProjectControllerPage::~DownloadProjectControllerPage() = default;

// Counts the rows of the proxy, so it speaks of the controllers the list really shows.
void DownloadProjectControllerPage::updateTitle()
{
    m_title->setText(m_proxy->rowCount() > 0 ? tr("Select %1 to download the project from").arg(download_project_helper_detail::controllerProductName())
                                             : tr("No %1(s) online.").arg(download_project_helper_detail::controllerProductName()));
}

void DownloadProjectControllerPage::retranslateUi()
{
    updateTitle();
}

// --- DownloadProjectSavePathPage ------------------------------------------------------------

DownloadProjectSavePathPage::DownloadProjectSavePathPage(HelperWidget* helper, DownloadProjectHelperModel& model)
    : HelperFileBrowserPage(helper), m_model(model)
{
    setObjectName(QStringLiteral("downloadProjectSavePathPage"));
    setMode(FilePathWidget::AnyFile);
}

// With an extension "ext", "show" becomes "show.ext", "show.v2" becomes "show.v2.ext" and
// "show.ext" stays. A dot in a folder name does no harm: for "a.b/show" the text after the dot is
// "b/show", which does not match.
QString DownloadProjectSavePathPage::withExtension(const QString& path)
{
    const QString extension = QString::fromLatin1(ApplicationHost::PROJECT_EXTENSION);
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && path.mid(dot + 1) == extension)
        return path;
    return path + QLatin1Char('.') + extension;
}

void DownloadProjectSavePathPage::pageEntered()
{
    // A path chosen before is kept when the user comes back to this page. Otherwise the path of
    // the last download is proposed, or the documents folder if there was none.
    if (!selectedPath().isEmpty())
        return;
    const QString last = QSettings().value(QLatin1String(download_project_helper_detail::LAST_PATH_KEY)).toString();
    setDefaultPath(last.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : last);
}

bool DownloadProjectSavePathPage::pageLeft(HelperLeaveReason reason)
{
    // Going back or cancelling needs no path, so nothing is asked or stored then.
    if (reason != HelperLeaveReason::Forward)
        return true;
    // The extension is added before the existence test; otherwise the question could be about a
    // different file from the one that will be replaced.
    const QString path = withExtension(selectedPath());
    if (QFileInfo::exists(path)) {
        const QVariant answer =
            execDialog(tr("Confirm overwrite"), tr("%1 already exists. Do you want to overwrite it?").arg(path),
                       {{tr("Cancel"), 3, false}, {tr("Overwrite"), 4, true}});
        // The Overwrite button carries true. Cancel, or a dialog closed without that answer, keeps
        // the user on this page.
        if (answer != QVariant(true))
            return false;
    }
    m_model.setSavePath(path);
    // The whole file path is remembered, not just its folder, so the next download proposes the
    // same file.
    QSettings().setValue(QLatin1String(download_project_helper_detail::LAST_PATH_KEY), path);
    return true;
}

void DownloadProjectSavePathPage::retranslateUi()
{
    setTitle(tr("Select a location to save the project to"));
    setDialogTitle(tr("Select a location"));
    // The project type goes by the one name the program's other file dialogs give it.
    const QString kind = ApplicationHost::hostApplication()
        ? ApplicationHost::hostApplication()->uiText(KorvelApp::UiText::ProjectFileType)
        : QCoreApplication::applicationName() + QStringLiteral(" projects");
    setNameFilters({QStringLiteral("%1 (*.%2)").arg(kind, QString::fromLatin1(ApplicationHost::PROJECT_EXTENSION))});
}

// --- Failure and success --------------------------------------------------------------------

DownloadProjectFailedPage::DownloadProjectFailedPage(HelperWidget* helper, DownloadProjectHelperModel& model)
    : HelperPage(helper), m_model(model), m_header(new ZelvoHeaderLabel(this))
{
    setObjectName(QStringLiteral("downloadProjectFailedPage"));
    download_project_helper_detail::plainHeader(m_header);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addStretch();
}

// The reason is used by the codes that have more to tell than the code itself. For a held file or
// a failed check it forms a sentence of its own; for the others it completes one after a colon.
// Before any download there is no result and no text.
QString DownloadProjectFailedPage::subtitleFor(const std::optional<int>& result, const QString& name,
                                               const QString& notAProjectReason)
{
    if (!result)
        return QString();
    switch (*result) {
    case 1: return tr("The download didn't start. Check that %1 is online.").arg(name);
    case 3: return tr("%1 took too long to respond.").arg(name);
    case 4: return tr("There was an error writing the project to disk.");
    case 5: return tr("The connection to %1 encountered an error.").arg(name);
    case 6: return tr("An unknown error occurred at %1.").arg(name);
    case DownloadProjectHelperModel::NOT_A_PROJECT:
        return tr("What %1 sent is not a project that can be opened: %2.").arg(name, notAProjectReason);
    case DownloadProjectHelperModel::SHORTER_THAN_ANNOUNCED:
        return tr("%1 ended the transfer before it had sent the whole project.").arg(name);
    case DownloadProjectHelperModel::LONGER_THAN_ANNOUNCED:
        return tr("%1 sent more than the size of the project it announced.").arg(name);
    case DownloadProjectHelperModel::TOO_LARGE:
        return tr("What %1 offered is too large to download: %2.").arg(name, notAProjectReason);
    case DownloadProjectHelperModel::HELD_BY_AN_INSTANCE:
        return tr("The project was not saved. %1").arg(notAProjectReason);
    case DownloadProjectHelperModel::NOT_CHECKED:
        return tr("The project was not saved over the file you chose: it could not be checked. %1")
            .arg(notAProjectReason);
    default: return tr("An unknown error occurred.");
    }
}

// The result, the controller's name and the reason are those of the latest attempt, so the texts
// are built anew at each visit.
void DownloadProjectFailedPage::pageEntered()
{
    retranslateUi();
}

void DownloadProjectFailedPage::retranslateUi()
{
    m_header->setTitle(tr("The download failed."));
    m_header->setSubtitle(
        subtitleFor(m_model.result(), m_model.watcher().displayName(), m_model.notAProjectReason()));
    setNextButtonText(tr("Retry"));
}

DownloadProjectSucceededPage::DownloadProjectSucceededPage(HelperWidget* helper, DownloadProjectHelperModel& model)
    : HelperPage(helper), m_model(model), m_header(new ZelvoHeaderLabel(this)), m_open(new QCheckBox(this))
{
    setObjectName(QStringLiteral("downloadProjectSucceededPage"));
    download_project_helper_detail::plainHeader(m_header);
    m_open->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_open, 0, Qt::AlignHCenter);
    layout->addStretch();
}

// The save path is chosen after this page was created, so the subtitle has to be filled in on
// entering.
void DownloadProjectSucceededPage::pageEntered()
{
    retranslateUi();
}

bool DownloadProjectSucceededPage::pageLeft(HelperLeaveReason reason)
{
    // The project is opened when the user finishes with the box ticked; leaving in another way
    // just closes the helper.
    if (reason == HelperLeaveReason::Finish && m_open->isChecked())
        m_model.openDownloadedProject();
    return true;
}

void DownloadProjectSucceededPage::retranslateUi()
{
    m_header->setTitle(tr("The download succeeded."));
    m_header->setSubtitle(tr("The project was saved to %1.").arg(m_model.savePath()));
    m_open->setText(tr("Open the project"));
}

// --- DownloadProjectHelper ------------------------------------------------------------------

DownloadProjectHelper::DownloadProjectHelper(const HelperContext<DeviceServices>& context, QWidget* parent)
    : HelperWidget(parent), m_model(*context.services().nodeController(), int8_t(context.flavour().editionId()))
{
    setObjectName(QStringLiteral("downloadProjectHelper"));
    m_controllers = new DownloadProjectControllerPage(this, context.services(), m_model);
    // No Next button here: a click on a row is what leads on, through activated().
    m_controllers->setButtonMask(HelperNavigationMask(HelperNavigation::Cancel));
    addPage(CONTROLLER_PAGE, m_controllers);
    connect(m_controllers, &DownloadProjectControllerPage::activated, this, [this] { nextPage(CONTROLLER_PAGE); });

    m_login = new NodeLoginPage(this, context.services().nodeController());
    m_login->setButtonMask(HelperNavigation::Back | HelperNavigation::Next | HelperNavigation::Cancel);
    addPage(LOGIN_PAGE, m_login);
    // A successful login goes straight to the save path; nextPage() has no case for the login
    // page.
    connect(m_login, &NodeLoginPage::authenticated, this, [this] { showPage(SAVE_PATH_PAGE); });

    m_savePath = new DownloadProjectSavePathPage(this, m_model);
    m_savePath->setButtonMask(HelperNavigation::Back | HelperNavigation::Next | HelperNavigation::Cancel);
    addPage(SAVE_PATH_PAGE, m_savePath);

    m_progress = new HelperProgressPage(this);
    m_progress->setObjectName(QStringLiteral("downloadProjectProgressPage"));
    m_progress->setButtonMask(HelperNavigation::Back | HelperNavigation::Cancel);
    // Going back from the failure page passes over this page and lands on the save path, where
    // another file can be chosen.
    m_progress->flags |= HelperPage::SkipOnBack;
    HelperProgressPage* progress = m_progress;
    // The cancel flag is fetched from the page when the task runs, not when it is set up here, so
    // each attempt works with the flag the page holds at that time.
    m_progress->task = [this, progress](ProgressHandler& handler) {
        m_model.downloadProject(handler, progress->cancelFlag());
    };
    addPage(PROGRESS_PAGE, m_progress);
    connect(m_progress, &HelperProgressPage::complete, this, [this] { nextPage(PROGRESS_PAGE); });

    m_failed = new DownloadProjectFailedPage(this, m_model);
    m_failed->setButtonMask(HelperNavigation::Back | HelperNavigation::Next | HelperNavigation::Cancel);
    addPage(FAILED_PAGE, m_failed);

    m_succeeded = new DownloadProjectSucceededPage(this, m_model);
    // The file is saved by now, so there is nothing left to cancel or go back to.
    m_succeeded->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
    addPage(SUCCEEDED_PAGE, m_succeeded);
}

DownloadProjectHelper::~DownloadProjectHelper() = default;

void DownloadProjectHelper::nextPage(HelperPageId id)
{
    switch (id) {
    case CONTROLLER_PAGE:
        if (m_model.watcher().isAuthenticated()) {
            showPage(SAVE_PATH_PAGE);
        } else {
            // The controller is known only after a row was clicked, so the login page gets its key
            // here, before it is shown.
            m_login->watcher()->setNodeKey(m_model.watcher().nodeKey());
            showPage(LOGIN_PAGE);
        }
        break;
    case SAVE_PATH_PAGE: showPage(PROGRESS_PAGE); break;
    case PROGRESS_PAGE: showPage(m_model.succeeded() ? SUCCEEDED_PAGE : FAILED_PAGE); break;
    // Retry reuses the progress page already visited, with the same controller and save path; if
    // going back to it fails, it is shown as a new step.
    case FAILED_PAGE: backToPage(PROGRESS_PAGE) || showPage(PROGRESS_PAGE); break;
    default: break;
    }
}

void DownloadProjectHelper::retranslateUi()
{
    setTitle(tr("Download Project"));
    m_login->setMessage(tr("You must log in to download the project."));
    HelperWidget::retranslateUi();
}
