#pragma once

#include <map>
#include <optional>
#include <utility>

#include <QtWidgets/QWidget>

#include "archive/archive_ids.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "stream/bitvector.h"
#include "stations/touch_types.h"
#include "widgets/util/helper/helper_page.h"

class AbstractPropertyModel;
class CardButton;
class CheckableTagSetProxyModel;
class PageModelCoordinator;
class PageTypeFilterModel;
class ProjectPageCardDelegate;
class ProjectPageTemplatesModel;
class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QListView;
class TagSetItemDelegate;
class ZelvoHeaderLabel;
class ZelvoSegmentedControl;
class ZelvoTitleLabel;

// The Project checkpoint: Welcome, Tags and Schedule as cards that are switched on or
// off, with the settings of the Tags and Welcome pages and the renaming behind them.
class SelectProjectPagesPage : public HelperPage
{
    Q_OBJECT

public:
    SelectProjectPagesPage(HelperWidget* helper, PageModelCoordinator* coordinator);

    bool pageLeft(HelperLeaveReason reason) override;
    void updateIcons() override;
    void retranslateUi() override;

    QListView* view() const { return m_view; }
    ProjectPageCardDelegate* delegate() const { return m_delegate; }
    CardButton* renameButton() const { return m_renameButton; }
    PageTypeFilterModel* filterModel() const { return m_filter; }

signals:
    void pageSettingsRequested(Touch::PageTemplateType type);
    void renamePagesRequested();

private:
    PageModelCoordinator* m_coordinator;
    ZelvoHeaderLabel* m_header;
    QListView* m_view;
    ProjectPageCardDelegate* m_delegate;
    CardButton* m_renameButton;
    PageTypeFilterModel* m_filter;
};

// Custom titles of the Spaces, Tags and Schedule pages, taken over only on "Commit".
class RenameProjectPagesPage : public HelperPage
{
    Q_OBJECT

public:
    RenameProjectPagesPage(HelperWidget* helper, ProjectPageTemplatesModel* model);

    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void retranslateUi() override;

    QLineEdit* nameEdit(Touch::PageTemplateType type) const { return m_rows.at(type).second; }
    QLabel* question(Touch::PageTemplateType type) const { return m_rows.at(type).first; }

private:
    ProjectPageTemplatesModel* m_model;
    ZelvoHeaderLabel* m_header;
    std::map<Touch::PageTemplateType, std::pair<QLabel*, QLineEdit*>> m_rows;
};

// The tag sets a station shows, as checkable rows.
class TagSetViewWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    TagSetViewWidget(QAbstractItemModel* model, QWidget* parent = nullptr);
    void retranslateUi() override;

    QListView* view() const { return m_view; }

private:
    QLabel* m_label;
    QListView* m_view;
    TagSetItemDelegate* m_delegate;
};

// The Tags page's settings: how tag sets are shown, and which of them. Commit keeps what was
// chosen on the page; Cancel leaves the settings as the page was entered with them.
class TagSettingsPage : public HelperPage
{
    Q_OBJECT

public:
    TagSettingsPage(HelperWidget* helper, AbstractPropertyModel* propertyModel, CheckableTagSetProxyModel* tagSets);
    void retranslateUi() override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;

    ZelvoSegmentedControl* displayMode() const { return m_displayMode; }
    TagSetViewWidget* tagSets() const { return m_tagSets; }

private:
    void showDisplayMode(const QVariant& value);

    AbstractPropertyModel* m_propertyModel;
    CheckableTagSetProxyModel* m_tagSetModel;
    ZelvoTitleLabel* m_title;
    QLabel* m_label;
    ZelvoSegmentedControl* m_displayMode;
    TagSetViewWidget* m_tagSets;
    // The mode chosen on this visit, staged on Commit: with stations that show their tag
    // sets differently, the segments show one mode that none was chosen to take.
    std::optional<int> m_chosenMode;
    // The hidden tag sets as the page was entered with them, which Cancel puts back.
    std::map<Archive::ObjectId, bitvector> m_enteredHidden;
};
