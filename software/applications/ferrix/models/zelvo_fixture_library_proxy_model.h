#pragma once

#include <vector>

#include "models/fixture_library_sort_filter_model.h"

class GuiFeatures;

// The fixture library filter as the application's fixture-type pickers use it: limited to
// a list of fixture classes, with the types of several patch groups hidden.
class ZelvoFixtureLibraryProxyModel : public FixtureLibrarySortFilterModel
{
    Q_OBJECT

public:
    ZelvoFixtureLibraryProxyModel(QAbstractItemModel* source, const std::vector<int>& allowedClasses,
                                  QObject* parent = nullptr);

    // The classes pickers offer: every class but "other" (0) and "dimmer" (11), with "dali"
    // (9) last and only while the project's DALI feature is not Disabled.
    static std::vector<int> defaultClasses(const GuiFeatures& features);
};
