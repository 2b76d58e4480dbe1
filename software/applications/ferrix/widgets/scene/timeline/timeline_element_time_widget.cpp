#include "widgets/scene/timeline/timeline_element_time_widget.h"

#include <limits>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include "appengine/scene_editor.h"
#include "appengine/timeline_element_time_model.h"
#include "appengine/zelvo_timeline_el_editor.h"
#include "korvel_widgets/input/enum_combo.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "naming/enum_display_names.h"
#include "ru_dev/timeline/timeline_skew.h"
#include "widgets/property_page_layout.h"
#include "widgets/property_refusals.h"

namespace timeline_element_time_widget_detail {

constexpr int SKEW_TYPE_COUNT = 7;
constexpr int SKEW_DIRECTION_COUNT = 5;
constexpr int VISIBLE_FLAG = 2;

QString skewTypeText(SkewType value)
{
    return QCoreApplication::translate("TimelineElementTimeWidget",
                                       skewTypeName(uint32_t(value)).toUtf8().constData(), "Skew Type");
}

QString skewDirectionText(SkewDirection value)
{
    return QCoreApplication::translate("TimelineElementTimeWidget",
                                       skewDirectionName(uint32_t(value)).toUtf8().constData(), "Skew Direction");
}

} // namespace timeline_element_time_widget_detail

using namespace timeline_element_time_widget_detail;

TimelineElementTimeWidget::TimelineElementTimeWidget(SceneEditor* sceneEditor, QWidget* parent)
    : PropertiesView<TranslatableWidget<AbstractPropertyWidget>>(parent)
    , m_refusals(std::make_unique<PropertyRefusals>())
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int id = 0; id < ROWS; ++id) {
        m_labels[size_t(id)] = new QLabel(this);
        m_labels[size_t(id)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(m_labels[size_t(id)], id, 0);
    }
    for (int id = 0; id < TIME_ROWS; ++id) {
        auto* editor = new NaturalTimeEditWidget(this);
        m_timeEditors[size_t(id)] = editor;
        layout->addWidget(editor, id, 1);
        // As typed: the editor's own handler shows the time in its own form as editing ends.
        connect(editor, &QLineEdit::textEdited, this, [this, id](const QString& text) { m_typed[size_t(id)] = text; });
        // Connected after the editor's own handler, which shows the parsed time.
        connect(editor, &QLineEdit::editingFinished, this, [this, id, editor] {
            const auto time = editor->time();
            // An empty field or text that is no time is no edit: the elements stay where they
            // are, and the row shows their time again.
            if (time == NaturalTimeEditWidget::NoTime) {
                refuseNoTime(id);
                return;
            }
            // Longer than any timeline can be: no edit, and said like any other time the
            // elements do not take.
            if (time <= std::numeric_limits<int>::max() && time >= std::numeric_limits<int>::min())
                setValue(id, QVariant(int(time)));
            settleTyped(id, m_typed[size_t(id)], time);
        });
    }
    m_skewType = new QComboBox(this);
    m_skewDirection = new QComboBox(this);
    for (int v = 0; v < SKEW_TYPE_COUNT; ++v)
        m_skewType->addItem(QIcon(), skewTypeText(SkewType(v)), QVariant::fromValue(SkewType(v)));
    for (int v = 0; v < SKEW_DIRECTION_COUNT; ++v)
        m_skewDirection->addItem(QIcon(), skewDirectionText(SkewDirection(v)), QVariant::fromValue(SkewDirection(v)));
    addTranslationEntry(std::make_unique<EnumCombo<SkewType>>(m_skewType, skewTypeText));
    addTranslationEntry(std::make_unique<EnumCombo<SkewDirection>>(m_skewDirection, skewDirectionText));
    layout->addWidget(m_skewType, TimelineElementTimeModel::SkewTypeId, 1);
    layout->addWidget(m_skewDirection, TimelineElementTimeModel::SkewDirectionId, 1);
    m_refusal = PropertyPageLayout::refusalLabel(this, layout);
    m_refusal->setObjectName(QStringLiteral("timelineElementTimeRefusal"));
    for (NaturalTimeEditWidget* editor : m_timeEditors)
        m_refusals->takenBackByTyping(editor, m_refusal);
    layout->setRowStretch(layout->rowCount(), 1);
    connect(m_skewType, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        edit(TimelineElementTimeModel::SkewTypeId, m_skewType->itemData(index, Qt::UserRole));
    });
    connect(m_skewDirection, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        edit(TimelineElementTimeModel::SkewDirectionId, m_skewDirection->itemData(index, Qt::UserRole));
    });
    retranslateUi();
    if (sceneEditor && sceneEditor->elementEditor()) {
        connect(sceneEditor->elementEditor(), &TimelineElEditor::selectionChanged, this,
                [this] { m_refusals->showing(++m_selectionSeen); });
        setPropertyModel(sceneEditor->elementEditor()->timeModel());
    }
}

