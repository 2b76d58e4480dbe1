#pragma once

#include <map>

#include "appengine/services/helper_context.h"
#include "archive/archive_ids.h"
#include "ru_dev/models/tag_filter_models.h"
#include "stream/bitvector.h"
#include "tags/tag_set.h"
#include "widgets/object_view_widget.h"
#include "widgets/util/helper/helper_page.h"

class ConfigureTagWidget;
class ObjectViewWidget;
class QStackedWidget;
class WorkspaceServices;
class ZelvoTitleLabel;

// The project's tag sets by number, each shown as "3: Lobby".
class NumberedTagSetModel : public TagSortFilterModel
{
    Q_OBJECT

public:
    explicit NumberedTagSetModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// The list of the project's tag sets, with Add, Edit and Delete; adding and editing are
// the helper's, deleting asks first and pushes one command for the selected sets.
class TagSetsPage : public HelperPage, public ObjectViewActionInterface
{
    Q_OBJECT

public:
    TagSetsPage(HelperWidget* helper, const HelperContext<WorkspaceServices>& context);
    ~TagSetsPage() override;

    void retranslateUi() override;
    void setAddActionText(QAction* action) override;
    void setEditActionText(QAction* action) override;
    void setDeleteActionText(QAction* action) override;

    ObjectViewWidget* listView() const { return m_view; }
    NumberedTagSetModel* model() const { return m_model; }
    ZelvoTitleLabel* titleLabel() const { return m_title; }
    const bitvector& selectedTagSets() const { return m_selected; }

signals:
    void createNewTagSet();
    void editTagSet(Archive::ObjectId tagSetId);

private:
    void buildView();
    void setUpModel();
    void updateActions();
    void updateTitle();
    void onSelectionChanged();
    // Edit and Delete follow the selection, saying why they are off.
    void updateSelectionActions();
    void deleteSelectedTagSets();
    Archive::ObjectId lowestSelected() const;

    HelperContext<WorkspaceServices> m_context;
    ZelvoTitleLabel* m_title = nullptr;
    ObjectViewWidget* m_view = nullptr;
    NumberedTagSetModel* m_model = nullptr;
    bitvector m_selected;
};

// A configuration page with an undo scope of its own, told which tag sets and tags of the
// project change.
class ConfigureTagOrTagSetPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureTagOrTagSetPage(HelperWidget* helper, const HelperContext<WorkspaceServices>& context);

    virtual void onTagSetChanged(Archive::ObjectId tagSetId) = 0;
    virtual void onTagChanged(Archive::ObjectId tagId) = 0;

protected:
    void connectTagModel();
    // With changes in the page's scope, asks whether to discard them.
    bool confirmLeavePage();

    HelperContext<WorkspaceServices> m_context;
};

// One tag, created on entering the page or an existing one, edited through the widget of
// its tag set's kind.
class ConfigureTagPage : public ConfigureTagOrTagSetPage
{
    Q_OBJECT

public:
    ConfigureTagPage(HelperWidget* helper, const HelperContext<WorkspaceServices>& context);

    // The next entry creates a tag in the set.
    void prepareNewTag(Archive::ObjectId tagSetId);
    void setTag(Archive::ObjectId tagId);

    void retranslateUi() override;
    bool isValid() const override;
    QString invalidReason() const override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void onTagSetChanged(Archive::ObjectId tagSetId) override;
    void onTagChanged(Archive::ObjectId tagId) override;

    bool isCreating = false;
    Archive::ObjectId parentTagSetId = Archive::INVALID_OBJECT;
    ConfigureTagWidget* currentWidget = nullptr;

    ZelvoTitleLabel* titleLabel() const { return m_title; }
    ConfigureTagWidget* widgetOfKind(TagSet::Type kind) const;

private:
    void buildKindWidgets();
    void addKindWidget(ConfigureTagWidget* widget);
    void showTagWidget(Archive::ObjectId tagId);
    void createTag();
    static Archive::ObjectId createTagOfKind(TagSet::Type kind, Archive::ObjectId tagSetId);
    void updateTitles();
    void onSetAsDefault();

    ZelvoTitleLabel* m_title = nullptr;
    QStackedWidget* m_stack = nullptr;
    std::map<TagSet::Type, ConfigureTagWidget*> m_kindWidgets;
};
