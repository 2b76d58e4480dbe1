#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QtCore/QDate>

#include "model/event_summary_model.h"
#include "widgets/util/helper/helper_pages.h"

class UndoManager;

// The event being added or edited in four rows: what it activates, its start, its end and
// its recurrence, or, for one occurrence, what applies on that date. Events that a tag
// set generated show their times without the dates the tag set decides, and neither
// their target nor (for one occurrence) their recurrence can be chosen here.
class EventSummaryModel : public Scheduling::EventSummaryModel
{
    Q_OBJECT

public:
    explicit EventSummaryModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Scheduling::Extent extent() const override { return m_extent; }
    Scheduling::RecurrenceRule recurrenceRule() const override { return m_rule.value_or(Scheduling::RecurrenceRule()); }
    Scheduling::RecurrenceEnd recurrenceEnd() const override { return m_end.value_or(Scheduling::RecurrenceEnd()); }
    QString taskText() const override;
    QString automaticEndText() const override;
    bool hasEvent() const override { return !m_extent.isNull() && m_rule && m_end; }

    int32_t eventId() const { return m_eventId; }
    QDate instanceDate() const { return m_instanceDate; }
    uint8_t generatingKind() const { return m_generatingKind; }
    // Stores both and reloads when either differs.
    void setEvent(int32_t eventId, const QDate& instanceDate);
    // The generating kind; moving into or out of Season changes the date format.
    void setGeneratingKind(uint8_t kind);
    void reload();

    // The short date format, without the year for an event that a season generated.
    static QString dateFormatFor(uint8_t generatingKind);

private:
    QString valueText(int row) const;

    int32_t m_eventId = -1;
    QDate m_instanceDate;
    Scheduling::Extent m_extent;
    std::optional<Scheduling::RecurrenceRule> m_rule;
    std::optional<Scheduling::RecurrenceEnd> m_end;
    uint8_t m_generatingKind = 255;
};

// The schedule helper's summary of one event: a click on an enabled row opens the editor
// of that part. The page has its own undo scope, so that what is changed through it is
// kept or dropped together.
class EventSummaryPage : public HelperListPage
{
    Q_OBJECT

public:
    EventSummaryPage(HelperWidget* helper, UndoManager& undoManager);
    ~EventSummaryPage() override;

    void setEvent(int32_t eventId, const QDate& instanceDate) { m_model->setEvent(eventId, instanceDate); }
    void setGeneratingKind(uint8_t kind) { m_model->setGeneratingKind(kind); }
    bool isRowEnabled(Scheduling::EventSummaryProperty property) const;
    EventSummaryModel& model() const { return *m_model; }

    void retranslateUi() override;
    void pageEntered() override;

private:
    std::unique_ptr<EventSummaryModel> m_model;
};
