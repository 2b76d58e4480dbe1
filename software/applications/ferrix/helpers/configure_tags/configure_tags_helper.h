#pragma once

#include <QtCore/QVariant>

#include "appengine/services/helper_context.h"
#include "archive/archive_ids.h"
#include "tags/tag_set.h"
#include "widgets/util/helper/helper_widget.h"

class ConfigureOpenPeriodPage;
class ConfigureTagPage;
class ConfigureTagSetPage;
class ConfigureTagSetWidget;
class WorkspaceServices;
struct TimeRangeInWeek;

// "Configure Tag Sets": creates, configures and deletes the project's tag sets, their tags
// and the open periods of an opening-times set. The helper, the tag-set page and the tag or
// open-period page each record into an undo scope of their own, nested in that order; Finish
// on the list leaves one project step "Configure Tag Sets", Cancel rolls everything back.
// Finish and Cancel on an inner page keep or drop that page's work and return to the page it
// came from.
class ConfigureTagsHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum Page : HelperPageId
    {
        TagSets = 0,
        SelectBehaviour = 1,
        ConfigureTagSet = 2,
        ConfigureTag = 3,
        ConfigureOpenPeriod = 4,
    };

    using Services = WorkspaceServices;

    explicit ConfigureTagsHelper(const HelperContext<WorkspaceServices>& context, QWidget* parent = nullptr);
    ~ConfigureTagsHelper() override;

    void retranslateUi() override;
    bool canAccept() override;
    bool canReject() override;

    // The new set's id, or -1 when it could not be built (the error hooks were told).
    Archive::ObjectId createTagSet(TagSet::Type kind);

    ConfigureTagSetPage* tagSetPage() const { return m_tagSetPage; }
    ConfigureTagPage* tagPage() const { return m_tagPage; }
    ConfigureOpenPeriodPage* openPeriodPage() const { return m_openPeriodPage; }

private:
    void createPages();
    void addTagSetWidgets();
    // The opening-times week, whose add and edit requests lead to the open-period page.
    void addOpeningTimesWidgets();
    template <class Widget>
    Widget* addTagListWidget(bool canCreate);

    void onCreateNewTagSet();
    void onEditTagSet(Archive::ObjectId tagSetId);
    void onBehaviourSelected(const QVariant& data);
    void onCreateNewTag();
    void onEditTag(Archive::ObjectId tagId);
    void onAddOpenPeriod(const TimeRangeInWeek& range);
    void onEditOpenPeriod(Archive::ObjectId eventId);
    // Finish and Cancel on an inner page both lead here: back to the page it came from,
    // keeping or dropping its work; false, so that the helper stays open.
    bool returnToOuterPage();
    // Back to the tag-set page showing the set, keeping or dropping the inner page's work.
    bool returnToTagSetPage(Archive::ObjectId tagSetId);

    HelperContext<WorkspaceServices> m_context;
    ConfigureTagSetPage* m_tagSetPage = nullptr;
    ConfigureTagPage* m_tagPage = nullptr;
    ConfigureOpenPeriodPage* m_openPeriodPage = nullptr;
};
