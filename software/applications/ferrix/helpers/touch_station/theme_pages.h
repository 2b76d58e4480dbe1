#pragma once

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include "archive/archive_ids.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "stations/touch_types.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_pages.h"

class CardButton;
class ImageView;
class QAbstractItemModel;
class QAction;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class TagSetDelegate;
class ThemeLibraryModel;
class StationThemePreviewModel;
class ThemeModelCoordinator;
class ZelvoHeaderLabel;
class ZelvoItemDelegate;
class ZelvoSubtitleLabel;
class ZelvoTitleLabel;

// A carousel over the child rows of one index of a model: one row at a time, its picture
// between a previous and a next button and its name under it, wrapping at both ends.
class PreviewStationWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewStationWidget(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return m_model; }
    void setRootIndex(const QModelIndex& index);
    QModelIndex rootIndex() const { return m_root; }
    void setTextRole(int role);
    void setPixmapRole(int role);
    void setCurrentIndex(const QModelIndex& index);
    void setCurrentRow(int row);
    QModelIndex currentIndex() const;
    int currentRow() const { return m_currentRow; }
    void setPlaceholderText(const QString& text);
    const QString& placeholderText() const { return m_placeholder; }
    void setCaptionVisible(bool visible);
    // The arrows' names, and why they are off while there is only one row to show.
    void setArrowTexts(const QString& previous, const QString& next, const QString& onlyOne);

    void previous();
    void next();

    QAction* previousAction() const { return m_previousAction; }
    QAction* nextAction() const { return m_nextAction; }
    ImageView* imageView() const { return m_image; }
    QLabel* caption() const { return m_caption; }

signals:
    void indexChanged(QModelIndex index);

protected:
    bool event(QEvent* event) override;

private:
    int rowCount() const;
    void refresh();
    void updateArrows();
    void buildIcons();

    QAbstractItemModel* m_model = nullptr;
    QPersistentModelIndex m_root;
    int m_textRole = Qt::DisplayRole;
    int m_pixmapRole = Qt::DecorationRole;
    int m_currentRow = -1;
    QString m_placeholder;
    QString m_onlyOne;
    QAction* m_previousAction;
    QAction* m_nextAction;
    QToolButton* m_previousButton;
    QToolButton* m_nextButton;
    ImageView* m_image;
    QLabel* m_caption;
};

// The Theme checkpoint: the installed themes, one at a time.
class SelectThemePage : public HelperPage
{
    Q_OBJECT

public:
    SelectThemePage(HelperWidget* helper, ThemeModelCoordinator* coordinator);

    QModelIndex currentIndex() const;
    PreviewStationWidget* carousel() const { return m_carousel; }
    ZelvoHeaderLabel* header() const { return m_header; }
    // Names the theme archives that could not be read; hidden when there are none.
    QLabel* unreadableThemesLabel() const { return m_unreadable; }
    // Pictures each theme with the stations' own pages; null: the themes' own pictures.
    void setStationPreview(StationThemePreviewModel* preview);
    StationThemePreviewModel* stationPreview() const { return m_preview; }
    void retranslateUi() override;
    void pageEntered() override;

signals:
    void selectionChanged(QModelIndex index);

private:
    void showCoordinatorTheme();
    // Why no theme is shown: the stations differ, none is installed, or theirs is not.
    QString placeholderText() const;
    // One line for each theme archive the library could not read: which, where, and why.
    QString unreadableThemesText() const;

    ThemeModelCoordinator* m_coordinator;
    ZelvoHeaderLabel* m_header;
    PreviewStationWidget* m_carousel;
    StationThemePreviewModel* m_preview = nullptr;
    QLabel* m_unreadable;
};

// A carousel over the skins of one theme; the skin shown is the chosen one.
class AvailableSkinsWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    AvailableSkinsWidget(ThemeLibraryModel* library, QWidget* parent = nullptr);

    void setTheme(const QUuid& themeId);
    void setSkin(Touch::SkinId skin);
    Touch::SkinId chosenSkin() const { return m_chosen; }
    PreviewStationWidget* carousel() const { return m_carousel; }
    void retranslateUi() override;

