/*
 * Builds a spacer whose height follows the DPI scale, cut to whole pixels.
 */
#include "widgets/card_styled_widget.h"

#include <QtWidgets/QSpacerItem>

#include "korvel_widgets/painting/painting_utils.h"

QSpacerItem* createVerticalSpacer()
{
    return new QSpacerItem(0, int(Korvel::dpiScaled(10)), QSizePolicy::Preferred, QSizePolicy::Fixed);
}
