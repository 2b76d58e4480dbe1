/*
 * Ready-made helper pages: text, list, tree, menu of cards, file path, document and progress. Each
 * builds its layout once, on construction, and turns what its inner widgets report into its own
 * signals, mostly activated with the chosen entry's data, validityChanged or complete. The
 * helper's enter and leave reach the pages through pageEntered and pageLeft, which the document
 * page uses to load its text and the progress page to start and stop its task. Pages that accept
 * widgets later rely on the order of items in their layout, often on a closing stretch.
 */
#include "widgets/util/helper/helper_pages.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QItemSelectionModel>
#include <QtGui/QTextDocument>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListView>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTreeView>

#include "core/progress_handler.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "widgets/card_styled_widget.h"
#include "widgets/lazily_loaded_document.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_choice_view.h"
#include "widgets/util/helper/helper_rich_text_view.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/zelvo_header_label.h"

namespace helper_pages_detail {

QVBoxLayout* pageLayout(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

ZelvoHeaderLabel* hidingHeader(QWidget* page)
{
    auto* header = new ZelvoHeaderLabel(page);
    header->setHideWhenEmpty(ZelvoHeaderLabel::HideEmptyTitle | ZelvoHeaderLabel::HideEmptySubtitle, true);
    return header;
}

// Hands the view's selection to the page as the page's own signal, and drops the
// selection model the view had before.
template <class Page, class View>
void takeModel(Page* page, View* view, QAbstractItemModel* model)
{
    // Fetched before setModel, which gives the view a new selection model but does not delete the
    // old one. Without the deleteLater below, each change of model would leave one more behind.
    QItemSelectionModel* previous = view->selectionModel();
    view->setModel(model);
    // Setting the model the view already has can keep its selection model, which must then
    // survive.
    if (previous && previous != view->selectionModel())
        previous->deleteLater();
    if (QItemSelectionModel* selection = view->selectionModel()) {
        // The connection belongs to this selection model and ends with it, so it has to be made
        // again after each change of model.
        QObject::connect(selection, &QItemSelectionModel::selectionChanged, page, [page, selection] {
            emit page->selectionChanged(selection->selectedIndexes());
        });
    }
}

template <class Page, class View>
void connectClicks(Page* page, View* view)
{
    // The index goes out first, then its data. activatedRole is read at the time of the click, so
    // an owner may set it after the page is built. An index without a model gives an invalid
    // QVariant.
    QObject::connect(view, &View::clicked, page, [page](const QModelIndex& index) {
        emit page->clicked(index);
        emit page->activated(index.model() ? index.data(page->activatedRole) : QVariant());
    });
}

} // namespace helper_pages_detail

// --- Info page --------------------------------------------------------------------------------

HelperInfoPage::HelperInfoPage(HelperWidget* helper) : HelperPage(helper), m_header(new ZelvoHeaderLabel(this))
{
    QVBoxLayout* layout = helper_pages_detail::pageLayout(this);
    layout->addWidget(m_header);
    layout->addStretch(1);
}

void HelperInfoPage::setTitle(const QString& title)
{
    m_header->setTitle(title);
}

void HelperInfoPage::setSubtitle(const QString& subtitle)
{
    m_header->setSubtitle(subtitle);
}

void HelperInfoPage::setTextFormat(Qt::TextFormat format)
{
    m_header->titleLabel()->setTextFormat(format);
    m_header->subtitleLabel()->setTextFormat(format);
}

void HelperInfoPage::addWidget(QWidget* widget, int spacingAbove)
{
    // Everything added goes in before the closing stretch, which keeps it all at the top.
    auto* box = static_cast<QVBoxLayout*>(layout());
    // A new page holds header and stretch, so count is 2 and a widget goes in at 1. With a spacing
    // of 8, the spacing takes 1, count becomes 3 and the widget takes 2: header, spacing, widget,
    // stretch.
    if (spacingAbove > 0)
        box->insertSpacing(box->count() - 1, spacingAbove);
    box->insertWidget(box->count() - 1, widget);
}

// --- List page --------------------------------------------------------------------------------

HelperListPage::HelperListPage(HelperWidget* helper) : HelperPage(helper)
{
    build();
}

HelperListPage::HelperListPage(std::unique_ptr<HelperUndoManager> undoManager, HelperWidget* helper)
    : HelperPage(std::move(undoManager), helper)
{
    build();
}

// Shared by both constructors, which differ only in the undo manager. The view must exist before
// connectClicks is called on it.
void HelperListPage::build()
{
    QVBoxLayout* layout = helper_pages_detail::pageLayout(this);
    m_header = helper_pages_detail::hidingHeader(this);
    m_view = new HelperChoiceView<QListView>(this);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    // A click is a choice here and leaves no entry selected; the view still emits clicked in this
    // mode.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_header);
    layout->addWidget(m_view, 1);
    setFocusProxy(m_view);
    helper_pages_detail::connectClicks(this, m_view);
}

void HelperListPage::setTitle(const QString& title)
{
    m_header->setTitle(title);
}

void HelperListPage::setSubtitle(const QString& subtitle)
{
    m_header->setSubtitle(subtitle);
}

void HelperListPage::setModel(QAbstractItemModel* model)
{
    helper_pages_detail::takeModel(this, m_view, model);
}

void HelperListPage::setItemDelegate(QAbstractItemDelegate* delegate)
{
    m_view->setItemDelegate(delegate);
}

void HelperListPage::setModelColumn(int column)
{
    m_view->setModelColumn(column);
}

void HelperListPage::addWidget(int position, QWidget* widget)
{
    auto* box = static_cast<QVBoxLayout*>(layout());
    // Looked up on each call, because widgets added earlier shift both. Position 1 inserts
    // directly below the header, so a second widget put there lands above the first; the same
    // holds for position 2 below the list.
    const int headerIndex = box->indexOf(m_header);
    const int viewIndex = box->indexOf(m_view);
    switch (position) {
    case 0: box->insertWidget(headerIndex, widget); break;
    case 1: box->insertWidget(headerIndex + 1, widget); break;
    case 2: box->insertWidget(viewIndex + 1, widget); break;
    case 3: box->addWidget(widget); break;
    default: break;
    }
}

// --- Tree page --------------------------------------------------------------------------------

HelperTreePage::HelperTreePage(HelperWidget* helper) : HelperPage(helper)
{
    build();
}

HelperTreePage::HelperTreePage(std::unique_ptr<HelperUndoManager> undoManager, HelperWidget* helper)
    : HelperPage(std::move(undoManager), helper)
{
    build();
}

void HelperTreePage::build()
{
    QVBoxLayout* layout = helper_pages_detail::pageLayout(this);
    m_header = helper_pages_detail::hidingHeader(this);
    m_view = new HelperChoiceView<QTreeView>(this);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    // Clicks choose an entry, so none of them may open an editor on it.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->header()->hide();
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_header);
    layout->addWidget(m_view, 1);
    setFocusProxy(m_view);
    helper_pages_detail::connectClicks(this, m_view);
}

