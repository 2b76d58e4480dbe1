/*
 * Builds the two helper pages on which the user crops a background image and sets its scale. The
 * shared base page supplies the header, the zoom tool bar, the view, a row for the inputs and the
 * refusal sentences under it; each derived page adds its spin boxes. An edit in a box goes to the
 * property model, whose valueChanged signal comes back through onValueChanged and updates the
 * boxes without sending the value round again. The model and scene are handed in, so the scene's
 * mode is set whenever a page is entered.
 */
#include "helpers/configure_canvas/background_image_pages.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>

#include "appengine/style/zelvo_app_theme.h"
#include "helpers/configure_canvas/background_element_property_model.h"
#include "helpers/configure_canvas/edit_background_element_scene.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/input/korvel_double_spin_box.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "korvel_widgets/layout/flow_layout.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "property_models/canvas_property_model.h"
#include "widgets/action_texts.h"
#include "widgets/spin_box_refusal.h"
#include "widgets/zelvo_header_label.h"

namespace {

using Property = BackgroundElementPropertyModel::Property;

QIcon zoomIcon(const char* name)
{
    return ZelvoAppTheme::icon(QString::fromLatin1(name), {{QIcon::Normal, QIcon::Off}, {QIcon::Disabled, QIcon::Off}});
}

// Fields that stand in one line where the page is wide enough and wrap onto more where it
// is not, each label beside its field: a narrow helper then scrolls nothing sideways.
class WrappingFields : public QWidget
{
public:
    // Wider gaps between the fields than between a label and its field.
    explicit WrappingFields(QWidget* parent)
        : QWidget(parent), m_flow(new FlowLayout(this, 0, int(std::lround(Korvel::dpiScaled(12))),
                                                 int(std::lround(Korvel::dpiScaled(6)))))
    {
    }

    void addField(QLabel* label, QWidget* field)
    {
        // Label and field share one widget, which the flow places as a single item; a line
        // therefore cannot break between them.
        auto* pair = new QWidget(this);
        auto* row = new QHBoxLayout(pair);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(label);
        row->addWidget(field);
        m_flow->addWidget(pair);
    }
    // One line of them all.
    QSize sizeHint() const override
    {
        // From nothing: a default QSize is -1 wide, a pixel short of the line the flow lays out,
        // which then wraps "Height" onto a line of its own.
        QSize line(0, 0);
        // The gap is counted from the second item on. Four pairs of 80 with a spacing of 12 need 4
        // * 80 + 3 * 12 = 356, and 357 with the free pixel added below.
        for (int i = 0; i < m_flow->count(); ++i) {
            const QSize each = m_flow->itemAt(i)->sizeHint();
            line.rwidth() += each.width() + (i > 0 ? m_flow->horizontalSpacing() : 0);
            line.setHeight(std::max(line.height(), each.height()));
        }
        // The flow keeps a pixel free after the last item of a line.
        return line + QSize(1, 0);
    }

private:
    FlowLayout* m_flow;
};

} // namespace

// --- Shared -------------------------------------------------------------------------------------

