#pragma once

#include <vector>

#include <QBrush>
#include <QWidget>

#include "core/rgb_data.h"
#include "korvel_widgets/popover/popover_widget.h"

class ColourButton;

// The base of the editor of a sequence of colours: one colour button per step, spread
// evenly over the width, above a strip that shows the steps' colours side by side. The
// derived editor opens and updates the picker for a step.
class ColourChaseEditor : public QWidget
{
    Q_OBJECT

public:
    explicit ColourChaseEditor(QWidget* parent = nullptr);
    ~ColourChaseEditor() override;

    QSize minimumSizeHint() const override;

    int stepCount() const { return int(m_steps.size()); }
    // For a step showing differing colours, what they hold alike: an incomplete colour.
    RGBData stepColour(uint step) const;
    // The differing colours a step shows; empty unless setStepColours gave them.
    std::vector<RGBData> stepSelectionColours(uint step) const;
    ColourButton* stepButton(uint step) const;
    uint pickerStep() const { return m_pickerStep; }
    uint8_t pickerOption() const { return m_pickerOption; }

public slots:
    void setStepCount(uint count);
    void setStepColour(uint step, RGBData colour);
    // Shows that the edited chases differ in the step: each of their colours side by side,
    // and a picker open on the step shows only the components they hold alike. Announces
    // nothing; setStepColour ends it.
    void setStepColours(uint step, const std::vector<RGBData>& colours);

signals:
    void colourChanged(uint step, RGBData colour);

protected:
    // Opens a picker for the step next to its button and returns it.
    virtual PopoverPointer createColourPicker(uint step, ColourButton* button) = 0;
    // Shows the colour in a picker this editor opened.
    virtual void updateColourPicker(const PopoverPointer& popover, const RGBData& colour) = 0;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Step
    {
        RGBData colour;
        ColourButton* button;
        std::vector<RGBData> selection;
    };

    ColourButton* addButton(const RGBData& colour);
    void onButtonClicked();
    void layoutButtons();

    uint8_t m_pickerOption = 1;
    std::vector<Step> m_steps;
    PopoverPointer m_popover;
    uint m_pickerStep = 0;
    QBrush m_undefinedBrush;
};