TimelineElementTimeWidget::~TimelineElementTimeWidget()
{
    // A field that loses the focus while the page goes would otherwise finish an edit on a
    // half-destroyed page.
    for (NaturalTimeEditWidget* editor : m_timeEditors)
        editor->disconnect(this);
    m_skewType->disconnect(this);
    m_skewDirection->disconnect(this);
}

void TimelineElementTimeWidget::retranslateUi()
{
    static const char* const texts[ROWS] = {
        QT_TR_NOOP("Start"), QT_TR_NOOP("End"),       QT_TR_NOOP("Length"),         QT_TR_NOOP("Fade"),
        QT_TR_NOOP("Release"), QT_TR_NOOP("Skew type"), QT_TR_NOOP("Skew direction"),
    };
    for (int id = 0; id < ROWS; ++id)
        m_labels[size_t(id)]->setText(tr(texts[id]));
}

QWidget* TimelineElementTimeWidget::editorOf(int propertyId) const
{
    if (propertyId >= 0 && propertyId < TIME_ROWS)
        return m_timeEditors[size_t(propertyId)];
    if (propertyId == TimelineElementTimeModel::SkewTypeId)
        return m_skewType;
    if (propertyId == TimelineElementTimeModel::SkewDirectionId)
        return m_skewDirection;
    return nullptr;
}

void TimelineElementTimeWidget::edit(int propertyId, const QVariant& value)
{
    if (!setValue(propertyId, value))
        refreshProperty(propertyId);
}

void TimelineElementTimeWidget::settleTyped(int propertyId, const QString& typed, int64_t time)
{
    // An element keeps its times within the timeline and after its start, and the model
    // announces only a change: without this the row kept showing the time typed over the
    // one the element kept.
    refreshProperty(propertyId);
    const QVariant kept = propertyModel() ? propertyModel()->value(propertyId) : QVariant();
    if (kept.isValid() && kept.toLongLong() == time)
        return;
    const QString text =
        kept.isValid()
            ? tr("The preset cannot take %1 here; it keeps %2.").arg(typed, m_timeEditors[size_t(propertyId)]->text())
            : tr("Not every chosen preset can take %1; each keeps the nearest time it can.").arg(typed);
    m_refusals->refuse(m_refusal, text, m_selectionSeen);
}

void TimelineElementTimeWidget::refuseNoTime(int propertyId)
{
    // Elements of differing times show an empty row: left empty, it changes nothing and there
    // is nothing to say. Emptied, or holding text that is no time, it shows the time the
    // elements keep and says why; without the line the typed text stayed in the row as if
    // it had been taken.
    const bool typed = !m_timeEditors[size_t(propertyId)]->text().trimmed().isEmpty();
    const bool mixed = !propertyModel() || !propertyModel()->value(propertyId).isValid();
    refreshProperty(propertyId);
    if (!typed && mixed)
        return;
    const bool pointInTime =
        propertyId == TimelineElementTimeModel::Start || propertyId == TimelineElementTimeModel::End;
    m_refusals->refuse(m_refusal,
                       pointInTime ? tr("Type a time on the timeline, such as 1:30 or 45s.")
                                   : tr("Type a length of time, such as 1:30 or 45s."),
                       m_selectionSeen);
}

void TimelineElementTimeWidget::updateEditor(int propertyId, const QVariant& value)
{
    if (propertyId >= 0 && propertyId < TIME_ROWS) {
        updateNaturalTimeEdit(m_timeEditors[size_t(propertyId)], value);
    } else if (propertyId == TimelineElementTimeModel::SkewTypeId) {
        updateComboBox(m_skewType, value);
    } else if (propertyId == TimelineElementTimeModel::SkewDirectionId) {
        updateComboBox(m_skewDirection, value);
    }
}

void TimelineElementTimeWidget::updateEditorState(int propertyId, AbstractPropertyModel::Flags flags)
{
    QWidget* editor = editorOf(propertyId);
    if (!editor)
        return;
    const bool visible = (int(flags) & VISIBLE_FLAG) != 0;
    editor->setVisible(visible);
    m_labels[size_t(propertyId)]->setVisible(visible);
}
