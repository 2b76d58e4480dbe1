#include "io/project_folder_names.h"

#include <gtest/gtest.h>

#include "archive/project_database.h"
#include "io/working_folder.h"

namespace project_folder_names_test {

// Stored projects hold these names as folder and entry names: they must stay byte for
// byte, case and underscores included.
TEST(ProjectFolderNames, AreTheStoredNames)
{
    struct Row
    {
        const char* constant;
        const char* expected;
    };
    const Row rows[] = {
        {ProjectFolderNames::archiveFolderName, "archive.dolk"},
        {ProjectFolderNames::databaseMarkerFileName, ".pellix_project"},
        {ProjectFolderNames::migrationEntryName, ".migration"},
        {ProjectFolderNames::lockFileSuffix, ".lock"},
        {ProjectFolderNames::resourcesFolderName, "resources"},
        {ProjectFolderNames::frameArraysFolderName, "framearrays"},
        {ProjectFolderNames::customCertificateFolderName, "custom_certificate"},
        {ProjectFolderNames::ioModulesFolderName, "io_modules"},
        {ProjectFolderNames::mediaImagesFolderName, "media_images"},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(row.constant, row.expected);
    // The database descriptor and the working folder take theirs from the same table.
    EXPECT_EQ(Archive::projectDatabaseDescriptor().headerFileName, QLatin1StringView(".pellix_project"));
    EXPECT_STREQ(WorkingFolder::LOCK_FILE_NAME, ".lock");
}

} // namespace project_folder_names_test