void HelperTreePage::setTitle(const QString& title)
{
    m_header->setTitle(title);
}

void HelperTreePage::setSubtitle(const QString& subtitle)
{
    m_header->setSubtitle(subtitle);
}

void HelperTreePage::setModel(QAbstractItemModel* model)
{
    helper_pages_detail::takeModel(this, m_view, model);
}

void HelperTreePage::expandAll()
{
    m_view->expandAll();
}

// --- Menu page --------------------------------------------------------------------------------

HelperMenuPage::HelperMenuPage(HelperWidget* helper)
    : HelperPage(helper)
    , m_header(helper_pages_detail::hidingHeader(this))
    , m_scrollArea(new SemiScrollArea(Qt::Vertical, this))
{
    QVBoxLayout* layout = helper_pages_detail::pageLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(m_scrollArea, 1);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFillViewport(true);
    auto* content = new QWidget();
    m_cards = new QVBoxLayout(content);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(0);
    // Keeps the cards at the top of the column. It has to stay the last item: insertItem counts on
    // having only cards before it.
    m_cards->addStretch(1);
    m_scrollArea->setWidget(content);
}

void HelperMenuPage::setTitle(const QString& title)
{
    m_header->setTitle(title);
}

void HelperMenuPage::setSubtitle(const QString& subtitle)
{
    m_header->setSubtitle(subtitle);
}

// The index counts cards, from 0 to count(). With three cards the stretch sits at 3, so inserting
// at 3 puts the new card after the last one and still before the stretch.
void HelperMenuPage::insertItem(int index, const HelperMenuItem& item)
{
    auto* card = new CardButton(m_scrollArea->widget());
    card->setText(item.text);
    if (!item.description.isEmpty()) {
        card->cardStyle().subtitle = item.description;
        card->cardStyle().flags |= CardStyle::DetailedText;
    }
    if (item.kind == HelperMenuItem::LeadsOn)
        card->cardStyle().flags |= CardStyle::Arrow;
    // A copy for the lambda, since the item is the caller's and may be gone by the time the card
    // is clicked.
    const QVariant data = item.data;
    connect(card, &CardButton::clicked, this, [this, data] { emit activated(data); });
    m_cards->insertWidget(index, card);
    // The page passes its focus to the top card; a card inserted above it later takes that over.
    if (index == 0)
        setFocusProxy(card);
    // Entries are kept in the order they were added, not the order on screen. When two carry equal
    // data, button() finds the one added first, even if the other was inserted above it.
    m_entries.emplace_back(card, item.data);
}

