#include "helpers/fixture_library/select_fixture_models_page.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeView>

#include "appengine/style/zelvo_app_theme.h"
#include "core/natural_compare.h"
#include "helpers/fixture_library/fixture_model_helper_model.h"
#include "helpers/fixture_library/fixture_model_helper_module.h"
#include "korvel_widgets/input/search_field.h"
#include "models/fixture_library_errors_model.h"
#include "models/fixture_library_tree_model.h"
#include "models/zelvo_fixture_library_proxy_model.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/zelvo_segmented_control.h"

namespace select_fixture_models_page_detail {

// The look every fixture-type view of the pages shares.
void setUpView(QAbstractItemView* view)
{
    view->setFrameShape(QFrame::NoFrame);
    view->setMouseTracking(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    const int extent = view->style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, view);
    view->setIconSize(QSize(extent, extent));
}

} // namespace select_fixture_models_page_detail

// --- CheckableFixtureModelProxyModel ---------------------------------------------------------

CheckableFixtureModelProxyModel::CheckableFixtureModelProxyModel(FixtureModelHelperModel& selection, QObject* parent)
    : QIdentityProxyModel(parent), m_selection(selection)
{
    // The selection changes by resets; the check marks repaint with them.
    connect(&m_selection, &QAbstractItemModel::modelReset, this, [this] {
        const int rows = rowCount();
        if (rows > 0)
            emit dataChanged(index(0, 0), index(rows - 1, 0), {});
    });
}

QVariant CheckableFixtureModelProxyModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::CheckStateRole)
        return QIdentityProxyModel::data(index, role);
    const auto key = fixtureKeyOfIndex(index);
    return int(key && m_selection.isSelected(*key) ? Qt::Checked : Qt::Unchecked);
}

bool CheckableFixtureModelProxyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role == Qt::CheckStateRole) {
        if (const auto key = fixtureKeyOfIndex(index)) {
            m_selection.setSelected(*key, value.toInt() == Qt::Checked);
            emit dataChanged(index, index, {Qt::CheckStateRole});
            return true;
        }
    }
    return QIdentityProxyModel::setData(index, value, role);
}

Qt::ItemFlags CheckableFixtureModelProxyModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    if (const auto key = fixtureKeyOfIndex(index)) {
        flags |= Qt::ItemIsUserCheckable;
        if (m_selection.isUsedInProject(*key))
            flags &= ~Qt::ItemIsEnabled;
    }
    return flags;
}

// --- SelectedFixtureModelProxyModel ----------------------------------------------------------

bool SelectedFixtureModelProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return naturalCompareStrict(left.data(Qt::DisplayRole).toString(), right.data(Qt::DisplayRole).toString()) < 0;
}

// --- SelectedFixtureModelDelegate ------------------------------------------------------------

SelectedFixtureModelDelegate::SelectedFixtureModelDelegate(FixtureModelHelperModel& selection, QObject* parent)
    : RowActionDelegate(parent), m_selection(selection)
{
    loadIcons();
}

void SelectedFixtureModelDelegate::loadIcons()
{
    m_deleteIcon = ZelvoAppTheme::icon(QStringLiteral("delete"));
}

void SelectedFixtureModelDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    ZelvoItemDelegate::updateStyleOption(card, index);
    if (index.data(FixtureModelHelperModel::UsedRole).toBool()) {
        card.subtitle = tr("Used in project");
        card.flags |= CardStyle::DetailedText;
        return;
    }
    card.actions.append({DELETE_ACTION, m_deleteIcon, int(QStyle::State_Enabled)});
}

bool SelectedFixtureModelDelegate::onActionTriggered(const QModelIndex& index)
{
    const QVariant key = index.data(FixtureModelHelperModel::KeyRole);
    if (key.canConvert<GlobalFixtureModelKey>())
        m_selection.setSelected(key.value<GlobalFixtureModelKey>(), false);
    return true;
}

// --- SelectedFixtureModelsView ---------------------------------------------------------------