BackgroundImageHelperPage::BackgroundImageHelperPage(HelperWidget* helper, BackgroundElementPropertyModel* model,
                                                     EditBackgroundElementScene* scene, int sceneMode)
    : HelperPage(helper), m_model(model), m_scene(scene), m_sceneMode(sceneMode), m_header(new ZelvoHeaderLabel(this)),
      m_toolBar(new QToolBar(this)), m_view(new PlanView(this)), m_controller(new PlanTransformController(this)),
      m_inputRow(new QHBoxLayout)
{
    // The first and last stop are also the limits of the range; a change to one has to be made to
    // the other.
    m_controller->setZoomRange(1, 800);
    m_controller->setZoomStops({1, 2, 5, 10, 20, 50, 100, 200, 400, 800});
    m_controller->setZoomStep(5);
    m_view->setTransformController(m_controller);
    // The view takes the room the page leaves: its size hint, the image's size, would make
    // the page taller than the helper. A fitted image stays fitted as the window changes size.
    m_view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_view->setFitFollowsResize(true);
    // One image only: smoothing costs little and keeps a fitted plan's thin lines whole.
    m_view->setRenderHint(QPainter::SmoothPixmapTransform);
    m_view->setScene(scene);

    m_toolBar->addAction(m_controller->zoomInAction());
    m_toolBar->addAction(m_controller->zoomOutAction());
    m_toolBar->addAction(m_controller->zoomActualAction());
    // The reasons are passed as functions, so tr can run in the language in use when the text is
    // wanted and not just once at construction.
    sayWhyWhenOff(m_controller->zoomInAction(), [] { return tr("The image is shown at its largest zoom."); });
    sayWhyWhenOff(m_controller->zoomOutAction(), [] { return tr("The image is shown at its smallest zoom."); });
    m_toolBar->addAction(m_view->zoomToFitAction());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_toolBar);
    // The stretch gives the view all the height that the other rows leave. It needs this, as its
    // ignored size hint asks for no room of its own.
    layout->addWidget(m_view, 1);
    auto* row = new QHBoxLayout;
    // Equal stretches on both sides centre the input row. The row is still empty here; the
    // constructors of the derived pages fill it.
    row->addStretch(1);
    row->addLayout(m_inputRow);
    row->addStretch(1);
    layout->addLayout(row);

    // The lambda calls the virtual method, so a change in the model reaches the derived page's
    // override first. Values already in the model send no signal, which is why the derived
    // constructors call refreshAll.
    connect(model, &AbstractPropertyModel::valueChanged, this,
            [this](int id, const QVariant& value) { onValueChanged(id, value); });
}

void BackgroundImageHelperPage::retranslateZoomActions()
{
    setActionTextAndToolTip(m_controller->zoomInAction(), tr("Zoom in"), QString());
    setActionTextAndToolTip(m_controller->zoomOutAction(), tr("Zoom out"), QString());
    setActionTextAndToolTip(m_controller->zoomActualAction(), tr("Zoom actual"), QString());
    setActionTextAndToolTip(m_view->zoomToFitAction(), tr("Zoom to fit"), QString());
}

void BackgroundImageHelperPage::updateIcons()
{
    // Round the image, the page's own background rather than the plan default.
    // (The application's palette: the page's own may not have followed a theme change yet.)
    m_scene->setOutsideBrush(QApplication::palette().window());
    m_controller->zoomInAction()->setIcon(zoomIcon("zoom_in"));
    m_controller->zoomOutAction()->setIcon(zoomIcon("zoom_out"));
    m_controller->zoomActualAction()->setIcon(zoomIcon("zoom_one_to_one"));
    m_view->zoomToFitAction()->setIcon(zoomIcon("zoom_fit"));
}

void BackgroundImageHelperPage::pageEntered()
{
    // Another page may use the same scene and leave it in its own mode, so the mode is set on each
    // entry and not once in the constructor.
    m_scene->setMode(m_sceneMode);
}

// The model announces FilePath also when the same file is picked again, so that too fits the view.
// An override has to call this version to keep the behaviour.
void BackgroundImageHelperPage::onValueChanged(int propertyId, const QVariant&)
{
    // A new image is shown whole (as soon as the view is on screen).
    if (propertyId == Property::FilePath)
        m_view->zoomToFit();
}

void BackgroundImageHelperPage::addRefusal(QAbstractSpinBox* box, std::function<QString()> text)
{
    auto* label = new QLabel(this);
    // The name is derived from the box, for example cropLeftRefusal from cropLeft, so the box must
    // have its object name before it comes here.
    label->setObjectName(box->objectName() + QStringLiteral("Refusal"));
    label->setAlignment(Qt::AlignHCenter);
    // The cast relies on the constructor having installed a QVBoxLayout on the page. Each label is
    // added at the bottom, under the input row, in the order of the calls.
    static_cast<QVBoxLayout*>(layout())->addWidget(label);
    m_refusals.push_back(new SpinBoxRefusal(box, label, std::move(text), [this] { emit validityChanged(); }));
}

