#pragma once

#include <memory>
#include <vector>

#include "commands/operations/time_id.h"
#include "helpers/configure_tags/configure_tag_set_page.h"

class AstroOrActualTimeComponent;
class FormComponent;
class QLabel;
class QVBoxLayout;
class TagListWidget;

// --- Tags widgets ----------------------------------------------------------------------------

// The tags of a set in a tag list whose add and edit requests go to the helper.
class TagListTagsWidget : public ConfigureTagSetWidget
{
    Q_OBJECT

public:
    TagListTagsWidget(const HelperContext<WorkspaceServices>& context, QWidget* parent = nullptr);

    void loadTagSet(Archive::ObjectId tagSetId) override;
    void refresh(Archive::ObjectId) override {}

    TagListWidget* tagList = nullptr;

signals:
    void createNewTag();
    void editTag(Archive::ObjectId tagId);
};

class CustomTagsWidget : public TagListTagsWidget
{
    Q_OBJECT

public:
    using TagListTagsWidget::TagListTagsWidget;
    uint8_t tagSetKind() const override { return uint8_t(TagSet::Type::Custom); }
};

class RotaryDialTagsWidget : public TagListTagsWidget
{
    Q_OBJECT

public:
    // Its tags are the dial's positions: they are edited, never added or deleted.
    RotaryDialTagsWidget(const HelperContext<WorkspaceServices>& context, QWidget* parent = nullptr);
    uint8_t tagSetKind() const override { return uint8_t(TagSet::Type::RotaryDial); }
};

class SeasonTagsWidget : public TagListTagsWidget
{
    Q_OBJECT

public:
    using TagListTagsWidget::TagListTagsWidget;
    uint8_t tagSetKind() const override { return uint8_t(TagSet::Type::Season); }
    void retranslate() override;
};

class TwentyFourHourRhythmTagsWidget : public TagListTagsWidget
{
    Q_OBJECT

public:
    using TagListTagsWidget::TagListTagsWidget;
    uint8_t tagSetKind() const override { return uint8_t(TagSet::Type::TwentyFourHourRhythm); }
    void retranslate() override;
};

// Refuses to be finished until every weekday has a tag.
class TypeOfDayTagsWidget : public TagListTagsWidget
{
    Q_OBJECT

public:
    TypeOfDayTagsWidget(const HelperContext<WorkspaceServices>& context, QWidget* parent = nullptr);
    uint8_t tagSetKind() const override { return uint8_t(TagSet::Type::TypeOfDay); }
    void retranslate() override;
    bool canCommit() override;
    std::pair<QString, QString> commitProblem() const override;
    void loadTagSet(Archive::ObjectId tagSetId) override;
    void refresh(Archive::ObjectId) override { m_cacheFilled = false; }

    // Bit d for weekday d (0 Sunday) when a tag of the set has it.
    uint32_t assignedDays() const;

private:
    HelperContext<WorkspaceServices> m_context;
    mutable uint32_t m_cachedDays = 0;
    mutable bool m_cacheFilled = false;
};

// Holds that a start comes before an end, once armed by the first attempt to finish.
class EndTimeAfterStartTimeValidator : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void setStart(const ZelvoOperations::TimeId& time);
    void setEnd(const ZelvoOperations::TimeId& time);
    void evaluate();
    bool isValid() const { return valid; }

    ZelvoOperations::TimeId start{QTime()};
    ZelvoOperations::TimeId end{QTime()};
    bool armed = false;
    bool valid = true;

signals:
    void validityChanged();

private:
    void check();
};

// The day and night starts of a day-or-night set, the day's before the night's.
class DayOrNightTagsWidget : public ConfigureTagSetWidget
{
    Q_OBJECT

public:
    DayOrNightTagsWidget(const HelperContext<WorkspaceServices>& context, QWidget* parent = nullptr);
    ~DayOrNightTagsWidget() override;

