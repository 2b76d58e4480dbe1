#pragma once

#include <cstdint>

#include "commands/operations/time_id.h"
#include "helpers/configure_tags/form_components.h"

class QComboBox;
class QLabel;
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
    // An offset emptied (or left as a lone sign) was put back to the tag's: until the field
    // is typed in again, the start shown is not the one the user typed.
    bool isOffsetRefused() const;

    QComboBox* eventSelector = nullptr;
    QSpinBox* offsetEdit = nullptr;
    QLabel* offsetLabel = nullptr;
    QTimeEdit* timeEdit = nullptr;
    QStackedWidget* pages = nullptr;
    // Under the editors, in the negative colour, while the offset is refused.
    QLabel* offsetRefusal = nullptr;

signals:
    // The offset was refused, or the refusal taken back.
    void offsetRefusalChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* createEditor() override;
    void updateEditor(const QVariant&) override {}

private:
    uint8_t selectedEvent() const;
    void updateCaption();
    void onEventPicked(int index);
    void onOffsetChanged(int minutes);
    void onTimeChanged(const QTime& time);
    void setOffsetRefused(bool refused);

    EventSet m_eventSet;
    // The tag last shown: what was refused for another is nothing to this one.
    Archive::ObjectId m_shownTag = Archive::INVALID_OBJECT;
    bool m_showTagName = false;
};