QString BackgroundImageHelperPage::refusal() const
{
    // The first box with a reason wins, in the order of the addRefusal calls, so one sentence is
    // given even when several boxes are refused. An empty string means that no box objects.
    for (const SpinBoxRefusal* check : m_refusals)
        if (QString why = check->reason(); !why.isEmpty())
            return why;
    return QString();
}

void BackgroundImageHelperPage::updateRefusals()
{
    for (SpinBoxRefusal* check : m_refusals)
        check->update();
}

bool BackgroundImageHelperPage::isValid() const
{
    return refusal().isEmpty();
}

QString BackgroundImageHelperPage::invalidReason() const
{
    return refusal();
}

void BackgroundImageHelperPage::refreshAll()
{
    // Replays the model's values as if each had just changed, which fills a page built while the
    // model already holds an image.
    for (int id : m_model->propertyIds())
        onValueChanged(id, m_model->value(id));
}

// --- Crop page --------------------------------------------------------------------------------

SetImageClipRectHelperPage::SetImageClipRectHelperPage(HelperWidget* helper, BackgroundElementPropertyModel* model,
                                                       EditBackgroundElementScene* scene)
    : BackgroundImageHelperPage(helper, model, scene, EditBackgroundElementScene::CropMode),
      m_leftLabel(new QLabel(this)), m_left(new QSpinBox(this)), m_topLabel(new QLabel(this)),
      m_top(new QSpinBox(this)), m_widthLabel(new QLabel(this)), m_width(new QSpinBox(this)),
      m_heightLabel(new QLabel(this)), m_height(new QSpinBox(this))
{
    toolBar()->addSeparator();
    toolBar()->addAction(model->action(BackgroundElementPropertyModel::ResetClipRectAction));

    const std::pair<QLabel*, QSpinBox*> fields[] = {
        {m_leftLabel, m_left}, {m_topLabel, m_top}, {m_widthLabel, m_width}, {m_heightLabel, m_height}};
    auto* wrapping = new WrappingFields(this);
    for (const auto& [label, box] : fields) {
        label->setBuddy(box);
        wrapping->addField(label, box);
    }
    inputRow()->addWidget(wrapping, 1);
    const std::pair<QSpinBox*, int> edits[] = {{m_left, Property::ClipLeft},
                                               {m_top, Property::ClipTop},
                                               {m_width, Property::ClipWidth},
                                               {m_height, Property::ClipHeight}};
    for (const auto& [box, id] : edits) {
        // The id is copied into a capture of its own, since a structured binding cannot be
        // captured directly in C++17.
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this,
                [this, id = id](int value) { this->model()->setValue(id, value); });
    }
    // The names are set ahead of the addRefusal calls, which read them.
    m_left->setObjectName(QStringLiteral("cropLeft"));
    m_top->setObjectName(QStringLiteral("cropTop"));
    m_width->setObjectName(QStringLiteral("cropWidth"));
    m_height->setObjectName(QStringLiteral("cropHeight"));
    // Emptied, or below its range (a width of 0), a box would put the number before it back as
    // Commit is clicked, and the crop would keep that one unexplained. The ranges follow the
    // image and the crop, so each text reads them as it is said.
    const auto range = [](const QSpinBox* box) { return std::pair(box->minimum(), box->maximum()); };
    addRefusal(m_left, [this, range] {
        const auto [low, high] = range(m_left);
        return tr("The left edge is a number of pixels from %1 to %2.").arg(low).arg(high);
    });
    addRefusal(m_top, [this, range] {
        const auto [low, high] = range(m_top);
        return tr("The top edge is a number of pixels from %1 to %2.").arg(low).arg(high);
    });
    addRefusal(m_width, [this, range] {
        const auto [low, high] = range(m_width);
        return tr("The width is a number of pixels from %1 to %2.").arg(low).arg(high);
    });
    addRefusal(m_height, [this, range] {
        const auto [low, high] = range(m_height);
        return tr("The height is a number of pixels from %1 to %2.").arg(low).arg(high);
    });
    setTabOrder(toolBar(), m_left);
    setTabOrder(m_left, m_top);
    setTabOrder(m_top, m_width);
    setTabOrder(m_width, m_height);
    setFocusProxy(m_left);
    // Has to follow the creation of the boxes, because onValueChanged writes to all four. It also
    // belongs in this constructor: called from the base constructor, the virtual call would not
    // reach this class.
    refreshAll();
    // The zoom actions show their icons from the start, as on every other tool bar.
    updateIcons();
}

