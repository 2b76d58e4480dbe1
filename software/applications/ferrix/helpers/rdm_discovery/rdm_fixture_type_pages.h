#pragma once

#include <memory>

#include <QtCore/QPersistentModelIndex>
#include <QtGui/QIcon>

#include "output/rdm_key.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"
#include "widgets/style/zelvo_item_delegate.h"
#include "widgets/util/helper/helper_pages.h"

class FixtureLibrary;
class RdmDiscoveryHelperModel;
class ZelvoFixtureLibraryProxyModel;

// One RDM identity and the type chosen for it: a check mark once it has one, "Unknown"
// in the negative colour until then.
class RdmFixtureTypeDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    RdmFixtureTypeDelegate(const FixtureLibrary* library, QObject* parent = nullptr);
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
    void updateIcons();

    // "Manufacturer 0x%1 Model 0x%2 Personality 0x%3".
    static QString identityText(const RdmKey& key);

private:
    const FixtureLibrary* m_library;
    QIcon m_unknown;
    QIcon m_known;
};

// The library's rows; a fixture type (not a manufacturer) shows the arrow that leads on.
class RdmSelectFixtureTypeItemDelegate : public ZelvoItemDelegate
{
    Q_OBJECT

public:
    using ZelvoItemDelegate::ZelvoItemDelegate;
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
};

// The RDM identities of the discovered devices that are not yet fixtures; clicking one
// picks its type on the select page.
class RdmFixtureTypesPage : public HelperListPage
{
    Q_OBJECT

public:
    // The entry being identified, shared with the select page.
    using SharedEntry = std::shared_ptr<QPersistentModelIndex>;

    RdmFixtureTypesPage(HelperWidget* helper, RdmDiscoveryHelperModel& model, SharedEntry entry,
                        ZelvoFixtureLibraryProxyModel* library);
    void retranslateUi() override;
    void updateIcons() override;

signals:
    void typeRequested();

private:
    void updateSubtitle();

    RdmDiscoveryHelperModel& m_model;
    SharedEntry m_entry;
    ZelvoFixtureLibraryProxyModel* m_library;
    RdmFixtureTypeDelegate* m_delegate;
};

// The library's types of one footprint, to identify one RDM identity.
class RdmSelectFixtureTypePage : public HelperTreePage
{
    Q_OBJECT

public:
    RdmSelectFixtureTypePage(HelperWidget* helper, RdmDiscoveryHelperModel& model,
                             RdmFixtureTypesPage::SharedEntry entry, ZelvoFixtureLibraryProxyModel* library);
    void pageEntered() override;
    void retranslateUi() override;
    ZelvoFixtureLibraryProxyModel* library() const { return m_library; }

signals:
    // A type was chosen (and given to the entry, when it still exists).
    void typeChosen();

private:
    void updateSubtitle();
    void onActivated(const QVariant& data);

    RdmDiscoveryHelperModel& m_model;
    RdmFixtureTypesPage::SharedEntry m_entry;
    ZelvoFixtureLibraryProxyModel* m_library;
    RdmSelectFixtureTypeItemDelegate* m_delegate;
};
