#include "widgets/style/ferrix_resources.h"

#include <QtCore/QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE names a global function.
void registerFerrixResources()
{
    Q_INIT_RESOURCE(ferrix_resources);
    Q_INIT_RESOURCE(ferrix_fonts);
}