void HelperMenuPage::addItem(const HelperMenuItem& item)
{
    insertItem(count(), item);
}

void HelperMenuPage::setItems(const std::vector<HelperMenuItem>& items)
{
    // The entries hold plain pointers to the cards deleted below, so they go first. This also
    // brings count() back to 0.
    m_entries.clear();
    setFocusProxy(nullptr);
    // Takes out the stretch as well, for which widget() is null and the first delete does nothing.
    // That is why a new stretch is added before the cards go back in.
    while (QLayoutItem* layoutItem = m_cards->takeAt(0)) {
        delete layoutItem->widget();
        delete layoutItem;
    }
    m_cards->addStretch(1);
    for (size_t i = 0; i < items.size(); ++i)
        insertItem(int(i), items[i]);
}

CardButton* HelperMenuPage::button(const QVariant& data) const
{
    for (const auto& [card, cardData] : m_entries) {
        if (cardData == data)
            return card;
    }
    return nullptr;
}

void HelperMenuPage::setItemText(const QVariant& data, const QString& text)
{
    if (CardButton* card = button(data))
        card->setText(text);
}

void HelperMenuPage::setItemText(const QVariant& data, const QString& text, const QString& description)
{
    // Both calls look the card up by the same data, so text and description land on the same
    // entry.
    setItemText(data, text);
    setItemDescription(data, description);
}

void HelperMenuPage::setItemDescription(const QVariant& data, const QString& description)
{
    CardButton* card = button(data);
    if (!card)
        return;
    // The style is changed in place, and DetailedText follows whether there is a description, just
    // as in insertItem. The card may need another height afterwards, hence updateGeometry as well
    // as a repaint.
    card->cardStyle().subtitle = description;
    if (description.isEmpty())
        card->cardStyle().flags &= ~CardStyle::DetailedText;
    else
        card->cardStyle().flags |= CardStyle::DetailedText;
    card->updateGeometry();
    card->update();
}

void HelperMenuPage::setItemEnabled(const QVariant& data, bool enabled)
{
    if (CardButton* card = button(data))
        card->setEnabled(enabled);
}

// --- File page --------------------------------------------------------------------------------

HelperFileBrowserPage::HelperFileBrowserPage(HelperWidget* helper)
    : HelperPage(helper), m_header(helper_pages_detail::hidingHeader(this)), m_path(new FilePathWidget(this))
{
    m_layout = helper_pages_detail::pageLayout(this);
    m_layout->addWidget(m_header);
    m_layout->addWidget(m_path);
    m_layout->addStretch(0);
    setFocusProxy(m_path);
    // Validity depends on the path, so each change of path makes listeners ask isValid and
    // invalidReason again.
    connect(m_path, &FilePathWidget::filePathChanged, this, [this] { emit validityChanged(); });
}

void HelperFileBrowserPage::setTitle(const QString& title)
{
    m_header->setTitle(title);
}

void HelperFileBrowserPage::setSubtitle(const QString& subtitle)
{
    m_header->setSubtitle(subtitle);
}

bool HelperFileBrowserPage::isValid() const
{
    return m_path->validatePath();
}

QString HelperFileBrowserPage::invalidReason() const
{
    // The same test as isValid, so a valid path never comes with a reason.
    if (m_path->validatePath())
        return QString();
    const bool empty = m_path->path().isEmpty();
    switch (m_path->mode()) {
    case FilePathWidget::ExistingFile:
        return empty ? tr("Choose a file first.") : tr("There is no file at this path: choose an existing file.");
    case FilePathWidget::Folder:
        return empty ? tr("Choose a folder first.")
                     : tr("There is no folder at this path: choose an existing folder.");
    case FilePathWidget::AnyFile:
        return tr("Enter a file name first.");
    }
    // Reached only for a mode the switch does not name.
    return QString();
}

QString HelperFileBrowserPage::selectedPath() const
{
    return m_path->path();
}

void HelperFileBrowserPage::setFilePath(const QString& path)
{
    m_path->setFilePath(path);
}

void HelperFileBrowserPage::setMode(FilePathWidget::Mode mode)
{
    m_path->setMode(mode);
}

void HelperFileBrowserPage::setNameFilters(const QStringList& filters)
{
    m_path->setNameFilters(filters);
}

void HelperFileBrowserPage::setDialogTitle(const QString& title)
{
    m_path->setDialogTitle(title);
}

void HelperFileBrowserPage::setDefaultPath(const QString& path)
{
    m_path->setDefaultPath(path);
}

