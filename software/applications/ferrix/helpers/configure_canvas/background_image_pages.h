#pragma once

#include <functional>
#include <vector>

#include "widgets/util/helper/helper_page.h"

class BackgroundElementPropertyModel;
class CanvasPropertyModel;
class EditBackgroundElementScene;
class KorvelDoubleSpinBox;
class LengthSpinBox;
class PlanTransformController;
class PlanView;
class QAbstractSpinBox;
class QHBoxLayout;
class QLabel;
class QSpinBox;
class QToolBar;
class SpinBoxRefusal;
class ZelvoHeaderLabel;

// What the scale and crop pages share: a header, a zoom tool bar over a view of the
// helper's image editing scene, and a row of inputs under it. The values shown always
// come from the property model: an edit goes to the model, and the model's answer comes
// back to the inputs.
class BackgroundImageHelperPage : public HelperPage
{
    Q_OBJECT

public:
    ZelvoHeaderLabel* header() const { return m_header; }
    QToolBar* toolBar() const { return m_toolBar; }
    PlanView* view() const { return m_view; }
    PlanTransformController* transformController() const { return m_controller; }
    EditBackgroundElementScene* scene() const { return m_scene; }

    void updateIcons() override;
    void pageEntered() override;
    // Waits while a box of the row shows no number of its range.
    bool isValid() const override;
    QString invalidReason() const override;

protected:
    // The page shows the scene in the mode given (EditBackgroundElementScene::Mode).
    BackgroundImageHelperPage(HelperWidget* helper, BackgroundElementPropertyModel* model,
                              EditBackgroundElementScene* scene, int sceneMode);

    void retranslateZoomActions();
    // The row under the view, between two stretches.
    QHBoxLayout* inputRow() const { return m_inputRow; }
    BackgroundElementPropertyModel* model() const { return m_model; }
    virtual void onValueChanged(int propertyId, const QVariant& value);
    // Shows every current value of the model.
    void refreshAll();
    // A note under the row, `text` said while the box shows no number of its range; the box
    // has its object name already.
    void addRefusal(QAbstractSpinBox* box, std::function<QString()> text);
    // What the first box that shows no number of its range says; empty for none.
    QString refusal() const;
    // The notes in the current language.
    void updateRefusals();

private:
    BackgroundElementPropertyModel* m_model;
    EditBackgroundElementScene* m_scene;
    int m_sceneMode;
    ZelvoHeaderLabel* m_header;
    QToolBar* m_toolBar;
    PlanView* m_view;
    PlanTransformController* m_controller;
    QHBoxLayout* m_inputRow;
    std::vector<SpinBoxRefusal*> m_refusals;
};

// The crop page: the user drags the edges of the crop rectangle on the image, or types
// its left, top, width and height. The configure-canvas and new-project helpers register
// it after the scale page; both share the helper's scene and property model.
class SetImageClipRectHelperPage : public BackgroundImageHelperPage
{
    Q_OBJECT

public:
    SetImageClipRectHelperPage(HelperWidget* helper, BackgroundElementPropertyModel* model,
                               EditBackgroundElementScene* scene);

    void retranslateUi() override;

    QSpinBox* leftSpinBox() const { return m_left; }
    QSpinBox* topSpinBox() const { return m_top; }
    QSpinBox* widthSpinBox() const { return m_width; }
    QSpinBox* heightSpinBox() const { return m_height; }

protected:
    void onValueChanged(int propertyId, const QVariant& value) override;

private:
    QLabel* m_leftLabel;
    QSpinBox* m_left;
    QLabel* m_topLabel;
    QSpinBox* m_top;
    QLabel* m_widthLabel;
    QSpinBox* m_width;
    QLabel* m_heightLabel;
    QSpinBox* m_height;
};

// The scale page: the user draws a line on the image and types the real length it stands
// for, in the canvas unit. Valid (Next enabled) only while both lengths are above zero.
class SetImageScaleHelperPage : public BackgroundImageHelperPage
{
    Q_OBJECT

public:
    // The canvas model gives the unit in which the real length is shown.
    SetImageScaleHelperPage(HelperWidget* helper, CanvasPropertyModel* canvasModel,
                            BackgroundElementPropertyModel* model, EditBackgroundElementScene* scene);

    void retranslateUi() override;
    bool isValid() const override;
    // The line first, then its length: the order the subtitle asks for them.
    QString invalidReason() const override;
    void updateIcons() override;

    KorvelDoubleSpinBox* pixelSpinBox() const { return m_pixels; }
    LengthSpinBox* lengthSpinBox() const { return m_length; }
    QLabel* equalsLabel() const { return m_equals; }

protected:
    void onValueChanged(int propertyId, const QVariant& value) override;

private:
    CanvasPropertyModel* m_canvasModel;
    KorvelDoubleSpinBox* m_pixels;
    QLabel* m_equals;
    LengthSpinBox* m_length;
};