private:
    ThemeLibraryModel* m_library;
    PreviewStationWidget* m_carousel;
    QUuid m_themeId;
    Touch::SkinId m_chosen = Touch::NO_SKIN_ID;
};

// The tags of the skin tag set, each with its skin.
class SelectSkinTagWidget : public QWidget
{
    Q_OBJECT

public:
    SelectSkinTagWidget(ThemeModelCoordinator* coordinator, QWidget* parent = nullptr);

    QListView* view() const { return m_view; }

signals:
    void tagSelected(QModelIndex index);

private:
    void followTagSet();

    ThemeModelCoordinator* m_coordinator;
    QListView* m_view;
    ZelvoItemDelegate* m_delegate;
};

// The Skin checkpoint: one default skin, or the tags of a tag set with their skins.
class SetSkinMainPage : public HelperPage
{
    Q_OBJECT

public:
    enum PageState
    {
        SingleSkin = 0,
        TaggedSkins = 1,
        MultipleTagSets = 2,
    };
    Q_ENUM(PageState)

    SetSkinMainPage(HelperWidget* helper, ThemeModelCoordinator* coordinator);

    PageState state() const { return m_state; }
    Touch::SkinId chosenSkin() const;
    void retranslateUi() override;

    QStackedWidget* stack() const { return m_stack; }
    AvailableSkinsWidget* defaultSkins() const { return m_defaultSkins; }
    SelectSkinTagWidget* tagList() const { return m_tags; }
    CardButton* defaultSkinButton() const { return m_defaultSkinButton; }
    CardButton* linkButton() const { return m_linkButton; }
    ZelvoHeaderLabel* header() const { return m_header; }

signals:
    void tagPressed(QModelIndex data);
    void defaultSkinChangeRequested();
    void stateChangeRequested(SetSkinMainPage::PageState newState);

private:
    void onSkinTagsetChanged(Archive::ObjectId tagSetId);
    void updateStateTexts();

    ThemeModelCoordinator* m_coordinator;
    ZelvoHeaderLabel* m_header;
    QStackedWidget* m_stack;
    AvailableSkinsWidget* m_defaultSkins;
    SelectSkinTagWidget* m_tags;
    ZelvoSubtitleLabel* m_multipleLabel;
    CardButton* m_defaultSkinButton;
    CardButton* m_linkButton;
    PageState m_state = SingleSkin;
};

// Which tag set links skins to tags.
class SelectTagsetPage : public HelperListPage
{
    Q_OBJECT

public:
    SelectTagsetPage(HelperWidget* helper, ThemeModelCoordinator* coordinator);
    void retranslateUi() override;

signals:
    void tagSetPressed(Archive::ObjectId tagSetId);

private:
    TagSetDelegate* m_delegate;
};

class SetDefaultSkinPage : public HelperPage
{
    Q_OBJECT

public:
    SetDefaultSkinPage(HelperWidget* helper, ThemeModelCoordinator* coordinator);

    Touch::SkinId chosenSkin() const;
    AvailableSkinsWidget* skins() const { return m_skins; }
    void retranslateUi() override;

private:
    ZelvoTitleLabel* m_title;
    AvailableSkinsWidget* m_skins;
};

class SelectSkinForTagPage : public HelperPage
{
    Q_OBJECT

public:
    SelectSkinForTagPage(HelperWidget* helper, ThemeModelCoordinator* coordinator);

    Touch::SkinId chosenSkin() const;
    AvailableSkinsWidget* skins() const { return m_skins; }
    ZelvoTitleLabel* title() const { return m_title; }
    void retranslateUi() override;

private:
    void updateTitle();

    ThemeModelCoordinator* m_coordinator;
    ZelvoTitleLabel* m_title;
    AvailableSkinsWidget* m_skins;
};
