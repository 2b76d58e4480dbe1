#pragma once

// The fixed names of an unpacked project's folders and files. Projects written by earlier
// versions hold them as they stand, case included, so every component that builds a path
// inside a working folder takes them from here: the working folder path, "/", the name
// and, for a file inside, "/" and the file name.
namespace ProjectFolderNames {

// The project database's folder; the cue-list stream lies in it as "/cuelist.dolk".
inline constexpr const char* archiveFolderName = "archive.dolk";
// The database descriptor's marker file inside the archive folder; its modification
// time is the project's last save time.
inline constexpr const char* databaseMarkerFileName = ".pellix_project";
// The entry of packed controller content that holds the migration record.
inline constexpr const char* migrationEntryName = ".migration";
// Marks a working folder as in use.
inline constexpr const char* lockFileSuffix = ".lock";
inline constexpr const char* resourcesFolderName = "resources";
inline constexpr const char* frameArraysFolderName = "framearrays";
// Holds the user's TLS certificate as "certificate.pem".
inline constexpr const char* customCertificateFolderName = "custom_certificate";
inline constexpr const char* ioModulesFolderName = "io_modules";
inline constexpr const char* mediaImagesFolderName = "media_images";
// The project's own touch themes, folders or archives.
inline constexpr const char* themesFolderName = "themes";
// Where the touch theme archives are unpacked while the project is open: apart from
// "themes", which the theme library's emptying of its unpacking folder must never reach.
// Never packed into the project file.
inline constexpr const char* unpackedThemesFolderName = "unpacked_themes";

} // namespace ProjectFolderNames