    uint8_t tagSetKind() const override { return uint8_t(TagSet::Type::DayNight); }
    void retranslate() override;
    // Not while an offset typed was put back, nor while the night starts first.
    bool isValid() const override;
    // The words of an offset put back; else the message shown at the day's start while the
    // night starts first.
    QString invalidReason() const override;
    bool canCommit() override;
    void onLeave() override;
    void onTagChanged(Archive::ObjectId tagId) override;
    void loadTagSet(Archive::ObjectId tagSetId) override;
    void refresh(Archive::ObjectId) override {}

    QLabel* heading = nullptr;
    std::unique_ptr<AstroOrActualTimeComponent> dayComponent;
    std::unique_ptr<AstroOrActualTimeComponent> nightComponent;
    Archive::ObjectId dayTag = Archive::INVALID_OBJECT;
    Archive::ObjectId nightTag = Archive::INVALID_OBJECT;
    EndTimeAfterStartTimeValidator* validator = nullptr;

signals:
    void dayStartChanged(const ZelvoOperations::TimeId& time);
    void nightStartChanged(const ZelvoOperations::TimeId& time);
};

// --- Properties widgets ----------------------------------------------------------------------

// A column of property components of one kind, bound to the shown set.
class TagSetPropertiesWidget : public ConfigureTagSetWidget
{
    Q_OBJECT

public:
    // What each component type is, so that refresh gives it its value.
    enum Property
    {
        Enable,
        ManualOverrides,
        ScheduleEdits,
        ScheduleDefaultTag,
        FadeTime,
        Description,
        Timeout,
        UpdateTime,
        OccupancyTimeout,
        BlinkWarning,
        EnteringEmergencyFade,
        ExitingEmergencyFade,
    };

    TagSetPropertiesWidget(const HelperContext<WorkspaceServices>& context, TagSet::Type kind,
                           const std::vector<Property>& properties, const std::vector<Property>& hidden,
                           bool scrolling = false, QWidget* parent = nullptr);
    ~TagSetPropertiesWidget() override;

    uint8_t tagSetKind() const override { return uint8_t(m_kind); }
    void retranslate() override;
    void loadTagSet(Archive::ObjectId tagSetId) override;
    void refresh(Archive::ObjectId tagSetId) override;
    // Not while a component says a typed value was refused: its words are the reason.
    bool isValid() const override;
    QString invalidReason() const override;
    bool canCommit() override;

    FormComponent* component(Property property) const;

private:
    TagSet::Type m_kind;
    std::vector<std::pair<Property, std::unique_ptr<FormComponent>>> m_components;
};

#define KORVEL_TAG_SET_PROPERTIES_WIDGET(Name)                                                                         \
    class Name : public TagSetPropertiesWidget                                                                         \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit Name(const HelperContext<WorkspaceServices>& context, QWidget* parent = nullptr);                    \
    };

KORVEL_TAG_SET_PROPERTIES_WIDGET(CustomTagsPropertiesWidget)
KORVEL_TAG_SET_PROPERTIES_WIDGET(DayOrNightTagsPropertiesWidget)
KORVEL_TAG_SET_PROPERTIES_WIDGET(OpeningTimesTagsPropertiesWidget)
KORVEL_TAG_SET_PROPERTIES_WIDGET(TwentyFourHourRhythmTagsPropertiesWidget)
KORVEL_TAG_SET_PROPERTIES_WIDGET(SeasonTagsPropertiesWidget)
KORVEL_TAG_SET_PROPERTIES_WIDGET(TypeOfDayTagsPropertiesWidget)
KORVEL_TAG_SET_PROPERTIES_WIDGET(OccupancyTagsPropertiesWidget)
KORVEL_TAG_SET_PROPERTIES_WIDGET(EmergencyTagsPropertiesWidget)
KORVEL_TAG_SET_PROPERTIES_WIDGET(RotaryDialTagsPropertiesWidget)

#undef KORVEL_TAG_SET_PROPERTIES_WIDGET
