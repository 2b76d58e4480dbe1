#pragma once

#include <cstdint>
#include <vector>

#include "editor/editor.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "output/fixture_model_element.h"
#include "widgets/scene/cards/editor_card_widget.h"
#include "widgets/scene/cards/function_slider.h"

class ExtendedFunctionEditor;
class KorvelDoubleSpinBox;
class KorvelToolButton;
class QAction;
class QHBoxLayout;
class QStackedWidget;
class SemiScrollArea;
class VerticalLabel;

// The card of one extended function: its name written vertically and a slider (one
// continuous range) or a column of range buttons (several ranges), with a spin box below
// for the value inside the current range.
class FunctionEditorWidget : public EditorCardWidget
{
    Q_OBJECT

public:
    explicit FunctionEditorWidget(ExtendedFunctionEditor* editor, QWidget* parent = nullptr);

    int32_t functionId() const { return m_functionId; }
    void setFunction(int32_t functionId);
    bool isSliderMode() const { return m_sliderMode; }

    VerticalLabel* label() const { return m_label; }
    FunctionSlider* slider() const { return m_slider; }
    FunctionRangeButtons* rangeButtons() const { return m_rangeButtons; }
    QStackedWidget* stack() const { return m_stack; }
    KorvelDoubleSpinBox* spinBox() const { return m_spinBox; }

    void retranslateUi() override;

public slots:
    void clear() override;
    void refresh();

private:
    // A function the chosen fixtures take from their colour (or intensity) is shown with
    // what the look holds for it, but cannot be set, its tip saying why: a level set there
    // would never play.
    void showDerivation();
    void write(int32_t rangeIndex, int32_t value);
    void startNewStep();
    void onSliderChanged(std::optional<uires16> value);
    void onSpinBoxChanged();
    void onRangeClicked(int32_t index);

    ExtendedFunctionEditor* m_editor;
    int32_t m_functionId = -1;
    FixtureModelElement::Derivation m_derivation = FixtureModelElement::Derivation::None;
    std::vector<EditRangeInfo> m_ranges;
    int32_t m_currentRange = -1;
    uint8_t m_currentRangeState = 0;
    bool m_sliderMode = false;
    VerticalLabel* m_label;
    FunctionSlider* m_slider;
    FunctionRangeButtons* m_rangeButtons;
    SemiScrollArea* m_scrollArea;
    QStackedWidget* m_stack;
    KorvelDoubleSpinBox* m_spinBox;
};

// The fold-out strip of extended function cards behind a "Show more" button.
class ExtendedFunctionEditorWidget : public TranslatableWidget<QWidget>
{
    Q_OBJECT

public:
    explicit ExtendedFunctionEditorWidget(ExtendedFunctionEditor* editor, QWidget* parent = nullptr);

    QAction* toggleAction() const { return m_action; }
    KorvelToolButton* toggleButton() const { return m_button; }
    QWidget* container() const { return m_container; }
    const std::vector<FunctionEditorWidget*>& cards() const { return m_cards; }

    void retranslateUi() override;

public slots:
    void rebuild();

protected:
    void changeEvent(QEvent* event) override;

private:
    ExtendedFunctionEditor* m_editor;
    QAction* m_action;
    KorvelToolButton* m_button;
    QWidget* m_container;
    QHBoxLayout* m_containerLayout;
    std::vector<FunctionEditorWidget*> m_cards;
};
