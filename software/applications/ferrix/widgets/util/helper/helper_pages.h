#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QModelIndex>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include "korvel_widgets/input/file_path_widget.h"
#include "widgets/util/helper/helper_page.h"

class AbstractDocumentProvider;
class CardButton;
class HelperRichTextView;
class ProgressHandler;
class QAbstractItemDelegate;
class QAbstractItemModel;
class QListView;
class QProgressBar;
class QTreeView;
class QVBoxLayout;
class SemiScrollArea;
class ZelvoHeaderLabel;

// A preview shown under a file page's path: it is told every path the user picks.
class FilePreviewWidget : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    virtual void setFilePath(const QString& path) = 0;
};

// A title over a subtitle, and what the page adds below them: the first page of most
// helpers, which says whether the helper can go on and why not.
class HelperInfoPage : public HelperPage
{
    Q_OBJECT

public:
    explicit HelperInfoPage(HelperWidget* helper);
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    // How the title and subtitle are read: Qt::PlainText for texts that carry names from
    // outside (a device's, a controller's), which must never be taken as markup.
    void setTextFormat(Qt::TextFormat format);
    // Puts the widget below the header and what was added before, the space given above it.
    void addWidget(QWidget* widget, int spacingAbove = 0);
    ZelvoHeaderLabel* header() const { return m_header; }

private:
    ZelvoHeaderLabel* m_header;
};

// A header over a list; a click on an entry announces it and the entry's data of
// activatedRole.
class HelperListPage : public HelperPage
{
    Q_OBJECT

public:
    explicit HelperListPage(HelperWidget* helper);
    HelperListPage(std::unique_ptr<HelperUndoManager> undoManager, HelperWidget* helper);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setModel(QAbstractItemModel* model);
    void setItemDelegate(QAbstractItemDelegate* delegate);
    void setModelColumn(int column);
    // 0 before the header, 1 after it, 2 after the list, 3 at the end; others do nothing.
    void addWidget(int position, QWidget* widget);

    QListView* view() const { return m_view; }
    ZelvoHeaderLabel* header() const { return m_header; }

    int activatedRole = Qt::DisplayRole;

signals:
    void clicked(QModelIndex index);
    void activated(QVariant data);
    void selectionChanged(QModelIndexList selectedIndexes);

private:
    void build();

    ZelvoHeaderLabel* m_header = nullptr;
    QListView* m_view = nullptr;
};

// The same with a tree.
class HelperTreePage : public HelperPage
{
    Q_OBJECT

public:
    explicit HelperTreePage(HelperWidget* helper);
    HelperTreePage(std::unique_ptr<HelperUndoManager> undoManager, HelperWidget* helper);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setModel(QAbstractItemModel* model);
    void expandAll();

    QTreeView* view() const { return m_view; }
    ZelvoHeaderLabel* header() const { return m_header; }

    int activatedRole = Qt::DisplayRole;

signals:
    void clicked(QModelIndex index);
    void activated(QVariant data);
    void selectionChanged(QModelIndexList selectedIndexes);

private:
    void build();

    ZelvoHeaderLabel* m_header = nullptr;
    QTreeView* m_view = nullptr;
};

// One entry of a menu page.
struct HelperMenuItem
{
    // The kind of an entry that leads on to another page: its card shows a chevron.
    static constexpr int LeadsOn = 1;

    QString text;
    QString description;
    int kind = 0;
    QVariant data;
};

// A header over a scrolling column of cards, one per entry; choosing one announces its
// data.
class HelperMenuPage : public HelperPage
{
    Q_OBJECT

public:
    explicit HelperMenuPage(HelperWidget* helper);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void insertItem(int index, const HelperMenuItem& item);
    void addItem(const HelperMenuItem& item);
    void setItems(const std::vector<HelperMenuItem>& items);
    // The card of the first entry with the data; null for none. The operations below act
    // on that card and do nothing without one.
    CardButton* button(const QVariant& data) const;
    void setItemText(const QVariant& data, const QString& text);
    void setItemText(const QVariant& data, const QString& text, const QString& description);
    void setItemDescription(const QVariant& data, const QString& description);
    void setItemEnabled(const QVariant& data, bool enabled);

    int count() const { return int(m_entries.size()); }
    ZelvoHeaderLabel* header() const { return m_header; }

signals:
    void activated(QVariant data);

private:
    ZelvoHeaderLabel* m_header;
    SemiScrollArea* m_scrollArea;
    QVBoxLayout* m_cards;
    std::vector<std::pair<CardButton*, QVariant>> m_entries;
};

// A header over a path entry with a browse button, and an optional preview below.
class HelperFileBrowserPage : public HelperPage
{
    Q_OBJECT

public:
    explicit HelperFileBrowserPage(HelperWidget* helper);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    bool isValid() const override;
    // What the path lacks for the mode; empty once it fits. A page that asks more of the
    // file than the path says its own reason for that.
    QString invalidReason() const override;
    QString selectedPath() const;
    void setFilePath(const QString& path);
    void setMode(FilePathWidget::Mode mode);
    void setNameFilters(const QStringList& filters);
    void setDialogTitle(const QString& title);
    void setDefaultPath(const QString& path);
    // Replaces the preview (the same one again changes nothing); null removes it.
    void setPreviewWidget(FilePreviewWidget* preview);

    FilePathWidget* pathWidget() const { return m_path; }
    FilePreviewWidget* previewWidget() const { return m_preview.data(); }

private:
    ZelvoHeaderLabel* m_header;
    FilePathWidget* m_path;
    QVBoxLayout* m_layout;
    QPointer<FilePreviewWidget> m_preview;
    QMetaObject::Connection m_previewConnection;
};

// A document with its title and subtitle, loaded when the page is first shown.
class HelperDocumentPage : public HelperPage
{
    Q_OBJECT

public:
    HelperDocumentPage(HelperWidget* helper, AbstractDocumentProvider* provider);

    void retranslateUi() override;
    void pageEntered() override;
    HelperRichTextView* textView() const { return m_view; }
    ZelvoHeaderLabel* header() const { return m_header; }
    // Lets go of the provider's document, which its owner is about to destroy while the
    // page still lives (the view would otherwise touch it as it goes).
    void releaseDocument();

private:
    AbstractDocumentProvider* m_provider;
    ZelvoHeaderLabel* m_header;
    HelperRichTextView* m_view;
};

// A page that runs a long task while it is shown, with a header that follows the task's
// texts and a bar that follows its progress. Leaving the page asks the task to stop.
class AbstractHelperProgressPage : public HelperPage
{
    Q_OBJECT

public:
    explicit AbstractHelperProgressPage(HelperWidget* helper);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    ZelvoHeaderLabel* header() const { return m_header; }
    QProgressBar* progressBar() const { return m_progressBar; }
    const std::shared_ptr<std::atomic_bool>& cancelFlag() const { return m_cancelFlag; }

    virtual void run(ProgressHandler& handler) = 0;

signals:
    void complete();

protected:
    // The queued start: a fresh cancel flag, a handler over the header and the bar, run.
    void start();

private:
    ZelvoHeaderLabel* m_header;
    QProgressBar* m_progressBar;
    std::shared_ptr<std::atomic_bool> m_cancelFlag;
};

// A progress page whose work is a function its owner sets.
class HelperProgressPage : public AbstractHelperProgressPage
{
    Q_OBJECT

public:
    using AbstractHelperProgressPage::AbstractHelperProgressPage;

    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void run(ProgressHandler& handler) override;

    std::function<void(ProgressHandler&)> task;
};
