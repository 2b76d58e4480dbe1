#pragma once

#include <map>
#include <memory>
#include <utility>

#include <QtCore/QString>

#include "archive/archive_ids.h"
#include "helpers/configure_tags/configure_tags_helper_pages.h"
#include "korvel_widgets/widgets/translatable_widget.h"

class QStackedWidget;
class TagSetColourComponent;
class TagSetNameComponent;
class TagSetNumberComponent;
class UndoManager;
class ZelvoSegmentedControl;

// What one kind of tag set shows on the tag-set page: its tags, or its properties. The page
// picks the widget of the shown set's kind and asks it before the user finishes.
class ConfigureTagSetWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit ConfigureTagSetWidget(const HelperContext<WorkspaceServices>& context, QWidget* parent = nullptr);

    void retranslateUi() override { retranslate(); }
    virtual void retranslate() {}
    // The kind byte of the sets the widget shows.
    virtual uint8_t tagSetKind() const = 0;
    virtual bool isValid() const { return true; }
    // Why the widget is not valid, for the page's disabled Commit; empty when it is valid.
    virtual QString invalidReason() const { return QString(); }
    // Asked when the user finishes the page.
    virtual bool canCommit() { return true; }
    virtual void onLeave() {}
    // A tag of the shown set changed.
    virtual void onTagChanged(Archive::ObjectId) {}
    // Title and text of why canCommit refused; an empty title shows nothing.
    virtual std::pair<QString, QString> commitProblem() const { return {}; }
    virtual void loadTagSet(Archive::ObjectId tagSetId) = 0;
    virtual void refresh(Archive::ObjectId tagSetId) = 0;

    // Takes the set only when it is of the widget's kind.
    void setTagSet(Archive::ObjectId id);
    void refreshShown() { refresh(tagSetId); }

    Archive::ObjectId tagSetId = Archive::INVALID_OBJECT;
    UndoManager* undoManager;

signals:
    void validityChanged();
};

// One tag set: name, number and colour over its kind's tags and properties.
class ConfigureTagSetPage : public ConfigureTagOrTagSetPage
{
    Q_OBJECT

public:
    ConfigureTagSetPage(HelperWidget* helper, const HelperContext<WorkspaceServices>& context);
    ~ConfigureTagSetPage() override;

    // The page takes the widget; a second widget of a kind replaces the first.
    void addTagsWidget(ConfigureTagSetWidget* widget);
    void addPropertiesWidget(ConfigureTagSetWidget* widget);
    void setTagSet(Archive::ObjectId id);

    void retranslateUi() override;
    bool isValid() const override;
    // The reason of the first of the shown widgets that gives one.
    QString invalidReason() const override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void onTagSetChanged(Archive::ObjectId tagSetId) override;
    void onTagChanged(Archive::ObjectId tagId) override;

    Archive::ObjectId tagSetId = Archive::INVALID_OBJECT;
    ConfigureTagSetWidget* currentTagsWidget = nullptr;
    ConfigureTagSetWidget* currentPropertiesWidget = nullptr;

    ZelvoTitleLabel* titleLabel() const { return m_title; }
    ZelvoSegmentedControl* viewSwitch() const { return m_switch; }
    QStackedWidget* pageStack() const { return m_pageStack; }
    TagSetNameComponent* nameComponent() const { return m_name.get(); }
    TagSetNumberComponent* numberComponent() const { return m_number.get(); }
    TagSetColourComponent* colourComponent() const { return m_colour.get(); }

private:
    struct Side
    {
        QStackedWidget* stack = nullptr;
        std::map<uint8_t, ConfigureTagSetWidget*> widgets;
        ConfigureTagSetWidget** current = nullptr;
    };

    void addWidget(Side& side, ConfigureTagSetWidget* widget);
    // The side's widget for the kind becomes current; none when it has none.
    void showSide(Side& side, uint8_t kind);
    void updateTitle();
    void updateNumber();
    void updateColour();

    ZelvoTitleLabel* m_title = nullptr;
    std::unique_ptr<TagSetNameComponent> m_name;
    std::unique_ptr<TagSetNumberComponent> m_number;
    std::unique_ptr<TagSetColourComponent> m_colour;
    ZelvoSegmentedControl* m_switch = nullptr;
    QStackedWidget* m_pageStack = nullptr;
    Side m_tags;
    Side m_properties;
};