void SetImageClipRectHelperPage::retranslateUi()
{
    header()->setTitle(tr("Crop the image"));
    header()->setSubtitle(tr("Drag the handles to crop any part of the image that is not needed."));
    m_leftLabel->setText(tr("Left"));
    m_topLabel->setText(tr("Top"));
    m_widthLabel->setText(tr("Width"));
    m_heightLabel->setText(tr("Height"));
    for (QSpinBox* box : {m_left, m_top, m_width, m_height})
        box->setSuffix(tr("px"));
    retranslateZoomActions();
    // The refusal sentences are translated as well, so they are brought up to date together with
    // the labels.
    updateRefusals();
}

void SetImageClipRectHelperPage::onValueChanged(int propertyId, const QVariant& value)
{
    BackgroundImageHelperPage::onValueChanged(propertyId, value);
    const QSize image = model()->imageSize();
    // The size is read from the model and not from the argument, because the ClipRect branch needs
    // it too. This works as the model stores all its values before it announces any.
    if (propertyId == Property::ImageSize) {
        // A smaller image narrows the range and can change the number in a box. Unblocked, that
        // would go to the model as if typed and move the new crop.
        const QSignalBlocker blockLeft(m_left);
        const QSignalBlocker blockTop(m_top);
        // The largest start is the last pixel, 799 for a width of 800, so at least one pixel is
        // left to crop.
        m_left->setRange(0, image.width() - 1);
        m_top->setRange(0, image.height() - 1);
    } else if (propertyId == Property::ClipRect) {
        // ClipRect alone is enough to follow: the model announces it after every change of an edge
        // or extent, so the ids of the single numbers need no branch.
        const QRect crop = value.toRect();
        const QSignalBlocker blockLeft(m_left);
        const QSignalBlocker blockTop(m_top);
        const QSignalBlocker blockWidth(m_width);
        const QSignalBlocker blockHeight(m_height);
        // The crop cannot reach beyond the image's right and bottom edges.
        m_width->setRange(1, image.width() - crop.x());
        // With an image 600 high and a crop starting at 450, the height can be 1 to 150. The range
        // changes with every move of the top edge.
        m_height->setRange(1, image.height() - crop.y());
        // The values come after the ranges, since a spin box cuts a value to the range it has at
        // that moment.
        m_left->setValue(crop.x());
        m_top->setValue(crop.y());
        m_width->setValue(crop.width());
        m_height->setValue(crop.height());
    }
}

// --- Scale page -------------------------------------------------------------------------------

SetImageScaleHelperPage::SetImageScaleHelperPage(HelperWidget* helper, CanvasPropertyModel* canvasModel,
                                                 BackgroundElementPropertyModel* model,
                                                 EditBackgroundElementScene* scene)
    : BackgroundImageHelperPage(helper, model, scene, EditBackgroundElementScene::ScaleMode),
      m_canvasModel(canvasModel), m_pixels(new KorvelDoubleSpinBox(this)), m_equals(new QLabel(this)),
      m_length(new LengthSpinBox(canvasModel->lengthStrategy(), this))
{
    // The box accepts 0, but isValid does not: a length of 0 keeps the page from being valid until
    // another is typed.
    m_length->setRange(0, 1000000);
    inputRow()->addWidget(m_pixels);
    inputRow()->addWidget(m_equals);
    inputRow()->addWidget(m_length);
    m_pixels->setObjectName(QStringLiteral("scalePixels"));
    m_length->spinBox()->setObjectName(QStringLiteral("scaleLength"));
    // Emptied, a box would put the length before it back as Next is clicked, and the scale
    // would be set from that one unexplained.
    addRefusal(m_pixels, [this] {
        return tr("The line is a number of pixels from %1 to %2.")
            .arg(m_pixels->textFromValue(m_pixels->minimum()), m_pixels->textFromValue(m_pixels->maximum()));
    });
    addRefusal(m_length->spinBox(), [this] {
        // The limits are written by the box itself, with its decimals and suffix, so the sentence
        // matches what the user sees in the field.
        const KorvelDoubleSpinBox* box = m_length->spinBox();
        return tr("The real world length is a number from %1 to %2.")
            .arg(box->textFromValue(box->minimum()) + box->suffix(),
                 box->textFromValue(box->maximum()) + box->suffix());
    });

    // A length typed here makes the model drop the drawn line, as the two no longer agree.
    connect(m_pixels, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double pixels) { this->model()->setValue(Property::PixelLength, pixels); });
    connect(m_length, &LengthSpinBox::valueChanged, this,
            [this](double millimetres) { this->model()->setValue(Property::RealLength, millimetres); });

    setTabOrder(toolBar(), view());
    setTabOrder(view(), m_pixels);
    setTabOrder(m_pixels, m_length);
    // Focus given to the page lands in the real length, although that field is last in the tab
    // order.
    setFocusProxy(m_length);
    refreshAll();
    updateIcons();
}

