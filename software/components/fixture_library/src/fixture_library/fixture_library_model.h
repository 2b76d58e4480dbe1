#pragma once

class FixtureLibrary;

// The library's view model: the library constructs one, tells it when its content has
// changed and before a project's keys go away. The tree model the views show derives
// from this and is handed to the library by the application (FixtureLibrary::
// setLibraryModel); this base only remembers the library.
class FixtureLibraryModel
{
public:
    explicit FixtureLibraryModel(const FixtureLibrary* library) : m_library(library) {}
    virtual ~FixtureLibraryModel() = default;

    FixtureLibraryModel(const FixtureLibraryModel&) = delete;
    FixtureLibraryModel& operator=(const FixtureLibraryModel&) = delete;

    // Rebuilds the manufacturers and fixture types from the library.
    virtual void rebuild() {}
    // Stores the favourite fixture-type keys while they still carry the project's ids.
    virtual void saveFavourites() {}

    const FixtureLibrary* library() const { return m_library; }

private:
    const FixtureLibrary* m_library;
};
