#pragma once

#include <cstdint>

#include "commands/operations/time_id.h"
#include "helpers/configure_tags/form_components.h"

class QComboBox;
class QSpinBox;
class QStackedWidget;

// The start of an astronomical-or-actual-time tag: a fixed time of day, or a sun event
// moved by an offset in minutes. The host binds it to the tag, calls refresh() after
// binding and after every change of the tag (the component's own edits included: the
// page shown changes only there), and reads time() when valueChanged() comes.
class AstroOrActualTimeComponent : public FormComponent
{
    Q_OBJECT

public:
    // Which sun events the selector offers besides "Fixed time". The set comes from the
    // tag kind as a number, so every int is a value of the type: an unknown one offers
    // only "Fixed time".
    enum EventSet : int
    {
        AllEvents = 0,
        MorningEvents = 1,
        EveningEvents = 2,
    };

    static constexpr int MAX_OFFSET_MINUTES = 1440;

    explicit AstroOrActualTimeComponent(EventSet eventSet = AllEvents);

    // An invalid value: the component is refreshed from its tag instead.
    QVariant value() const override;
    void retranslate() override;

    // Shows the bound tag's start; pushes nothing and announces nothing.
    void refresh();
    // The start the editors show now.
    ZelvoOperations::TimeId time() const;
    // Captions the component "<tag> starts at" instead of "Start time".
    void setShowTagName(bool show);

    QComboBox* eventSelector = nullptr;
    QSpinBox* offsetEdit = nullptr;
    QLabel* offsetLabel = nullptr;
    QTimeEdit* timeEdit = nullptr;
    QStackedWidget* pages = nullptr;

protected:
    QWidget* createEditor() override;
    void updateEditor(const QVariant&) override {}

private:
    uint8_t selectedEvent() const;
    void updateCaption();
    void onEventPicked(int index);
    void onOffsetChanged(int minutes);
    void onTimeChanged(const QTime& time);

    EventSet m_eventSet;
    bool m_showTagName = false;
};
