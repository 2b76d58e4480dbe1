#pragma once

#include <QtCore/QPersistentModelIndex>
#include <QtGui/QIcon>

#include "helpers/fixture_library/row_action_delegate.h"
#include "widgets/style/zelvo_item_delegate.h"
#include "widgets/util/helper/helper_page.h"

class CardButton;
class ChannelHighlightBuffer;
class ChannelHighlighter;
class DaliDiscoveryHelperEngine;
class QAction;
class QListView;
class QToolBar;
class ZelvoHeaderLabel;

// A discovered ballast per row, with its short address (shown 1-64) and a clash mark; while
// the bus can be highlighted, each ballast that is no clash carries a beacon whose press
// lights or darkens that ballast.
class DiscoveredDaliBallastDelegate : public RowActionDelegate<ZelvoItemDelegate>
{
    Q_OBJECT

public:
    static constexpr int BEACON_ACTION = 0;

    DiscoveredDaliBallastDelegate(ChannelHighlightBuffer* buffer, ChannelHighlighter* highlighter,
                                  QObject* parent = nullptr);

    void loadIcons();
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
    bool onActionTriggered(const QModelIndex& index) override;

signals:
    void edited(QModelIndex index);

private:
    ChannelHighlightBuffer* m_buffer;
    ChannelHighlighter* m_highlighter;
    QIcon m_fixtures;
    QIcon m_clash;
    QIcon m_beacon;
};

// The ballasts a search found on the bus: a click on one moves it to another address (or
// resolves its clash); the cards below address the unaddressed ballasts, readdress all of
// them or search again.
class DiscoveredDaliBallastsPage : public HelperPage
{
    Q_OBJECT

public:
    DiscoveredDaliBallastsPage(HelperWidget* helper, DaliDiscoveryHelperEngine& engine);

    void retranslateUi() override;
    void updateIcons() override;

    ZelvoHeaderLabel* header() const { return m_header; }
    QListView* view() const { return m_view; }
    QToolBar* toolBar() const { return m_toolBar; }
    DiscoveredDaliBallastDelegate* delegate() const { return m_delegate; }
    CardButton* addressCard() const { return m_addressCard; }
    CardButton* readdressAllCard() const { return m_readdressAllCard; }
    CardButton* discoverCard() const { return m_discoverCard; }

signals:
    // A short address 0-63.
    void ballastActivated(uint address);

private:
    void updateSubtitle();
    void updateDescriptions();
    void onClicked(const QModelIndex& index);

    DaliDiscoveryHelperEngine& m_engine;
    ZelvoHeaderLabel* m_header;
    QToolBar* m_toolBar;
    QListView* m_view;
    DiscoveredDaliBallastDelegate* m_delegate;
    CardButton* m_addressCard;
    CardButton* m_readdressAllCard;
    CardButton* m_discoverCard;
    // The row whose beacon was pressed last: its click is no activation.
    QPersistentModelIndex m_edited;
};
