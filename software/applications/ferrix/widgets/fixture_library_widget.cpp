/*
 * Builds a panel of two stacked pages, a note and a sorted list of fixture types, and shows the
 * list as soon as the source model has a row. Delegate and view both recognise a row by the
 * FixtureModelKey read through the proxy and compare it with the key the painter holds. Clicks and
 * drags go to the painter, and its policyChanged signal repaints the viewport, so the selected
 * look comes from the painter and not from the view's own selection.
 */
#include "widgets/fixture_library_widget.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include "models/fixture_model_model.h"
#include "models/zelvo_application_models.h"
#include "output/fixture_model_key.h"
#include "plan_tools/fixture_painter.h"

namespace fixture_library_widget_detail {

// An index that has no such data gives a default-constructed key, which is what QVariant::value
// falls back to.
FixtureModelKey keyOf(const QModelIndex& index)
{
    return index.data(FixtureModelModel::FixtureModelKeyRole).value<FixtureModelKey>();
}

} // namespace fixture_library_widget_detail

using fixture_library_widget_detail::keyOf;

Qt::ItemFlags FixtureLibraryProxyModel::flags(const QModelIndex& index) const
{
    // The root stays as it is: it is no row that could be dragged.
    if (!index.isValid())
        return QSortFilterProxyModel::flags(index);
    return QSortFilterProxyModel::flags(index) | Qt::ItemIsDragEnabled;
}

FixtureLibraryDelegate::FixtureLibraryDelegate(FixturePainter* painter, QObject* parent)
    : ZelvoItemDelegate(parent), m_painter(painter)
{
}

// False without a painter and while the painter holds no key, so in both cases no row is marked as
// painted.
bool FixtureLibraryDelegate::isPainted(const QModelIndex& index) const
{
    const FixtureModelKey* active = m_painter ? m_painter->fixtureModelKey() : nullptr;
    return active && *active == keyOf(index);
}

void FixtureLibraryDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base fills the option first, so the state bits changed below are the ones that stay.
    ZelvoItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
    if (isPainted(index))
        option->state |= QStyle::State_Selected;
}

void FixtureLibraryDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    ZelvoItemDelegate::updateStyleOption(card, index);
    card.elideMode = Qt::ElideMiddle;
}

FixtureLibraryView::FixtureLibraryView(FixturePainter* painter, QWidget* parent)
    : PainterLibraryView(parent), m_painter(painter)
{
    // The painted type's selected look follows the painter.
    if (m_painter)
        connect(m_painter, &FixturePainter::policyChanged, viewport(), qOverload<>(&QWidget::update));
}

void FixtureLibraryView::itemClicked(const QModelIndex& index)
{
    if (!index.isValid() || !index.model() || !m_painter)
        return;
    const FixtureModelKey key = keyOf(index);
    const FixtureModelKey* active = m_painter->fixtureModelKey();
    // With type A active, a click on A ends the painting, while a click on B goes straight to
    // startFromLibrary.
    if (active && *active == key)
        m_painter->finish();
    else
        m_painter->startFromLibrary(key, false);
}

void FixtureLibraryView::startItemDrag(const QModelIndex& index)
{
    if (m_painter)
        m_painter->dragFromLibrary(keyOf(index), this);
}

FixtureLibraryWidget::FixtureLibraryWidget(FixturePainter* painter, ZelvoApplicationModels* models,
                                           QWidget* parent)
    : TranslatableWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    auto* emptyPage = new QWidget(m_pages);
    auto* emptyLayout = new QVBoxLayout(emptyPage);
    m_emptyLabel = new QLabel(emptyPage);
    m_emptyLabel->setWordWrap(true);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setEnabled(false);
    emptyLayout->addWidget(m_emptyLabel);
    emptyLayout->addStretch();
    m_pages->addWidget(emptyPage);

    m_view = new FixtureLibraryView(painter, m_pages);
    m_proxy = new FixtureLibraryProxyModel(this);
    m_proxy->setDynamicSortFilter(true);
    FixtureModelModel* types = models ? models->fixtureModels() : nullptr;
    if (types) {
        m_proxy->setSourceModel(types);
        // The list of the project's types is the one source of the page, whenever the
        // panel is made: a project opened before it (a file the program was started
        // with) is already in the list, and every later change of the list follows.
        connect(types, &QAbstractItemModel::rowsInserted, this, &FixtureLibraryWidget::choosePage);
        connect(types, &QAbstractItemModel::rowsRemoved, this, &FixtureLibraryWidget::choosePage);
        connect(types, &QAbstractItemModel::modelReset, this, &FixtureLibraryWidget::choosePage);
    }
    // One sort is enough: with the dynamic filter on, the proxy also puts rows that arrive later
    // in their place.
    m_proxy->sort(0, Qt::AscendingOrder);
    m_view->setModel(m_proxy);
    // A view takes no ownership of its delegate, hence the parent given here.
    m_view->setItemDelegate(new FixtureLibraryDelegate(painter, this));
    m_view->setObjectName(QStringLiteral("fixtureLibraryView"));
    // Added second, so it has index 1; choosePage counts on this order.
    m_pages->addWidget(m_view);
    choosePage();
    retranslateUi();
}

void FixtureLibraryWidget::retranslateUi()
{
    m_emptyLabel->setText(tr("The fixture library is empty."));
}

void FixtureLibraryWidget::scrollToTop()
{
    m_view->scrollToTop();
}

// Asks the source model and not the proxy, so the answer does not depend on which of them handled
// a row signal first. Without a source model the note stays.
void FixtureLibraryWidget::choosePage()
{
    const QAbstractItemModel* types = m_proxy->sourceModel();
    m_pages->setCurrentIndex(types && types->rowCount() > 0 ? 1 : 0);
}
