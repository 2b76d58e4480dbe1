#pragma once

#include <QtCore/QMetaType>
#include <QtGui/QIcon>

#include "output/rdm_device_id.h"
#include "output/rdm_key.h"

#include "widgets/style/abstract_zelvo_item_delegate.h"
#include "widgets/style/zelvo_item_delegate.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_pages.h"

class CardButton;
class FixtureLibrary;
class NodeWatcher;
class QListView;
class QSortFilterProxyModel;
class RdmDiscoveryHelperModel;
class RdmDiscoveryPatchFilterModel;
class RdmDiscoveryReaddressFilterModel;
class UniqueProxyModel;
class ZelvoHeaderLabel;

// The rows of the discovered devices: a linked fixture by its name, a new one with its
// address, UID and type.
class RdmDiscoveredDeviceItemDelegate : public ZelvoItemDelegate
{
    Q_OBJECT

public:
    explicit RdmDiscoveredDeviceItemDelegate(QObject* parent = nullptr);
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
    void updateIcons();

    // "Unknown (Manufacturer 0x%1 Model 0x%2 Personality 0x%3)".
    static QString unknownTypeText(const RdmKey& key);
    // The row's UID as "mmmm:dddddddd" (and ":n" for a sub-device).
    static QString uidText(const QModelIndex& index);

private:
    QIcon m_icon;
};

// The fixtures the commit patches, one row per new address.
class RdmDiscoveryPatchItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    RdmDiscoveryPatchItemDelegate(const FixtureLibrary* library, QObject* parent = nullptr);
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;

private:
    const FixtureLibrary* m_library;
};

// The devices about to get a new start address.
class RdmDiscoveryReaddressItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    explicit RdmDiscoveryReaddressItemDelegate(QObject* parent = nullptr);
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
};

// Whether discovery can run on the project's controller, and why not.
class RdmDiscoveryStartPage : public HelperInfoPage
{
    Q_OBJECT

public:
    RdmDiscoveryStartPage(HelperWidget* helper, NodeWatcher* watcher);

    bool isValid() const override;
    // The subtitle's words, which say why discovery cannot start.
    QString invalidReason() const override { return isValid() ? QString() : subtitleText(); }
    void retranslateUi() override;

    // Why the watched controller cannot run a discovery; empty when it can.
    static QString notReadyText(const NodeWatcher* watcher);

private:
    void updateTexts();
    // Why discovery cannot start, or how to start it.
    QString subtitleText() const;

    NodeWatcher* m_watcher;
};

// The devices the last run found, with a button that runs discovery again.
class RdmDiscoveredDevicesPage : public HelperPage
{
    Q_OBJECT

public:
    RdmDiscoveredDevicesPage(HelperWidget* helper, RdmDiscoveryHelperModel& model);

    bool isValid() const override;
    // The subtitle's words while the run found nothing.
    QString invalidReason() const override { return isValid() ? QString() : subtitleText(); }
    void pageEntered() override;
    void retranslateUi() override;
    void updateIcons() override;

    ZelvoHeaderLabel* header() const { return m_header; }
    QListView* view() const { return m_view; }
    CardButton* restartButton() const { return m_restart; }

private:
    void updateTitle();
    void updateSubtitle();
    QString subtitleText() const;
    void updateButtonText();
    // On while discovery can run; off, it says why.
    void updateRestartButton();

    RdmDiscoveryHelperModel& m_model;
    QSortFilterProxyModel* m_proxy;
    ZelvoHeaderLabel* m_header;
    QListView* m_view;
    RdmDiscoveredDeviceItemDelegate* m_delegate;
    CardButton* m_restart;
};

class ExistingPatchPage : public HelperMenuPage
{
    Q_OBJECT

public:
    enum Option
    {
        Keep = 0,
        Discard = 1,
    };

    ExistingPatchPage(HelperWidget* helper, RdmDiscoveryHelperModel& model);
    void retranslateUi() override;

private:
    RdmDiscoveryHelperModel& m_model;
};

class KeepPerfectClashesPage : public HelperMenuPage
{
    Q_OBJECT

public:
    explicit KeepPerfectClashesPage(HelperWidget* helper);
    void retranslateUi() override;
};

class BestFitFailedPage : public HelperInfoPage
{
    Q_OBJECT

public:
    explicit BestFitFailedPage(HelperWidget* helper);
    void retranslateUi() override;
};

class ConfirmReaddressPage : public HelperPage
{
    Q_OBJECT

public:
    ConfirmReaddressPage(HelperWidget* helper, RdmDiscoveryHelperModel& model);
    void pageEntered() override;
    void retranslateUi() override;

    ZelvoHeaderLabel* header() const { return m_header; }
    QListView* view() const { return m_view; }

private:
    ZelvoHeaderLabel* m_header;
    RdmDiscoveryReaddressFilterModel* m_filter;
    QListView* m_view;
    RdmDiscoveryReaddressItemDelegate* m_delegate;
};

class ConfirmPatchPage : public HelperPage
{
    Q_OBJECT

public:
    ConfirmPatchPage(HelperWidget* helper, RdmDiscoveryHelperModel& model);
    void pageEntered() override;
    void retranslateUi() override;

    ZelvoHeaderLabel* header() const { return m_header; }
    QListView* view() const { return m_view; }

private:
    RdmDiscoveryHelperModel& m_model;
    ZelvoHeaderLabel* m_header;
    UniqueProxyModel* m_unique;
    RdmDiscoveryPatchFilterModel* m_filter;
    QListView* m_view;
    RdmDiscoveryPatchItemDelegate* m_delegate;
};

Q_DECLARE_METATYPE(ExistingPatchPage::Option)
