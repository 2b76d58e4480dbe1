/*
 * Keeps a label's text in step with the used and total channel counts: it is built at
 * construction, on every usageChanged signal and again on retranslation.
 */
#include "widgets/patch/patch_usage_widget.h"

#include "appengine/patch_usage.h"

PatchUsageWidget::PatchUsageWidget(PatchUsage& usage, QWidget* parent)
    : TranslatableWidget<QLabel, Ui::NoForm>(parent)
    , m_usage(&usage)
{
    setObjectName(QStringLiteral("patchUsageLabel"));
    connect(m_usage, &PatchUsage::usageChanged, this, [this](uint used, uint total) { setText(usageText(used, total)); });
    setText(usageText(m_usage->used(), m_usage->total()));
}

void PatchUsageWidget::retranslateUi()
{
    setText(usageText(m_usage->used(), m_usage->total()));
}

QString PatchUsageWidget::usageText(uint used, uint total)
{
    // Without a capacity there is nothing to divide by.
    if (total == 0)
        return tr("Used %n channel(s)", nullptr, int(used));
    // Unsigned arithmetic, truncated, as the controller reports its load.
    const uint percent = uint(uint64_t(used) * 100u / total);
    // 100 of 512 channels gives 10000 / 512, shown as 19%.
    return tr("Used %1 of %n channel(s) (%2%)", nullptr, int(total)).arg(used).arg(percent);
}
