/*
 * Edits an astronomical time with a combo box for the type and a spin box for the offset in
 * minutes. The two fields are the only store: setTime fills them with their signals blocked, and
 * time reads them back in seconds. Other changes go out as timeChanged or editingFinished, each
 * carrying what time returns. The spin box reports a refused offset through a callback, and that
 * state is kept solely as whether m_refusal is hidden.
 */
#include "widgets/schedule_values/astro_time_edit.h"

#include <QtGui/QHideEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

#include "widgets/negative_text.h"
#include "widgets/schedule_values/refusing_spin_box.h"

namespace astro_time_edit_detail {

constexpr int OFFERED_TYPES = 6;
constexpr int MINUTES_PER_DAY = 1440;

} // namespace astro_time_edit_detail

AstroTimeEdit::AstroTimeEdit(QWidget* parent)
    : TranslatableWidget(parent), m_type(new QComboBox(this)), m_offsetLabel(new QLabel(this)),
      m_offset(new RefusingSpinBox([this](bool refused) { setRefused(refused); }, this)), m_refusal(new QLabel(this))
{
    // Types 0 to 5 get a row each, with the number as item data, so later lookups go by type and
    // not by row. The signals are connected after this loop because the first item added becomes
    // current, which would already run the handlers.
    for (int type = 0; type < astro_time_edit_detail::OFFERED_TYPES; ++type)
        m_type->addItem(Scheduling::astroTypeName(Scheduling::AstroType(type)), type);
    m_offset->setRange(-astro_time_edit_detail::MINUTES_PER_DAY, astro_time_edit_detail::MINUTES_PER_DAY);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_type);
    layout->addWidget(m_offsetLabel);
    layout->addWidget(m_offset);
    m_refusal->setWordWrap(true);
    m_refusal->hide();
    useNegativeColour(m_refusal);
    layout->addWidget(m_refusal);
    setFocusProxy(m_type);

    connect(m_type, &QComboBox::currentTextChanged, this, [this] { emit editingFinished(time()); });
    connect(m_offset, &QSpinBox::editingFinished, this, [this] { emit editingFinished(time()); });
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { emit timeChanged(time()); });
    connect(m_offset, &QSpinBox::valueChanged, this, [this] { emit timeChanged(time()); });
}

AstroTimeEdit::~AstroTimeEdit()
{
    m_type->disconnect(this);
    m_offset->disconnect(this);
}

bool AstroTimeEdit::isRefused() const
{
    // isHidden tells the label's own flag, not whether it can be seen, so a refusal still reads as
    // true while a parent is hidden.
    return !m_refusal->isHidden();
}

void AstroTimeEdit::setRefused(bool refused)
{
    if (refused == isRefused())
        return;
    // The label changes first, so a slot on refusalChanged already gets the new answer from
    // isRefused.
    m_refusal->setHidden(!refused);
    emit refusalChanged();
}

void AstroTimeEdit::hideEvent(QHideEvent* event)
{
    TranslatableWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised, and keeps
    // the refusal.
    if (!event->spontaneous())
        setRefused(false);
}

// An offset of -90 seconds shows as -1 minute and reads back as -60. One of 100000 seconds is 1666
// minutes, which the range cuts to 1440, so time then gives 86400.
void AstroTimeEdit::setTime(const Scheduling::AstroTime& time)
{
    const bool typeBlocked = m_type->blockSignals(true);
    const bool offsetBlocked = m_offset->blockSignals(true);
    m_type->setCurrentIndex(m_type->findData(int(time.type)));
    // Whole minutes, truncated toward zero.
    m_offset->setValue(int(time.offset / 60));
    // Putting back the earlier states, instead of plainly unblocking, keeps a block that the
    // caller had set.
    m_offset->blockSignals(offsetBlocked);
    m_type->blockSignals(typeBlocked);
}

Scheduling::AstroTime AstroTimeEdit::time() const
{
    const QVariant type = m_type->currentData();
    return Scheduling::AstroTime{type.isValid() ? Scheduling::AstroType(type.toInt()) : Scheduling::AstroType::None,
                                 int64_t(m_offset->value()) * 60};
}

void AstroTimeEdit::retranslateUi()
{
    for (int row = 0; row < m_type->count(); ++row)
        m_type->setItemText(row, Scheduling::astroTypeName(Scheduling::AstroType(m_type->itemData(row).toInt())));
    m_offsetLabel->setText(tr("Offset"));
    m_offset->setSuffix(tr(" min"));
    m_refusal->setText(tr("An offset holds %1 to %2 minutes: type a number of minutes in that range.")
                           .arg(-astro_time_edit_detail::MINUTES_PER_DAY)
                           .arg(astro_time_edit_detail::MINUTES_PER_DAY));
}
