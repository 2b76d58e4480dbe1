/*
 * Both filters are set once, in the constructor, from whatever list the caller passes;
 * defaultClasses computes such a list from the feature's state at that moment.
 */
#include "models/zelvo_fixture_library_proxy_model.h"

#include "project/gui_features.h"

ZelvoFixtureLibraryProxyModel::ZelvoFixtureLibraryProxyModel(QAbstractItemModel* source,
                                                             const std::vector<int>& allowedClasses, QObject* parent)
    : FixtureLibrarySortFilterModel(source, parent)
{
    setAllowedClasses(allowedClasses);
    setFilterFlag(SinglePatchGroupOnly, true);
}

std::vector<int> ZelvoFixtureLibraryProxyModel::defaultClasses(const GuiFeatures& features)
{
    std::vector<int> classes{1, 2, 3, 4, 5, 6, 7, 8, 10};
    // With DALI the list reads 1 to 8, 10, 9.
    if (features.state(int32_t(GuiFeature::Dali)) != GuiFeatures::Disabled)
        classes.push_back(9);
    return classes;
}