SelectedFixtureModelsView::SelectedFixtureModelsView(FixtureModelHelperModel& selection, QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent)
    , m_proxy(new SelectedFixtureModelProxyModel(this))
    , m_delegate(new SelectedFixtureModelDelegate(selection, this))
    , m_view(new QListView)
    , m_emptyPage(new QWidget)
    , m_emptyLabel(new ZelvoSubtitleLabel(m_emptyPage))
    , m_stack(new QStackedWidget(this))
{
    m_proxy->setSourceModel(&selection);
    m_proxy->setDynamicSortFilter(true);
    m_proxy->sort(0, Qt::AscendingOrder);
    select_fixture_models_page_detail::setUpView(m_view);
    m_view->setModel(m_proxy);
    m_view->setItemDelegate(m_delegate);

    auto* emptyLayout = new QVBoxLayout(m_emptyPage);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->addWidget(m_emptyLabel);
    emptyLayout->addStretch(1);
    m_stack->addWidget(m_emptyPage);
    m_stack->addWidget(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_proxy, signal, this, &SelectedFixtureModelsView::updateStack);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &SelectedFixtureModelsView::updateStack);
    updateStack();
}

void SelectedFixtureModelsView::retranslateUi()
{
    m_emptyLabel->setText(tr("There are no fixture types selected."));
}

void SelectedFixtureModelsView::updateStack()
{
    m_stack->setCurrentWidget(m_proxy->rowCount() > 0 ? static_cast<QWidget*>(m_view) : m_emptyPage);
}

bool SelectedFixtureModelsView::event(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        m_delegate->loadIcons();
    return TranslatableWidget<QWidget, Ui::NoForm>::event(event);
}

// --- GenericFixtureModelsView ----------------------------------------------------------------

GenericFixtureModelsView::GenericFixtureModelsView(FixtureModelHelperModule& module, QWidget* parent)
    : QWidget(parent)
    , m_source(module.fixtureLibraryModel())
    , m_library(new ZelvoFixtureLibraryProxyModel(m_source, module.allowedClasses(), this))
    , m_checkable(new CheckableFixtureModelProxyModel(module.model(), this))
    , m_delegate(new CheckableFixtureModelItemDelegate(this))
    , m_view(new QListView(this))
{
    m_checkable->setSourceModel(m_library);
    select_fixture_models_page_detail::setUpView(m_view);
    m_view->setModel(m_checkable);
    m_view->setItemDelegate(m_delegate);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // After an import the tree is built anew, and the generic manufacturer's row with it.
    if (m_source)
        connect(m_source, &QAbstractItemModel::modelReset, this, &GenericFixtureModelsView::updateRoot);
    updateRoot();
}

void GenericFixtureModelsView::updateRoot()
{
    auto* tree = qobject_cast<FixtureLibraryTreeModel*>(m_source);
    const QModelIndex generic = tree ? tree->manufacturerIndex(0) : QModelIndex();
    m_view->setRootIndex(m_checkable->mapFromSource(m_library->mapFromSource(generic)));
}

bool GenericFixtureModelsView::event(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        m_delegate->loadIcons();
    return QWidget::event(event);
}

// --- SearchFixtureModelsWidget ---------------------------------------------------------------

SearchFixtureModelsWidget::SearchFixtureModelsWidget(FixtureModelHelperModule& module, QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent)
    , m_library(new ZelvoFixtureLibraryProxyModel(module.fixtureLibraryModel(), module.allowedClasses(), this))
    , m_checkable(new CheckableFixtureModelProxyModel(module.model(), this))
    , m_delegate(new CheckableFixtureModelItemDelegate(this))
    , m_search(new SearchField(this))
    , m_view(new QTreeView(this))
{
    m_checkable->setSourceModel(m_library);
    select_fixture_models_page_detail::setUpView(m_view);
    m_view->setHeaderHidden(true);
    m_view->setModel(m_checkable);
    m_view->setItemDelegate(m_delegate);
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, &SearchFixtureModelsWidget::onSearchTextChanged);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_search, 0);
    layout->addWidget(m_view, 1);
}

void SearchFixtureModelsWidget::retranslateUi()
{
    m_search->setPlaceholderText(tr("Enter manufacturer or type"));
}

QString SearchFixtureModelsWidget::searchText() const
{
    return m_search->text();
}

bool SearchFixtureModelsWidget::hasNoResults() const
{
    return !m_search->text().isEmpty() && m_library->rowCount() == 0;
}

void SearchFixtureModelsWidget::onSearchTextChanged(const QString& text)
{
    m_library->setFilterFixedString(text);
    if (text.isEmpty())
        m_view->collapseAll();
    else
        m_view->expandAll();
    emit resultsChanged();
}

bool SearchFixtureModelsWidget::event(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        m_delegate->loadIcons();
    return TranslatableWidget<QWidget, Ui::NoForm>::event(event);
}

