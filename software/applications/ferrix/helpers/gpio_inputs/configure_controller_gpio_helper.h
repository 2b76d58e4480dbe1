#pragma once

#include <array>

#include <QtCore/QByteArray>
#include <QtWidgets/QWidget>

#include "appengine/services/helper_context.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_widget.h"

class FlavourDefinition;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class ZelvoTitleLabel;

// One of the controller's two inputs: its kind and its two thresholds. The thresholds stay
// ordered: raising the low one lifts the high one with it, and lowering the high one takes
// the low one down. A contact closure has no thresholds to show, but keeps its values. A
// threshold emptied (or no voltage) is put back to the last one as it is left or confirmed,
// and the input says so under its fields until one of them is typed in again.
class ConfigureGpioInputWidget : public QWidget
{
    Q_OBJECT

public:
    // The flavour names the inputs.
    ConfigureGpioInputWidget(int index, const FlavourDefinition& flavour, QWidget* parent = nullptr);

    // 0 analog, 1 digital, 2 contact closure.
    int kind() const;
    // Whole tenths of a volt.
    int low() const;
    int high() const;
    // The same, as the fields show them: a number typed and not yet confirmed counts, so
    // that Commit is on for it (the click on Commit confirms it). A text that is no number
    // counts as the field's value.
    int shownLow() const;
    int shownHigh() const;
    // None of the setters signals.
    void setKind(int kind);
    void setLow(int tenths);
    void setHigh(int tenths);

    QComboBox* kindBox() const { return m_kind; }
    QDoubleSpinBox* lowBox() const { return m_low; }
    QDoubleSpinBox* highBox() const { return m_high; }
    QLabel* nameLabel() const { return m_name; }
    // Hidden unless a threshold typed was put back.
    QLabel* refusalLabel() const { return m_refusal; }
    bool isRefused() const;
    // The focus to the threshold put back last.
    void focusRefusedField();

    void retranslateUi();

signals:
    void valuesChanged();
    // A threshold's text changed, before it counts as a value.
    void textTyped();
    void refusalChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void onLowChanged();
    void onHighChanged();
    void onKindChanged();
    void updateThresholdVisibility();
    void setRefused(QDoubleSpinBox* field, bool refused);

    int m_index;
    const FlavourDefinition& m_flavour;
    QLabel* m_name;
    QComboBox* m_kind;
    QLabel* m_lowLabel;
    QDoubleSpinBox* m_low;
    QLabel* m_highLabel;
    QDoubleSpinBox* m_high;
    QLabel* m_refusal;
    QDoubleSpinBox* m_refused = nullptr;
};

// Both inputs of the project's controller; Commit stores them as one undoable step.
class ConfigureGpioInputsPage : public HelperPage
{
    Q_OBJECT

public:
    static constexpr int INPUT_COUNT = 2;

    ConfigureGpioInputsPage(HelperWidget* helper, const HelperContext<>& context);

    // Kind, low and high of input 0, then of input 1.
    QByteArray inputBytes() const;
    // The same, with the thresholds as their fields show them (shownLow(), shownHigh()).
    QByteArray shownBytes() const;
    // The same, as the project's controller holds them now.
    static QByteArray storedBytes();

    ConfigureGpioInputWidget* input(int index) const { return m_inputs[std::size_t(index)]; }
    ZelvoTitleLabel* title() const { return m_title; }

    bool isValid() const override;
    QString invalidReason() const override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void retranslateUi() override;

private:
    // The first input whose threshold was put back; null when none was.
    ConfigureGpioInputWidget* refusedInput() const;
    // inputBytes(), or shownBytes() when asShown.
    QByteArray bytes(bool asShown) const;

    EditingContext m_editing;
    ZelvoTitleLabel* m_title;
    std::array<ConfigureGpioInputWidget*, INPUT_COUNT> m_inputs;
};

// Sets the kind and thresholds of the controller's inputs in the project; they reach the
// controller with the next upload.
class ConfigureControllerGpioHelper : public HelperWidget
{
    Q_OBJECT

public:
    using Services = void;

    ConfigureControllerGpioHelper(const HelperContext<>& context, QWidget* parent = nullptr);

    ConfigureGpioInputsPage* page() const { return m_page; }
    bool initialise() override;
    void retranslateUi() override;

private:
    ConfigureGpioInputsPage* m_page;
};
