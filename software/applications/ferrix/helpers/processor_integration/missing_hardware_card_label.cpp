/*
 * Turns the two missing-hardware flags into the card's text, subtitle and visibility, and keeps
 * its icon in line with the widget style. Setting a flag changes nothing on screen until
 * updateText runs, while the icon follows style changes by itself.
 */
#include "helpers/processor_integration/missing_hardware_card_label.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QStyle>

#include "appengine/style/zelvo_app_theme.h"
#include "device_types/device_model.h"
#include "widgets/style/card_style.h"

namespace missing_hardware_card_label_detail {
constexpr uint32_t CONTROLLER_MODEL = 7;
}

MissingHardwareCardLabel::MissingHardwareCardLabel(QWidget* parent) : CardLabel(parent)
{
    // The texts name what the user must connect; they are never markup.
    setTextFormat(Qt::PlainText);
    reloadIcon();
}

void MissingHardwareCardLabel::updateText()
{
    CardStyle& card = cardStyle();
    // A missing controller wins when both flags are set, since a processor can only be connected
    // through one.
    if (noController) {
        // The edition's own controller, by its full product name.
        const QString product = deviceTypeDisplayName(missing_hardware_card_label_detail::CONTROLLER_MODEL, 0);
        setText(QCoreApplication::translate("QLabel", "No %1 Online").arg(product));
        card.subtitle =
            QCoreApplication::translate("QLabel", "A configured online %1 is required to connect a NARV processor")
                .arg(product);
    } else if (noProcessors) {
        setText(QCoreApplication::translate("QLabel", "No NARV Processors Online"));
        // Drops the controller sentence an earlier call may have left, which would otherwise stay
        // under the new text.
        card.subtitle.clear();
    }
    // The flag follows the subtitle: set for a missing controller, cleared when only the
    // processors are missing.
    if (card.subtitle.isEmpty())
        card.flags &= ~CardStyle::DetailedText;
    else
        card.flags |= CardStyle::DetailedText;
    setVisible(noController || noProcessors);
    // The subtitle and flags are written straight into the style object, so a new layout and a
    // repaint are requested here.
    updateGeometry();
    update();
}

void MissingHardwareCardLabel::reloadIcon()
{
    m_icon = ZelvoAppTheme::icon(QStringLiteral("information"));
    const int extent = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    m_iconSize = QSize(extent, extent);
    CardStyle& card = cardStyle();
    card.icon = m_icon;
    card.iconSize = m_iconSize;
    card.flags |= CardStyle::Decoration;
    updateGeometry();
    update();
}

void MissingHardwareCardLabel::changeEvent(QEvent* event)
{
    CardLabel::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        reloadIcon();
}