void HelperFileBrowserPage::setPreviewWidget(FilePreviewWidget* preview)
{
    if (preview == m_preview)
        return;
    // The QPointer is null if the preview was destroyed elsewhere, and then there is nothing to
    // take down.
    if (m_preview) {
        m_layout->removeWidget(m_preview);
        // deleteLater leaves the old preview alive until the event loop runs. Until then it must
        // neither hear new paths nor show.
        disconnect(m_previewConnection);
        m_preview->hide();
        m_preview->deleteLater();
    }
    m_preview = preview;
    if (!preview)
        return;
    // The signal reports later changes only, so a path already entered is handed over here.
    preview->setFilePath(m_path->path());
    m_previewConnection = connect(m_path, &FilePathWidget::filePathChanged, preview, &FilePreviewWidget::setFilePath);
    // Header and path hold 0 and 1, so the preview goes in at 2, before the closing stretch. Its
    // factor of 1 against the stretch's 0 gives it the spare height.
    m_layout->insertWidget(2, preview, 1);
}

// --- Document page ----------------------------------------------------------------------------

HelperDocumentPage::HelperDocumentPage(HelperWidget* helper, AbstractDocumentProvider* provider)
    : HelperPage(helper)
    , m_provider(provider)
    , m_header(helper_pages_detail::hidingHeader(this))
    , m_view(new HelperRichTextView(this))
{
    QVBoxLayout* layout = helper_pages_detail::pageLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(m_view, 1);
}

void HelperDocumentPage::retranslateUi()
{
    if (!m_provider)
        return;
    m_header->setTitle(m_provider->title());
    m_header->setSubtitle(m_provider->subtitle());
}

// The document is asked for on each entry and not in the constructor, so a page that is never
// shown never requests it. After releaseDocument, the next entry puts the provider's document
// back.
void HelperDocumentPage::pageEntered()
{
    if (m_provider)
        m_view->browser()->setDocument(m_provider->document());
}

void HelperDocumentPage::releaseDocument()
{
    // An empty document of the view's own in its place.
    QTextBrowser* browser = m_view->browser();
    // Parented to the browser, which deletes a current document of its own when another is set, so
    // repeated calls do not pile up empty ones.
    browser->setDocument(new QTextDocument(browser));
}

// --- Progress pages ---------------------------------------------------------------------------

AbstractHelperProgressPage::AbstractHelperProgressPage(HelperWidget* helper)
    : HelperPage(helper)
    , m_header(new ZelvoHeaderLabel(this))
    , m_progressBar(new QProgressBar(this))
    , m_cancelFlag(std::make_shared<std::atomic_bool>(false))
{
    m_progressBar->setObjectName(QStringLiteral("helperProgressBar"));
    QVBoxLayout* layout = helper_pages_detail::pageLayout(this);
    layout->addWidget(m_header);
    layout->addItem(createVerticalSpacer());
    layout->addWidget(m_progressBar);
    layout->addStretch(1);
}

void AbstractHelperProgressPage::setTitle(const QString& title)
{
    m_header->setTitle(title);
}

void AbstractHelperProgressPage::setSubtitle(const QString& subtitle)
{
    m_header->setSubtitle(subtitle);
}

void AbstractHelperProgressPage::start()
{
    // Leaving the page sets the flag, so a second visit would otherwise start out cancelled.
    m_cancelFlag->store(false);
    ProgressHandler handler(
        [](uint64_t done, uint64_t total, void* data) {
            auto* page = static_cast<AbstractHelperProgressPage*>(data);
            // The maximum goes first because QProgressBar ignores a value beyond its range: with a
            // maximum of 100, a report of 150 out of 200 would be lost the other way round. A
            // total of 0 turns the bar into a busy indicator.
            page->m_progressBar->setMaximum(int(total));
            page->m_progressBar->setValue(int(done));
        },
        [](const QString& text, const QString& detail, void* data) {
            auto* page = static_cast<AbstractHelperProgressPage*>(data);
            page->m_header->setTitle(text);
            page->m_header->setSubtitle(detail);
        },
        this);
    // The handler shares the page's flag, so pageLeft can stop a running task through it. The
    // handler itself lives only until run returns and must not be kept by the task.
    handler.setCancelFlag(m_cancelFlag);
    run(handler);
}

void HelperProgressPage::pageEntered()
{
    // Clears what the bar still shows from an earlier visit.
    progressBar()->setValue(0);
    // Queued, so the page is on show before the work begins; a page left before then
    // (its cancel flag set) starts nothing.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isCurrentPage())
                start();
        },
        Qt::QueuedConnection);
}

bool HelperProgressPage::pageLeft(HelperLeaveReason)
{
    // Only asks the task to stop and does not wait for it; the page never refuses to be left.
    cancelFlag()->store(true);
    return true;
}

void HelperProgressPage::run(ProgressHandler& handler)
{
    // The task runs inside this call, so pending paints are handled first to get the page on
    // screen. User input is held back, so that no click can leave the page at this point.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    if (task)
        task(handler);
    // A cancelled run ends silently, so complete does not reach listeners for a page the user has
    // left. Without a task, complete follows at once.
    if (!handler.isCancelled())
        emit complete();
}
