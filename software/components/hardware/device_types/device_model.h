#pragma once

#include <cstdint>

#include <QtCore/QSize>
#include <QtCore/QString>

// The fixed knowledge about controller and device models. A model is named by an 8-bit
// code: 0 no model, 1-10 controllers, 100 the local computer (display only), 101-119
// remote devices, 255 no model. Every function that takes a code looks at its low eight
// bits only. All of them are pure and may be called from any thread.

// A brand index picks the column of the name tables; 255 means no brand is known and any
// other value of 6 or more counts as 0.
inline constexpr uint8_t NO_BRAND = 255;
inline constexpr int BRAND_COUNT = 6;

inline constexpr uint8_t NO_DEVICE_MODEL = 255;

// The model code of a controller or device, and the variant (brand) of its hardware, as
// item models hand them out.
using HardwareType = uint8_t;
using HardwareVariant = uint8_t;

// One cell of the name tables: the short form when asked for or when the cell has no
// long form, else the long form. Rows outside the table give an empty text.
QString controllerModelName(int row, uint8_t brand, bool shortName);
// Row 0 is code 100, row 19 code 119.
QString deviceModelName(int row, uint8_t brand, bool shortName);

// The display name of a model: with NO_BRAND the generic "Controller" (codes up to 10) or
// "Device" (codes 100-119); otherwise the table's cell in the brand's column. Codes outside
// 0-10 and 100-119 show the empty cell of code 0.
QString deviceTypeDisplayName(uint32_t modelCode, uint8_t brand, bool shortName = false);
QString deviceTypeShortName(uint32_t modelCode, uint8_t brand);
// The long display name, then " (", the text and ")".
QString deviceDisplayName(const QString& text, uint32_t modelCode, uint8_t brand);

// The brand whose names the application itself shows for its own edition.
inline constexpr uint8_t OWN_EDITION = 0;

// The name of a hardware type as pages show it: the short form unless that is empty or the
// full form is asked for. The generic names and the edition's column are those of
// deviceTypeDisplayName.
QString hardwareTypeName(HardwareType type, uint8_t edition, bool full = false);
// The name of one remote device: its type's full name, then its identifier in brackets.
QString remoteDeviceDisplayName(const QString& identifier, HardwareType type, uint8_t edition);

// Whether English puts "an" rather than "a" before the name, as texts such as "Select an
// %1" that insert a controller or device name need to know. A name whose first word is in
// capitals is read letter by letter ("an HVS", "a KXR", "a Q-DW"), any other as a word ("a
// Vantix Control", "an Orvane"); a name that does not begin with a letter takes "a".
bool nameTakesAn(const QString& name);

// The code a compact model text names, white space removed and case ignored; 0 for any
// text that names none. Station texts give the device codes 116-118.
uint8_t deviceTypeFromCode(const QString& text);

// Exact, case-sensitive; 0 for any other text.
uint8_t brandIndexFromName(const QString& name);
uint8_t brandIndexFromManufacturer(const QString& manufacturer);

bool isControllerType(uint32_t modelCode);
bool isDeviceType(uint32_t modelCode);
// Controllers whose firmware must equal the application's own version.
bool isManagedControllerModel(uint32_t modelCode);
// Remote devices whose firmware is compared with a version table.
bool isManagedDeviceModel(uint32_t modelCode);
bool isStationModel(uint32_t modelCode);
bool isRemoteIoDevice(uint32_t modelCode);
bool isNotRemoteIoDevice(uint32_t modelCode);

int32_t deviceModelInputCount(uint32_t modelCode);
int32_t deviceModelOutputCount(uint32_t modelCode);
int32_t deviceModelDmxPortCount(uint32_t modelCode);
// The number of DALI interfaces a remote device serves. Device codes are the ASCII
// letters of their type ('j' is 106), so a letter may be passed as it is.
int32_t remoteDeviceKindFromLetter(uint32_t modelCode);

// The screen of a touch model; an invalid size for every other code.
QSize stationScreenSize(uint32_t modelCode);