void SetImageScaleHelperPage::retranslateUi()
{
    header()->setTitle(tr("Set the image scale"));
    header()->setSubtitle(tr("Draw a line on the image and set its real world length to set the scale."));
    m_pixels->setSuffix(tr("px"));
    retranslateZoomActions();
    updateRefusals();
}

bool SetImageScaleHelperPage::isValid() const
{
    // Both lengths must be positive because the scale is their quotient: 1200 mm over 480 pixels
    // gives 2.5 mm per pixel, while 0 pixels would be a division by zero. invalidReason tests the
    // same conditions, so a new one has to be added in both methods.
    return BackgroundImageHelperPage::isValid() && model()->realLength() > 0 && model()->pixelLength() > 0;
}

QString SetImageScaleHelperPage::invalidReason() const
{
    // A refused box comes first, as the model still holds the number from before the faulty text.
    // After that the missing line is named before the missing length, so the user is told one step
    // at a time.
    if (QString why = refusal(); !why.isEmpty())
        return why;
    if (model()->pixelLength() <= 0)
        return tr("Draw a line on the image first.");
    if (model()->realLength() <= 0)
        return tr("Type the real world length of the line first.");
    return QString();
}

void SetImageScaleHelperPage::updateIcons()
{
    BackgroundImageHelperPage::updateIcons();
    // The equals sign takes the size of the tool bar icons. A label holds a finished pixmap, which
    // does not follow a theme change, so it is drawn anew on each call.
    const int size = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    m_equals->setPixmap(ZelvoAppTheme::icon(QStringLiteral("equals")).pixmap(size, size));
}

void SetImageScaleHelperPage::onValueChanged(int propertyId, const QVariant& value)
{
    BackgroundImageHelperPage::onValueChanged(propertyId, value);
    switch (propertyId) {
    case Property::ImageSize: {
        const QSize image = value.toSize();
        // No line within the image is longer than its diagonal: 500 pixels for an image of 300 by
        // 400. Without a readable image the range shrinks to 0.
        const double diagonal = image.isValid() ? std::hypot(double(image.width()), double(image.height())) : 0.0;
        // If the smaller range changed the number in the box, the signal would reach the model as
        // a typed length and erase the scale line.
        const QSignalBlocker block(m_pixels);
        m_pixels->setRange(0, diagonal);
        break;
    }
    case Property::PixelLength: {
        // The box rounds to its decimals. Unblocked, the rounded length of a line just drawn would
        // return to the model as a different value, and the line would vanish.
        const QSignalBlocker block(m_pixels);
        m_pixels->setValue(value.toDouble());
        // The page's validity depends on this length and not only on the refusals, so the helper
        // has to ask again after each change.
        emit validityChanged();
        break;
    }
    case Property::RealLength:
        m_length->setValueSilently(value.toDouble());
        emit validityChanged();
        break;
    default:
        break;
    }
}
