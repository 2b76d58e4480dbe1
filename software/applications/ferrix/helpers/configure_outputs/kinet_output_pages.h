#pragma once

#include <QtCore/QAbstractProxyModel>

#include "appengine/services/editing_context.h"
#include "appengine/services/helper_context.h"
#include "helpers/configure_outputs/universe_helper_pages.h"
#include "stream/bitvector.h"
#include "widgets/object_view_widget.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_pages.h"

class CardButton;
class DeviceServices;
class DiscoveredKinetPowerSupplies;
class KinetDiscoverySearcher;
class KinetPowerSupplyLibrary;
class KinetPowerSupplyLibrarySortProxy;
class NetworkAdapters;
class QAction;
class QComboBox;
class QLabel;
class QListView;
class QSpinBox;
class SpinBoxRefusal;
class ZelvoApplicationModels;
class ZelvoTitleLabel;

// Which column of the discovered supplies a text role of the list model reads.
struct DiscoveredPowerSupplyRoleToColumnMapper
{
    enum Role : int
    {
        TypeRole = 513,
        NameRole = 514,
        IpAddressRole = 515,
    };
    // -1 for a role that names no column.
    static int columnOf(int role);
};

// The discovered supplies as a list: row r is the supply of row r, the roles below 512
// are those of its first column and the roles from 512 its texts by column.
class KinetPowerSupplyListModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit KinetPowerSupplyListModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

private:
    QList<QMetaObject::Connection> m_connections;
};

// A project supply: its address, which can be edited in place, over its type.
class KinetOutputsDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    explicit KinetOutputsDelegate(QObject* parent = nullptr);

    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

// A discovered supply: its address over its type.
class DiscoveredKinetPowerSuppliesDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    explicit DiscoveredKinetPowerSuppliesDelegate(QObject* parent = nullptr);

    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
};

// The project's KiNET power supplies, with Add (the helper's menu of ways to add), Delete
// and Settings; a selected row's address is edited by clicking it.
class KinetOutputsPage : public HelperPage, public OutputListActionTexts
{
    Q_OBJECT

public:
    // The list shows the models' KiNET power supplies.
    KinetOutputsPage(HelperWidget* helper, const HelperContext<>& context, ZelvoApplicationModels& models);
    ~KinetOutputsPage() override;

    void retranslateUi() override;
    void pageEntered() override;

    ObjectViewWidget* listView() const { return m_view; }
    ZelvoTitleLabel* titleLabel() const { return m_title; }
    const bitvector& selectedPowerSupplies() const { return m_selected; }

signals:
    void addPowerSupply();

private:
    void updateTitleAndActions();
    void onSelectionChanged();
    void deleteSelectedPowerSupplies();

    EditingContext m_editing;
    ZelvoTitleLabel* m_title;
    ObjectViewWidget* m_view;
    bitvector m_selected;
};

// "From network" or "From library".
class CreateKinetOutputsPage : public HelperMenuPage
{
    Q_OBJECT

public:
    enum class Option : int
    {
        FromLibrary = 0,
        FromNetwork = 1,
    };
    Q_ENUM(Option)

    explicit CreateKinetOutputsPage(HelperWidget* helper);

    void retranslateUi() override;

signals:
    void activated(CreateKinetOutputsPage::Option option);
};

// The supplies the last scan found; those that can be added are selectable, and Add puts
// the selected ones into the project.
class AddDiscoveredKinetOutputsPage : public HelperPage
{
    Q_OBJECT

public:
    AddDiscoveredKinetOutputsPage(HelperWidget* helper, const HelperContext<DeviceServices>& context);
    ~AddDiscoveredKinetOutputsPage() override;

    void retranslateUi() override;
    bool isValid() const override;
    QString invalidReason() const override;
    // Adds the selected supplies (with a word about those left out); true when a command
    // was pushed and accepted.
    bool addSelectedPowerSupplies();

    QAction* refreshAction() const { return m_refresh; }
    CardButton* refreshButton() const { return m_refreshButton; }
    QListView* view() const { return m_view; }
    KinetPowerSupplyListModel* model() const { return m_model; }
    ZelvoTitleLabel* titleLabel() const { return m_title; }

signals:
    void discoverKinetOutputs();

private:
    void updateTitle();
    QString noneFoundText() const;
    void onProgress(int current, int total);
    // A row that can no longer be chosen (its supply added, or found without ports) leaves
    // the selection, which would otherwise keep it and Add with it.
    void deselectUnselectableRows();

    EditingContext m_editing;
    QAction* m_refresh;
    ZelvoTitleLabel* m_title;
    CardButton* m_refreshButton;
    QListView* m_view;
    KinetPowerSupplyListModel* m_model;
    bool m_hasSelection = false;
};

// Runs a scan of the machine's network interfaces while it is shown; Back stops it.
class DiscoverKinetOutputsPage : public HelperProgressPage
{
    Q_OBJECT

public:
    DiscoverKinetOutputsPage(HelperWidget* helper, DiscoveredKinetPowerSupplies* discovered,
                             KinetDiscoverySearcher* searcher);

    // The adapters whose interfaces are scanned: those the engine's searcher was given,
    // else the machine's own.
    NetworkAdapters& adapters() const;

signals:
    // A scan stopped by Back has ended.
    void scanStopped();

private:
    void discover(ProgressHandler& handler);
    void onProgress(ProgressHandler& handler, int current, int total);

    DiscoveredKinetPowerSupplies* m_discovered;
    KinetDiscoverySearcher* m_searcher;
    int m_lastProgress = 0;
};

// A type of the KiNET library and how many supplies of it to add.
class AddKinetOutputsFromLibraryPage : public HelperPage
{
    Q_OBJECT

public:
    // The types offered are the library's.
    AddKinetOutputsFromLibraryPage(HelperWidget* helper, const HelperContext<>& context,
                                   KinetPowerSupplyLibrary* library);
    ~AddKinetOutputsFromLibraryPage() override;

    void retranslateUi() override;
    void pageEntered() override;
    // Add waits while the quantity shown is none the page adds.
    bool isValid() const override;
    QString invalidReason() const override;
    // True when a command was pushed and accepted.
    bool addPowerSupplies();

    QComboBox* typeBox() const { return m_type; }
    QSpinBox* quantityBox() const { return m_quantity; }
    // Under the quantity while it shows none the page adds: the quantities it does.
    QLabel* quantityRefusal() const { return m_quantityRefusal; }
    ZelvoTitleLabel* titleLabel() const { return m_title; }

private:
    EditingContext m_editing;
    ZelvoTitleLabel* m_title;
    QLabel* m_typeLabel;
    QLabel* m_quantityLabel;
    QComboBox* m_type;
    QSpinBox* m_quantity;
    QLabel* m_quantityRefusal;
    SpinBoxRefusal* m_quantityCheck;
    KinetPowerSupplyLibrarySortProxy* m_library;
};