bool SearchFixtureModelsWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Return in the field neither finishes nor advances the helper.
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return TranslatableWidget<QWidget, Ui::NoForm>::eventFilter(watched, event);
}

void SearchFixtureModelsWidget::showEvent(QShowEvent* event)
{
    TranslatableWidget<QWidget, Ui::NoForm>::showEvent(event);
    m_search->setFocus();
}

void SearchFixtureModelsWidget::hideEvent(QHideEvent* event)
{
    TranslatableWidget<QWidget, Ui::NoForm>::hideEvent(event);
    m_search->clear();
}

// --- OnlineLibraryButton ---------------------------------------------------------------------

void OnlineLibraryButton::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void OnlineLibraryButton::fillCardStyle(CardStyle& card) const
{
    CardButton::fillCardStyle(card);
    if (m_highlighted)
        card.borderColour = card.palette.color(QPalette::Button);
}

// --- SelectFixtureModelsPage -----------------------------------------------------------------

SelectFixtureModelsPage::SelectFixtureModelsPage(HelperWidget* helper, FixtureModelHelperModule* module)
    : HelperPage(helper)
    , m_module(module)
    , m_title(new ZelvoTitleLabel(this))
    , m_segments(new ZelvoSegmentedControl(this))
    , m_selected(new SelectedFixtureModelsView(module->model()))
    , m_generic(new GenericFixtureModelsView(*module))
    , m_search(new SearchFixtureModelsWidget(*module))
    , m_stack(new QStackedWidget(this))
    , m_onlineButton(new OnlineLibraryButton(this))
    , m_errorsButton(new CardButton(this))
{
    for (int i = 0; i < 3; ++i)
        m_segments->addSegment(QString());
    m_segments->setCurrentIndex(SelectedSegment);
    m_stack->addWidget(m_selected);
    m_stack->addWidget(m_generic);
    m_stack->addWidget(m_search);

    m_onlineButton->setObjectName(QStringLiteral("searchOnlineButton"));
    m_onlineButton->cardStyle().flags |= CardStyle::DetailedText | CardStyle::Arrow;
    m_onlineButton->hide();
    m_errorsButton->setObjectName(QStringLiteral("showLibraryErrorsButton"));
    m_errorsButton->cardStyle().flags |= CardStyle::DetailedText | CardStyle::Arrow;
    m_errorsButton->setDefaultAction(module->showErrorsAction());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title, 0);
    layout->addWidget(m_segments, 0, Qt::AlignHCenter);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_onlineButton);
    layout->addWidget(m_errorsButton);

    connect(m_segments, &SegmentedControl::currentIndexChanged, this, &SelectFixtureModelsPage::onSegmentChanged);
    connect(m_search, &SearchFixtureModelsWidget::resultsChanged, this, &SelectFixtureModelsPage::updateHighlight);
    connect(m_onlineButton, &QAbstractButton::clicked, this,
            [this] { emit requestOnlineSearch(m_search->searchText()); });
}

void SelectFixtureModelsPage::onSegmentChanged(int index)
{
    m_stack->setCurrentIndex(index);
    m_onlineButton->setVisible(index == GenericSegment || index == SearchSegment);
    updateHighlight();
}

void SelectFixtureModelsPage::updateHighlight()
{
    m_onlineButton->setHighlighted(m_stack->currentWidget() == m_search && m_search->hasNoResults());
}

void SelectFixtureModelsPage::retranslateUi()
{
    m_title->setText(m_module->mode() != 0 ? tr("Select the fixture types you are using")
                                           : tr("Select the fixture types you are using in new projects"));
    m_segments->setSegmentText(SelectedSegment, tr("Selected"));
    m_segments->setSegmentText(GenericSegment, tr("Generic"));
    m_segments->setSegmentText(SearchSegment, tr("Search"));
    m_onlineButton->setText(tr("Search online"));
    m_onlineButton->cardStyle().subtitle = tr("Can't find the type you need? Try online...");
    const int errors = m_module->libraryErrorsModel() ? m_module->libraryErrorsModel()->rowCount() : 0;
    if (QAction* action = m_module->showErrorsAction())
        action->setText(tr("Show library errors"));
    m_errorsButton->cardStyle().subtitle = tr("There are %n error(s)", nullptr, errors);
    m_onlineButton->updateGeometry();
    m_errorsButton->updateGeometry();
}

void SelectFixtureModelsPage::updateIcons()
{
    m_selected->delegate()->loadIcons();
}
