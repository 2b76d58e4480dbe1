#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "archive/archive_ids.h"
#include "widgets/util/helper/helper_page.h"

class EnabledTagSetFilterModel;
class QLabel;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class SceneFilterModel;
class SchedulableTagSetsFilterModel;
class TagSortFilterModel;
class ZelvoApplicationModels;
class ZelvoTitleLabel;

// What a scheduled event activates: a tag of a tag set that schedules may change, or a
// scene of a space, chosen in three columns (the kind, then the tag set or the space,
// then the tag or the scene). A column with a single row chooses that row by itself.
class SelectEventObjectPage : public HelperPage
{
    Q_OBJECT

public:
    // Item roles of the kind list.
    static constexpr int ArrayRole = Qt::UserRole + 1;
    static constexpr int HintRole = Qt::UserRole + 2;

    // Lists the tags, tag sets, spaces and scenes of the models.
    SelectEventObjectPage(HelperWidget* helper, ZelvoApplicationModels& models);
    ~SelectEventObjectPage() override;

    // Shows the event's present target as the choice.
    void setEvent(Archive::ObjectId eventId);

    // 47 (tag), 48 (scene) or -1; the chosen tag or scene, and its tag set or space.
    int32_t selectedArray() const { return m_selectedArray; }
    int32_t selectedObject() const { return m_selectedObject; }
    int32_t selectedParent() const { return m_selectedParent; }

    void retranslateUi() override;
    bool isValid() const override;
    // The column still to choose from, in the words of its hint where it shows one.
    QString invalidReason() const override;
    void pageEntered() override;

    // --- For tests ---------------------------------------------------------------------
    QListView* kindList() const { return m_kindList; }
    QListView* tagSetList() const { return m_tagSetList; }
    QListView* tagList() const { return m_tagList; }
    QListView* spaceList() const { return m_spaceList; }
    QListView* sceneList() const { return m_sceneList; }
    QStackedWidget* firstStack() const { return m_firstStack; }
    QStackedWidget* secondStack() const { return m_secondStack; }
    QLabel* chooseHint() const { return m_chooseHint; }
    QLabel* listHint() const { return m_listHint; }
    QStandardItemModel* kindItems() const { return m_kindItems.get(); }

private:
    enum KindRow
    {
        TagRow = 0,
        SceneRow = 1,
    };

    void onKindSelectionChanged();
    void onTagSetSelectionChanged();
    void onSpaceSelectionChanged();
    void onObjectSelectionChanged(QListView* list, int idRole);
    void showTagSets();
    void showSpaces();
    void resetChoice();
    void updateHint();
    QString chooseHintText() const;
    QString listHintText() const;
    void clearSelections(std::initializer_list<QListView*> lists);
    void selectRow(QListView* list, const QModelIndex& index);

    std::unique_ptr<QStandardItemModel> m_kindItems;
    std::unique_ptr<TagSortFilterModel> m_sortedTags;
    std::unique_ptr<EnabledTagSetFilterModel> m_enabledTagSets;
    std::unique_ptr<SchedulableTagSetsFilterModel> m_tagSets;
    std::unique_ptr<SceneFilterModel> m_scenes;
    ZelvoTitleLabel* m_title = nullptr;
    QListView* m_kindList = nullptr;
    QListView* m_tagSetList = nullptr;
    QListView* m_tagList = nullptr;
    QListView* m_spaceList = nullptr;
    QListView* m_sceneList = nullptr;
    QLabel* m_chooseHint = nullptr;
    QLabel* m_listHint = nullptr;
    QStackedWidget* m_firstStack = nullptr;
    QStackedWidget* m_secondStack = nullptr;
    int32_t m_selectedArray = -1;
    int32_t m_selectedObject = -1;
    int32_t m_selectedParent = -1;
    // Set while the page changes selections itself, so that their handlers keep out.
    int m_quiet = 0;
};
