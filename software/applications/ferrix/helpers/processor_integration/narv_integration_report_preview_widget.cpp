#include "helpers/processor_integration/narv_integration_report_preview_widget.h"

#include <algorithm>

#include <QtCore/QFileSystemWatcher>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeWidget>

#include "appengine/style/zelvo_app_theme.h"

namespace narv_integration_report_preview_widget_detail {

QString errorText(const ReportError& error)
{
    QString text = error.message;
    if (error.row != -1)
        text += QLatin1Char(' ') + NarvIntegrationReportPreviewWidget::tr("row") + QStringLiteral(": ") +
                QString::number(error.row);
    if (error.column != -1)
        text += QLatin1Char(' ') + NarvIntegrationReportPreviewWidget::tr("col") + QStringLiteral(": ") +
                QString::number(error.column);
    return text;
}

// Measures a row at the width its column gives it, so that a long message takes the lines it
// needs: the tree asks its rows' heights with no width, and a message then stayed one line
// high, its end (the row and the column of the report it names) cut to an ellipsis.
class WrappingDelegate : public QStyledItemDelegate
{
public:
    explicit WrappingDelegate(QTreeView* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        int depth = m_tree->rootIsDecorated() ? 1 : 0;
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            ++depth;
        // A valid rectangle: the style wraps only within one.
        QStyleOptionViewItem measured(option);
        measured.rect.setSize(QSize(std::max(1, m_tree->columnWidth(index.column()) - depth * m_tree->indentation()),
                                    std::max(1, option.rect.height())));
        return QStyledItemDelegate::sizeHint(measured, index);
    }

private:
    QTreeView* m_tree;
};

} // namespace narv_integration_report_preview_widget_detail

NarvIntegrationReportPreviewWidget::NarvIntegrationReportPreviewWidget(QWidget* parent)
    : TranslatableWidget<FilePreviewWidget, Ui::NoForm>(parent)
    , m_errorTree(new QTreeWidget(this))
    , m_rootItem(new QTreeWidgetItem(m_errorTree))
    , m_watcher(new QFileSystemWatcher(this))
{
    setObjectName(QStringLiteral("NarvIntegrationReportPreviewWidget"));
    m_errorTree->setObjectName(QStringLiteral("reportErrors"));
    m_errorTree->setFrameShape(QFrame::NoFrame);
    m_errorTree->setMouseTracking(true);
    m_errorTree->setSelectionMode(QAbstractItemView::NoSelection);
    m_errorTree->setHeaderHidden(true);
    // Item views draw their texts as they stand; a plain delegate, which only measures the
    // rows at their width, keeps it so whatever the application's default delegate may learn.
    m_errorTree->setItemDelegate(new narv_integration_report_preview_widget_detail::WrappingDelegate(m_errorTree));
    m_errorTree->setWordWrap(true);
    // The rows are measured again at the column's new width whenever it follows the view's.
    connect(m_errorTree->header(), &QHeaderView::sectionResized, m_errorTree,
            [tree = m_errorTree](int, int oldSize, int newSize) {
                if (newSize != oldSize)
                    tree->doItemsLayout();
            });
    m_errorTree->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_errorTree);
    reloadIcons();
    // A save that replaces the file drops it from the watch; it is watched again on reparse.
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        reparse();
        watch();
    });
}

NarvIntegrationReportPreviewWidget::~NarvIntegrationReportPreviewWidget() = default;

void NarvIntegrationReportPreviewWidget::setFilePath(const QString& path)
{
    if (path == m_filePath)
        return;
    unwatch();
    m_filePath = path;
    reparse();
    watch();
}

void NarvIntegrationReportPreviewWidget::watch()
{
    if (!m_filePath.isEmpty() && !m_watcher->files().contains(m_filePath))
        m_watcher->addPath(m_filePath);
}

void NarvIntegrationReportPreviewWidget::unwatch()
{
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
}

void NarvIntegrationReportPreviewWidget::clearErrors()
{
    m_errorTree->hide();
    qDeleteAll(m_rootItem->takeChildren());
}

void NarvIntegrationReportPreviewWidget::reparse()
{
    clearErrors();
    m_parser.clear();
    if (!m_filePath.isEmpty()) {
        const bool valid = m_parser.parse(m_filePath);
        if (valid != m_valid) {
            m_valid = valid;
            emit validityChanged();
        }
        listErrors();
    }
    emit reportRead();
}

void NarvIntegrationReportPreviewWidget::listErrors()
{
    if (m_parser.errors.empty())
        return;
    for (const ReportError& error : m_parser.errors) {
        auto* item = new QTreeWidgetItem(m_rootItem);
        item->setText(0, narv_integration_report_preview_widget_detail::errorText(error));
    }
    updateSummary();
    m_errorTree->expandItem(m_rootItem);
    m_errorTree->show();
}

QString NarvIntegrationReportPreviewWidget::summaryText(int errors)
{
    return tr("Encountered %n error(s) when parsing the report", nullptr, errors);
}

void NarvIntegrationReportPreviewWidget::updateSummary()
{
    m_rootItem->setText(0, summaryText(m_rootItem->childCount()));
}

void NarvIntegrationReportPreviewWidget::clear()
{
    if (!m_filePath.isEmpty()) {
        unwatch();
        m_filePath.clear();
        reparse();
    }
    if (m_valid) {
        m_valid = false;
        emit validityChanged();
    }
}

void NarvIntegrationReportPreviewWidget::reloadIcons()
{
    m_rootItem->setIcon(0, ZelvoAppTheme::icon(QStringLiteral("show_error")));
}

void NarvIntegrationReportPreviewWidget::retranslateUi()
{
    updateSummary();
}
