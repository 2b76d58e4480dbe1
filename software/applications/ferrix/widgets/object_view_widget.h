#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QModelIndex>
#include <QtWidgets/QWidget>

#include "korvel_widgets/widgets/translatable_widget.h"

class QAbstractItemDelegate;
class QAbstractItemModel;
class QAbstractItemView;
class QAction;
class QLabel;
class QStackedWidget;
class QToolBar;
class ZelvoHeaderLabel;

// Words the four actions of an object view; a page that lists its own kind of object
// overrides the texts it wants to say differently ("Add user", ...).
class ObjectViewActionInterface
{
    Q_DECLARE_TR_FUNCTIONS(ObjectViewActionInterface)

public:
    virtual ~ObjectViewActionInterface() = default;
    virtual void setAddActionText(QAction* action);
    virtual void setEditActionText(QAction* action);
    virtual void setDeleteActionText(QAction* action);
    virtual void setSettingsActionText(QAction* action);
};

// An item view under a tool bar with a title and the actions Add, Edit, Delete and
// Settings, which shows an empty-state page instead of the view while the model has no
// rows under the view's root. Add is shown and enabled; the owner shows, enables and
// connects Edit, Delete and Settings as it needs them.
class ObjectViewWidget : public TranslatableWidget<QWidget, Ui::NoForm>, public ObjectViewActionInterface
{
    Q_OBJECT

public:
    enum ActionKind
    {
        AddAction = 0,
        DeleteAction = 1,
        EditAction = 2,
        SettingsAction = 3,
    };

    // Takes ownership of the view. The action texts come from the given interface, from
    // this widget's own when it is null.
    ObjectViewWidget(QAbstractItemView* view, ObjectViewActionInterface* actionTexts, QWidget* parent = nullptr);
    ~ObjectViewWidget() override;

    // An object view around a new QListView.
    static ObjectViewWidget* createListView(ObjectViewActionInterface* actionTexts, QWidget* parent = nullptr);

    // The action of the kind (ActionKind); null for any other value.
    QAction* action(int kind) const;
    void setTitle(const QString& title);

    // Shows the model under the root, the top level when the root is not an index of this
    // model; the empty-state page follows the model's rows from now on.
    void setModel(QAbstractItemModel* model, const QModelIndex& root = QModelIndex());
    void setRootIndex(const QModelIndex& root);
    QModelIndex rootIndex() const;
    QModelIndexList selectedIndexes() const;
    void setItemDelegate(QAbstractItemDelegate* delegate);

    QAbstractItemView* view() const { return m_view; }
    QToolBar* toolBar() const { return m_toolBar; }
    QLabel* titleLabel() const { return m_titleLabel; }
    // Its title and subtitle are the owner's to set; each takes no space while empty.
    ZelvoHeaderLabel* emptyStateHeader() const { return m_emptyStateHeader; }
    QWidget* emptyStatePage() const { return m_emptyStatePage; }
    // True while the view, not the empty-state page, is shown.
    bool isShowingView() const;

    void retranslateUi() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void addNewItem();
    void deleteItems(QModelIndexList selection);
    void editItems(QModelIndexList selection);

protected:
    void changeEvent(QEvent* event) override;

private:
    QModelIndex checkedRoot(const QModelIndex& root) const;
    void connectModel();
    void updatePage();
    void updateSeparator();
    void updateIcons();

    QLabel* m_titleLabel;
    ZelvoHeaderLabel* m_emptyStateHeader;
    QWidget* m_emptyStatePage;
    QToolBar* m_toolBar;
    QStackedWidget* m_stack;
    QAbstractItemView* m_view;
    QAction* m_addAction;
    QAction* m_deleteAction;
    QAction* m_editAction;
    QAction* m_settingsAction;
    QAction* m_separator;
    ObjectViewActionInterface* m_actionTexts;
};
